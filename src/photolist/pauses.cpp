/*
 * Sleeps the calling thread until the length is over or a stop is requested, and adds up the time
 * slept; the total and the on/off flag are atomic, so other threads can use them during a sleep.
 */
#include "photolist/pauses.h"

#include <atomic>
#include <condition_variable>
#include <mutex>

namespace pauses {

namespace {
std::atomic<std::int64_t> pausedNanoseconds{0};
std::function<void(std::chrono::milliseconds)> observer;  // GUI thread only
std::atomic<bool> sleeping{true};
}

void setSleeping(bool on) { sleeping = on; }

void setPauseObserver(std::function<void(std::chrono::milliseconds)> f) { observer = std::move(f); }

void announce(std::chrono::milliseconds length) {
    if (observer) observer(length);
}

void pause(std::chrono::milliseconds length, std::stop_token stop) {
    if (!sleeping) return;
    const auto start = std::chrono::steady_clock::now();
    std::mutex mutex;
    std::condition_variable_any wake;
    std::unique_lock lock(mutex);
    // Nothing notifies wake and the predicate stays false, so a spurious wake-up does not end the
    // pause.
    wake.wait_for(lock, stop, length, [] { return false; });
    // Adds the time really spent: a 100 ms pause stopped after 30 ms adds about 30.
    pausedNanoseconds += std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - start).count();
}

std::chrono::nanoseconds totalPaused() { return std::chrono::nanoseconds(pausedNanoseconds.load()); }

}  // namespace pauses
