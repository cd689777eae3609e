// The toolbar and menu commands on the real window, with the dialogs and the desktop replaced.

#include "appenvironment.h"

#include "app/about.h"
#include "app/app.h"
#include "app/commands.h"
#include "app/shellservices.h"
#include "app/toolbar.h"
#include "mainwindow/mainmodule.h"
#include "mainwindow/photorow.h"
#include "mainwindow/userdialogs.h"
#include "platform/filetimes.h"
#include "platform/photorecovery.h"
#include "run/progresswindow.h"
#include "support/fixtures.h"
#include "support/loadwait.h"
#include "support/qtprint.h"

#include <QApplication>
#include <QClipboard>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>
#include <optional>

namespace {

// What the replaced dialogs and the desktop were asked, in order. The three kinds of text stay
// apart: `notices` come from message, `questions` from askQuestion and `asked` from askYesNo.
struct Recorded {
    QStringList notices, questions, asked;
    QList<QUrl> opened;
    int pickedFiles = 0, pickedFolders = 0;
};

// The window emptied and idle, with every dialog and the desktop recording into `seen`.
class CommandsTest : public ::testing::Test {
protected:
    // Saves the real handlers before replacing them. The replacements capture the fixture, which
    // googletest makes anew for each test, so TearDown() has to put the saved ones back before it
    // is gone.
    void SetUp() override {
        savedShell = shellServices();
        savedDialogs = userDialogs();
        shellServices().openUrl = [this](const QUrl& u) {
            // Recorded before the answer is given, so an address the desktop refuses is in the
            // list as well.
            seen.opened << u;
            return opens;
        };
        userDialogs().pickFiles = [this](QWidget*, const QString&) {
            ++seen.pickedFiles;
            // An empty optional means nothing was picked, so the command ends without loading and
            // only the count tells that the picker came up.
            return std::optional<QStringList>();
        };
        userDialogs().pickFolder = [this](QWidget*, const QString&) {
            ++seen.pickedFolders;
            return std::optional<QString>();
        };
        userDialogs().message = [this](QWidget*, const QString& text) { seen.notices << text; };
        userDialogs().askQuestion = [this](QWidget*, const QString& q) {
            seen.questions << q;
            return false;
        };
        userDialogs().askYesNo = [this](QWidget*, const QString&, const QString& text) {
            seen.asked << text;
            // Read at the time of the question, so a test may set `answer` after SetUp().
            return answer;
        };
        // The window outlives each test, so the flags and lists an earlier test may have left are
        // reset here.
        w().isrunning = false;
        w().clearlist();
        w().isdirty = false;
        w().faillist.set({});
    }
    // Tests set the run flags by hand, with no run behind them that would reset them. Left on,
    // they would make the next test's load and clear commands refuse.
    void TearDown() override {
        w().isrunning = false;
        w().isreverting = false;
        w().clearlist();
        if (progresswindow::exists()) progresswindow::instance().hide();
        w().ProgressWheel1->setVisible(false);
        shellServices() = savedShell;
        userDialogs() = savedDialogs;
    }

    bool opens = true;  // whether a program takes what is handed to the desktop

    static mainmodule& w() { return mainmodule::instance(); }
    static QAction* item(const char* name) { return appenv::app().menuBar()->item(name); }

    // Rows whose staged dates differ from their loaded ones.
    static void addRows(int n) {
        // Columns 5 to 7 hold the staged dates and 8 to 10 the loaded ones. Row 1 is named
        // "p1.jpg" with the path "/nowhere/p1.jpg", so these rows lead to no real photo.
        for (int i = 0; i < n; ++i) {
            QStringList cells(16);
            cells[0] = cells[14] = QString("p%1.jpg").arg(i);
            cells[4] = QString("/nowhere/p%1.jpg").arg(i);
            for (int c : {5, 6, 7}) cells[c] = "2001-02-03 04:05:06";
            for (int c : {8, 9, 10}) cells[c] = "1999-12-31 23:59:58";
            w().filelisting->AddRow(cells);
        }
    }

    // Runs the button's action directly, without a mouse event, so whether the button is enabled
    // or shown plays no part. The cast is unchecked: use it only for items whose view is an
    // NSToolbarButton. An unknown identifier fails the test but returns only from this helper.
    static void click(const char* identifier) {
        for (NSToolbarItem* i : w().MainToolbar->items())
            if (i->ItemIdentifier() == identifier) return static_cast<NSToolbarButton*>(i->View())->Action();
        FAIL() << identifier;
    }

