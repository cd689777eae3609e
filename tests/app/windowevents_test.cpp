#include "app/app.h"
#include "app/menubar.h"
#include "platform/processexit.h"
#include "app/toolbar.h"
#include "appenvironment.h"
#include "mainwindow/mainmodule.h"
#include "mainwindow/settings.h"
#include "mainwindow/userdialogs.h"
#include "platform/preferences.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <cstdio>
#include <functional>
#include <gtest/gtest.h>

namespace {

mainmodule& window() {
    return mainmodule::instance();
}

// A file that is missing or cannot be parsed gives an empty object, which then fails the
// comparison with the expected values.
QJsonObject storedPreferences() {
    QFile f(Preferences::applicationFilePath());
    if (!f.open(QIODevice::ReadOnly)) return {};
    return QJsonDocument::fromJson(f.readAll()).object();
}

void writePreferences(const QJsonObject& values) {
    // Removed first, so that keys from an earlier test do not survive beside the new ones.
    QFile::remove(Preferences::applicationFilePath());
    Preferences p;
    for (auto it = values.begin(); it != values.end(); ++it) p.setValue(it.key(), it.value());
    // A fatal check in a helper leaves only the helper; the calling test runs on with the failure
    // recorded.
    ASSERT_TRUE(p.synchronize());
}

// Runs `inside` on the next modal dialog that comes up while `trigger` runs.
struct SeenDialog {
    QString text;
    QString title;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QStringList buttons;
    // Stays empty when the box has no default button.
    QString defaultButton;
};

// The exit question as Qt shows it, in place of the answers the test program gives the shell.
struct QtQuestions {
    // Initialised before the constructor's body runs, so it holds the handlers as they were.
    UserDialogs saved = userDialogs();
    QtQuestions() { userDialogs().askQuestion = qtUserDialogs().askQuestion; }
    ~QtQuestions() { userDialogs() = saved; }
};

// Call this before the action that opens the dialog, because that action does not return until the
// dialog is answered. `seen` may be null; otherwise it must live until the answer is given.
void answerNextQuestion(const QString& answer, SeenDialog* seen) {
    QTimer::singleShot(0, [answer, seen] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box) {
            // Each try queues the next one, so the search goes on until a message box is the
            // active modal widget.
            answerNextQuestion(answer, seen);  // not up yet
            return;
        }
        if (seen) {
            // Read before the click, which closes the box.
            seen->text = box->text();
            seen->title = box->windowTitle();
            seen->icon = box->icon();
            for (QAbstractButton* b : box->buttons()) seen->buttons << b->text();
            if (box->defaultButton()) seen->defaultButton = box->defaultButton()->text();
        }
        // The label must match exactly. With no match nothing is clicked, and the dialog stays
        // open.
        for (QAbstractButton* b : box->buttons())
            if (b->text() == answer) b->click();
    });
}

// Looks among the items now on the bar, so a returned pointer also proves that the item is still
// shown there.
NSToolbarItem* toolbarItem(const QString& id) {
    for (NSToolbarItem* item : window().MainToolbar->items())
        if (item->ItemIdentifier() == id) return item;
    return nullptr;
}

}  // namespace

TEST(WindowEvents, CloseAnsweredNoKeepsTheWindowAndHasSavedTheSettings) {
    mainmodule& w = window();
    // With the old file gone, whatever is read back below was written by this close.
    QFile::remove(Preferences::applicationFilePath());
    w.enablebackup->setValue(true);
    w.backupfolder->setTextValue(" typed/by hand ");
    w.backupfolder1->setTextValue("/old/");
    w.enablebackup1->setValue(true);
    w.loadpreviewcheck->setValue(false);

    SeenDialog seen;
    const QtQuestions qtQuestions;
    answerNextQuestion("No", &seen);
    // The settings are written although the answer is No: the file is complete even when the
    // window stays.
    EXPECT_FALSE(w.close());
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(seen.text, "Did You Want to Exit ?");
    EXPECT_EQ(seen.title, "");
    EXPECT_EQ(seen.icon, QMessageBox::Question);
    EXPECT_EQ(seen.buttons.size(), 2);
    EXPECT_TRUE(seen.buttons.contains("Yes"));
    EXPECT_TRUE(seen.buttons.contains("No"));
    EXPECT_EQ(seen.defaultButton, "Yes");

    // The whole object is compared, so a missing or extra key fails as well. The two controls this
    // test leaves alone supply their own current values. The blanks around the typed folder are
    // kept.
    const QJsonObject expected{{"loadpreviewcheck", false}, {"enablebackup", true},
                               {"savein", " typed/by hand "}, {"domultithread", w.domultithread->Value()},
                               {"newoldstyle", w.newoldstyle->Value()}, {"enablebackup1", true},
                               {"savein1", "/old/"}};
    EXPECT_EQ(storedPreferences(), expected);
    // The window outlives this test, so the changed controls are put back for the next ones.
    w.loadpreviewcheck->setValue(true);
    w.enablebackup->setValue(false);
    w.enablebackup1->setValue(false);
    w.backupfolder->setTextValue("");
    w.backupfolder1->setTextValue("");
}

