#include "listwindow.h"
#include "support/qtprint.h"

#include "dateengine/datetext.h"
#include "photolist/pictures.h"
#include "photolist/picturesizes.h"
#include "photolist/preview.h"
#include "platform/imagesource.h"
#include "run/progresswindow.h"
#include "support/craftedpictures.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QKeyEvent>
#include <QTimer>
#include <QFile>
#include <QMenu>

namespace {

class Selection : public ListWindow {
protected:
    QStringList paths;
    void SetUp() override {
        ListWindow::SetUp();
        paths = {photo("sel/one.jpg", "2011:01:01 10:00:00"), photo("sel/two.jpg", "2012:02:02 20:00:00"),
                 photo("sel/three.heic", "2013:03:03 13:00:00")};
        w->filelisting_DropObject(paths);
        ASSERT_TRUE(fixtures::waitForLoad(*w));
        ASSERT_EQ(w->filelisting->RowCount(), 3);
        w->resize(1200, 800);  // the preview's size follows the window's
    }
    int thisPhotoRows() const {
        int n = 0;
        for (int r = 0; r < w->actionmenu->RowCount(); ++r) n += w->actionmenu->RowTextAt(r) == "This Photo Properties";
        return n;
    }
    void expectShown(int row) {
        EXPECT_TRUE(waitForPreviews());
        EXPECT_EQ(w->currentrow, row);
        EXPECT_FALSE(w->multiselect);
        EXPECT_FALSE(w->isdirty);
        EXPECT_TRUE(w->reacttochange);
        EXPECT_EQ(w->thepanel->SelectedPanelIndex(), 5);
        EXPECT_EQ(w->propertytab->SelectedPanelIndex(), 1);
        EXPECT_EQ(thisPhotoRows(), 1);
        // Added, not selected: choosing it later is a change of the popup's selection.
        EXPECT_EQ(w->actionmenu->RowTextAt(11), "This Photo Properties");
        EXPECT_NE(w->actionmenu->SelectedRowValue(), "This Photo Properties");
        const QString name = w->filelisting->CellTextAt(row, 0);
        EXPECT_EQ(w->pFilename->text(), name);
        EXPECT_EQ(w->pFilename1->text(), name);
        const DateValue exif = sqldatetodate(w->filelisting->CellTextAt(row, 7));
        EXPECT_EQ(w->dexifdate->DateValue().qdate(), exif.qdate());
        EXPECT_EQ(w->dexiftime1->TimeValue().qtime(), exif.qtime());
        EXPECT_EQ(*w->bexifdate, exif);
        const QImage full = loadpicture(paths[row]);
        EXPECT_EQ(w->imagepreview->Image().size(), previewFitSize(full.size(), w->imagepreview->size()));
        EXPECT_EQ(w->imagepreview1->Image().size(), w->imagepreview->Image().size());
    }
};

}  // namespace

TEST_F(Selection, OneRowThenAnotherThenSeveralThenOne) {
    w->filelisting->setSelectedRowIndex(0);
    expectShown(0);
    w->filelisting->setSelectedRowIndex(2);
    expectShown(2);

    // Extending the selection leaves the single-photo page for the first pages.
    w->filelisting->setRowSelectedAt(0, true);
    // Rows 0, 1 and 2 are now all selected. The row shown last stays in currentrow although the
    // pages have left it, so currentrow alone does not tell whether one photo is being edited;
    // multiselect does.
    w->filelisting->setRowSelectedAt(1, true);
    EXPECT_TRUE(w->multiselect);
    EXPECT_FALSE(w->reacttochange);
    EXPECT_EQ(w->currentrow, 2);
    EXPECT_EQ(w->thepanel->SelectedPanelIndex(), 0);
    EXPECT_EQ(w->propertytab->SelectedPanelIndex(), 0);
    EXPECT_EQ(w->actionmenu->SelectedRowIndex(), 0);

    // Several rows while another page shows change nothing but the flags.
    w->thepanel->setSelectedPanelIndex(1);
    // Rows 0 and 2 remain selected, so this is still a multiple selection, and page 1 must not be
    // replaced by page 0 as page 5 was above.
    w->filelisting->setRowSelectedAt(1, false);
    EXPECT_TRUE(w->multiselect);
    EXPECT_EQ(w->thepanel->SelectedPanelIndex(), 1);

    w->filelisting->setSelectedRowIndex(1);
    expectShown(1);
    EXPECT_TRUE(messages.isEmpty());
}

