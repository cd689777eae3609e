#include "photolist/folderwalk.h"

#include "photolist/photorow.h"

#include <QDir>
#include <QSet>
#include <array>

namespace {

constexpr std::array<const char*, 5> kPackageEndings{".app", ".bundle", ".framework", ".plugin", ".photoslibrary"};

// A child as the walk sees it: links stand for their targets; a broken link stays itself.
QFileInfo resolved(const QFileInfo& child) {
    if (!child.isSymLink()) return child;
    const QString target = child.canonicalFilePath();
    return target.isEmpty() ? child : QFileInfo(target);
}

void walk(const QFileInfo& folder, bool subFolders, const FolderWalk& w, QSet<QString>& walking) {
    const QString self = folder.canonicalFilePath();
    walking.insert(self);
    const QFileInfoList children =
        QDir(folder.absoluteFilePath())
            .entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Name);
    int count = 0;
    for (const QFileInfo& link : children) {
        ++count;
        const QFileInfo child = resolved(link);
        const bool refresh = [&] {
            if (child.isDir()) {
                if (isPackageFolder(child)) return false;
                const bool hidden = child.fileName().startsWith(u'.');
                if (subFolders && !hidden && !walking.contains(child.canonicalFilePath()))
                    walk(child, true, w, walking);
                return true;
            }
            if (!hasAcceptedExtension(child.fileName())) return true;
            return w.addPhoto(child.absoluteFilePath(), child.fileName());
        }();
        if (refresh && count % 10 == 0) w.refreshCounter();
    }
    walking.remove(self);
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
    QSet<QString> walking;
    walk(info, subFolders, w, walking);
    return true;
}
