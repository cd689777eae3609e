#include "photolist/picturejobs.h"

#include "platform/decodebudget.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThreadPool>
#include <mutex>
#include <vector>

namespace {

// Where the application object is torn down (a test program's end; the program itself ends with
// _exit), every decode is no longer wanted and stops at its next check: none may run on into the
// teardown of what it uses.
std::atomic<bool> ending{false};
std::mutex poolsMutex;
std::vector<QThreadPool*> pools;

void stopEveryDecode() {
    ending = true;
    std::lock_guard lock(poolsMutex);
    for (QThreadPool* pool : pools) pool->waitForDone(5000);
}

}  // namespace

// The pool is never deleted: the program does not wait at its end for a decode under way.
PictureWorkers::PictureWorkers(int threads) : pool_(new QThreadPool) {
    pool_->setMaxThreadCount(threads);
    std::lock_guard lock(poolsMutex);
    if (pools.empty()) qAddPostRoutine(stopEveryDecode);
    pools.push_back(pool_);
}

void PictureWorkers::start(Decode decode, StillWanted asked, Done done, int priority) {
    ++*pending_;
    StillWanted wanted = [asked = std::move(asked)] { return !ending && (!asked || asked()); };
    pool_->start(
        [decode = std::move(decode), wanted = std::move(wanted), done = std::move(done), pending = pending_] {
            bool dropped = !wanted();
            QImage picture;
            if (!dropped) {
                const DecodeWanted guard(wanted);
                picture = decode();
                dropped = guard.dropped() || (picture.isNull() && !wanted());
            }
            if (dropped) picture = QImage();
            QCoreApplication* app = QCoreApplication::instance();
            if (!app) {
                --*pending;
                return;
            }
            QMetaObject::invokeMethod(app, [done, picture, dropped, pending] {
                if (done) done(picture, dropped);
                --*pending;
            }, Qt::QueuedConnection);
        },
        priority);
}

bool PictureWorkers::waitForDone(int milliseconds) {
    const QDeadlineTimer deadline(milliseconds);
    while (pending_->load() > 0) {
        if (deadline.hasExpired()) return false;
        pool_->waitForDone(10);
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}
