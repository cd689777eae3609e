#include "platform/photorecovery.h"

#include "platform/fd.h"
#include "platform/jpegedit.h"
#include "platform/paths.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <cerrno>
#include <climits>
#include <functional>
#include <mutex>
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

constexpr const char* kCopySuffix = ".tarvolen-old";

// The copy is written under this name and renamed once flushed, so a copy under its final name
// is always whole.
QString savingPath(const QString& path) { return besidePhoto(path, ".tarvolen-saving"); }

// The errno of a failed write or flush of fd, ENOSPC where it failed for want of room: taken
// at once, since undoing the write frees what it had filled.
int failureOf(int fd, int error) { return isNoRoom(error, QString(), fd) ? ENOSPC : error; }

// The open file anew, for reading or writing: a descriptor of its own.
int reopened(int fd, int flags) {
    return ::open(("/proc/self/fd/" + QByteArray::number(fd)).constData(), flags | O_CLOEXEC);
}

// 0, or the errno of the write that failed. Each write goes through a descriptor of its own: the
// FUSE FAT driver mixes up a write that lands below the one before it, in the same cluster, on
// the same descriptor.
int writeAt(int fd, const char* data, qsizetype size, off_t at) {
    if (size <= 0) return 0;
    Fd own(reopened(fd, O_WRONLY));
    if (own.get() >= 0) fd = own.get();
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

// Writes `after` over a file that holds `current` (the first `keep` bytes left alone): the room a
// longer file needs first, then only the bytes that differ, then the cut. 0, or the errno that
// stopped it; when the room could not be had the file holds `current` again.
int overwrite(int fd, const QByteArray& current, const QByteArray& after, qsizetype keep = 0) {
    const qsizetype common = std::min(current.size(), after.size());
    if (after.size() > current.size()) {
        int error = writeAt(fd, after.constData() + common, after.size() - common, off_t(common));
        if (!error) error = syncFd(fd);
        if (error) {
            if (::ftruncate(fd, off_t(current.size())) == 0) ::fsync(fd);
            return error;
        }
    }
    qsizetype from = std::min(keep, common), to = common;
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

// What a photo written in place begins with until the write is over: every state a killed write
// can leave is then told from a whole photo, and from one another program has changed since.
const QByteArray kUnfinishedHead("\0TARVOLEN WRITE\0", 16);

QByteArray checksum(const QByteArray& bytes) { return QCryptographicHash::hash(bytes, QCryptographicHash::Sha1).toHex(); }

// What a recovery copy records after the photo's bytes: the photo it was made for (its identity,
// whatever its name) and what the write was going to leave there.
struct CopyRecord {
    quint64 device = 0, inode = 0;
    qint64 writtenSize = -1;  // -1: exiftool writes it, so it is not known beforehand
    QByteArray writtenSum;
};

const QByteArray kRecordEnd("\nTVCOPY1", 8);  // after the record and its length (8 hex digits)

QByteArray withRecord(const QByteArray& bytes, const CopyRecord& r) {
    const QByteArray text = "device " + QByteArray::number(r.device) + "\ninode " + QByteArray::number(r.inode) +
                            "\nsaved " + QByteArray::number(bytes.size()) + ' ' + checksum(bytes) + "\nwritten " +
                            QByteArray::number(r.writtenSize) + ' ' + r.writtenSum + '\n';
    return bytes + text + QByteArray::number(text.size(), 16).rightJustified(8, '0') + kRecordEnd;
}

struct RecoveryCopy {
    QByteArray photo;                  // the photo as it was
    std::optional<CopyRecord> record;  // none in a copy an older version of the program left
};

// Nothing for a copy whose record does not match its bytes: it cannot be trusted to put back.
std::optional<RecoveryCopy> parseCopy(const QByteArray& bytes) {
    if (!bytes.endsWith(kRecordEnd) || bytes.size() < 16) return RecoveryCopy{bytes, std::nullopt};
    bool ok = false;
    const qsizetype length = bytes.mid(bytes.size() - 16, 8).toLongLong(&ok, 16);
    if (!ok || length < 0 || length > bytes.size() - 16) return std::nullopt;
    const qsizetype photoSize = bytes.size() - 16 - length;
    QHash<QByteArray, QList<QByteArray>> fields;
    for (const QByteArray& line : bytes.mid(photoSize, length).split('\n')) {
        QList<QByteArray> words = line.split(' ');
        if (words.size() >= 2) fields.insert(words.takeFirst(), words);
    }
    RecoveryCopy copy{bytes.left(photoSize), CopyRecord{}};
    const auto saved = fields.value("saved"), written = fields.value("written");
    if (saved.size() != 2 || written.size() != 2 || saved[0].toLongLong() != photoSize ||
        saved[1] != checksum(copy.photo))
        return std::nullopt;
    copy.record->device = fields.value("device").value(0).toULongLong();
    copy.record->inode = fields.value("inode").value(0).toULongLong();
    copy.record->writtenSize = written[0].toLongLong();
    copy.record->writtenSum = written[1];
    return copy;
}

// A photo with more than one name is found through its identity: the copy stands beside the name
// it was written through, and a link here, named by device and inode, leads to it.
QString registryFolder() { return applicationSupportFolder() + QStringLiteral("/unfinished writes"); }

QByteArray registryEntry(quint64 device, quint64 inode) {
    return native(registryFolder() + QStringLiteral("/%1-%2").arg(device).arg(inode));
}

bool registerCopy(const struct stat& photo, const QString& copyPath) {
    QDir().mkpath(registryFolder());
    const QByteArray entry = registryEntry(photo.st_dev, photo.st_ino);
    ::unlink(entry.constData());
    if (::symlink(native(QFileInfo(copyPath).absoluteFilePath()).constData(), entry.constData()) != 0) return false;
    syncFolderOf(QString::fromLocal8Bit(entry));
    return true;
}

void unregisterCopy(quint64 device, quint64 inode, const QString& copyPath) {
    const QByteArray entry = registryEntry(device, inode);
    char target[PATH_MAX];
    const ssize_t n = ::readlink(entry.constData(), target, sizeof target);
    if (n > 0 && QByteArray(target, n) == native(QFileInfo(copyPath).absoluteFilePath())) ::unlink(entry.constData());
}

std::optional<QString> registeredCopy(const struct stat& photo) {
    char target[PATH_MAX];
    const ssize_t n = ::readlink(registryEntry(photo.st_dev, photo.st_ino).constData(), target, sizeof target);
    if (n <= 0) return std::nullopt;
    return QFile::decodeName(QByteArray(target, n));
}

// The photo a copy stands beside, from the copy's name.
QString photoBesideCopy(const QString& copyPath) {
    const QFileInfo info(copyPath);
    const QString name = info.fileName();
    return info.absolutePath() + u'/' + name.mid(1, name.size() - 1 - qsizetype(std::strlen(kCopySuffix)));
}

// The file exiftool writes its new photo into, beside the photo it was given.
QString exiftoolFileBeside(const QString& copyPath) { return photoBesideCopy(copyPath) + QStringLiteral("_exiftool_tmp"); }

QString keptCopyPath(const QString& copyPath) {
    const QString photo = photoBesideCopy(copyPath);
    const QString base = besidePhoto(photo, ".tarvolen-kept");
    for (int n = 1; n < 1000; ++n) {
        const QString candidate = n == 1 ? base : base + u'-' + QString::number(n);
        if (!QFileInfo::exists(candidate) && !QFileInfo(candidate).isSymLink()) return candidate;
    }
    return base;
}

std::function<void(const QString&, const QString&)>& keptCopyNotice() {
    static std::function<void(const QString&, const QString&)> notice;
    return notice;
}
std::mutex keptCopyNoticeMutex;

// Writes `after` over a file that holds `current` (or, `whole`, over whatever it holds: where a diff
// against what was read cannot be trusted), flushed and read back. Its head is marked unfinished
// first and written last, so that every state a kill leaves on the way is told by it. 0, or the
// errno that stopped it.
int writeMarked(int fd, const QByteArray& current, const QByteArray& after, bool whole = false) {
    const qsizetype mark = kUnfinishedHead.size();
    const qsizetype head = after.size() > mark && (whole || current.size() > mark) ? mark : 0;
    int error = writeAt(fd, kUnfinishedHead.constData(), head, 0);
    if (!error && whole && ::ftruncate(fd, off_t(after.size())) != 0) error = failureOf(fd, errno);
    if (!error)
        error = whole ? writeAt(fd, after.constData() + head, after.size() - head, off_t(head))
                      : overwrite(fd, current, after, head);
    if (!error) error = writeAt(fd, after.constData(), head, 0);
    if (!error) error = syncFd(fd);
    if (!error) error = checkReadBack(fd, after);
    return error;
}

// Puts the copy's photo back over the file at the path, the copy's file times with it.
bool putBack(const QString& path, const QByteArray& current, const QByteArray& old, const struct stat& copyStat) {
    Fd fd(::open(native(path).constData(), O_RDWR | O_CLOEXEC | O_NOFOLLOW));
    if (fd.get() < 0) return false;
    // What the driver lost is not in `current`: the whole copy is written where a diff fell short.
    if (writeMarked(fd.get(), current, old) != 0 && writeMarked(fd.get(), current, old, true) != 0) return false;
    const struct timespec times[2] = {copyStat.st_atim, copyStat.st_mtim};
    ::futimens(fd.get(), times);
    return true;
}

enum class Settle { Drop, PutBack, Keep };

// What a recovery copy left by a killed write is for the photo as it is now.
Settle settlementOf(const QByteArray& current, const RecoveryCopy& copy, const QString& copyPath) {
    if (current == copy.photo) return Settle::Drop;  // the write had not touched it
    if (!copy.record)  // no record: put back what is cut short or only lengthened, keep the rest
        return !photoLooksWhole(current) || current.startsWith(copy.photo) ? Settle::PutBack : Settle::Keep;
    const CopyRecord& r = *copy.record;
    if (r.writtenSize >= 0) {
        if (current.size() == r.writtenSize && checksum(current) == r.writtenSum) return Settle::Drop;  // done
        return current.startsWith(kUnfinishedHead) ? Settle::PutBack : Settle::Keep;
    }
    // exiftool, on its way out, finishes copying its new photo over the old one and then removes
    // its own file: the photo is torn only while that file is there (or when it does not hold
    // together), and otherwise is exiftool's photo or one changed since, either of them whole.
    const bool exiftoolFileLeft = QFileInfo(exiftoolFileBeside(copyPath)).isFile();
    return exiftoolFileLeft || !photoLooksWhole(current) ? Settle::PutBack : Settle::Drop;
}

// Settles one recovery copy of the photo at the path; that of a write known to have failed is put
// back whatever the photo holds. False when it was to be put back and could not be: the photo may
// be torn.
bool settleCopy(const QString& path, const QString& copyPath, const struct stat* photoStat, bool failed = false) {
    const QByteArray copyName = native(copyPath);
    struct stat copyStat {};
    if (::lstat(copyName.constData(), &copyStat) != 0 || !S_ISREG(copyStat.st_mode)) {
        if (photoStat) unregisterCopy(photoStat->st_dev, photoStat->st_ino, copyPath);
        return true;
    }
    const auto bytes = readWhole(copyPath);
    const auto current = readWhole(path);
    if (!bytes || !current) return false;
    const auto copy = parseCopy(*bytes);
    if (!copy) return false;
    // Found through the identity, it must have been made for this very file.
    if (photoStat && copy->record &&
        (copy->record->device != quint64(photoStat->st_dev) || copy->record->inode != quint64(photoStat->st_ino)))
        return true;
    const Settle settle = !failed               ? settlementOf(*current, *copy, copyPath)
                          : *current == copy->photo ? Settle::Drop
                                                    : Settle::PutBack;
    if (settle == Settle::PutBack && !putBack(path, *current, copy->photo, copyStat)) return false;
    if (settle == Settle::Keep) {
        const QString kept = keptCopyPath(copyPath);
        if (::rename(copyName.constData(), native(kept).constData()) != 0) return true;  // found again next time
        ::truncate(native(kept).constData(), off_t(copy->photo.size()));  // the photo alone, as it was
        std::lock_guard lock(keptCopyNoticeMutex);
        if (keptCopyNotice()) keptCopyNotice()(path, kept);
    } else {
        ::unlink(copyName.constData());
        if (settle == Settle::PutBack && copy->record && copy->record->writtenSize < 0)
            ::unlink(native(exiftoolFileBeside(copyPath)).constData());  // what a killed exiftool left
    }
    if (copy->record) unregisterCopy(copy->record->device, copy->record->inode, copyPath);
    syncFolderOf(copyPath);
    return true;
}

}  // namespace

bool readsBackAs(int fd, const QByteArray& expected) {
    // Through a descriptor of its own: the FUSE FAT driver reads a small file it was just given
    // short through the one that wrote it.
    Fd reader(reopened(fd, O_RDONLY));
    const auto got = readBack(reader.get() >= 0 ? reader.get() : fd);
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

QString recoveryCopyPath(const QString& path) { return besidePhoto(path, kCopySuffix); }

QString swapFilePath(const QString& path) { return besidePhoto(path, ".tarvolen-new"); }

bool restoreInterruptedWrite(const QString& path) {
    const auto dropUnfinished = [](const QString& name) {
        ::unlink(native(savingPath(name)).constData());  // a copy cut short: the photo was not touched
        ::unlink(native(swapFilePath(name)).constData());  // a swap cut short before its rename: the same
    };
    dropUnfinished(path);
    bool settled = settleCopy(path, recoveryCopyPath(path), nullptr);
    struct stat st {};
    if (::stat(native(path).constData(), &st) == 0)
        if (const auto other = registeredCopy(st)) {
            if (*other != QFileInfo(recoveryCopyPath(path)).absoluteFilePath()) {
                dropUnfinished(photoBesideCopy(*other));
                settled = settleCopy(path, *other, &st) && settled;
            } else if (!QFileInfo(*other).isFile()) {
                unregisterCopy(st.st_dev, st.st_ino, *other);  // a kill before the copy was made
            }
        }
    return settled;
}

QByteArray unfinishedWriteHead() { return kUnfinishedHead; }

bool undoFailedWrite(const QString& path) { return settleCopy(path, recoveryCopyPath(path), nullptr, true); }

void setKeptCopyNotice(std::function<void(const QString& photo, const QString& copy)> notice) {
    std::lock_guard lock(keptCopyNoticeMutex);
    keptCopyNotice() = std::move(notice);
}

void saveRecoveryCopy(const QString& path, const QByteArray& before, const QByteArray* written) {
    const QByteArray saving = native(savingPath(path));
    ::unlink(saving.constData());
    struct stat st {};
    if (::stat(native(path).constData(), &st) != 0) throw PhotoWriteError("the photo vanished", false);
    CopyRecord record{quint64(st.st_dev), quint64(st.st_ino), -1, "-"};
    if (written) {
        record.writtenSize = written->size();
        record.writtenSum = checksum(*written);
    }
    const QByteArray bytes = withRecord(before, record);
    // Noted before the copy is begun, so that what a kill leaves is found through any name.
    if (st.st_nlink > 1 && !registerCopy(st, recoveryCopyPath(path)))
        throw PhotoWriteError("cannot note the copy of a photo with other names", false);
    Fd fd(::open(saving.constData(), O_CREAT | O_EXCL | O_RDWR | O_CLOEXEC | O_NOFOLLOW, 0600));
    if (fd.get() < 0) {
        const int error = errno;
        if (st.st_nlink > 1) unregisterCopy(st.st_dev, st.st_ino, recoveryCopyPath(path));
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
        if (st.st_nlink > 1) unregisterCopy(st.st_dev, st.st_ino, recoveryCopyPath(path));
        throw PhotoWriteError("cannot keep a copy of the photo", isNoRoom(error, path));
    }
    syncFolderOf(path);
}

void dropRecoveryCopy(const QString& path) {
    struct stat st {};
    {
        Fd fd(::open(native(path).constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
        if (fd.get() >= 0) ::fsync(fd.get());
        if (fd.get() < 0 || ::fstat(fd.get(), &st) != 0) st = {};
    }
    ::unlink(native(recoveryCopyPath(path)).constData());
    syncFolderOf(path);
    if (st.st_nlink > 1) unregisterCopy(st.st_dev, st.st_ino, recoveryCopyPath(path));
}

void rewriteInPlace(const QString& path, const QByteArray& before, const QByteArray& after) {
    Fd fd(::open(native(path).constData(), O_RDWR | O_CLOEXEC | O_NOFOLLOW));
    if (fd.get() < 0) throw PhotoWriteError("cannot open the photo for writing", false);
    saveRecoveryCopy(path, before, &after);
    if (const int error = writeMarked(fd.get(), before, after)) {
        fd.reset();
        // The room was not there and nothing was touched, or the photo is half written: the
        // copy puts it back either way.
        const bool back = undoFailedWrite(path);
        throw PhotoWriteError("cannot write the updated photo", back && isNoRoom(error, path));
    }
    fd.reset();
    dropRecoveryCopy(path);
}

bool photoLooksWhole(const QByteArray& bytes) {
    if (bytes.startsWith(kUnfinishedHead)) return false;
    if (bytes.startsWith("\xff\xd8")) return hasJpegEnd(bytes);
    if (bytes.startsWith("\x89PNG")) return hasPngEnd(bytes);
    if (bytes.size() >= 8 && bytes.mid(4, 4) == "ftyp") return boxesFillTheFile(bytes);
    return true;
}

bool photoFileLooksWhole(const QString& path) {
    const auto bytes = readWhole(path);
    return bytes && photoLooksWhole(*bytes);
}
