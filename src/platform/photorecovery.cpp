#include "platform/photorecovery.h"

#include "platform/fd.h"
#include "platform/jpegedit.h"

#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>
#include <chrono>
#include <thread>

namespace {

QByteArray native(const QString& path) { return QFile::encodeName(path); }

QString besidePhoto(const QString& path, const char* suffix) {
    const QFileInfo info(path);
    return info.absolutePath() + QStringLiteral("/.") + info.fileName() + QLatin1String(suffix);
}

// The copy is written under this name and renamed once flushed, so a copy under its final name
// is always whole.
QString savingPath(const QString& path) { return besidePhoto(path, ".tarvolen-saving"); }

// The errno of a failed write or flush of fd, ENOSPC where it failed for want of room: taken
// at once, since undoing the write frees what it had filled.
int failureOf(int fd, int error) { return isNoRoom(error, QString(), fd) ? ENOSPC : error; }

// 0, or the errno of the write that failed.
int writeAt(int fd, const char* data, qsizetype size, off_t at) {
    while (size > 0) {
        const ssize_t n = ::pwrite(fd, data, std::size_t(size), at);
        if (n < 0) {
            if (errno == EINTR) continue;
            return failureOf(fd, errno);
        }
        if (n == 0) return EIO;
        data += n;
        at += n;
        size -= n;
    }
    return 0;
}

int syncFd(int fd) { return ::fsync(fd) == 0 ? 0 : failureOf(fd, errno); }

void syncFolderOf(const QString& path) {
    Fd dir(::open(native(QFileInfo(path).absolutePath()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.get() >= 0) ::fsync(dir.get());
}

// The file's bytes as the disk holds them: the page cache is dropped first, since some drivers
// (the FUSE FAT one) take a write past the last free cluster, flush it without an error and
// then read back a shorter file.
std::optional<QByteArray> readBack(int fd) {
    struct stat st {};
    if (::fstat(fd, &st) != 0) return std::nullopt;
    ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
    QByteArray bytes(qsizetype(st.st_size) + 1, Qt::Uninitialized);
    qsizetype got = 0;
    while (got < bytes.size()) {
        const ssize_t n = ::pread(fd, bytes.data() + got, std::size_t(bytes.size() - got), off_t(got));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return std::nullopt;
        if (n == 0) break;
        got += n;
    }
    if (got != qsizetype(st.st_size)) return std::nullopt;
    bytes.truncate(got);
    return bytes;
}

std::optional<QByteArray> readWhole(const QString& path) {
    Fd fd(::open(native(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (fd.get() < 0) return std::nullopt;
    return readBack(fd.get());
}

// 0, or the errno a file that does not read back as written counts as (EIO: the driver lost it).
int checkReadBack(int fd, const QByteArray& expected) { return readsBackAs(fd, expected) ? 0 : failureOf(fd, EIO); }

// Writes the bytes over the whole file: where a diff against what was read cannot be trusted.
int writeWhole(int fd, const QByteArray& bytes) {
    if (::ftruncate(fd, off_t(bytes.size())) != 0) return failureOf(fd, errno);
    if (const int error = writeAt(fd, bytes.constData(), bytes.size(), 0)) return error;
    return syncFd(fd);
}

// Writes `after` over a file that holds `current`: the room a longer file needs first, then only
// the bytes that differ, then the cut. 0, or the errno that stopped it; when the room could not
// be had the file holds `current` again.
int overwrite(int fd, const QByteArray& current, const QByteArray& after) {
    const qsizetype common = std::min(current.size(), after.size());
    if (after.size() > current.size()) {
        int error = writeAt(fd, after.constData() + common, after.size() - common, off_t(common));
        if (!error) error = syncFd(fd);
        if (error) {
            if (::ftruncate(fd, off_t(current.size())) == 0) ::fsync(fd);
            return error;
        }
    }
    qsizetype from = 0, to = common;
    while (from < to && current[from] == after[from]) ++from;
    while (to > from && current[to - 1] == after[to - 1]) --to;
    if (const int error = writeAt(fd, after.constData() + from, to - from, off_t(from))) return error;
    if (after.size() < current.size() && ::ftruncate(fd, off_t(after.size())) != 0) return errno;
    return syncFd(fd);
}

bool hasJpegEnd(const QByteArray& bytes) {
    const auto layout = jpegLayout(bytes);
    return layout && layout->whole;
}

bool hasPngEnd(const QByteArray& bytes) { return bytes.endsWith(QByteArray("IEND\xae\x42\x60\x82", 8)); }

quint64 be(const QByteArray& b, qsizetype at, int size) {
    quint64 v = 0;
    for (int i = 0; i < size; ++i) v = (v << 8) | uchar(b[at + i]);
    return v;
}

// Judged only where the file begins with a sound 'ftyp' box: other content is no HEIF to judge.
bool boxesFillTheFile(const QByteArray& bytes) {
    const quint64 ftyp = be(bytes, 0, 4);
    if (ftyp < 16 || ftyp > 4096 || ftyp > quint64(bytes.size())) return true;
    qsizetype at = 0;
    while (at < bytes.size()) {
        if (bytes.size() - at < 8) return false;
        quint64 size = be(bytes, at, 4);
        if (size == 0) return true;  // to the end of the file
        if (size == 1) {
            if (bytes.size() - at < 16) return false;
            size = be(bytes, at + 8, 8);
        }
        if (size < 8 || size > quint64(bytes.size() - at)) return false;
        at += qsizetype(size);
    }
    return true;
}

}  // namespace

bool readsBackAs(int fd, const QByteArray& expected) {
    // Through a descriptor of its own: the FUSE FAT driver reads a small file it was just given
    // short through the one that wrote it.
    const QByteArray self = "/proc/self/fd/" + QByteArray::number(fd);
    Fd reader(::open(self.constData(), O_RDONLY | O_CLOEXEC));
    if (reader.get() < 0) return false;
    const auto got = readBack(reader.get());
    return got && *got == expected;
}

bool isNoRoom(int error, const QString& path, int fd) {
    if (error == ENOSPC || error == EDQUOT || error == EFBIG) return true;
    if (error != EPERM && error != EIO) return false;
    struct statvfs fs {};
    const int got = fd >= 0 ? ::fstatvfs(fd, &fs) : ::statvfs(native(QFileInfo(path).absolutePath()).constData(), &fs);
    return got == 0 && fs.f_bavail == 0;
}

bool hasRoomFor(const QString& path, qint64 bytes) {
    struct statvfs fs {};
    if (::statvfs(native(QFileInfo(path).absolutePath()).constData(), &fs) != 0) return true;
    return qint64(fs.f_bavail) * qint64(fs.f_frsize) >= bytes;
}

void discardUnfinishedFile(const QByteArray& nativePath) {
    // By name: a descriptor opened for it would still be open to a FUSE driver (its release comes
    // later), which then keeps the removed file under a hidden name.
    struct stat st {};
    if (::lstat(nativePath.constData(), &st) == 0 && S_ISREG(st.st_mode)) ::truncate(nativePath.constData(), 0);
    // Such a driver may still say ENOSPC once the file is empty, until it has taken in the close.
    for (int attempt = 0; attempt < 5 && ::unlink(nativePath.constData()) != 0 && errno == ENOSPC; ++attempt)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

QString recoveryCopyPath(const QString& path) { return besidePhoto(path, ".tarvolen-old"); }

QString swapFilePath(const QString& path) { return besidePhoto(path, ".tarvolen-new"); }

bool restoreInterruptedWrite(const QString& path) {
    ::unlink(native(savingPath(path)).constData());  // a copy cut short: the photo was not touched
    ::unlink(native(swapFilePath(path)).constData());  // a swap cut short before its rename: the same
    const QString copyPath = recoveryCopyPath(path);
    const QByteArray copyName = native(copyPath);
    struct stat copyStat {};
    if (::lstat(copyName.constData(), &copyStat) != 0 || !S_ISREG(copyStat.st_mode)) return true;
    const auto copy = readWhole(copyPath);
    const auto current = readWhole(path);
    if (!copy || !current) return false;
    if (*copy != *current) {
        Fd fd(::open(native(path).constData(), O_RDWR | O_CLOEXEC | O_NOFOLLOW));
        if (fd.get() < 0) return false;
        // What the driver lost is not in `current`: the whole copy is written where a diff fell short.
        if (overwrite(fd.get(), *current, *copy) != 0 || checkReadBack(fd.get(), *copy) != 0)
            if (writeWhole(fd.get(), *copy) != 0 || checkReadBack(fd.get(), *copy) != 0) return false;
        const struct timespec times[2] = {copyStat.st_atim, copyStat.st_mtim};
        ::futimens(fd.get(), times);
    }
    ::unlink(copyName.constData());
    syncFolderOf(path);
    return true;
}

void saveRecoveryCopy(const QString& path, const QByteArray& bytes) {
    const QByteArray saving = native(savingPath(path));
    ::unlink(saving.constData());
    struct stat st {};
    if (::stat(native(path).constData(), &st) != 0) throw PhotoWriteError("the photo vanished", false);
    Fd fd(::open(saving.constData(), O_CREAT | O_EXCL | O_RDWR | O_CLOEXEC | O_NOFOLLOW, 0600));
    if (fd.get() < 0) {
        const int error = errno;
        const bool locked = error == EACCES || error == EPERM || error == EROFS;
        throw PhotoWriteError("cannot keep a copy of the photo",
                              isNoRoom(error, path) ? PhotoWriteError::NoRoom
                              : locked              ? PhotoWriteError::FolderNotWritable
                                                    : PhotoWriteError::Failed);
    }
    int error = writeAt(fd.get(), bytes.constData(), bytes.size(), 0);
    if (!error) {
        const struct timespec times[2] = {st.st_atim, st.st_mtim};
        ::futimens(fd.get(), times);
        error = syncFd(fd.get());
    }
    if (!error) error = checkReadBack(fd.get(), bytes);
    fd.reset();
    if (!error && ::rename(saving.constData(), native(recoveryCopyPath(path)).constData()) != 0) error = errno;
    if (error) {
        discardUnfinishedFile(saving);
        throw PhotoWriteError("cannot keep a copy of the photo", isNoRoom(error, path));
    }
    syncFolderOf(path);
}

void dropRecoveryCopy(const QString& path) {
    {
        Fd fd(::open(native(path).constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
        if (fd.get() >= 0) ::fsync(fd.get());
    }
    ::unlink(native(recoveryCopyPath(path)).constData());
    syncFolderOf(path);
}

void rewriteInPlace(const QString& path, const QByteArray& before, const QByteArray& after) {
    Fd fd(::open(native(path).constData(), O_RDWR | O_CLOEXEC | O_NOFOLLOW));
    if (fd.get() < 0) throw PhotoWriteError("cannot open the photo for writing", false);
    saveRecoveryCopy(path, before);
    int error = overwrite(fd.get(), before, after);
    if (!error) error = checkReadBack(fd.get(), after);
    if (error) {
        fd.reset();
        // The room was not there and nothing was touched, or the photo is half written: the
        // copy puts it back either way.
        const bool back = restoreInterruptedWrite(path);
        throw PhotoWriteError("cannot write the updated photo", back && isNoRoom(error, path));
    }
    fd.reset();
    dropRecoveryCopy(path);
}

bool photoLooksWhole(const QByteArray& bytes) {
    if (bytes.startsWith("\xff\xd8")) return hasJpegEnd(bytes);
    if (bytes.startsWith("\x89PNG")) return hasPngEnd(bytes);
    if (bytes.size() >= 8 && bytes.mid(4, 4) == "ftyp") return boxesFillTheFile(bytes);
    return true;
}

bool photoFileLooksWhole(const QString& path) {
    const auto bytes = readWhole(path);
    return bytes && photoLooksWhole(*bytes);
}
