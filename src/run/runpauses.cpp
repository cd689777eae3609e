/*
 * Pauses wait on a condition variable, so raising the stop flag ends them early; scale and flag
 * are atomics shared by all threads.
 */
#include "run/runpauses.h"

#include <atomic>
#include <condition_variable>
#include <mutex>

namespace runpauses {
namespace {

std::atomic<double> factor{1.0};
std::atomic<bool> stopFlag{false};
std::mutex wakeMutex;
std::condition_variable wake;

}  // namespace

void pause(std::chrono::milliseconds length) {
    const auto scaled = std::chrono::duration_cast<std::chrono::nanoseconds>(length * factor.load());
    if (scaled <= std::chrono::nanoseconds::zero()) return;
    std::unique_lock lock(wakeMutex);
    wake.wait_for(lock, scaled, [] { return stopFlag.load(); });
}

int scaledWaitTime() {
    const auto ms = std::chrono::milliseconds(static_cast<long long>(afterFileDate.count() * factor.load()));
    if (stopFlag.load()) return 0;
    return int(ms.count());
}

void setScale(double f) {
    factor.store(f);
}

double scale() {
    return factor.load();
}

void setStopping(bool on) {
    {
        // The flag changes under the mutex the sleepers wait with; otherwise a stop could fall
        // between a sleeper's check and its wait, and be noticed only at the timeout.
        std::lock_guard lock(wakeMutex);
        stopFlag.store(on);
    }
    wake.notify_all();
}

bool stopping() {
    return stopFlag.load();
}

}  // namespace runpauses