// Settings that cannot be written (a folder stands where their file goes) are not saved in
// silence.
TEST(WindowEvents, SettingsThatCannotBeWrittenAreSaidSo) {
    mainmodule& w = window();
    const UserDialogs saved = userDialogs();
    QStringList notices;
    userDialogs().message = [&](QWidget*, const QString& text) { notices << text; };
    const QString file = Preferences::applicationFilePath();
    QFile::remove(file);
    w.savesettings();
    EXPECT_TRUE(notices.isEmpty()) << notices.join('|').toStdString();
    EXPECT_TRUE(QFile::exists(file));

    ASSERT_TRUE(QFile::remove(file));
    ASSERT_TRUE(QDir().mkpath(file + "/in the way"));
    w.savesettings();
    EXPECT_EQ(notices, QStringList{settingsNotSavedNotice(file)});
    EXPECT_TRUE(notices.value(0).contains(file));
    QDir(file).removeRecursively();
    userDialogs() = saved;
}

TEST(WindowEvents, QuitFromTheMenuGoesThroughTheClose) {
    mainmodule& w = window();
    QFile::remove(Preferences::applicationFilePath());
    SeenDialog seen;
    const QtQuestions qtQuestions;
    answerNextQuestion("No", &seen);
    // Blocks until the queued "No" has been clicked.
    appenv::app().menuBar()->item("FileQuit")->trigger();
    EXPECT_EQ(seen.text, "Did You Want to Exit ?");
    EXPECT_TRUE(w.isVisible());
    EXPECT_TRUE(QFile::exists(Preferences::applicationFilePath()));
}

TEST(WindowEventsDeathTest, CloseAnsweredYesEndsWithZeroWithTheSettingsOnDisk) {
    // The child process starts the test program afresh instead of going on from a fork, which
    // suits a program that may already run several threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Passes only if the child exits with 0 and its error output contains the setting. The hook
    // prints the file just before the process ends, which shows that saving came first;
    // simplified() turns line breaks and indents into single blanks for the pattern. If close()
    // returned, the child would exit with 1.
    EXPECT_EXIT(
        {
            window().enablebackup->setValue(true);
            // Stands in for the update run's step before the process ends.
            setBeforeProcessExit([] {
                QFile f(Preferences::applicationFilePath());
                if (f.open(QIODevice::ReadOnly)) std::fputs(f.readAll().simplified().constData(), stderr);
            });
            const QtQuestions qtQuestions;
            answerNextQuestion("Yes", nullptr);
            window().close();
            std::fputs("still running", stderr);
            std::exit(1);
        },
        ::testing::ExitedWithCode(0), "\"enablebackup\": true");
}

