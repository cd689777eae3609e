/*
 * Opens the application and its main window once, before the first test, and keeps what they
 * showed in file-level state that the appenv functions hand out. SetUp() works in a fixed order:
 * the fresh home comes first because the resources path is built from it, and the replaced dialogs
 * and the event filter are in place before the opening event runs. home(), resources(), support()
 * and app() go through pointers that SetUp() fills, so they may be called only from then on.
 */
#include "appenvironment.h"

#include "app/app.h"
#include "app/shellservices.h"
#include "app/toolbar.h"
#include "mainwindow/mainmodule.h"
#include "mainwindow/userdialogs.h"
#include "platform/paths.h"
#include "run/progresswindow.h"
#include "support/scopedhome.h"
#include "support/fixtures.h"

#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>
#include <QScreen>
#include <gtest/gtest.h>

namespace {

// Counts the progress window's show events (a map on a real display).
class ShowCounter : public QObject {
public:
    int shows = 0;
    // Installed on the application object, so it sees the events of other objects as well.
    // Returning false lets each event go on to its receiver.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show && qobject_cast<progresswindow*>(watched)) ++shows;
        return false;
    }
};

ScopedHome* freshHome = nullptr;
appenv::Opened openedState;
appenv::StartupCheck startupState;
// TearDown() does not delete it, so references from app() stay valid to the end of the program.
App* application = nullptr;

class AppEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        freshHome = new ScopedHome;
        QDir().mkpath(freshHome->path() + "/Pictures");
        fixtures::makeRecordingExiftool(appenv::resources());
        setResourcesFolderOverride(appenv::resources());
        application = new App;
        // The start-up update check asks a port where nothing listens: refused at once, silent.
        application->updatepath = QStringLiteral("http://127.0.0.1:9/ver/tarvolen.txt");
        application->installEvents();
        // Nothing the shell shows may wait for an answer here; what it would show is kept.
        userDialogs().message = [](QWidget*, const QString& text) { startupState.shown << text; };
        userDialogs().askQuestion = [](QWidget*, const QString& question) {
            startupState.shown << question;
            return false;
        };
        shellServices().openUrl = [](const QUrl&) { return true; };
        // Connected before the opening event, so that a check ending while the program opens is
        // counted too.
        QObject::connect(application, &App::updateCheckEnded, [] { ++startupState.ended; });
        ShowCounter progressShows;
        qApp->installEventFilter(&progressShows);
        mainmodule::instance();
        application->Event_Opening();
        QCoreApplication::processEvents();
        // The counter is a local of this function and counts the opening alone.
        qApp->removeEventFilter(&progressShows);
        openedState.progressShows = progressShows.shows;
        // Recorded after processEvents(), so the effects of events posted while opening are
        // included.
        record(mainmodule::instance());
    }

    // The fresh home goes with the test program, as every other temporary folder does.
    void TearDown() override {
        delete freshHome;
        freshHome = nullptr;
    }

    // Copies plain values out of the widgets, so tests that change the window later leave the
    // record as it was.
    static void record(mainmodule& w) {
        appenv::Opened& o = openedState;
        o.loadpreviewcheck = w.loadpreviewcheck->Value();
        o.enablebackup = w.enablebackup->Value();
        o.newoldstyle = w.newoldstyle->Value();
        o.domultithread = w.domultithread->Value();
        o.backupfolder = w.backupfolder->Text();
        o.backupfolder1 = w.backupfolder1->Text();
        o.pFilename = w.pFilename->text();
        o.title = w.windowTitle();
        o.counter = w.counter->text();
        o.thepanel = w.thepanel->SelectedPanelIndex();
        o.newoldpanel = w.newoldpanel->SelectedPanelIndex();
        o.propertytab = w.propertytab->SelectedPanelIndex();
        o.rows = w.filelisting->RowCount();
        o.timerOn = w.Timer1->Enabled();
        o.progressShown = progresswindow::instance().isVisible();
        o.geometry = w.geometry();
        o.screen = QGuiApplication::primaryScreen()->availableGeometry();
        o.content = w.content()->size();
        // Without a toolbar, both toolbar fields keep their default of false.
        if (w.MainToolbar) {
            o.toolbarVisible = !w.MainToolbar->isHidden();
            for (NSToolbarItem* item : w.MainToolbar->items())
                if (item->ItemIdentifier() == "changenow") o.changenowEnabled = item->Enabled();
        }
    }
};

// The initialiser runs before main(), which registers the environment in time. Googletest owns the
// object and calls its SetUp() later, when the tests start.
const auto* registered = ::testing::AddGlobalTestEnvironment(new AppEnvironment);

}  // namespace

namespace appenv {

QString home() {
    return freshHome->path();
}

QString resources() {
    return home() + "/resources";
}

QString support() {
    return home() + "/.local/share/" TARVOLEN_BUNDLE_ID;
}

const Opened& opened() {
    return openedState;
}

const StartupCheck& startupCheck() {
    return startupState;
}

App& app() {
    return *application;
}

BuildResources::BuildResources() {
    setResourcesFolderOverride({});
}

// Puts back this program's own folder and not whatever was set before, so the lifetimes of two
// such objects must not overlap.
BuildResources::~BuildResources() {
    setResourcesFolderOverride(resources());
}

}  // namespace appenv
