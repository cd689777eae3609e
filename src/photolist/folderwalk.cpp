/*
 * Walks a folder tree depth first, in name order, and hands the photo files to addPhoto.
 * walkFolder resolves the start folder and records its key; walk then goes through the children
 * and calls itself for sub-folders, with one set of walked keys shared by all the calls. Links are
 * resolved before the tests, so the names and paths used are the target's, not the link's.
 */
#include "photolist/folderwalk.h"

#include "mainwindow/photorow.h"

#include <QDir>
#include <QFile>
#include <array>
#include <optional>
#include <set>
#include <sys/stat.h>

namespace {

constexpr std::array<const char*, 5> kPackageEndings{".app", ".bundle", ".framework", ".plugin", ".photoslibrary"};

// A child as the walk sees it: links stand for their targets; a broken link stays itself.
QFileInfo resolved(const QFileInfo& child) {
    if (!child.isSymLink()) return child;
    const QString target = child.canonicalFilePath();
    // canonicalFilePath is empty when the target does not exist.
    return target.isEmpty() ? child : QFileInfo(target);
}

// A folder by its device and inode: links and loops lead to folders already walked.
using FolderKey = std::pair<quint64, quint64>;

std::optional<FolderKey> folderKey(const QString& path) {
    struct stat info {};
    // A path that cannot be read or is no folder gets no key, and walk does not descend without
    // one.
    if (::stat(QFile::encodeName(path).constData(), &info) != 0 || !S_ISDIR(info.st_mode)) return std::nullopt;
    return FolderKey{quint64(info.st_dev), quint64(info.st_ino)};
}

// Each real folder is walked once, so the cost stays linear in the tree whatever its links.
void walk(const QString& folder, bool subFolders, const FolderWalk& w, std::set<FolderKey>& walked) {
    const QFileInfoList children =
        QDir(folder).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Name);
    // Counts every child, photo or not: a refresh is due at 10, 20 and so on, but is skipped when
    // that child is a package or a photo that added no row.
    int count = 0;
    for (const QFileInfo& link : children) {
        // Leaves this folder only; the calls above it end at their own next check.
        if (w.stopped && w.stopped()) return;
        ++count;
        const QFileInfo child = resolved(link);
        const bool refresh = [&] {
            if (child.isDir()) {
                if (isPackageFolder(child)) return false;
                if (!subFolders || child.fileName().startsWith(u'.')) return true;
                const QString path = child.absoluteFilePath();
                // insert reports false for a key already in the set, which ends link loops.
                if (const auto key = folderKey(path); key && walked.insert(*key).second) walk(path, true, w, walked);
                return true;
            }
            if (!hasAcceptedExtension(child.fileName())) return true;
            return w.addPhoto(child.absoluteFilePath(), child.fileName());
        }();
        if (refresh && count % 10 == 0) w.refreshCounter();
    }
}

}  // namespace

bool isApplicationName(const QString& name) { return name.endsWith(QLatin1String(".app"), Qt::CaseInsensitive); }

bool isPackageFolder(const QFileInfo& folder) {
    if (!folder.isDir()) return false;
    for (const char* ending : kPackageEndings)
        if (folder.fileName().endsWith(QLatin1String(ending), Qt::CaseInsensitive)) return true;
    return false;
}

bool walkFolder(const QString& folder, bool subFolders, const FolderWalk& w) {
    const QFileInfo info = resolved(QFileInfo(folder));
    if (isApplicationName(info.fileName())) return false;
    std::set<FolderKey> walked;
    // Entered before the walk, so a link inside that leads back to the start folder is not
    // followed.
    if (const auto key = folderKey(info.absoluteFilePath())) walked.insert(*key);
    walk(info.absoluteFilePath(), subFolders, w, walked);
    return true;
}
