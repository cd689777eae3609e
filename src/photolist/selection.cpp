// The selection, the single-photo preview and the list's "Delete".

#include "mainwindow/mainmodule.h"
#include "mainwindow/userdialogs.h"
#include "mainwindow/photorow.h"
#include "photolist/picturejobs.h"
#include "photolist/pictures.h"
#include "photolist/picturesizes.h"
#include "photolist/preview.h"
#include "platform/filetimes.h"

#include <QAction>
#include <QMenu>
#include <QPointer>

namespace {

// Two, so that the preview asked for last need not wait for an older one already under way,
// which cannot be stopped; an older one still waiting for room in the budget is dropped.
PictureWorkers& previewDecoders() {
    static PictureWorkers workers(2);
    return workers;
}

// The preview asked for last; every other one is no longer wanted.
std::atomic<quint64> latestPreview{0};

}  // namespace

QImage previewPicture(const QString& path, QSize viewer) {
    // Decoded at the size it is shown: a fitted picture keeps its size in the rule below.
    const QImage full = loadpicture(path, viewer);
    const QSize fitted = previewFitSize(full.size(), viewer);
    if (full.isNull() || fitted.isEmpty()) return {};
    return full.scaled(fitted, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

bool waitForPreviews(int milliseconds) { return previewDecoders().waitForDone(milliseconds); }

void mainmodule::filelisting_SelectionChanged() {
    isdirty = false;
    reacttochange = false;
    const int i = filelisting->SelectedRowIndex();
    const int selectedCount = filelisting->SelectedRowCount();
    multiselect = selectedCount > 1;
    if (i == -1) return;

    if (selectedCount > 1) {
        if (thepanel->SelectedPanelIndex() == 5) {
            propertytab->setSelectedPanelIndex(0);
            thepanel->setSelectedPanelIndex(0);
            actionmenu->setSelectedRowIndex(0);
            // The popup may have been on row 0 already, and then its handler did not run.
            removeThisPhotoRow();
        }
        return;
    }

    reacttochange = false;
    propertytab->setSelectedPanelIndex(1);
    const QString name = filelisting->CellTextAt(i, int(iFilename));
    pFilename->setText(name);
    pFilename1->setText(name);
    if (!fileExists(filelisting->CellTextAt(i, int(iFullPath)))) {
        userDialogs().message(this, QStringLiteral("This File does not exists"));
        showNoPhoto();
        return;
    }
    removeThisPhotoRow();
    if (hooks.showPhotoDates) hooks.showPhotoDates(i);
    currentrow = i;
    Dopreviewrow(i);
    isdirty = false;
}

// The single-photo page of neither layout stands for a photo any more: it shows no name and no
// picture, it is not the page shown, and no edit on it reaches the photo it showed before.
void mainmodule::showNoPhoto() {
    thepanel->setSelectedPanelIndex(0);
    propertytab->setSelectedPanelIndex(0);
    pFilename->setText(QString());
    pFilename1->setText(QString());
    clearPreviews();
    removeThisPhotoRow();
    actionmenu->setSelectedRowIndex(0);
    currentrow = -1;
}

void mainmodule::dropPendingPreview() { ++latestPreview; }

void mainmodule::clearPreviews() {
    dropPendingPreview();
    imagepreview1->setImage(QImage());
    imagepreview->setImage(QImage());
}

void mainmodule::Dopreviewrow(std::int64_t row) {
    const QString path = filelisting->CellTextAt(int(row), int(iFullPath));
    if (!fileExists(path)) return;
    if (!hasAcceptedExtension(path)) {
        clearPreviews();
        return;
    }
    // The popup keeps its selection: choosing the new row later is a change, and shows page 5
    // again after Unselect All or a run's end have shown page 0.
    actionmenu->AddRow(thisPhotoRow);
    thepanel->setSelectedPanelIndex(5);

    // A large photo takes a second or more to decode: the page keeps what it shows until then.
    const QSize viewer = imagepreview->size();
    const quint64 ticket = ++latestPreview;
    const StillWanted wanted = [ticket] { return latestPreview.load() == ticket; };
    previewDecoders().start([path, viewer] { return previewPicture(path, viewer); }, wanted,
                            [window = QPointer<mainmodule>(this), wanted](const QImage& preview, bool dropped) {
                                if (dropped || !window || !wanted()) return;
                                window->showPreview(preview);
                            });
}

void mainmodule::showPreview(const QImage& preview) {
    if (preview.isNull()) {
        clearPreviews();
        return;
    }
    imagepreview->setImage(preview);
    imagepreview1->setImage(preview);
    imagepreview->update();
    imagepreview1->update();
}

bool mainmodule::filelisting_ConstructContextualMenu(QMenu& base, int, int) {
    QAction* remove = base.addAction(QStringLiteral("Delete"));
    remove->setEnabled(filelisting->SelectedRowCount() > 0);
    return false;
}

bool mainmodule::filelisting_ContextualMenuItemSelected(QAction* item) {
    if (!item || item->text() != QLatin1String("Delete")) return false;
    if (currentrow == -1) return false;
    filelisting->RemoveRowAt(int(currentrow));
    // The removal may have shown another selected photo, and the old-style page still shows
    // the removed one: neither is named by currentrow now.
    showNoPhoto();
    const DateValue now = DateValue::now();
    dCreationDate->setDateValue(now);
    dCreationTime->setTimeValue(now);
    dmodificationdate->setDateValue(now);
    dmodificationtime->setTimeValue(now);
    dexifdate->setDateValue(now);
    dexiftime->setTimeValue(now);
    updatecounter();
    return false;
}
