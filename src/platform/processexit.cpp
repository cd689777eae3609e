#include "platform/processexit.h"

#include <cstdio>
#include <mutex>
#include <unistd.h>

namespace {

std::mutex hookMutex;
std::function<void()> beforeExit;

}  // namespace

void setBeforeProcessExit(std::function<void()> step) {
    std::lock_guard lock(hookMutex);
    beforeExit = std::move(step);
}

void exitProcess(int status) {
    std::function<void()> step;
    {
        std::lock_guard lock(hookMutex);
        step = beforeExit;
    }
    if (step) step();
    std::fflush(nullptr);
    // No destructors and no exit handlers: worker threads may still be about, and nothing of
    // the program's state needs tearing down.
    _exit(status);
}
