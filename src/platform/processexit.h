#pragma once

#include <functional>

// Ends the process with the given status at once: no window closes and no further event runs.
// Before that, the step set with setBeforeProcessExit runs, so that an update run can let each
// worker finish the photo it is on (and start no other) rather than leave it half written.
[[noreturn]] void exitProcess(int status);

// The update run sets this while its workers run and clears it (an empty function) when they
// are done. It runs on the main thread and returns once no photo is being written.
void setBeforeProcessExit(std::function<void()> step);