TEST(WindowEvents, ActivationShowsTheChosenLayoutAndEnablesChangeNow) {
    mainmodule& w = window();
    w.Event_Activated();
    NSToolbarMain* toolbar = w.MainToolbar;
    ASSERT_NE(toolbar, nullptr);
    EXPECT_TRUE(toolbar->isVisible());
    EXPECT_TRUE(appenv::app().isactive);

    // Switched off on purpose, so that the second activation has something to switch on again.
    w.toggletoolbar("changenow", false);
    EXPECT_FALSE(toolbarItem("changenow")->Enabled());
    w.newoldstyle->setValue(true);
    EXPECT_EQ(w.newoldpanel->SelectedPanelIndex(), 0);  // at once, through the box's handler
    // Sets the panel against the tick box, so the next activation has to correct it: ticked means
    // panel 0, unticked panel 1.
    w.newoldpanel->setSelectedPanelIndex(1);
    w.Event_Activated();
    EXPECT_EQ(w.newoldpanel->SelectedPanelIndex(), 0);
    EXPECT_TRUE(toolbarItem("changenow")->Enabled());
    // The same toolbar stays attached.
    EXPECT_EQ(w.MainToolbar, toolbar);
    // Six buttons and two spaces: activating again has added nothing.
    EXPECT_EQ(toolbar->items().size(), 8);

    w.newoldstyle->setValue(false);
    EXPECT_EQ(w.newoldpanel->SelectedPanelIndex(), 1);
    w.Event_Activated();
    EXPECT_EQ(w.newoldpanel->SelectedPanelIndex(), 1);
}

TEST(WindowEvents, ActivationFromInsideAToolbarActionLeavesTheToolbarWhole) {
    mainmodule& w = window();
    w.Event_Activated();
    NSToolbarItem* item = toolbarItem("loadfiles");
    ASSERT_NE(item, nullptr);
    // A dialog opened by an action activates the window again while the action runs.
    bool ran = false;
    // The handler refers to locals of this test, while the item lives on with the window, hence
    // the disconnect below.
    const auto c = QObject::connect(item, &QAction::triggered, [&] {
        w.Event_Activated();
        w.Event_Activated();
        ran = true;
    });
    item->trigger();
    QObject::disconnect(c);
    EXPECT_TRUE(ran);
    // The same object, not a new item under the same identifier; the running action would
    // otherwise have lost its sender.
    EXPECT_EQ(toolbarItem("loadfiles"), item);
    EXPECT_EQ(item->ItemIdentifier(), "loadfiles");
}

TEST(WindowEvents, ToggleToolbarMatchesIdentifiersInAnyCase) {
    mainmodule& w = window();
    w.Event_Activated();
    struct Step {
        const char* identifier;
        bool enabled;
        bool changenowAfter;
    };
    // The steps build on each other. The third switches changenow off, and the two that name no
    // item leave it off although they pass true; the last switches it on again.
    const Step steps[] = {{"ChangeNow", false, false}, {"changenow", true, true}, {"CHANGENOW", false, false},
                          {"nothing", true, false},    {"", true, false},        {"changenow", true, true}};
    for (const Step& s : steps) {
        w.toggletoolbar(s.identifier, s.enabled);
        EXPECT_EQ(toolbarItem("changenow")->Enabled(), s.changenowAfter) << s.identifier;
        for (const char* other : {"loadfiles", "loadfolders", "revertchanges", "clearlist", "unselectall"})
            EXPECT_TRUE(toolbarItem(other)->Enabled()) << other;
    }
}

TEST(WindowEvents, TitleIsNameTwoBlanksVersionAndATrailingBlank) {
    window().updateabout();
    EXPECT_EQ(window().windowTitle(), "Tarvolen  v2.6.4 ");
}

