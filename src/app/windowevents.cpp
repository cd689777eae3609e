// The main window's own events: opening, activation, closing, and its switches' colours.

#include "app/app.h"
#include "platform/appearance.h"
#include "platform/processexit.h"
#include "dateengine/exiftool.h"
#include "mainwindow/settings.h"
#include "mainwindow/userdialogs.h"
#include "platform/paths.h"
#include "platform/process.h"
#include "run/progresswindow.h"
#include "mainwindow/mainmodule.h"

#include <QDir>
#include <algorithm>
#include <QEvent>
#include <QFileInfo>

// ---- The main window's own events ----

void mainmodule::bindWindowEvents() {
    // The main window carries the application's menu bar from before it is first shown.
    if (mainmodule::exists() && &mainmodule::instance() == this) App::current()->installMenuBar();
    Opening = [this] { Event_Opening(); };
    Activated = [this] { Event_Activated(); };
    CancelClosing = [this] { return Event_CancelClosing(); };
    Resizing = [this] { Event_Resizing(); };
    newoldstyle->ValueChanged = [this] { newoldstyle_ValueChanged(); };
    loadpreviewcheck->Open = [this] { loadpreviewcheck_Open(); };
    domultithread->Open = [this] { domultithread_Open(); };
    pFilename->Opening = [this] { pFilename->setText(""); };
    pFilename1->Opening = [this] { pFilename1->setText(""); };
    Label38->Opening = [this] { Label38->setAlignment((Label38->alignment() & Qt::AlignVertical_Mask) | Qt::AlignJustify); };
    Label39->Opening = [this] { Label39->setAlignment((Label39->alignment() & Qt::AlignVertical_Mask) | Qt::AlignJustify); };
    backupselector->Pressed = [this] { backupselector_Pressed(); };
    backupselector1->Pressed = [this] { backupselector1_Pressed(); };
    followResizing();
}

void mainmodule::Event_Opening() {
    App* app = App::current();
    app->loadsettings(*this);
    pFilename->setText("");
    progresswindow& progress = progresswindow::instance();
    progress.processinfo->setText("OK");
    progress.processinfo1->setText("OK");
    progress.processinfo2->setText("OK");
    progress.processinfo3->setText("OK");
    gotprog = false;

    tf = applicationSupportFolder();
    tf = *tf + "/raw_preview";
    const QFileInfo scratch(*tf);
    if (scratch.exists() || scratch.isSymLink()) {
        // Waited for, so that it cannot remove the folder made again next.
        launchAndWait("/bin/rm", {"-rf", QDir::toNativeSeparators(*tf)});
    }
    QDir().mkpath(*tf);
    tf = applicationSupportFolder();

    // The old-style layout's backup pair is restored from its own keys, as saved: else the
    // box and field the user sees would differ from what was saved under them.
    using S = WindowSetting;
    if (!app->forappstore) {
        readSettings(*this, {S::enablebackup1, S::savein1, S::savein});
    } else {
        readSettings(*this, {S::enablebackup1, S::savein1});
        const ScopedFolderRestore restored = restoreScopedFolder(*tf);
        if (restored.found) {
            scopedfolder = restored.bookmark;
            backupfolder->setTextValue(restored.folder);
        }
    }
    clearlist();
    progresswindow::instance().Hide();
    updatecounter();
    if (!app->forappstore) updateabout();
    attachToolbar();
    toggletoolbar("changenow", true);
    thepanel->setSelectedPanelIndex(0);
    startengine();
}

void mainmodule::Event_Activated() {
    App::current()->isactive = true;
    attachToolbar();
    toggletoolbar("changenow", true);
    newoldpanel->setSelectedPanelIndex(newoldstyle->Value() ? 0 : 1);
}

bool mainmodule::Event_CancelClosing() {
    savesettings();
    if (userDialogs().askQuestion(nullptr, QStringLiteral("Did You Want to Exit ?"))) exitProcess(0);
    return true;
}

void mainmodule::newoldstyle_ValueChanged() {
    newoldpanel->setSelectedPanelIndex(newoldstyle->Value() ? 0 : 1);
}

void mainmodule::loadpreviewcheck_Open() {
    loadpreviewcheck->setButtonColor(currentSwitchButtonColor());
}

void mainmodule::domultithread_Open() {
    domultithread->setButtonColor(currentSwitchButtonColor());
}
