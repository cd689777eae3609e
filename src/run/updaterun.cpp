#include "mainwindow/mainmodule.h"

// Entry points of the update and revert runs, so the commands can call them; the runs
// themselves are still to be written here.
void mainmodule::precheck() {}
void mainmodule::undoprecheck() {}
