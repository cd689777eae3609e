/*
 * Checks what the open panel, the folder panel and drops put into the photo list, in which order,
 * and what they leave in the counter, the pauses and currentpath. A test sets filesToPick or
 * folderToPick as the answer of the panel, starts the load and then waits with waitForLoad,
 * because rows arrive after the call has returned. The fixture records the pauses and start
 * folders across loads, so later checks index into the whole record unless it is cleared. An empty
 * optional as the answer stands for a cancelled panel.
 */
#include "listwindow.h"
#include "support/qtprint.h"

#include "photolist/photorow.h"
#include "platform/paths.h"

#include <QCoreApplication>
#include <QDropEvent>
#include <QFile>
#include <QMimeData>
#include <QUrl>

namespace {

// The row invariants every freshly loaded row keeps.
void expectFreshRow(const mainmodule& w, int r) {
    const ListBox& l = *w.filelisting;
    // Cells 5 to 7 hold the dates that edits change and 8 to 10 the original ones, so the two
    // groups agree until an edit is staged.
    for (int c = 5; c <= 7; ++c) EXPECT_EQ(l.CellTextAt(r, c), l.CellTextAt(r, c + 3)) << r;
    EXPECT_TRUE(l.CellTextAt(r, 11) == "good" || l.CellTextAt(r, 11) == "bad") << r;
    EXPECT_TRUE(l.CellTextAt(r, 12).isEmpty());
    EXPECT_TRUE(l.CellTextAt(r, 13).isEmpty());
    EXPECT_EQ(l.CellTextAt(r, 14), l.CellTextAt(r, 0));
    EXPECT_EQ(QFileInfo(l.CellTextAt(r, 4)).fileName(), l.CellTextAt(r, 0));
    // Cell 15 is built from cells 1 to 3, so it has to be made anew when one of them changes.
    EXPECT_EQ(l.CellTextAt(r, 15), summaryCell(l.CellTextAt(r, 1), l.CellTextAt(r, 2), l.CellTextAt(r, 3)));
}

}  // namespace

TEST_F(ListWindow, OpenPanelAddsAcceptedPhotosInPickedOrder) {
    const QString b = photo("pick/b.jpg", "2019:07:04 18:22:10"), a = photo("pick/a.Jpg"), c = photo("pick/c.heic");
    ASSERT_TRUE(fixtures::makeTextFile(path("pick/text.jpg")));
    ASSERT_TRUE(fixtures::makeTextFile(path("pick/empty.jpe"), ""));
    ASSERT_TRUE(QFile::copy(a, path("pick/photo.png")));  // a readable photo without a photo ending
    // Seven files are picked and four become rows: text.jpg and empty.jpe have a photo ending but
    // no picture in them, photo.png has a picture but not the ending, and b counts twice.
    filesToPick = QStringList{b, a, path("pick/text.jpg"), path("pick/empty.jpe"), path("pick/photo.png"), c, b};

    // Set beforehand, so that the load clearing it can be seen.
    w->gotprog = true;
    w->loadfiles();
    ASSERT_TRUE(fixtures::waitForLoad(*w));
    EXPECT_EQ(column(0), (QStringList{"b.jpg", "a.Jpg", "c.heic", "b.jpg"}));  // not sorted; duplicates kept
    for (int r = 0; r < w->filelisting->RowCount(); ++r) expectFreshRow(*w, r);
    EXPECT_EQ(w->filelisting->CellTextAt(0, 7), "2019-07-04 18:22:10");
    EXPECT_EQ(w->filelisting->CellTextAt(0, 11), "good");
    EXPECT_EQ(w->filelisting->CellTextAt(1, 11), "bad");
    EXPECT_FALSE(w->gotprog);
    EXPECT_EQ(w->counter->text(), "4 Photos");
    EXPECT_TRUE(w->processinfo->text().isEmpty());
    EXPECT_FALSE(w->ProgressWheel1->isVisibleTo(w.get()));
    // Two pauses of 100 ms belong to the load itself. Seven files do not reach a tenth one, so no
    // counter pause follows.
    EXPECT_EQ(pauseLengths(), (std::vector<int>{100, 100}));
    EXPECT_EQ(startFolders[0], nearestExistingFolder(picturesFolder()));  // nothing loaded before
    EXPECT_EQ(app->currentpath, QFileInfo(b).path());

    // Cancelling adds nothing, still clears gotprog, and the next panel starts in the folder of
    // the first file picked last time.
    filesToPick.reset();
    w->gotprog = true;
    w->loadfiles();
    ASSERT_TRUE(fixtures::waitForLoad(*w));
    EXPECT_EQ(w->filelisting->RowCount(), 4);
    EXPECT_FALSE(w->gotprog);
    EXPECT_EQ(w->counter->text(), "4 Photos");
    EXPECT_TRUE(w->processinfo->text().isEmpty());
    EXPECT_EQ(app->currentpath, QFileInfo(b).path());
    ASSERT_EQ(startFolders.size(), 2);
    EXPECT_EQ(startFolders[1], QFileInfo(b).canonicalPath());
    // Cancelled a second time: the cancelled panel before it did not change the folder to start
    // from.
    w->loadfiles();
    ASSERT_TRUE(fixtures::waitForLoad(*w));
    EXPECT_EQ(startFolders[2], QFileInfo(b).canonicalPath());
}

