#include "photolist/pauses.h"

#include <atomic>
#include <thread>

namespace pauses {

namespace {
std::atomic<std::int64_t> pausedNanoseconds{0};
std::function<void(std::chrono::milliseconds)> observer;  // main thread only
std::atomic<bool> sleeping{true};
}

void setSleeping(bool on) { sleeping = on; }

void setPauseObserver(std::function<void(std::chrono::milliseconds)> f) { observer = std::move(f); }

void pause(std::chrono::milliseconds length) {
    if (observer) observer(length);
    if (!sleeping) return;
    const auto start = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(length);
    pausedNanoseconds += std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - start).count();
}

std::chrono::nanoseconds totalPaused() { return std::chrono::nanoseconds(pausedNanoseconds.load()); }

}  // namespace pauses
