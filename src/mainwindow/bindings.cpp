#include "mainwindow/mainmodule.h"

// Each subsystem binds the handlers of the controls it serves here, once they exist: add one
// call per subsystem (its binding function is declared in its section of mainmodule.h and
// defined in its own folder).
void mainmodule::bindSubsystemHandlers() {
    bindWindowEvents();
    bindPhotoListHandlers();
    bindEditingHandlers();
    bindUpdateRunHandlers();
}
