/*
 * Works out folders from the executable's place and the platform's standard locations. Only the
 * resources folder has state, an override shared between threads under a mutex; the others are
 * computed anew at each call.
 */
#include "platform/paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <mutex>

namespace {
std::mutex overrideMutex;
QString resourcesOverride;  // guarded by overrideMutex
}  // namespace

QString resourcesFolder() {
    {
        std::lock_guard lock(overrideMutex);
        // The copy is made while the lock is held, so a setter on another thread cannot change it
        // midway.
        if (!resourcesOverride.isEmpty()) return resourcesOverride;
    }
    // Found from where the executable is, so that an install into any prefix finds its own.
    const QString program = QCoreApplication::applicationDirPath();
    const QString beside = program + QStringLiteral("/resources");
    if (QFileInfo(beside).isDir()) return beside;
    return QDir::cleanPath(program + QStringLiteral("/../share/tarvolen/resources"));
}

void setResourcesFolderOverride(const QString& folder) {
    std::lock_guard lock(overrideMutex);
    resourcesOverride = folder;
}

QString applicationSupportFolder() {
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
                           QStringLiteral("/" TARVOLEN_BUNDLE_ID);
    QDir().mkpath(folder);
    return folder;
}

QString picturesFolder() { return QStandardPaths::writableLocation(QStandardPaths::PicturesLocation); }

QString nearestExistingFolder(const QString& folder) {
    if (folder.isEmpty()) return QDir::homePath();
    QString path = QDir::cleanPath(QDir(folder).absolutePath());
    // A file in the path is stepped over like a missing folder. For /data/trips/may with only
    // /data there, two steps up end at /data. The root is its own parent, which ends the loop.
    while (!QFileInfo(path).isDir()) {
        const QString parent = QFileInfo(path).path();
        if (parent == path) return QDir::homePath();
        path = parent;
    }
    return path;
}
