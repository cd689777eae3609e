#include "run/backupcopy.h"

#include "platform/fd.h"
#include "platform/filetimes.h"
#include "mainwindow/pauses.h"
#include "run/runplan.h"

#include <QFile>
#include <QFileInfo>
#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <mutex>
#include <system_error>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QByteArray native(const QString& path) { return QFile::encodeName(path); }

// The system's words for the error number (thread-safe, unlike strerror).
QString errorText(int error) { return QString::fromStdString(std::generic_category().message(error)); }

bool copyBytes(int in, int out) {
    char buffer[1 << 16];
    for (;;) {
        const ssize_t n = ::read(in, buffer, sizeof buffer);
        if (n == 0) return true;
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        for (ssize_t done = 0; done < n;) {
            const ssize_t w = ::write(out, buffer + done, std::size_t(n - done));
            if (w < 0) {
                if (errno == EINTR) continue;
                return false;
            }
            done += w;
        }
    }
}

// Where a file without a name of its own (or one of ours) can be reached by path.
QString fdPath(int fd) { return QStringLiteral("/proc/self/fd/%1").arg(fd); }

// A file system that has neither hard links nor an exclusive rename: the name test and the
// rename are made one step for this process.
std::mutex plainRenameMutex;

std::atomic<bool> unnamedFiles{true};

enum class Naming { Named, Taken, Failed };

// Gives the unnamed or temporary copy the name, never replacing a file.
Naming giveName(int dir, const QString& folder, const QString& from, bool anonymous, const QString& name) {
    const QByteArray target = native(name);
    const QByteArray source = native(from);
    if (::linkat(AT_FDCWD, source.constData(), dir, target.constData(), anonymous ? AT_SYMLINK_FOLLOW : 0) == 0)
        return Naming::Named;
    if (errno == EEXIST) return Naming::Taken;
    if (anonymous) return Naming::Failed;
    // No hard links here (a memory card): rename without replacing.
    if (::renameat2(AT_FDCWD, source.constData(), dir, target.constData(), RENAME_NOREPLACE) == 0) return Naming::Named;
    if (errno == EEXIST) return Naming::Taken;
    if (errno != EINVAL && errno != ENOSYS) return Naming::Failed;
    std::lock_guard lock(plainRenameMutex);
    if (QFileInfo::exists(folder + u'/' + name) || QFileInfo(folder + u'/' + name).isSymLink()) return Naming::Taken;
    return ::renameat(AT_FDCWD, source.constData(), dir, target.constData()) == 0 ? Naming::Named : Naming::Failed;
}

}  // namespace

void useUnnamedBackupFiles(bool use) {
    unnamedFiles = use;
}

std::optional<QString> copyForBackup(const QString& photo, const QString& folder, QString* why) {
    const auto refuse = [why](const QString& text) -> std::optional<QString> {
        if (why) *why = text;
        return std::nullopt;
    };
    // The photo's dates before anything is copied.
    const auto creation = fileCreationDate(photo);
    const auto modification = fileModificationDate(photo);
    if (!creation || !modification) return refuse(QStringLiteral("the photo's file dates cannot be read"));

    Fd in(::open(native(photo).constData(), O_RDONLY | O_CLOEXEC));
    struct stat st {};
    if (in.get() < 0 || ::fstat(in.get(), &st) != 0) return refuse(errorText(errno));
    if (!S_ISREG(st.st_mode)) return refuse(QStringLiteral("not a regular file"));
    Fd dir(::open(native(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.get() < 0) return refuse(errorText(errno));
    const mode_t mode = (st.st_mode & 0777) | S_IRUSR | S_IWUSR;

    // An unnamed file leaves nothing behind if the program dies while copying; where the file
    // system has none, a hidden temporary name in the backup folder.
    QString temporary;
    Fd out(unnamedFiles ? ::openat(dir.get(), ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, mode) : -1);
    const bool anonymous = out.get() >= 0;
    if (!anonymous) {
        QByteArray pattern = native(folder + QStringLiteral("/.") + QFileInfo(photo).fileName() + QStringLiteral(".XXXXXX"));
        const int fd = ::mkstemp(pattern.data());
        if (fd < 0) return refuse(errorText(errno));
        out.reset(fd);
        temporary = QFile::decodeName(pattern);
        ::fchmod(out.get(), mode);
    }
    const QString reach = anonymous ? fdPath(out.get()) : temporary;
    // Drops the temporary copy, keeping the error number of what failed.
    const auto fail = [&](int error) {
        if (!temporary.isEmpty()) ::unlink(native(temporary).constData());
        return refuse(errorText(error));
    };

    if (!copyBytes(in.get(), out.get())) return fail(errno);
    // The copy carries the photo's dates; a file system without the creation attribute keeps
    // the copy all the same.
    setFileModificationDate(reach, *modification);
    pauses::pause(pauses::afterFileDate);
    setFileCreationDate(reach, *creation);
    pauses::pause(pauses::afterFileDate);
    if (::fsync(out.get()) != 0) return fail(errno);

    const QString name = QFileInfo(photo).fileName();
    for (int attempt = 1; attempt < 100000; ++attempt) {
        const QString candidate = backupName(name, attempt);
        const Naming naming = giveName(dir.get(), folder, reach, anonymous, candidate);
        if (naming == Naming::Taken) continue;
        if (naming == Naming::Failed) return fail(errno);
        // A hard link leaves the temporary name to be dropped; a rename took it.
        if (!temporary.isEmpty() && QFileInfo(temporary).exists()) ::unlink(native(temporary).constData());
        ::fsync(dir.get());
        return folder + u'/' + candidate;
    }
    if (!temporary.isEmpty()) ::unlink(native(temporary).constData());
    return refuse(QStringLiteral("no free name in the backup folder"));
}
