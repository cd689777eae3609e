/*
 * Holds the application together around one current App object. Construction makes the menu bar
 * and ties its items to handlers; installMenuBar later gives the bar to the main window, and
 * installEvents connects quitting and palette changes. The quit item only closes the window: the
 * last-window rule set in Event_Opening turns that into aboutToQuit, and Event_Closing then ends
 * the process.
 */
#include "app/app.h"

#include "platform/appearance.h"
#include "app/menubar.h"
#include "platform/processexit.h"
#include "mainwindow/mainmodule.h"
#include "mainwindow/settings.h"
#include "platform/paths.h"
#include "platform/photorecovery.h"
#include "app/shellservices.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QEvent>

namespace {
// Set by the constructor and cleared by the destructor of the same object; not an owner.
App* currentApp = nullptr;
}  // namespace

App::App() : updatepath(QStringLiteral(TARVOLEN_UPDATE_URL)) {
    currentApp = this;
    menus = new MenuBar1;
    bindMenuHandlers();
    // Told on the thread that found it (a worker's, a load's); shown on the main thread.
    setKeptCopyNotice([](const QString& photo, const QString& copy) {
        // The text is composed on the calling thread and moved into the queued call, so nothing
        // there refers to the caller's strings once it has gone on.
        QMetaObject::invokeMethod(qApp, [text = keptCopyNotice(photo, copy)] { shellNotice(text); }, Qt::QueuedConnection);
    });
}

// The photo is given with its full path, the copy by file name alone. Both are filled in by one
// arg call, so a "%2" occurring in the photo's path is not taken for a placeholder.
QString keptCopyNotice(const QString& photo, const QString& copy) {
    return QStringLiteral("%1 was changed after a write of it was interrupted, and was left as it is. "
                          "The photo as it was before that write is kept as %2.")
        .arg(QDir::toNativeSeparators(photo), QFileInfo(copy).fileName());
}

void App::bindMenuHandlers() {
    const std::pair<const char*, bool (App::*)()> bindings[] = {
        {"ClearListItem", &App::_ClearListItem_Action},
        {"LoadFilesItem", &App::_LoadFilesItem_Action},
        {"LoadFoldersItem", &App::_LoadFoldersItem_Action},
        {"RevertChangesItem", &App::_RevertChangesItem_Action},
        {"AboutItem", &App::_AboutItem_Action},
        {"HelpMenuItem", &App::_HelpMenuItem_Action},
        {"ContactUsItem", &App::_ContactUsItem_Action},
        {"HelpCheckforUpdates", &App::_HelpCheckforUpdates_Action},
    };
    for (const auto& [name, handler] : bindings) {
        // A plain copy for the lambda to capture, as a structured binding cannot be captured
        // portably. The handler's bool result is dropped.
        const auto h = handler;
        connect(menus->item(QString::fromLatin1(name)), &QAction::triggered, this, [this, h] { (this->*h)(); });
    }
}

App::~App() {
    // If a newer App has taken over as the current one, its registration and its notice handler
    // are left alone.
    if (currentApp == this) {
        currentApp = nullptr;
        setKeptCopyNotice({});
    }
    // Once installed in the window, the menu bar belongs to it.
    if (menus && !menus->parent()) delete menus;
}

App* App::current() {
    // Like the framework's application object, there is always one.
    if (!currentApp) new App;
    // The new object needs no assignment above, because its constructor registers itself in
    // currentApp.
    return currentApp;
}

// Call it once: each further call would add another aboutToQuit connection.
void App::installEvents() {
    qApp->installEventFilter(this);
    connect(qApp, &QCoreApplication::aboutToQuit, this, [this] { Event_Closing(); });
}

bool App::eventFilter(QObject* watched, QEvent* event) {
    // A filter on the application object sees the events of other objects too, so the test on
    // watched keeps this to the application's own palette change. The event is passed on either
    // way.
    if (watched == qApp && event->type() == QEvent::ApplicationPaletteChange) Event_AppearanceChanged();
    return QObject::eventFilter(watched, event);
}

void App::installMenuBar() {
    mainmodule& w = mainmodule::instance();
    // A repeated call ends here, with the bar already in place.
    if (menus->parentWidget() == &w) return;
    w.setMenuBar(menus);
    menus->setQuitHandler([] { mainmodule::instance().close(); });
}

// Does not return, so code placed after the event loop in main is not reached by a normal quit.
void App::Event_Closing() {
    exitProcess(0);
}

void App::loadsettings() {
    loadsettings(mainmodule::instance());
}

void App::loadsettings(mainmodule& w) {
    using S = WindowSetting;
    // Includes newoldstyle, which the list read in Event_Opening leaves out.
    readSettings(w, {S::loadpreviewcheck, S::enablebackup, S::newoldstyle, S::domultithread});
}

void App::Event_Opening() {
    mainmodule& w = mainmodule::instance();
    w.Timer1->setEnabled(false);
    qApp->setQuitOnLastWindowClosed(true);
    if (QAction* check = menus->item("HelpCheckforUpdates")) check->setVisible(!forappstore);
    w.fx = applicationSupportFolder();
    using S = WindowSetting;
    readSettings(w, {S::loadpreviewcheck, S::enablebackup, S::domultithread});
    CheckforUpdates(false);
}

void App::Event_AppearanceChanged() {
    // A palette change may come before the main window is made, and must not be what makes it.
    if (!mainmodule::exists()) return;
    mainmodule& w = mainmodule::instance();
    const QColor colour = currentSwitchButtonColor();
    w.loadpreviewcheck->setButtonColor(colour);
    w.domultithread->setButtonColor(colour);
}

void App::setIdentity() const {
    QCoreApplication::setApplicationName(justappname);
    QCoreApplication::setApplicationVersion(ShortVersion);
    QGuiApplication::setDesktopFileName(QStringLiteral(TARVOLEN_BUNDLE_ID));
}