TEST_F(ListWindow, OpenPanelRefreshesTheCounterAtEveryTenthPickedFile) {
    QStringList picked;
    for (int i = 0; i < 25; ++i) picked << photo(QString("many/p%1.jpg").arg(i, 2, 10, QChar('0')));
    filesToPick = picked;
    w->loadfiles();
    ASSERT_TRUE(fixtures::waitForLoad(*w));
    // The two pauses of the load itself come first, then one after the 10th and one after the 20th
    // file. The last five files add no pause, and the counter reaches 25 at the end.
    ASSERT_EQ(pauseLengths(), (std::vector<int>{100, 100, 100, 100}));
    EXPECT_EQ(paused[2].second, "10 Photos");
    EXPECT_EQ(paused[3].second, "20 Photos");
    EXPECT_EQ(w->counter->text(), "25 Photos");

    // Nine unreadable files and one photo into an empty list: "1 Photo" at the tenth.
    w->clearlist();
    // Without this, paused[2] below would still be the "10 Photos" entry of the first load.
    paused.clear();
    QStringList mixed;
    // The count goes by picked files, not by rows: nine refused files and one photo make the
    // tenth, while the list holds a single row.
    for (int i = 0; i < 9; ++i) {
        mixed << path(QString("bad%1.jpg").arg(i));
        ASSERT_TRUE(fixtures::makeTextFile(mixed.last()));
    }
    mixed << picked.first();
    filesToPick = mixed;
    w->loadfiles();
    ASSERT_TRUE(fixtures::waitForLoad(*w));
    ASSERT_EQ(paused.size(), 3u);
    EXPECT_EQ(paused[2].second, "1 Photo");
}

