#include "platform/decodebudget.h"

#include <QThread>
#include <algorithm>
#include <condition_variable>
#include <mutex>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace {

struct Budget {
    std::mutex mutex;
    std::condition_variable freed;
    qint64 used = 0, peak = 0;
};

Budget& budget() {
    static Budget b = [] {
#if defined(__GLIBC__)
        // Picture buffers go back to the system when freed. glibc's own threshold rises with the
        // first large free, after which each decoder thread's heap keeps what it held, and the
        // process would hold far more than the decodes under way.
        mallopt(M_MMAP_THRESHOLD, 128 * 1024);
#endif
        return Budget();
    }();
    return b;
}

thread_local DecodeWanted* currentWanted = nullptr;

}  // namespace

DecodeWanted::DecodeWanted(std::function<bool()> wanted) : wanted_(std::move(wanted)), outer_(currentWanted) {
    currentWanted = this;
}

DecodeWanted::~DecodeWanted() { currentWanted = outer_; }

DecodeReservation::DecodeReservation(qint64 bytes, qint64 share) {
    if (bytes <= 0 || bytes > kDecodeBudgetBytes) return;
    const qint64 limit = std::clamp(share, bytes, kDecodeBudgetBytes);
    Budget& b = budget();
    std::unique_lock lock(b.mutex);
    DecodeWanted* wanted = currentWanted && currentWanted->wanted_ ? currentWanted : nullptr;
    const auto unwanted = [&] { return wanted && !wanted->wanted_(); };
    b.freed.wait(lock, [&] { return b.used + bytes <= limit || unwanted(); });
    if (unwanted()) {
        wanted->dropped_ = true;
        return;
    }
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

std::function<bool()> decodeWantedHere() { return currentWanted ? currentWanted->wanted_ : std::function<bool()>(); }

int thumbnailDecoderCount() { return std::clamp(QThread::idealThreadCount() - 1, 1, 4); }

qint64 decodeBudgetPeak() {
    Budget& b = budget();
    std::lock_guard lock(b.mutex);
    return b.peak;
}
