#pragma once
// Loads and runs work off the GUI thread: a test that looks at the list after a load, or at the
// photos after a run, waits for it here.

#include <chrono>

class mainmodule;

namespace fixtures {

// Runs the event loop until the window's loads (the running one and those waiting) have
// ended; false when they have not within the limit.
bool waitForLoad(const mainmodule& window, std::chrono::milliseconds limit = std::chrono::minutes(2));

// Runs the event loop (and so the progress timer) until no update or revert run works; false
// when one still does after the limit.
bool waitForRun(const mainmodule& window, std::chrono::milliseconds limit = std::chrono::minutes(2));

}  // namespace fixtures
