// The three loaders: the open panel, the folder walk and drops onto the list.

#include "app/app.h"
#include "mainwindow/mainmodule.h"
#include "photolist/dialogs.h"
#include "photolist/folderwalk.h"
#include "photolist/listevents.h"
#include "photolist/pauses.h"
#include "photolist/photorow.h"
#include "photolist/pictures.h"

#include <QFileInfo>
#include <algorithm>

namespace {

// The folder (or dropped item) the last load used, kept by the application object.
QString currentpath() {
    const App* app = App::current();
    return app ? app->currentpath : QString();
}

void setCurrentpath(const QString& path) {
    if (App* app = App::current()) app->currentpath = path;
}

}  // namespace

bool mainmodule::addPhotoRow(const QString& path, const QString& name) {
    const auto row = readPhotoRow(name, path);
    if (!row) return false;  // gone since its check
    filelisting->AddRow(QStringList(row->begin(), row->end()));
    return true;
}

void mainmodule::showLoadingCount(std::chrono::milliseconds pause) {
    counter->setText(counterText(filelisting->RowCount()));
    counter->repaint();  // painted now: no events are handled while loading
    pauses::pause(pause);
}

void mainmodule::loadfiles() {
    gotprog = false;
    const auto picked = photoListDialogs().pickFiles(this, dialogStartFolder(currentpath()));

    ProgressWheel1->setVisible(true);
    pauses::pause(pauses::loaderStep);
    const qsizetype pickedCount = picked ? picked->size() : 0;
    ProgressWheel1->setVisible(true);
    ProgressWheel1->repaint();
    processinfo->setText(QStringLiteral("Status : Loading Photos to List"));
    processinfo->repaint();
    pauses::pause(pauses::loaderStep);

    if (picked) {
        filelisting->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        if (pickedCount > 0) {
            setCurrentpath(QFileInfo(picked->constFirst()).absolutePath());
            int count = 0;
            for (const QString& path : *picked) {
                ++count;
                const QString name = QFileInfo(path).fileName();
                if (!hasAcceptedExtension(name) || !isvaslidjpg(path)) continue;
                if (!addPhotoRow(path, name)) continue;
                if (count % 10 == 0) showLoadingCount(pauses::filesCounter);
            }
        }
    }

    filelisting->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    filelisting->setEnabled(true);
    ProgressWheel1->setVisible(false);
    updatecounter();
    if (filelisting->RowCount() == 0) thepanel->setSelectedPanelIndex(0);
}

void mainmodule::loadfolders() {
    gotprog = false;
    const auto chosen = photoListDialogs().pickFolder(this, dialogStartFolder(currentpath()));

    ProgressWheel1->setVisible(true);
    ProgressWheel1->repaint();
    processinfo->setText(QStringLiteral("Status : Loading Photos to List"));
    processinfo->repaint();
    pauses::pause(pauses::loaderStep);

    if (chosen) {
        if (const App* app = App::current(); app && app->forappstore) sandboxfolder.append(*chosen);
        const bool subFolders = photoListDialogs().askSubFolders(this);
        ProgressWheel1->setVisible(true);
        pauses::pause(pauses::loaderStep);
        setCurrentpath(*chosen);
        loadrecursive(*chosen, subFolders);
    }

    filelisting->setEnabled(false);
    sortByName();
    filelisting->setEnabled(true);
    if (filelisting->RowCount() == 0) thepanel->setSelectedPanelIndex(0);
    updatecounter();
    ProgressWheel1->setVisible(false);
}

// Sorts once, after all rows are written, and keeps currentrow on the photo it named.
void mainmodule::sortByName() {
    QTreeWidgetItem* shown =
        currentrow >= 0 && currentrow < filelisting->RowCount() ? filelisting->topLevelItem(int(currentrow)) : nullptr;
    filelisting->sortItems(int(iFilename), Qt::AscendingOrder);
    if (shown) currentrow = filelisting->indexOfTopLevelItem(shown);
}

void mainmodule::loadrecursive(const QString& folder, bool subFolders) {
    FolderWalk walk;
    walk.addPhoto = [this](const QString& path, const QString& name) {
        return isvaslidjpg(path) && addPhotoRow(path, name);
    };
    walk.refreshCounter = [this] { showLoadingCount(pauses::folderCounter); };
    if (walkFolder(folder, subFolders, walk)) filelisting->setEnabled(true);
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
    processinfo->setText(QStringLiteral("Loading Photos to List"));
    processinfo->repaint();
    pauses::pause(pauses::dropStart);
    gotprog = false;

    int count = 0;
    for (const QString& path : items) {
        if (path.isEmpty()) continue;  // an item without a file: the others are still loaded
        setCurrentpath(path);
        const QFileInfo item(path);
        if (item.isDir() && !isApplicationName(item.fileName())) {
            loadrecursive(path, true);
            continue;
        }
        if (!hasAcceptedExtension(item.fileName())) continue;
        ++count;
        if (!isvaslidjpg(path) || !addPhotoRow(path, item.fileName())) continue;
        if (count % 100 == 0) showLoadingCount(pauses::dropCounter);
    }

    if (filelisting->RowCount() == 0) {
        thepanel->setSelectedPanelIndex(0);
        propertytab->setSelectedPanelIndex(0);
    }
    updatecounter();
}
