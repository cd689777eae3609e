#pragma once

#include <atomic>
#include <functional>
#include <thread>

// A worker thread: Start runs Run on a thread of its own.
class Thread {
public:
    explicit Thread(int priority = 5) : Priority(priority) {}
    ~Thread();
    Thread(const Thread&) = delete;
    Thread& operator=(const Thread&) = delete;
    void Start();  // throws std::logic_error while it still runs
    bool running() const { return busy.load(); }
    void join();
    const int Priority;
    std::function<void()> Run;  // set on the main thread before Start

private:
    std::thread worker;
    std::atomic<bool> busy{false};
};