// Unselect All and a run's end show page 0 and leave the row "This Photo Properties"; choosing it
// brings the photo's page back, and choosing the popup's current row shows its page too.
TEST_F(Selection, ThisPhotoPropertiesShowsThePageAfterUnselectAll) {
    w->newoldstyle->setValue(true);
    w->filelisting->setSelectedRowIndex(1);
    expectShown(1);
    // Switching the panel from code must not move the popup's selection, so its index is kept here
    // for the comparison below.
    const int before = w->actionmenu->SelectedRowIndex();
    w->filelisting->setSelectedRowIndex(-1);
    w->thepanel->setSelectedPanelIndex(0);
    EXPECT_EQ(w->actionmenu->SelectedRowIndex(), before);

    // Emitting activated stands for the user's pick. Row 11 is the added row, as the popup's own
    // rows are 0 to 10.
    emit w->actionmenu->activated(11);
    EXPECT_EQ(w->thepanel->SelectedPanelIndex(), 5);
    EXPECT_EQ(w->actionmenu->SelectedRowValue(), "This Photo Properties");
    EXPECT_EQ(thisPhotoRows(), 1);
    emit w->actionmenu->activated(11);
    EXPECT_EQ(w->thepanel->SelectedPanelIndex(), 5);

    // Page 5 shown by a selection while the popup stays on "Show Instructions".
    w->actionmenu->setSelectedRowIndex(0);
    w->filelisting->setSelectedRowIndex(2);
    expectShown(2);
    ASSERT_EQ(w->actionmenu->SelectedRowIndex(), 0);
    // The popup is on row 0 already, so its selection does not change. The page must follow the
    // pick itself, or page 5 would stay in view.
    emit w->actionmenu->activated(0);
    EXPECT_EQ(w->thepanel->SelectedPanelIndex(), 0);
    EXPECT_EQ(thisPhotoRows(), 0);

    // Several rows while page 5 shows and the popup is on row 0 already: the row goes too.
    w->filelisting->setSelectedRowIndex(0);
    expectShown(0);
    w->filelisting->setRowSelectedAt(1, true);
    EXPECT_EQ(w->thepanel->SelectedPanelIndex(), 0);
    EXPECT_EQ(thisPhotoRows(), 0);
}

TEST_F(Selection, AMissingFileShowsTheMessageAndNoPhoto) {
    w->filelisting->setSelectedRowIndex(0);
    expectShown(0);
    const QString before = w->filelisting->CellTextAt(0, 5);
    // The file goes after loading, so its row is still in the list and the failure comes at
    // selection time.
    ASSERT_TRUE(QFile::remove(paths[1]));
    w->filelisting->setSelectedRowIndex(1);
    EXPECT_EQ(messages, QStringList{"This File does not exists"});
    EXPECT_EQ(w->thepanel->SelectedPanelIndex(), 0);
    EXPECT_EQ(w->propertytab->SelectedPanelIndex(), 0);
    // The page does not go on naming one photo while it holds another's dates, and an edit on
    // it reaches neither photo.
    EXPECT_EQ(w->currentrow, -1);
    EXPECT_TRUE(w->pFilename->text().isEmpty());
    EXPECT_FALSE(w->imagepreview->hasImage());
    EXPECT_EQ(thisPhotoRows(), 0);
    w->dCreationDate->setDateValue(DateValue{2001, 1, 1, 0, 0, 0});
    // With currentrow at -1 this must write to no row. Row 0 is the one to watch, because its
    // photo was shown just before and its dates could still be in the controls.
    w->updatelistdate(w->currentrow, true);
    EXPECT_EQ(w->filelisting->CellTextAt(0, 5), before);
    EXPECT_EQ(w->filelisting->RowCount(), 3);
}

