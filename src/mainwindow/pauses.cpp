/*
 * Carries out timed sleeps that a stop token or the shared stop flag can end early. Both pause()
 * forms meet in pauseUntil, which scales the length, waits on one condition variable and adds the
 * time really spent to a running total. setStopping changes the flag and wakes the sleepers, while
 * announce just passes a length to the observer.
 */
#include "mainwindow/pauses.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace pauses {

namespace {
std::atomic<double> factor{1.0};
std::atomic<bool> stopFlag{false};
std::atomic<std::int64_t> pausedNanoseconds{0};
std::mutex wakeMutex;
std::condition_variable_any wake;
std::function<void(std::chrono::milliseconds)> observer;  // GUI thread only
}  // namespace

namespace {
void pauseUntil(std::chrono::steady_clock::time_point since, std::chrono::milliseconds length, std::stop_token stop) {
    const auto scaled = std::chrono::duration_cast<std::chrono::nanoseconds>(length * factor.load());
    const auto start = std::chrono::steady_clock::now();
    // If 100 ms are asked for and 120 ms have passed since the given point, nothing is slept or
    // counted.
    if (since + scaled <= start) return;
    {
        std::unique_lock lock(wakeMutex);
        wake.wait_until(lock, stop, since + scaled, [] { return stopFlag.load(); });
    }
    pausedNanoseconds += std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - start).count();
}
}  // namespace

void pause(std::chrono::milliseconds length, std::stop_token stop) {
    pauseUntil(std::chrono::steady_clock::now(), length, std::move(stop));
}

void pause(std::chrono::steady_clock::time_point since, std::chrono::milliseconds length) {
    pauseUntil(since, length, {});
}

int scaledWaitTime() {
    // The cast truncates, so a scaled length below 1 ms becomes 0.
    const auto ms = std::chrono::milliseconds(static_cast<long long>(afterFileDate.count() * factor.load()));
    if (stopFlag.load()) return 0;
    return int(ms.count());
}

void setScale(double f) { factor.store(f); }

double scale() { return factor.load(); }

void setStopping(bool on) {
    {
        // Holding the mutex keeps the flag from changing between a sleeper's test and its wait,
        // where the notification would be missed.
        std::lock_guard lock(wakeMutex);
        stopFlag.store(on);
    }
    wake.notify_all();
}

bool stopping() { return stopFlag.load(); }

std::chrono::nanoseconds totalPaused() { return std::chrono::nanoseconds(pausedNanoseconds.load()); }

void announce(std::chrono::milliseconds length) {
    if (observer) observer(length);
}

void setPauseObserver(std::function<void(std::chrono::milliseconds)> f) { observer = std::move(f); }

}  // namespace pauses
