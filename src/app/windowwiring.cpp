// The wiring of the main window: the single instance, its opening, and every subsystem's
// handlers and hooks bound to it. Only this layer sees all the subsystems at once.

#include "app/app.h"
#include "mainwindow/mainmodule.h"
#include "run/progresswindow.h"

mainmodule& mainmodule::instance() {
    return instanceWith({});
}

mainmodule& mainmodule::instanceWith(const std::function<void(mainmodule&)>& beforeOpening) {
    // Registered before its controls are made, so a reference made while they are made and
    // opened finds this window rather than making a second one.
    return registered.get([] { return new mainmodule(Unbuilt{}); },
                          [&](mainmodule& w) {
                              w.build();
                              w.open(beforeOpening);
                          });
}

void mainmodule::open(const std::function<void(mainmodule&)>& afterBinding) {
    bindSubsystemHandlers();
    if (afterBinding) afterBinding(*this);
    runOpenHandlers();
    if (Opening) Opening();
    centreOnScreen();
    show();
    // The first activation is raised here, right after the window opens: a window manager may
    // activate it later, or never (so the layout shown would not follow "newoldstyle").
    if (Activated) Activated();
}

// Each subsystem binds the handlers of the controls it serves here, once they exist: add one
// call per subsystem (its binding function is declared in its section of mainmodule.h and
// defined in its own folder), and fill in the hooks by which a lower layer reaches this one.
void mainmodule::bindSubsystemHandlers() {
    hooks.currentpath = []() -> QString& { return App::current()->currentpath; };
    hooks.forappstore = [] { return App::current()->forappstore; };
    hooks.showPhotoDates = [this](std::int64_t row) { setupdates(row); };
    hooks.runActive = [this] { return runactive(); };
    hooks.runDisplayCleared = [] {
        progresswindow& progress = progresswindow::instance();
        for (QProgressBar* bar :
             {progress.theprogress, progress.theprogress1, progress.theprogress2, progress.theprogress3})
            bar->setValue(0);
    };
    hooks.runStatusReset = [] {
        progresswindow& progress = progresswindow::instance();
        for (Label* label : {progress.processinfo, progress.processinfo1, progress.processinfo2, progress.processinfo3})
            label->setText(QStringLiteral("Status : OK"));
    };
    bindWindowEvents();
    bindPhotoListHandlers();
    bindEditingHandlers();
    bindUpdateRunHandlers();
}