TEST_F(Selection, DeleteRemovesTheShownPhoto) {
    QMenu menu;
    w->filelisting_ConstructContextualMenu(menu, 0, 0);
    ASSERT_EQ(menu.actions().size(), 1);
    EXPECT_EQ(menu.actions()[0]->text(), "Delete");
    EXPECT_FALSE(menu.actions()[0]->isEnabled());
    // Nothing shown yet: nothing removed.
    w->filelisting_ContextualMenuItemSelected(menu.actions()[0]);
    EXPECT_EQ(w->filelisting->RowCount(), 3);

    w->filelisting->setSelectedRowIndex(1);
    QMenu shown;
    w->filelisting_ConstructContextualMenu(shown, 0, 0);
    EXPECT_TRUE(shown.actions()[0]->isEnabled());
    // The controls are reset to the current time, which the test can't know exactly. Reading the
    // clock before and after the delete gives a range that each value must fall in.
    const DateValue before = DateValue::now();
    w->filelisting_ContextualMenuItemSelected(shown.actions()[0]);
    EXPECT_EQ(w->filelisting->RowCount(), 2);
    // Row 2 has moved up to row 1; column 4 holds the path, which proves that the right row went.
    EXPECT_EQ(w->filelisting->CellTextAt(1, 4), paths[2]);
    EXPECT_EQ(w->currentrow, -1);
    EXPECT_EQ(w->thepanel->SelectedPanelIndex(), 0);
    EXPECT_TRUE(w->pFilename->text().isEmpty());
    EXPECT_FALSE(w->imagepreview->hasImage());
    EXPECT_EQ(w->counter->text(), "2 Photos");
    const DateValue after = DateValue::now();
    for (DateValue v : {w->dCreationDate->DateValue(), w->dCreationTime->TimeValue(), w->dmodificationdate->DateValue(),
                        w->dmodificationtime->TimeValue(), w->dexifdate->DateValue(), w->dexiftime->TimeValue()}) {
        EXPECT_LE(before, v);
        EXPECT_LE(v, after);
    }

    // A second "Delete" without a new single selection does nothing.
    w->filelisting_ContextualMenuItemSelected(shown.actions()[0]);
    EXPECT_EQ(w->filelisting->RowCount(), 2);
}

// "Delete" of the shown photo while other rows are selected: the removal selects another photo
// alone, yet no page may go on showing a photo that currentrow does not name.
TEST_F(Selection, AfterDeleteNoPageShowsAPhoto) {
    for (bool othersSelected : {true, false}) {
        SCOPED_TRACE(othersSelected);
        // The last round may have left row 0 selected. Selecting it again would be an equal write
        // that raises no change, so the selection is cleared first.
        w->filelisting->setSelectedRowIndex(-1);
        w->filelisting->setSelectedRowIndex(0);
        expectShown(0);
        // Removing row 0 now leaves row 1 as the single selected row, which looks like a fresh
        // selection of one photo in the middle of the delete.
        if (othersSelected) w->filelisting->setRowSelectedAt(1, true);
        QMenu menu;
        w->filelisting_ConstructContextualMenu(menu, 0, 0);
        w->filelisting_ContextualMenuItemSelected(menu.actions()[0]);
        EXPECT_EQ(w->currentrow, -1);
        EXPECT_EQ(w->thepanel->SelectedPanelIndex(), 0);
        EXPECT_EQ(w->propertytab->SelectedPanelIndex(), 0);
        EXPECT_EQ(thisPhotoRows(), 0);
        EXPECT_TRUE(w->pFilename->text().isEmpty());
        EXPECT_TRUE(w->pFilename1->text().isEmpty());
        EXPECT_FALSE(w->imagepreview->hasImage());
        EXPECT_FALSE(w->imagepreview1->hasImage());
        // Row 0 is now a photo that was not being shown, so a date written on the second page must
        // not land in its cell.
        const QString before = w->filelisting->CellTextAt(0, 5);
        w->dCreationDate1->setDateValue(DateValue{2001, 1, 1, 0, 0, 0});
        EXPECT_EQ(w->filelisting->CellTextAt(0, 5), before);
    }
    // Two rounds each removed one of the three rows.
    EXPECT_EQ(w->filelisting->RowCount(), 1);
}

