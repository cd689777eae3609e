#include "platform/thread.h"

#include <QtGlobal>
#include <stdexcept>

Thread::~Thread() {
    join();
}

void Thread::join() {
    if (worker.joinable()) worker.join();
}

void Thread::Start() {
    if (busy.load()) throw std::logic_error("thread already running");
    join();
    busy.store(true);
    std::function<void()> run = Run;
    worker = std::thread([this, run] {
        // A failure in one run must not take the process down; the run reports its own errors.
        try {
            if (run) run();
        } catch (const std::exception& e) {
            qWarning("worker thread ended by an error: %s", e.what());
        }
        busy.store(false);
    });
}