    Recorded seen;
    bool answer = false;

private:
    ShellServices savedShell;
    UserDialogs savedDialogs;
};

}  // namespace

TEST_F(CommandsTest, MenuItemsAreBoundByNameAndLoadingIsRefusedWhileARunWorks) {
    item("LoadFilesItem")->trigger();
    item("LoadFoldersItem")->trigger();
    EXPECT_EQ(seen.pickedFiles, 1);
    EXPECT_EQ(seen.pickedFolders, 1);
    // The command reports true although nothing was picked: it was carried out, not refused. This
    // call is the second folder pick, which is why the last check expects 2 folders but 1 file
    // pick.
    EXPECT_TRUE(appenv::app()._LoadFoldersItem_Action());

    // Only the flag is set; no run is working. Menu handlers and toolbar buttons are both expected
    // to refuse before any picker opens.
    w().isrunning = true;
    EXPECT_FALSE(appenv::app()._LoadFilesItem_Action());
    EXPECT_FALSE(appenv::app()._LoadFoldersItem_Action());
    click("loadfiles");
    click("loadfolders");
    EXPECT_EQ(seen.pickedFiles, 1);
    EXPECT_EQ(seen.pickedFolders, 2);
}

TEST_F(CommandsTest, ClearListFromTheMenuAndTheToolbar) {
    addRows(3);
    w().isdirty = true;
    w().faillist.set({FailedPhoto{"/gone.jpg", WriteResult::NoFile}});
    w().isrunning = true;
    // The menu handler returns false when it refuses. The toolbar press gives no result, so the
    // unchanged rows have to show its refusal.
    EXPECT_FALSE(appenv::app()._ClearListItem_Action());
    click("clearlist");
    EXPECT_EQ(w().filelisting->RowCount(), 3);  // a run reads the list's snapshot
    EXPECT_EQ(w().faillist.get(), (QList<FailedPhoto>{FailedPhoto{"/gone.jpg", WriteResult::NoFile}}));

    // A revert run reads the snapshot as well.
    w().isrunning = false;
    w().isreverting = true;
    EXPECT_FALSE(appenv::app()._ClearListItem_Action());
    click("clearlist");
    EXPECT_EQ(w().filelisting->RowCount(), 3);

    w().isreverting = false;
    item("ClearListItem")->trigger();
    EXPECT_EQ(w().filelisting->RowCount(), 0);
    EXPECT_EQ(w().faillist.get(), (QList<FailedPhoto>{FailedPhoto{"/gone.jpg", WriteResult::NoFile}}));  // the menu's keeps the fail list

    addRows(2);
    w().isdirty = true;
    // Unlike the menu's command, the toolbar's also empties the fail list, and it leaves isdirty
    // false.
    click("clearlist");
    EXPECT_EQ(w().filelisting->RowCount(), 0);
    EXPECT_FALSE(w().isdirty);
    EXPECT_TRUE(w().faillist.get().isEmpty());
}

TEST_F(CommandsTest, RevertChangesFromTheMenuRestoresTheListEvenDuringARun) {
    addRows(2);
    w().isrunning = true;
    // The toolbar's command is refused during a run, so row 1 still shows its staged 2001 date.
    // The menu's goes ahead and copies the loaded dates of columns 8 to 10 back over columns 5 to
    // 7.
    click("revertchanges");
    EXPECT_EQ(w().filelisting->CellTextAt(1, 7), "2001-02-03 04:05:06");
    item("RevertChangesItem")->trigger();
    for (int c : {5, 6, 7}) EXPECT_EQ(w().filelisting->CellTextAt(1, c), "1999-12-31 23:59:58");
}

