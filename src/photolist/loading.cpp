// The three loaders: the open panel, the folder walk and drops onto the list. Each asks its
// questions on the GUI thread, then hands the photo checks, date reads and pauses to the
// loader's worker; the rows come back to the GUI thread in order.

#include "mainwindow/mainmodule.h"
#include "mainwindow/userdialogs.h"
#include "photolist/folderwalk.h"
#include "photolist/listevents.h"
#include "mainwindow/pauses.h"
#include "photolist/photoloader.h"
#include "mainwindow/photorow.h"
#include "photolist/pictures.h"

#include <QFileInfo>
#include <algorithm>

namespace {

// The folder (or dropped item) the last load used, kept by the application.
QString currentpath(const mainmodule& w) {
    return w.hooks.currentpath ? w.hooks.currentpath() : QString();
}

void setCurrentpath(mainmodule& w, const QString& path) {
    if (w.hooks.currentpath) w.hooks.currentpath() = path;
}

// Worker: a readable photo's row goes to the list; false when the file is no readable photo.
// The window is reached only in the step, on the GUI thread.
bool addPhotoRow(LoadWork& work, mainmodule& w, const QString& path, const QString& name) {
    auto row = readCheckedPhotoRow(name, path, work.locale());
    if (!row) return false;
    work.post([&w, row = std::move(*row)] { w.filelisting->AddRow(QStringList(row.begin(), row.end())); });
    return true;
}

// Worker: the list's row count into the counter once the rows before are in, then the pause.
void showLoadingCount(LoadWork& work, mainmodule& w, std::chrono::milliseconds pause) {
    work.post([&w] { w.counter->setText(counterText(w.filelisting->RowCount())); });
    work.pause(pause);
}

}  // namespace

PhotoLoader& mainmodule::photoLoader() {
    if (!loader) loader = new PhotoLoader(this);
    return *loader;
}

bool mainmodule::loading() const { return loader && loader->busy(); }

void mainmodule::stopLoading() {
    if (loader) loader->stop();
}

void mainmodule::loadfiles() {
    gotprog = false;
    const auto picked = userDialogs().pickFiles(this, dialogStartFolder(currentpath(*this)));
    if (picked && !picked->isEmpty()) setCurrentpath(*this, QFileInfo(picked->constFirst()).absolutePath());

    photoLoader().start({
        [this, picked] {
            ProgressWheel1->setVisible(true);
            processinfo->setText(QStringLiteral("Status : Loading Photos to List"));
            if (picked) filelisting->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        },
        [this, picked](LoadWork& work) {
            work.pause(pauses::loaderStep);
            work.pause(pauses::loaderStep);
            if (!picked) return;
            int count = 0;
            for (const QString& path : *picked) {
                if (work.stopped()) return;
                ++count;
                const QString name = QFileInfo(path).fileName();
                if (!hasAcceptedExtension(name) || !addPhotoRow(work, *this, path, name)) continue;
                if (count % 10 == 0) showLoadingCount(work, *this, pauses::filesCounter);
            }
        },
        [this] {
            filelisting->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
            filelisting->setEnabled(true);
            ProgressWheel1->setVisible(false);
            updatecounter();
            if (filelisting->RowCount() == 0) thepanel->setSelectedPanelIndex(0);
        },
    });
}

void mainmodule::loadfolders() {
    gotprog = false;
    const auto chosen = userDialogs().pickFolder(this, dialogStartFolder(currentpath(*this)));
    bool subFolders = false;
    if (chosen) {
        if (hooks.forappstore && hooks.forappstore()) sandboxfolder.append(*chosen);
        subFolders = userDialogs().askSubFolders(this);
        setCurrentpath(*this, *chosen);
    }

    photoLoader().start({
        [this] {
            ProgressWheel1->setVisible(true);
            processinfo->setText(QStringLiteral("Status : Loading Photos to List"));
        },
        [this, chosen, subFolders](LoadWork& work) {
            work.pause(pauses::loaderStep);
            if (!chosen) return;
            work.pause(pauses::loaderStep);
            loadrecursive(work, *chosen, subFolders);
        },
        [this] {
            filelisting->setEnabled(false);
            sortByName();
            filelisting->setEnabled(true);
            if (filelisting->RowCount() == 0) thepanel->setSelectedPanelIndex(0);
            updatecounter();
            ProgressWheel1->setVisible(false);
        },
    });
}

// Sorts once, after all rows are written, and keeps currentrow on the photo it named.
void mainmodule::sortByName() {
    QTreeWidgetItem* shown =
        currentrow >= 0 && currentrow < filelisting->RowCount() ? filelisting->topLevelItem(int(currentrow)) : nullptr;
    filelisting->sortItems(int(iFilename), Qt::AscendingOrder);
    if (shown) currentrow = filelisting->indexOfTopLevelItem(shown);
}

void mainmodule::loadrecursive(LoadWork& work, const QString& folder, bool subFolders) {
    FolderWalk walk;
    walk.addPhoto = [this, &work](const QString& path, const QString& name) {
        return addPhotoRow(work, *this, path, name);
    };
    walk.refreshCounter = [this, &work] { showLoadingCount(work, *this, pauses::folderCounter); };
    walk.stopped = [&work] { return work.stopped(); };
    if (walkFolder(folder, subFolders, walk)) work.post([this] { filelisting->setEnabled(true); });
}

void mainmodule::filelisting_Opening() {
    filelisting->viewport()->setAcceptDrops(true);
    isdirty = false;
}

// A drag is refused (True) unless it carries a local file or folder, as the list's registered
// file types say; a drop of anything else would still clear gotprog.
bool mainmodule::filelisting_DragEnter(const QMimeData* data) {
    const QStringList items = droppedItems(data);
    return std::all_of(items.begin(), items.end(), [](const QString& item) { return item.isEmpty(); });
}

void mainmodule::filelisting_DropObject(const QStringList& items) {
    gotprog = false;
    for (const QString& path : items)
        if (!path.isEmpty()) setCurrentpath(*this, path);  // each dropped item's own path, in turn

    photoLoader().start({
        [this] { processinfo->setText(QStringLiteral("Loading Photos to List")); },
        [this, items](LoadWork& work) {
            work.pause(pauses::dropStart);
            int count = 0;
            for (const QString& path : items) {
                if (work.stopped()) return;
                if (path.isEmpty()) continue;  // an item without a file: the others are still loaded
                const QFileInfo item(path);
                if (item.isDir() && !isApplicationName(item.fileName())) {
                    loadrecursive(work, path, true);
                    continue;
                }
                if (!hasAcceptedExtension(item.fileName())) continue;
                ++count;
                if (!addPhotoRow(work, *this, path, item.fileName())) continue;
                if (count % 100 == 0) showLoadingCount(work, *this, pauses::dropCounter);
            }
        },
        [this] {
            if (filelisting->RowCount() == 0) {
                thepanel->setSelectedPanelIndex(0);
                propertytab->setSelectedPanelIndex(0);
            }
            updatecounter();
        },
    });
}
