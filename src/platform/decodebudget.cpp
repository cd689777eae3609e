#include "platform/decodebudget.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>

namespace {

struct Budget {
    std::mutex mutex;
    std::condition_variable freed;
    qint64 used = 0, peak = 0;
};

Budget& budget() {
    static Budget b;
    return b;
}

}  // namespace

DecodeReservation::DecodeReservation(qint64 bytes) {
    if (bytes <= 0 || bytes > kDecodeBudgetBytes) return;
    Budget& b = budget();
    std::unique_lock lock(b.mutex);
    b.freed.wait(lock, [&] { return b.used + bytes <= kDecodeBudgetBytes; });
    b.used += bytes;
    b.peak = std::max(b.peak, b.used);
    bytes_ = bytes;
}

DecodeReservation::~DecodeReservation() {
    if (!bytes_) return;
    Budget& b = budget();
    {
        std::lock_guard lock(b.mutex);
        b.used -= bytes_;
    }
    b.freed.notify_all();
}

qint64 decodeBudgetPeak() {
    Budget& b = budget();
    std::lock_guard lock(b.mutex);
    return b.peak;
}