TEST_F(CommandsTest, ChangeNowOnAnEmptyListSaysNothingToProcessEveryTime) {
    w().isdirty = true;
    w().faillist.set({FailedPhoto{"/from/last/run.jpg", WriteResult::NoFile}});
    // The second round shows that the first left nothing behind that would silence or block the
    // next press.
    for (int i = 0; i < 2; ++i) {
        click("changenow");
        EXPECT_FALSE(w().isrunning);
        EXPECT_FALSE(w().isdirty);
    }
    EXPECT_EQ(seen.notices, QStringList({"Nothing to Process", "Nothing to Process"}));
    // The fail list is emptied by a step of the run's start. An empty list ends the command before
    // that, so the last run's failures stay.
    EXPECT_EQ(w().faillist.get(), (QList<FailedPhoto>{FailedPhoto{"/from/last/run.jpg", WriteResult::NoFile}}));
    EXPECT_FALSE(progresswindow::exists() && progresswindow::instance().isVisible());
    EXPECT_FALSE(w().ProgressWheel1->isVisible());
    EXPECT_TRUE(seen.asked.isEmpty());  // no photo on the single-photo page

    // With a run going, the press is refused without a word: the count stays at the 2 notices of
    // the loop.
    w().isrunning = true;
    click("changenow");
    EXPECT_EQ(seen.notices.size(), 2);
}

// Carries out single steps through performCommandStep(), so the lists and the progress display can
// be checked without starting a run or writing a photo.
TEST_F(CommandsTest, TheRunStartShowsTheWheelAndTheProgressWindow) {
    w().faillist.set({FailedPhoto{"/a.jpg", WriteResult::NoFile}});
    w().listoffolder = {"/photos"};
    performCommandStep(w(), CommandStep::emptyRunLists);
    EXPECT_TRUE(w().faillist.get().isEmpty());
    EXPECT_TRUE(w().listoffolder.isEmpty());

    performCommandStep(w(), CommandStep::showProgress);
    // isHidden() looks at the wheel's own state. isVisible() would also need every parent to be on
    // screen.
    EXPECT_FALSE(w().ProgressWheel1->isHidden());
    ASSERT_TRUE(progresswindow::exists());
    EXPECT_TRUE(progresswindow::instance().isVisible());
    EXPECT_EQ(progresswindow::instance().statustext->text(), "Starting Date Changing Engine ...");
}

TEST_F(CommandsTest, UnselectAllWorksDuringARunAndNotOnAnEmptyList) {
    // With no rows the command does nothing, so the page set here has to stay at 3.
    w().thepanel->setSelectedPanelIndex(3);
    click("unselectall");
    EXPECT_EQ(w().thepanel->SelectedPanelIndex(), 3);

    addRows(3);
    w().filelisting->setSelectedRowIndex(1);
    // Set after the row, because selecting a row can itself change the page. Only then does the 0
    // below come from the command.
    w().thepanel->setSelectedPanelIndex(3);
    w().isrunning = true;
    click("unselectall");
    EXPECT_EQ(w().filelisting->SelectedRowCount(), 0);
    EXPECT_EQ(w().thepanel->SelectedPanelIndex(), 0);
}

TEST_F(CommandsTest, HelpManualOpensTheResourcesPdfOnlyWhenThereIsOne) {
    const QString manual = appenv::resources() + "/tarvolen.pdf";
    // With no manual there, the command stays silent: nothing is opened and no notice is given.
    QFile::remove(manual);
    item("HelpMenuItem")->trigger();
    EXPECT_TRUE(seen.opened.isEmpty());
    EXPECT_TRUE(seen.notices.isEmpty());

    // The header line is enough content, since the file is only handed to the replaced openUrl and
    // never read as a PDF.
    ASSERT_TRUE(fixtures::makeTextFile(manual, "%PDF-1.4\n"));
    item("HelpMenuItem")->trigger();
    EXPECT_EQ(seen.opened, QList<QUrl>{QUrl::fromLocalFile(manual)});
    EXPECT_TRUE(seen.notices.isEmpty());

    // No program opens it: the user is told where it is.
    opens = false;
    item("HelpMenuItem")->trigger();
    // The command tries the desktop first and tells the user only when that answers false.
    EXPECT_EQ(seen.notices, QStringList{manualNotOpenedNotice(manual)});
    EXPECT_TRUE(seen.notices.value(0).contains(manual));
    QFile::remove(manual);
}

TEST_F(CommandsTest, ContactUsWritesToTheSupportAddressAboutTarvolen) {
    // The link is made of the address and the program's name with " Help" behind it as the
    // subject.
    EXPECT_EQ(contactLink("help@example.org", "Tarvolen"), "mailto:help@example.org?subject=Tarvolen Help");
    item("ContactUsItem")->trigger();
    ASSERT_EQ(seen.opened.size(), 1);
    // toString() shows the space in the subject as a plain space, so the text can be compared as
    // it is written.
    EXPECT_EQ(seen.opened[0].toString(), "mailto:" TARVOLEN_SUPPORT_ADDRESS "?subject=Tarvolen Help");
    EXPECT_EQ(seen.opened[0].scheme(), "mailto");
    EXPECT_TRUE(seen.notices.isEmpty());

    // No mail program: the user is told the address to write to.
    opens = false;
    item("ContactUsItem")->trigger();
    ASSERT_EQ(seen.notices.size(), 1);
    EXPECT_TRUE(seen.notices[0].contains(TARVOLEN_SUPPORT_ADDRESS)) << seen.notices[0].toStdString();
}

