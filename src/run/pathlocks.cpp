/*
 * Threads asking for the same file take turns: the constructor adds its key to a shared set, the
 * destructor removes it.
 */
#include "run/pathlocks.h"

#include <QFileInfo>
#include <QSet>
#include <condition_variable>
#include <mutex>

namespace {

std::mutex mutex;
std::condition_variable released;
QSet<QString> busy;

// Links and "." or ".." in a path still name the one file.
QString fileKey(const QString& path) {
    const QString canonical = QFileInfo(path).canonicalFilePath();
    return canonical.isEmpty() ? QFileInfo(path).absoluteFilePath() : canonical;
}

}  // namespace

PhotoWriteLock::PhotoWriteLock(const QString& path) : key(fileKey(path)) {
    std::unique_lock lock(mutex);
    released.wait(lock, [this] { return !busy.contains(key); });
    busy.insert(key);
}

PhotoWriteLock::~PhotoWriteLock() {
    {
        std::lock_guard lock(mutex);
        busy.remove(key);
    }
    // Waiters may want different keys, so waking just one could pick a thread whose file is still
    // busy.
    released.notify_all();
}
