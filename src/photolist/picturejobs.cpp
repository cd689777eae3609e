#include "photolist/picturejobs.h"

#include "platform/decodebudget.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThreadPool>

// The pool is never deleted: the program does not wait at its end for a decode under way.
PictureWorkers::PictureWorkers(int threads) : pool_(new QThreadPool) { pool_->setMaxThreadCount(threads); }

void PictureWorkers::start(Decode decode, StillWanted wanted, Done done, int priority) {
    ++*pending_;
    pool_->start(
        [decode = std::move(decode), wanted = std::move(wanted), done = std::move(done), pending = pending_] {
            const auto stillWanted = [&] { return !wanted || wanted(); };
            bool dropped = !stillWanted();
            QImage picture;
            if (!dropped) {
                const DecodeWanted guard(wanted);
                picture = decode(wanted ? wanted : StillWanted([] { return true; }));
                dropped = guard.dropped() || (picture.isNull() && !stillWanted());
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
