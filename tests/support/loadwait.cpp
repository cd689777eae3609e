/*
 * Both waits poll a flag of the window while running the event loop, so queued results and timers
 * are still handled on the calling thread.
 */
#include "support/loadwait.h"

#include "mainwindow/mainmodule.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <functional>
#include <thread>

namespace fixtures {

namespace {

bool waitWhile(const std::function<bool()>& working, std::chrono::milliseconds limit) {
    const QDeadlineTimer deadline(limit);
    while (working()) {
        if (deadline.hasExpired()) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        // Without events processEvents returns at once, so this pause prevents a busy loop; the
        // second check skips it when the work has just ended.
        if (working()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

}  // namespace

bool waitForLoad(const mainmodule& window, std::chrono::milliseconds limit) {
    return waitWhile([&] { return window.loading(); }, limit);
}

bool waitForRun(const mainmodule& window, std::chrono::milliseconds limit) {
    return waitWhile([&] { return window.runactive(); }, limit);
}

}  // namespace fixtures