TEST_F(Selection, TheListsContextMenuDeletes) {
    w->show();
    w->filelisting->setSelectedRowIndex(0);
    QString shownText;
    bool shownEnabled = false;
    // The menu takes over the event loop while it is open, so the test can't act after sending the
    // request. The timer is set beforehand and fires inside that loop, where it records what the
    // menu shows and then closes it by choosing the entry.
    QTimer::singleShot(50, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        // A fatal check inside a lambda leaves just the lambda, not the test.
        ASSERT_TRUE(menu);
        ASSERT_EQ(menu->actions().size(), 1);
        shownText = menu->actions()[0]->text();
        shownEnabled = menu->actions()[0]->isEnabled();
        // Return triggers the active entry, so one has to be made active first.
        menu->setActiveAction(menu->actions()[0]);
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QCoreApplication::sendEvent(menu, &enter);
    });
    QCoreApplication::processEvents();  // nothing left over may close the menu
    const QPoint at(100, 20);
    QContextMenuEvent request(QContextMenuEvent::Mouse, at, w->filelisting->viewport()->mapToGlobal(at));
    // Returns once the menu has closed, so the captured texts and the deletion can be checked
    // straight after it.
    QCoreApplication::sendEvent(w->filelisting->viewport(), &request);
    EXPECT_EQ(shownText, "Delete");
    EXPECT_TRUE(shownEnabled);
    EXPECT_EQ(w->filelisting->RowCount(), 2);
    EXPECT_EQ(w->filelisting->CellTextAt(0, 4), paths[1]);
}

// Puts non-default values into the list, the snapshot, the progress window and the change boxes
// first, so that the checks after clearing can't pass on start values.
TEST_F(Selection, ClearingTheList) {
    w->filelisting->setSelectedRowIndex(0);
    w->gotprog = true;
    // The arguments are the last indexes, not counts: redim(5, 11) makes 6 x 12 = 72 cells, the
    // number checked further down. A cleared table keeps one cell.
    w->filelist.with([](TextTable& t) { t.redim(5, 11); });
    progresswindow& progress = progresswindow::instance();
    progress.theprogress2->setValue(40);
    progress.processinfo3->setText("Working");
    w->changecreationdate->setValue(true);
    w->changeexiftime1->setValue(true);
    w->clearlist();

    EXPECT_EQ(w->filelisting->RowCount(), 0);
    EXPECT_EQ(w->currentrow, -1);
    EXPECT_FALSE(w->gotprog);
    EXPECT_FALSE(w->reacttochange);
    EXPECT_EQ(w->thepanel->SelectedPanelIndex(), 0);
    EXPECT_EQ(w->actionmenu->SelectedRowIndex(), 0);
    EXPECT_EQ(w->actionmenu->RowCount(), 11);
    EXPECT_TRUE(w->pFilename->text().isEmpty());
    EXPECT_FALSE(w->imagepreview->hasImage());
    EXPECT_EQ(w->filelist.with([](TextTable& t) { return t.cellCount(); }), 1);
    EXPECT_EQ(w->counter->text(), "0 Photos");
    EXPECT_TRUE(w->processinfo->text().isEmpty());
    for (QProgressBar* bar : {progress.theprogress, progress.theprogress1, progress.theprogress2, progress.theprogress3})
        EXPECT_EQ(bar->value(), 0);
    for (Label* label : {progress.processinfo, progress.processinfo1, progress.processinfo2, progress.processinfo3})
        EXPECT_EQ(label->text(), "Status : OK");

    // Every date and time control shows the same instant; every change box is unticked.
    const DateValue instant = w->dCreationDateall->DateValue();
    for (DateControl* d : {w->dCreationDateall, w->dCreationDate, w->incdate, w->dmodificationdate, w->dmodificationdateall,
                           w->dexifdateall, w->dexifdate, w->dCreationDateall1, w->dCreationDate1, w->incdate1,
                           w->dmodificationdate1, w->dmodificationdateall1, w->dexifdateall1, w->dexifdate1})
        EXPECT_EQ(d->DateValue(), instant) << d->objectName();
    for (TimeControl* t : {w->dCreationTimeall, w->dCreationTime, w->inctime, w->dmodificationtime, w->dmodificationtimeall,
                           w->dexiftimeall, w->dexiftime, w->dCreationTimeall1, w->dCreationTime1, w->inctime1,
                           w->dmodificationtime1, w->dmodificationtimeall1, w->dexiftimeall1, w->dexiftime1})
        EXPECT_EQ(t->TimeValue(), instant) << t->objectName();
    for (CheckBox* box : {w->changeexifdate, w->changeexiftime, w->changecreationdate, w->changecreationtime,
                          w->changemodificationdate, w->changemodificationtime, w->changeexifdate1, w->changeexiftime1,
                          w->changecreationdate1, w->changecreationtime1, w->changemodificationdate1,
                          w->changemodificationtime1})
        EXPECT_FALSE(box->Value()) << box->objectName();

    // While a run reads the snapshot, clearing leaves it alone.
    w->filelist.with([](TextTable& t) { t.redim(5, 11); });
    w->isrunning = true;
    w->clearlist();
    EXPECT_EQ(w->filelist.with([](TextTable& t) { return t.cellCount(); }), 72);
    // Ends the pretended run, so that the last clearing takes the normal path again.
    w->isrunning = false;

    // Clearing again, with no row "This Photo Properties" left, raises nothing.
    w->clearlist();
    EXPECT_EQ(w->actionmenu->RowCount(), 11);
}

