#include "dateengine/photolock.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <sys/stat.h>

namespace {

struct Holder {
    std::thread::id thread;
    int depth = 0;
};

std::mutex mutex;
std::condition_variable released;
QHash<QString, Holder> held;

// Links and "." or ".." in a path still name the one file. A file with other names (hard links) is
// known by its identity; it is written in place, so that stays. Any other file is known by its
// path, which a swapped-in new file keeps.
QString fileKey(const QString& path) {
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) == 0 && st.st_nlink > 1)
        return QStringLiteral("%1:%2").arg(st.st_dev).arg(st.st_ino);
    const QString canonical = QFileInfo(path).canonicalFilePath();
    return canonical.isEmpty() ? QFileInfo(path).absoluteFilePath() : canonical;
}

}  // namespace

PhotoWriteLock::PhotoWriteLock(const QString& path) : key(fileKey(path)) {
    const auto self = std::this_thread::get_id();
    std::unique_lock lock(mutex);
    released.wait(lock, [&] { return !held.contains(key) || held.value(key).thread == self; });
    Holder& h = held[key];
    h.thread = self;
    ++h.depth;
}

PhotoWriteLock::PhotoWriteLock(const QString& path, std::try_to_lock_t) : key(fileKey(path)) {
    std::lock_guard lock(mutex);
    owned = !held.contains(key);
    if (!owned) return;
    Holder& h = held[key];
    h.thread = std::this_thread::get_id();
    ++h.depth;
}

void PhotoWriteLock::moveToThisThread() {
    if (!owned) return;
    std::lock_guard lock(mutex);
    held[key].thread = std::this_thread::get_id();
}

PhotoWriteLock::~PhotoWriteLock() {
    if (!owned) return;
    {
        std::lock_guard lock(mutex);
        if (--held[key].depth > 0) return;
        held.remove(key);
    }
    // Waiters for different photos share one condition, so all are woken and each tests its own
    // key again.
    released.notify_all();
}
