/*
 * Builds the window in two stages: a constructor that sets up bare state, then build(), which
 * creates the content area, the timer and the laid-out controls and points the named members at
 * them. The layout registry in Built then serves lookups by name and the opening handlers. Qt's
 * window events are passed on to optional callbacks, and the destructor joins the worker threads
 * before freeing the registry.
 */
#include "mainwindow/mainmodule.h"

#include "mainwindow/layout.h"

#include <QCloseEvent>
#include <QEvent>
#include <QGuiApplication>
#include <QLayout>
#include <QScreen>
#include <stdexcept>

struct mainmodule::Built {
    LayoutRegistry layout;
};

SingleInstance<mainmodule> mainmodule::registered;

bool mainmodule::exists() {
    return registered.exists();
}

mainmodule* mainmodule::existing() {
    return registered.existing();
}

// Once the delegated constructor has returned, the object counts as constructed, so an exception
// from build() still runs the destructor, which frees built.
mainmodule::mainmodule() : mainmodule(Unbuilt{}) {
    build();
}

mainmodule::mainmodule(Unbuilt) : built(new Built) {}

void mainmodule::build() {
    setObjectName(QStringLiteral("mainmodule"));
    setWindowTitle(QStringLiteral("Tarvolen"));
    contentArea = new QWidget(this);
    contentArea->setObjectName(QStringLiteral("content"));
    contentArea->setFont(designFont(false));
    contentArea->setMinimumSize(designWidth, designHeight);
    contentArea->setMaximumSize(32000, 32000);
    contentArea->resize(designWidth, designHeight);
    setCentralWidget(contentArea);

    Timer1 = new Timer(this);
    Timer1->setPeriod(100);
    Timer1->setEnabled(true);

    buildLayout(mainLayout(), contentArea, QSize(designWidth, designHeight), built->layout);
// The cast gives null for a missing name and for a control of another class, so either mismatch
// throws here rather than leaving a null member.
#define TARVOLEN_ASSIGN_CONTROL(Type, name)                                                         \
    name = qobject_cast<Type*>(built->layout.controls.value(QStringLiteral(#name)));              \
    if (!name) throw std::logic_error("layout lacks " #name);
    MAINMODULE_CONTROLS(TARVOLEN_ASSIGN_CONTROL)
#undef TARVOLEN_ASSIGN_CONTROL

    const QList<QWidget*> tabOrder = {filelisting, counter,       ProgressWheel1, processinfo,
                                      newoldstyle, newoldpanel,   loadpreviewcheck, domultithread};
    for (int i = 1; i < tabOrder.size(); ++i) setTabOrder(tabOrder[i - 1], tabOrder[i]);

    resize(minimumSizeHint().expandedTo(QSize(designWidth, designHeight)));
}

// Placed once the menu bar and the toolbar are in, at the size they give the window.
void mainmodule::centreOnScreen() {
    if (QLayout* frame = layout()) frame->activate();
    // expandedTo takes the larger value per dimension, so the window may grow here but does not
    // shrink.
    resize(size().expandedTo(minimumSizeHint()));
    ::centreOnScreen(*this, QGuiApplication::primaryScreen());
}

mainmodule::~mainmodule() {
    registered.forget(this);
    // Workers still running finish their photo before the window's state goes away.
    undothread.join();
    processThread1.join();
    processThread2.join();
    processThread3.join();
    processThread4.join();
    delete built;
}

QWidget* mainmodule::control(const QString& name) const {
    return built->layout.controls.value(name);
}

void mainmodule::runOpenHandlers() {
    // The registry holds pointers to the handlers, so one bound after the layout was built is
    // still seen. Calling an empty std::function would throw, hence the test.
    for (std::function<void()>* handler : built->layout.openHandlers)
        if (*handler) (*handler)();
}

void mainmodule::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    // ActivationChange also arrives when the window loses activation; isActiveWindow() lets only
    // the gain through.
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && Activated) Activated();
}

void mainmodule::closeEvent(QCloseEvent* event) {
    if (CancelClosing && CancelClosing()) {
        event->ignore();
        return;
    }
    QMainWindow::closeEvent(event);
}

void mainmodule::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    if (Resizing) Resizing();
}

// Nothing when the popup has no such row. The row is found by its text, never selected on the
// way, so the page shown stays.
void mainmodule::removeThisPhotoRow() {
    // Returns right after the removal, so the loop never goes on with shifted row numbers.
    for (int row = actionmenu->RowCount() - 1; row >= 0; --row)
        if (actionmenu->RowTextAt(row) == thisPhotoRow) return actionmenu->RemoveRowAt(row);
}