TEST_F(ListWindow, FolderLoadWalksSortsAndKeepsTheShownPhoto) {
    photo("top/c.jpg");
    photo("top/A.jpg");
    photo("top/b.heic");
    photo("top/sub/a2.jpg");
    photo("top/sub/deeper/d.jpg");
    photo("top/.hidden/h.jpg");
    photo("top/Viewer.app/x.jpg");
    ASSERT_TRUE(QFile::link(path("top"), path("top/sub/loop")));
    // The link has a photo ending but no target to read, so it gives no row.
    ASSERT_TRUE(QFile::link(path("nowhere.jpg"), path("top/broken.jpg")));
    folderToPick = path("top");

    subFolders = false;
    w->loadfolders();
    ASSERT_TRUE(fixtures::waitForLoad(*w));
    EXPECT_EQ(column(0), (QStringList{"A.jpg", "b.heic", "c.jpg"}));
    EXPECT_EQ(pauseLengths(), (std::vector<int>{100, 100}));
    EXPECT_EQ(app->currentpath, path("top"));
    EXPECT_TRUE(w->filelisting->isEnabled());

    // Show c.jpg and stage an edit on it, so its row can be told from its twin after the sort.
    w->filelisting->setSelectedRowIndex(2);
    ASSERT_EQ(w->currentrow, 2);
    w->dCreationDate->setDateValue(DateValue{2001, 2, 3, 0, 0, 0});
    w->updatelistdate(w->currentrow, true);
    // Taken before the next load, which brings in a second c.jpg. The two rows share their name,
    // and just this one carries the edited date in cell 5.
    const QString staged = w->filelisting->CellTextAt(2, 5);

    subFolders = true;
    w->loadfolders();
    ASSERT_TRUE(fixtures::waitForLoad(*w));
    // A load adds to the list and does not replace it: the three rows already there are joined by
    // five from the walk, so A.jpg, b.heic and c.jpg appear twice.
    EXPECT_EQ(column(0), (QStringList{"A.jpg", "A.jpg", "a2.jpg", "b.heic", "b.heic", "c.jpg", "c.jpg", "d.jpg"}));
    ASSERT_GE(w->currentrow, 0);
    // The sort moves the shown row away from index 2, so currentrow has to move with it. If it
    // kept the old number, later edits would go to another photo.
    EXPECT_EQ(w->filelisting->CellTextAt(int(w->currentrow), 0), "c.jpg");
    EXPECT_EQ(w->filelisting->CellTextAt(int(w->currentrow), 5), staged);
    EXPECT_EQ(w->counter->text(), "8 Photos");
    EXPECT_EQ(startFolders.last(), QFileInfo(path("top")).canonicalFilePath());

    // The sort happens once: rows dropped afterwards are appended as they come.
    w->filelisting_DropObject({path("top/c.jpg"), path("top/A.jpg")});
    ASSERT_TRUE(fixtures::waitForLoad(*w));
    EXPECT_EQ(column(0).mid(8), (QStringList{"c.jpg", "A.jpg"}));

    // Cancelled: nothing added, the rows (here dropped out of order) still end sorted.
    w->clearlist();
    w->filelisting_DropObject({path("top/c.jpg"), path("top/A.jpg")});
    ASSERT_TRUE(fixtures::waitForLoad(*w));
    folderToPick.reset();
    // The sort belongs to the end of a folder load, even one that was cancelled, so c.jpg and
    // A.jpg change places although no row came in.
    w->loadfolders();
    ASSERT_TRUE(fixtures::waitForLoad(*w));
    EXPECT_EQ(column(0), (QStringList{"A.jpg", "c.jpg"}));
}

TEST_F(ListWindow, FolderWalkRefreshesTheCounterAtEveryTenthChild) {
    QDir().mkpath(path("texts"));
    for (int i = 0; i < 25; ++i) ASSERT_TRUE(fixtures::makeTextFile(path(QString("texts/t%1.txt").arg(i, 2, 10, QChar('0')))));
    folderToPick = path("texts");
    w->loadfolders();
    ASSERT_TRUE(fixtures::waitForLoad(*w));
    // A folder walk pauses 60 ms at each tenth child, where the open panel pauses 100 ms. Files
    // that are no photos count as children too, so 25 texts give two pauses and no row.
    EXPECT_EQ(pauseLengths(), (std::vector<int>{100, 100, 60, 60}));
    EXPECT_EQ(paused[2].second, "0 Photos");
    EXPECT_EQ(paused[3].second, "0 Photos");
    EXPECT_EQ(w->filelisting->RowCount(), 0);
}