namespace {

// A photo list with a small photo and an 84-megapixel phone grid (320 tiles of 512 x 512, all
// one coded tile, so the file stays small), whose preview takes about a second to decode.
class LargePreview : public ListWindow {
protected:
    QString small, large;
    void SetUp() override {
        ListWindow::SetUp();
        small = photo("small.jpg", "2011:01:01 10:00:00");
        large = path("large.heic");
        ASSERT_TRUE(fixtures::makeTiledHeic(large, QSize(20, 16), "2012:02:02 20:00:00", QSize(512, 512)));
        w->filelisting_DropObject({small, large});
        ASSERT_TRUE(fixtures::waitForLoad(*w));
        ASSERT_EQ(w->filelisting->RowCount(), 2);
        ASSERT_EQ(w->filelisting->CellTextAt(1, 4), large);
        w->resize(1200, 800);
        w->show();
    }
    int row(const QString& photo) const { return photo == large ? 1 : 0; }
    QSize previewSize(const QString& photo) const {
        return previewFitSize(ImageSource(photo).pixelSize(), w->imagepreview->size());
    }

    // Runs the steps from the event loop, each `apart` ms after the one before, until every
    // preview has been decoded: every picture the new-style viewer showed, as the event loop saw
    // it between events, and the longest the loop went without a turn.
    struct Watched {
        QList<QSize> shown;
        qint64 longestGap = 0;
    };
    Watched watch(const QList<std::function<void()>>& steps, int apart = 0) {
        Watched seen;
        QElapsedTimer clock;
        clock.start();
        qint64 last = 0;
        QTimer ticker;
        ticker.setInterval(2);
        QObject::connect(&ticker, &QTimer::timeout, [&] {
            seen.longestGap = std::max(seen.longestGap, clock.elapsed() - last);
            last = clock.elapsed();
            const QSize now = w->imagepreview->Image().size();
            if (seen.shown.isEmpty() || seen.shown.last() != now) seen.shown << now;
        });
        ticker.start();
        for (int i = 0; i < steps.size(); ++i) QTimer::singleShot(i * apart, steps[i]);
        // Past the last step, then until no decode is left.
        const QDeadlineTimer stepsDone(qint64(steps.size()) * apart + 50);
        while (!stepsDone.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        EXPECT_TRUE(waitForPreviews(120000));
        QCoreApplication::processEvents();
        ticker.stop();
        const QSize now = w->imagepreview->Image().size();
        if (seen.shown.last() != now) seen.shown << now;
        return seen;
    }
};

}  // namespace

// The large photo's preview decodes while the window goes on handling events; the page shows
// the photo's name and dates at once and the picture it showed before until the preview is
// ready.
TEST_F(LargePreview, TheWindowStaysResponsiveWhileItDecodes) {
    w->filelisting->setSelectedRowIndex(row(small));
    ASSERT_TRUE(waitForPreviews());
    const QSize before = w->imagepreview->Image().size();
    ASSERT_EQ(before, previewSize(small));
    QElapsedTimer clock;
    qint64 readyAfter = 0;
    QSize shownAtOnce;
    const Watched seen = watch({[&] {
        clock.start();
        w->filelisting->setSelectedRowIndex(row(large));
        shownAtOnce = w->imagepreview->Image().size();
        EXPECT_EQ(w->pFilename->text(), "large.heic");
        EXPECT_EQ(w->thepanel->SelectedPanelIndex(), 5);
        EXPECT_EQ(w->dexifdate->DateValue().year, 2012);
    }});
    readyAfter = clock.elapsed();
    EXPECT_EQ(shownAtOnce, before);
    EXPECT_EQ(seen.shown, (QList<QSize>{before, previewSize(large)}));
    EXPECT_EQ(w->imagepreview1->Image().size(), previewSize(large));
    // A window held by the decode would go without a turn for about as long as the decode took.
    ASSERT_GT(readyAfter, 150);
    EXPECT_LT(seen.longestGap, readyAfter / 3) << "the preview took " << readyAfter << " ms";
}

// Picked one after the other, faster than the first decodes: only the preview picked last is
// ever shown, though the earlier one ends later.
TEST_F(LargePreview, TheSelectionMadeLastWins) {
    w->filelisting->setSelectedRowIndex(row(small));
    ASSERT_TRUE(waitForPreviews());
    w->filelisting->setSelectedRowIndex(-1);
    const QSize before = w->imagepreview->Image().size();
    const Watched seen = watch({[&] { w->filelisting->setSelectedRowIndex(row(large)); },
                                [&] { w->filelisting->setSelectedRowIndex(row(small)); }},
                               30);
    EXPECT_EQ(seen.shown, QList<QSize>{before}) << "the small photo's preview is the one shown before";
    EXPECT_EQ(w->imagepreview->Image().size(), previewSize(small));
    EXPECT_EQ(w->currentrow, row(small));
    EXPECT_EQ(w->pFilename->text(), "small.jpg");
}

// A preview still decoding when its photo leaves the page (the row deleted, the list cleared,
// another photo whose file is gone picked) never lands on the emptied page.
TEST_F(LargePreview, APhotoThatLeftThePageNeverGetsItsPreview) {
    struct Case {
        const char* name;
        std::function<void()> leave;
    };
    const Case cases[] = {
        {"Delete", [this] {
             QMenu menu;
             w->filelisting_ConstructContextualMenu(menu, 0, 0);
             w->filelisting_ContextualMenuItemSelected(menu.actions()[0]);
         }},
        {"Clear List", [this] { w->clearlist(); }},
        {"missing photo", [this] {
             ASSERT_TRUE(QFile::remove(small));
             w->filelisting->setSelectedRowIndex(row(small));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (w->filelisting->RowCount() != 2) {
            w->clearlist();
            if (!QFile::exists(small)) photo("small.jpg", "2011:01:01 10:00:00");
            w->filelisting_DropObject({small, large});
            ASSERT_TRUE(fixtures::waitForLoad(*w));
        }
        w->filelisting->setSelectedRowIndex(-1);
        const Watched seen = watch({[&] { w->filelisting->setSelectedRowIndex(row(large)); }, c.leave}, 30);
        EXPECT_FALSE(seen.shown.contains(previewSize(large)));
        EXPECT_FALSE(w->imagepreview->hasImage());
        EXPECT_EQ(w->currentrow, -1);
    }
}
