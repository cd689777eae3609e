/*
 * Polls loading() while running this thread's event loop, since a load may need its events handled
 * to end; the short sleep keeps an idle loop from spinning.
 */
#include "support/loadwait.h"

#include "mainwindow/mainmodule.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <thread>

namespace fixtures {

bool waitForLoad(const mainmodule& window, std::chrono::milliseconds limit) {
    const QDeadlineTimer deadline(limit);
    while (window.loading()) {
        if (deadline.hasExpired()) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        if (window.loading()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

}  // namespace fixtures