TEST_F(ListWindow, DropEventLoadsItemsInTheirOrder) {
    const QString c = photo("drop/c.jpg"), a = photo("drop/a.JPE"), z = photo("drop/folder/z.jpg"),
                  y = photo("drop/folder/inner/y.heic");
    photo("drop/Tool.app/t.jpg");
    auto* data = new QMimeData;
    data->setUrls({QUrl::fromLocalFile(c), QUrl("https://example.com/x.jpg"), QUrl::fromLocalFile(path("drop/folder")),
                   QUrl::fromLocalFile(path("drop/Tool.app")), QUrl::fromLocalFile(a)});

    // Sent to the viewport, where Qt delivers the drag and drop events of a scroll area. The enter
    // event goes first, as in a real drag.
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(w->filelisting->viewport(), &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(w->filelisting->viewport(), &drop);
    // The data is gone before the load has ended, so the drop handler must have taken the paths
    // out of it while the event was handled.
    delete data;
    ASSERT_TRUE(fixtures::waitForLoad(*w));

    // The item without a file is passed over; the folder is walked where it stands; no sort.
    EXPECT_EQ(column(0), (QStringList{"c.jpg", "y.heic", "z.jpg", "a.JPE"}));
    EXPECT_EQ(w->counter->text(), "4 Photos");
    EXPECT_EQ(pauseLengths(), (std::vector<int>{40}));
    EXPECT_FALSE(w->gotprog);

    // The next open panel starts from the last dropped item.
    EXPECT_EQ(app->currentpath, a);
    filesToPick.reset();
    w->loadfiles();
    ASSERT_TRUE(fixtures::waitForLoad(*w));
    EXPECT_EQ(startFolders.last(), QFileInfo(a).path());
}

// Only drags that carry local files or folders are taken: text or a web address is refused
// and its drop changes nothing (gotprog stays, so a later revert still rewrites the files).
TEST_F(ListWindow, DragsWithoutLocalFilesAreRefused) {
    auto text = std::make_unique<QMimeData>();
    text->setText("some words");
    auto web = std::make_unique<QMimeData>();
    web->setUrls({QUrl("https://example.com/x.jpg")});
    auto file = std::make_unique<QMimeData>();
    file->setUrls({QUrl::fromLocalFile(photo("drag/a.jpg"))});
    struct Case { QMimeData* data; bool accepted; };
    for (const Case& c : {Case{text.get(), false}, {web.get(), false}, {file.get(), true}}) {
        // Set again for each case, since an accepted drop clears it. A refused one must leave it
        // true.
        w->gotprog = true;
        QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, c.data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(w->filelisting->viewport(), &enter);
        EXPECT_EQ(enter.isAccepted(), c.accepted) << c.data->formats().join(",").toStdString();
        QDropEvent drop(QPointF(10, 10), Qt::CopyAction, c.data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(w->filelisting->viewport(), &drop);
        // For the refused drags no load was started, and the wait must then succeed as well.
        ASSERT_TRUE(fixtures::waitForLoad(*w));
        EXPECT_EQ(w->gotprog, !c.accepted);
    }
    EXPECT_EQ(column(0), QStringList{"a.jpg"});
}

TEST_F(ListWindow, DropThatAddsNothingShowsTheFirstPages) {
    ASSERT_TRUE(fixtures::makeTextFile(path("notes.jpg")));
    // Both panels are moved off their first page, so that the return to index 0 can be told from
    // never having left it.
    w->thepanel->setSelectedPanelIndex(2);
    w->propertytab->setSelectedPanelIndex(2);
    w->filelisting_DropObject({path("notes.jpg")});
    ASSERT_TRUE(fixtures::waitForLoad(*w));
    EXPECT_EQ(w->thepanel->SelectedPanelIndex(), 0);
    EXPECT_EQ(w->propertytab->SelectedPanelIndex(), 0);
    EXPECT_EQ(w->counter->text(), "0 Photos");
}
