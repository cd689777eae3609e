#include "mainwindow/resizing.h"

#include "app/app.h"
#include "platform/appearance.h"
#include "platform/processexit.h"
#include "dateengine/exiftool.h"
#include "mainwindow/settings.h"
#include "platform/paths.h"
#include "platform/preferences.h"
#include "platform/process.h"
#include "run/progresswindow.h"
#include "mainwindow/mainmodule.h"

#include <QDir>
#include <algorithm>
#include <QEvent>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>

namespace {

// A product with 0.5, as a floating-point number truncated toward zero.
int half(int value) {
    return static_cast<int>(value * 0.5);
}

// The layout keeps every control at its anchored place whenever a container changes size, which
// happens after the window's own resize and, for a page not shown, only when it is shown. The
// rule is applied again after each such placement of the controls it moves.
class ResizingFollower : public QObject {
public:
    explicit ResizingFollower(mainmodule* window) : QObject(window), window(window) {}

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if ((event->type() == QEvent::Move || event->type() == QEvent::Resize) && !placing) {
            placing = true;
            window->Event_Resizing();
            placing = false;
        }
        return false;
    }

private:
    mainmodule* window;
    bool placing = false;
};

}  // namespace

int keptInside(int left, int width, Span container) {
    // Held at the nearest edge, so the control moves steadily as the window grows.
    const int last = container.left + std::max(0, container.width - width);
    return std::clamp(left, container.left, last);
}

ResizingLefts resizingLefts(const ResizingInput& in) {
    ResizingLefts out;
    out.settomodificationdateall =
        keptInside(half(in.butrec.width + 38 - in.settomodificationdateallWidth), in.settomodificationdateallWidth,
                   in.butrec);
    out.TabPanel2 = keptInside(half(in.propertytab.width - in.TabPanel2Width), in.TabPanel2Width, in.propertytab);
    out.thisphotopanel = keptInside(out.TabPanel2 + 8, in.thisphotopanelWidth, in.thisphotopanelContainer);
    return out;
}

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

    auto* follower = new ResizingFollower(this);
    for (QWidget* w : std::initializer_list<QWidget*>{butrec, settomodificationdateall, propertytab, TabPanel2,
                                                      thisphotopanel})
        w->installEventFilter(follower);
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
    const Preferences prefs;
    enablebackup1->setValue(readBooleanSetting(prefs, enablebackup1Setting));
    backupfolder1->setTextValue(readSaveinSetting(prefs, "savein1"));
    if (!app->forappstore) {
        backupfolder->setTextValue(readSaveinSetting(prefs));
    } else {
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
    QMessageBox question(QMessageBox::Question, QString(), QStringLiteral("Did You Want to Exit ?"));
    QPushButton* yes = question.addButton(QStringLiteral("Yes"), QMessageBox::AcceptRole);
    QPushButton* no = question.addButton(QStringLiteral("No"), QMessageBox::RejectRole);
    question.setDefaultButton(yes);
    question.setEscapeButton(no);
    question.setWindowModality(Qt::ApplicationModal);
    question.exec();
    if (question.clickedButton() == static_cast<QAbstractButton*>(yes)) exitProcess(0);
    return true;
}

void mainmodule::Event_Resizing() {
    const auto span = [this](const QWidget* w) {
        return Span{w->mapTo(content(), QPoint(0, 0)).x(), w->width()};
    };
    ResizingInput in;
    in.butrec = span(butrec);
    in.settomodificationdateallWidth = settomodificationdateall->width();
    in.propertytab = span(propertytab);
    in.TabPanel2Width = TabPanel2->width();
    in.thisphotopanelContainer = span(thisphotopanel->parentWidget());
    in.thisphotopanelWidth = thisphotopanel->width();
    const ResizingLefts lefts = resizingLefts(in);

    const auto place = [this](QWidget* w, int left) {
        w->move(w->parentWidget()->mapFrom(content(), QPoint(left, 0)).x(), w->y());
    };
    place(settomodificationdateall, lefts.settomodificationdateall);
    place(TabPanel2, lefts.TabPanel2);
    place(thisphotopanel, lefts.thisphotopanel);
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