TEST_F(CommandsTest, CheckForUpdatesReportsAnUnreachableServer) {
    appenv::app().updatepath = "http://127.0.0.1:9/ver/tarvolen.txt";
    int ended = 0;
    // Connected before the command starts, so an early end is not missed. The lambda refers to the
    // local `ended` and the application outlives this test, so the connection has to be cut again
    // below.
    const auto c = QObject::connect(&appenv::app(), &App::updateCheckEnded, [&] { ++ended; });
    item("HelpCheckforUpdates")->trigger();
    // The check ends asynchronously. The loop keeps events running for at most 500 times 20 ms,
    // which is 10 seconds, and stops as soon as the signal has come.
    for (int i = 0; i < 500 && !ended; ++i) QTest::qWait(20);
    QObject::disconnect(c);
    EXPECT_EQ(seen.notices, QStringList{"Our Update Server cannot be reached at the moment. Please try again later"});
}

namespace {

// Closing leaves the window's deletion to a posted event, which would otherwise wait for the event
// loop. Sending the DeferredDelete events here ends the window at once, so exists() is false when
// this returns.
void dropAbout() {
    if (!About::exists()) return;
    About::instance().close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

}  // namespace

TEST_F(CommandsTest, AboutWindowTextsAndPresses) {
    // A window left by an earlier test would keep its old texts and icon, so this one starts
    // without any.
    dropAbout();
    QImage icon(64, 64, QImage::Format_ARGB32);
    icon.fill(Qt::darkCyan);
    // The picture has to be in the resources folder before the window is made. The last part of
    // the test opens it without one.
    ASSERT_TRUE(icon.save(appenv::resources() + "/App.png"));
    w().setWindowTitle("something else");

    item("AboutItem")->trigger();
    ASSERT_TRUE(About::exists());
    About& about = About::instance();
    EXPECT_TRUE(about.isVisible());
    EXPECT_EQ(about.windowTitle(), "About Tarvolen");
    EXPECT_EQ(about.size(), QSize(296, 350));
    // Equal smallest and largest sizes mean that the user cannot resize the window.
    EXPECT_EQ(about.minimumSize(), about.maximumSize());
    EXPECT_FALSE(about.windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
    EXPECT_EQ(about.Label1->text(), "Tarvolen");
    EXPECT_EQ(about.version->text(), "v 2.6.4");
    const QString year = QString::number(QDate::currentDate().year());
    // The expected notice is built from today's year, so the check holds in later years too: in
    // 2030 the text would have to contain "2018-2030".
    EXPECT_EQ(about.Label2->text(), aboutNotice(QDate::currentDate().year()));
    EXPECT_TRUE(about.Label2->text().contains("2018-" + year)) << about.Label2->text().toStdString();
    EXPECT_EQ(about.Label3->text(), TARVOLEN_WEB_ADDRESS);
    EXPECT_TRUE(about.ImageMBS1->hasImage());
    EXPECT_EQ(w().windowTitle(), "Tarvolen  v2.6.4 ");  // rebuilt by the window's opening

    // A press on the link opens it and leaves the window up.
    QTest::mouseClick(about.Label3, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(seen.opened, QList<QUrl>{QUrl(TARVOLEN_WEB_ADDRESS)});
    EXPECT_TRUE(about.isVisible());
    EXPECT_TRUE(seen.notices.isEmpty());
    // No browser takes it: the user is told the address.
    opens = false;
    QTest::mouseClick(about.Label3, Qt::LeftButton, {}, QPoint(10, 10));
    opens = true;
    // The refused press counts as well, because the address is recorded before the desktop
    // answers.
    EXPECT_EQ(seen.opened.size(), 2);
    ASSERT_EQ(seen.notices.size(), 1);
    EXPECT_TRUE(seen.notices[0].contains(TARVOLEN_WEB_ADDRESS)) << seen.notices[0].toStdString();
    EXPECT_TRUE(about.isVisible());
    // A key on the link does nothing.
    about.Label3->setFocus();
    QTest::keyClick(about.Label3, Qt::Key_Return);
    EXPECT_TRUE(about.isVisible());
    EXPECT_EQ(seen.opened.size(), 2);

    // Presses on the icon and the other labels leave it up.
    for (QWidget* control : {static_cast<QWidget*>(about.ImageMBS1), static_cast<QWidget*>(about.Label1),
                             static_cast<QWidget*>(about.Label2), static_cast<QWidget*>(about.version)}) {
        QTest::mouseClick(control, Qt::LeftButton, {}, QPoint(control->width() / 2, control->height() / 2));
        EXPECT_TRUE(about.isVisible()) << control->objectName().toStdString();
    }
    EXPECT_EQ(seen.opened.size(), 2);

    // A press on the window hides it; the same instance comes back with its texts.
    QTest::mouseClick(&about, Qt::LeftButton, {}, QPoint(10, 260));
    EXPECT_FALSE(about.isVisible());
    // A mark set by hand. It survives hiding, since the instance is the same, and must be missing
    // after the window has been closed and made anew.
    about.Label2->setText("kept");
    item("AboutItem")->trigger();
    EXPECT_EQ(&About::instance(), &about);
    EXPECT_TRUE(about.isVisible());
    EXPECT_EQ(about.Label2->text(), "kept");

    // Closing ends it: the next one is made anew, with a missing icon leaving its place empty.
    QFile::remove(appenv::resources() + "/App.png");
    // This ends the object behind `about`, so the checks below ask instance() again and the
    // reference must not be used any more.
    dropAbout();
    EXPECT_FALSE(About::exists());
    item("AboutItem")->trigger();
    EXPECT_NE(About::instance().Label2->text(), "kept");
    EXPECT_FALSE(About::instance().ImageMBS1->hasImage());
    dropAbout();
}

TEST_F(CommandsTest, EditItemsActOnTheFocusedFieldAndLeaveTheListItsKeys) {
    mainmodule& win = w();
    // The pages in front are saved and then switched, because the backup field takes the focus
    // only while its page is shown.
    const int panel = win.newoldpanel->SelectedPanelIndex(), tab = win.propertytab->SelectedPanelIndex();
    win.newoldpanel->setSelectedPanelIndex(1);
    win.propertytab->setSelectedPanelIndex(2);
    win.show();
    win.activateWindow();
    // focusWidget() gives a widget only while the window is active, so the test waits for that
    // before it relies on the focus.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&win));
    // An empty clipboard is what keeps Paste off in the first round of checks.
    QApplication::clipboard()->clear();

    TextField* field = win.backupfolder1;
    const QString before = field->text();
    field->setFocus();
    QTest::qWait(20);
    ASSERT_EQ(QApplication::focusWidget(), field);
    field->setText("/photos/backup");
    // With nothing selected, Copy, Cut and Clear have nothing to act on, while Select All is on
    // because there is text.
    field->deselect();
    const auto enabled = [](const char* name) { return item(name)->isEnabled(); };
    EXPECT_TRUE(enabled("EditSelectAll"));
    EXPECT_FALSE(enabled("EditCopy"));
    EXPECT_FALSE(enabled("EditCut"));
    EXPECT_FALSE(enabled("EditClear"));
    EXPECT_FALSE(enabled("EditPaste"));

    item("EditSelectAll")->trigger();
    EXPECT_EQ(field->selectedText(), "/photos/backup");
    EXPECT_TRUE(enabled("EditCopy") && enabled("EditCut") && enabled("EditClear"));
    item("EditCopy")->trigger();
    EXPECT_EQ(QApplication::clipboard()->text(), "/photos/backup");
    EXPECT_TRUE(enabled("EditPaste"));
    item("EditClear")->trigger();
    EXPECT_EQ(field->text(), "");
    item("EditPaste")->trigger();
    // Pasting twice doubles the text. One undo then takes back the second paste alone, leaving a
    // single "/photos/backup".
    item("EditPaste")->trigger();
    EXPECT_EQ(field->text(), "/photos/backup/photos/backup");
    EXPECT_TRUE(enabled("EditUndo"));
    item("EditUndo")->trigger();
    EXPECT_EQ(field->text(), "/photos/backup");
    // A read-only field can still be copied from. The items that would change it go off, even with
    // its text selected and the clipboard filled.
    field->setReadOnly(true);
    field->selectAll();
    EXPECT_TRUE(enabled("EditCopy"));
    EXPECT_FALSE(enabled("EditCut") || enabled("EditPaste") || enabled("EditClear"));
    field->setReadOnly(false);
    field->setText(before);

    // On the list no Edit item is on, so Ctrl+A and Ctrl+C are the list's own keys.
    addRows(3);
    win.filelisting->setFocus();
    QTest::qWait(20);
    for (const char* name : {"EditUndo", "EditCut", "EditCopy", "EditPaste", "EditClear", "EditSelectAll"})
        EXPECT_FALSE(enabled(name)) << name;
    // Had an Edit item still been enabled, its shortcut would take the key. All 3 rows selected
    // shows that the list received it.
    QTest::keyClick(win.filelisting, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(win.filelisting->SelectedRowCount(), 3);
    win.newoldpanel->setSelectedPanelIndex(panel);
    win.propertytab->setSelectedPanelIndex(tab);
}

// A date or time typed on the single-photo page and not finished (no Enter, no Tab), then Change
// Now clicked on the toolbar, whose buttons take no focus: the command first finishes the entry,
// as leaving the field would, so the run writes what was typed (and asks about the page where the
// entry leaves it pending).
TEST_F(CommandsTest, ChangeNowFinishesTheEntryBeingTypedFirst) {
    const appenv::BuildResources realExiftool;
    QTemporaryDir dir;
    const QString photo = dir.filePath("typed.jpg");
    // The photo starts with three different dates. Each case types only a date or only a time, and
    // the other half must stay: the creation date 2014-01-02 03:04:05 with 13 July 2024 typed in
    // becomes 2024-07-13 03:04:05.
    ASSERT_TRUE(fixtures::makeJpegWithExif(photo, "2015:03:04 05:06:07", "2015:03:04 05:06:07"));
    ASSERT_TRUE(setFileCreationDate(photo, {2014, 1, 2, 3, 4, 5}));
    ASSERT_TRUE(setFileModificationDate(photo, {2016, 7, 8, 9, 10, 11}));
    const auto row = readPhotoRow("typed.jpg", photo, QLocale());
    ASSERT_TRUE(row.has_value());
    mainmodule& win = w();
    win.enablebackup->setValue(false);
    win.filelisting->AddRow(QStringList(row->begin(), row->end()));
    const bool style = win.newoldstyle->Value();
    win.newoldstyle->setValue(true);  // the new-style layout, also when the window is activated again
    // Says yes to the question about the page, so the run goes on with the pending entry.
    answer = true;

    // One field with its typed text, a way to read the result back from the file, the value wanted
    // there, and whether the command asks first. The text is made with the field's own display
    // format, as its sections are read in that order.
    struct Case {
        QDateTimeEdit* field;
        QString typed;
        std::function<std::optional<QString>()> onDisk;
        const char* want;
        bool asks;  // a key in the modification date marks the page as holding an edit
    } cases[] = {
        {win.dCreationDate, QLocale().toString(QDate(2024, 7, 13), win.dCreationDate->displayFormat()),
         [&] { return std::optional(fileCreationDate(photo)->sqlDateTime()); }, "2024-07-13 03:04:05", false},
        {win.dexiftime, QLocale().toString(QTime(10, 20, 30), win.dexiftime->displayFormat()),
         [&] { return fixtures::exiftoolTag(photo, "EXIF:DateTimeOriginal"); }, "2015:03:04 10:20:30", false},
        {win.dmodificationdate, QLocale().toString(QDate(2023, 5, 6), win.dmodificationdate->displayFormat()),
         [&] { return std::optional(fileModificationDate(photo)->sqlDateTime()); }, "2023-05-06 09:10:11", true},
    };
    // The cases run one after another on the same photo. Each changes a different date, so an
    // earlier one does not disturb what a later one expects.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field->objectName().toStdString());
        // The photo on its page (a run's end shows the instructions), its field typed over, key by
        // key as a keyboard sends them, Shift held for ":".
        QApplication::setActiveWindow(&win);  // a run's progress window had it
        win.filelisting->setSelectedRowIndex(0);
        // Page 5 is the one that shows the single photo. Its fields can take the focus only once
        // it is in front.
        ASSERT_EQ(win.thepanel->SelectedPanelIndex(), 5);
        c.field->setFocus();
        ASSERT_EQ(QApplication::focusWidget(), c.field);
        QTest::keyClick(c.field, Qt::Key_A, Qt::ControlModifier);
        for (const QChar ch : c.typed)
            QTest::keyClick(c.field, ch.toLatin1(), ch == u':' ? Qt::ShiftModifier : Qt::NoModifier);

        // Emptied for each case, so the count below belongs to this press alone.
        seen.asked.clear();
        QToolButton* changeNow = nullptr;  // on the toolbar attached at the last activation
        for (NSToolbarItem* i : win.MainToolbar->items())
            if (i->ItemIdentifier() == "changenow") changeNow = static_cast<QToolButton*>(i->View());
        ASSERT_TRUE(changeNow && changeNow->isVisible());
        // A real mouse click, not the click() helper: calling the action directly would skip the
        // button's handling of focus, which this test depends on.
        QTest::mouseClick(changeNow, Qt::LeftButton);
        // The run works on after the click returns, so the file is read only once it has ended.
        ASSERT_TRUE(fixtures::waitForRun(win));
        EXPECT_TRUE(win.faillist.get().isEmpty());
        EXPECT_EQ(c.onDisk().value_or(QString()).toStdString(), c.want);
        EXPECT_EQ(seen.asked.size(), c.asks ? 1 : 0);
        // Puts the progress window away by its own button before the next case needs the main
        // window.
        progresswindow::instance().closebtn->click();
    }
    // The style belongs to the shared window, so the value found at the start is put back.
    win.newoldstyle->setValue(style);
}

// A photo that another program changed after a write of it was interrupted is loaded as it is;
// the copy from before that write is kept beside it, and the user is told once, on the main
// thread, where it is.
TEST_F(CommandsTest, APhotoChangedAfterAnInterruptedWriteIsLoadedAsItIsWithANotice) {
    QTemporaryDir dir;
    const QString folder = dir.filePath("Holiday"), p = folder + "/a.jpg";
    QDir().mkpath(folder);
    ASSERT_TRUE(fixtures::makeJpegWithExif(p, "2015:03:04 05:06:07", "2015:03:04 05:06:07"));
    const QByteArray before = fixtures::readFile(p);
    // Stands in for an interrupted write: the copy such a write would leave is put beside the
    // photo by hand.
    ASSERT_TRUE(fixtures::writeFile(recoveryCopyPath(p), before));
    // Changes the photo after the copy was taken, so the two differ and putting the copy back
    // would lose this change.
    ASSERT_TRUE(fixtures::runExiftool(p, {"-Artist=someone else"}));
    const QByteArray changed = fixtures::readFile(p);

    userDialogs().pickFolder = [&](QWidget*, const QString&) { return std::optional<QString>(folder); };
    userDialogs().askSubFolders = [](QWidget*) { return false; };
    // The second load checks that the notice is not repeated, since the recovery copy has been
    // dealt with by then.
    for (int load = 0; load < 2; ++load) {
        ASSERT_TRUE(runCommand(w(), CommandSource::Toolbar, Command::LoadFolders));
        ASSERT_TRUE(fixtures::waitForLoad(w()));
        // Handles what the load has posted to the main thread, so the notice has arrived before it
        // is counted.
        QCoreApplication::processEvents();
    }
    // One photo loaded twice gives 2 rows, so the kept copy in the same folder was not taken for a
    // photo.
    EXPECT_EQ(w().filelisting->RowCount(), 2);
    EXPECT_EQ(fixtures::readFile(p), changed);
    // The kept name is the photo's own with a dot before it and a suffix behind: "a.jpg" becomes
    // ".a.jpg.tarvolen-kept". The leading dot hides it in ordinary listings.
    const QString kept = folder + "/.a.jpg.tarvolen-kept";
    EXPECT_EQ(fixtures::readFile(kept), before);
    EXPECT_EQ(seen.notices, QStringList{keptCopyNotice(p, kept)});
    // The notice names the photo by its full path but the copy by its file name alone, since both
    // lie in the same folder.
    EXPECT_EQ(keptCopyNotice("/photos/a.jpg", "/photos/.a.jpg.tarvolen-kept"),
              "/photos/a.jpg was changed after a write of it was interrupted, and was left as it is. The photo as it "
              "was before that write is kept as .a.jpg.tarvolen-kept.");
}
