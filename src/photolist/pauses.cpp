#include "photolist/pauses.h"

#include <atomic>
#include <thread>

namespace pauses {

namespace {
std::atomic<std::int64_t> pausedNanoseconds{0};
}

void pause(std::chrono::milliseconds length) {
    const auto start = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(length);
    pausedNanoseconds += std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - start).count();
}

std::chrono::nanoseconds totalPaused() { return std::chrono::nanoseconds(pausedNanoseconds.load()); }

}  // namespace pauses