TEST(WindowEvents, ResizingCentresTheOldStyleControls) {
    mainmodule& w = window();
    w.show();  // a hidden window places its controls only once shown again
    w.newoldstyle->setValue(false);
    w.newoldpanel->setSelectedPanelIndex(1);  // the old-style layout is shown, whatever came before
    w.propertytab->setSelectedPanelIndex(0);
    const QSize before = w.size();
    // The left edge measured from the window's content, so that widgets with different parents can
    // be compared.
    const auto left = [&w](QWidget* c) { return c->mapTo(w.content(), QPoint(0, 0)).x(); };

    // Wider: the rule holds once the window has settled, also for the tab shown only later.
    w.resize(before.width() + 400, before.height());
    // The new size reaches the nested controls through events, so positions are read only after
    // these have run.
    QApplication::processEvents();
    // The cast drops the half pixel: a butrec 1001 wide gives 793 * 0.5 = 396.5, so 396.
    EXPECT_EQ(left(w.settomodificationdateall), static_cast<int>((w.butrec->width() + 38 - 246) * 0.5));
    // Half the spare width, counted from the content's edge and not from propertytab's. With
    // widths of 900 and 500 that is 200.
    EXPECT_EQ(left(w.TabPanel2), static_cast<int>((w.propertytab->width() - w.TabPanel2->width()) * 0.5));
    EXPECT_GT(left(w.TabPanel2), left(w.propertytab));
    w.propertytab->setSelectedPanelIndex(1);
    QApplication::processEvents();
    EXPECT_EQ(left(w.thisphotopanel), left(w.TabPanel2) + 8);

    // Back at the designed width the rule would put TabPanel2 left of propertytab: it stays
    // inside, centred, and the single-photo canvas follows it.
    w.resize(before);
    QApplication::processEvents();
    w.propertytab->setSelectedPanelIndex(0);
    QApplication::processEvents();
    // Here propertytab's own left edge is added. With an edge at 150 and widths of 500 and 400,
    // the rule would give 50, outside the tab, while this gives 150 + 50 = 200.
    const int inside = left(w.propertytab) + (w.propertytab->width() - w.TabPanel2->width()) / 2;
    EXPECT_EQ(left(w.TabPanel2), inside);
    EXPECT_EQ(left(w.thisphotopanel), left(w.TabPanel2) + 8);
    EXPECT_EQ(left(w.settomodificationdateall), static_cast<int>((w.butrec->width() + 38 - 246) * 0.5));
}

TEST(Settings, StoredValuesOfEachTypeGoIntoTheControls) {
    mainmodule& w = window();
    w.newoldstyle->setValue(true);  // so the first case's untick shows its layout, whatever came before
    struct Case {
        QJsonObject stored;
        bool loadpreviewcheck, enablebackup, newoldstyle, domultithread;
    };
    // The order matters: the second case turns all four controls round, so the third shows that a
    // value of the wrong type brings back the default instead of leaving the control as it was.
    const Case cases[] = {
        {{}, true, false, false, true},
        {{{"loadpreviewcheck", false}, {"enablebackup", true}, {"newoldstyle", true}, {"domultithread", false}},
         false, true, true, false},
        // Text and numbers where Booleans belong count as absent.
        {{{"loadpreviewcheck", "false"}, {"enablebackup", 1}, {"newoldstyle", "true"}, {"domultithread", 0}},
         true, false, false, true},
        {{{"loadpreviewcheck", QJsonValue::Null}, {"enablebackup", QJsonObject{}}}, true, false, false, true},
    };
    for (const Case& c : cases) {
        writePreferences(c.stored);
        appenv::app().loadsettings();
        EXPECT_EQ(w.loadpreviewcheck->Value(), c.loadpreviewcheck);
        EXPECT_EQ(w.enablebackup->Value(), c.enablebackup);
        EXPECT_EQ(w.newoldstyle->Value(), c.newoldstyle);
        EXPECT_EQ(w.domultithread->Value(), c.domultithread);
        EXPECT_EQ(w.newoldpanel->SelectedPanelIndex(), c.newoldstyle ? 0 : 1);
    }
    // Loading without a file returns the shared window to the defaults.
    QFile::remove(Preferences::applicationFilePath());
    appenv::app().loadsettings();
}

TEST(Settings, ApplicationOpeningReadsThreeSettingsAgainButNotTheLayout) {
    mainmodule& w = window();
    writePreferences({{"loadpreviewcheck", false}, {"enablebackup", true}, {"newoldstyle", true},
                      {"domultithread", false}});
    appenv::app().Event_Opening();
    EXPECT_FALSE(w.loadpreviewcheck->Value());
    EXPECT_TRUE(w.enablebackup->Value());
    // Stored as true, yet the control stays unticked: opening does not take this one over, unlike
    // loadsettings().
    EXPECT_FALSE(w.newoldstyle->Value());
    EXPECT_FALSE(w.domultithread->Value());
    EXPECT_FALSE(w.Timer1->Enabled());
    EXPECT_EQ(w.fx, appenv::support());
    EXPECT_TRUE(QFileInfo(appenv::support()).isDir());
    EXPECT_TRUE(QApplication::quitOnLastWindowClosed());
    EXPECT_TRUE(appenv::app().menuBar()->item("HelpCheckforUpdates")->isVisible());
    // The file goes first, so that the second opening no longer finds the values of this test.
    QFile::remove(Preferences::applicationFilePath());
    appenv::app().Event_Opening();
}
