#pragma once
// Loads run off the GUI thread: a test that looks at the list after a load waits for it here.

#include <chrono>

class mainmodule;

namespace fixtures {

// Runs the event loop until the window's loads (the running one and those waiting) have
// ended; false when they have not within the limit.
bool waitForLoad(const mainmodule& window, std::chrono::milliseconds limit = std::chrono::minutes(2));

}  // namespace fixtures
