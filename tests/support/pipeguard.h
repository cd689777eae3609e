#pragma once
// A named pipe at a path, with a guard that releases any reader blocked on it after a while,
// so a test of "never opened" ends (and fails) instead of hanging.

#include <QFile>
#include <QString>
#include <atomic>
#include <chrono>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

class PipeGuard {
public:
    explicit PipeGuard(const QString& path, std::chrono::milliseconds after = std::chrono::seconds(2))
        : path(QFile::encodeName(path)) {
        made = ::mkfifo(this->path.constData(), 0600) == 0;
        releaser = std::thread([this, after] {
            const auto until = std::chrono::steady_clock::now() + after;
            while (!done && std::chrono::steady_clock::now() < until)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            while (!done) {
                const int fd = ::open(this->path.constData(), O_WRONLY | O_NONBLOCK);
                if (fd >= 0) ::close(fd);
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
        });
    }
    ~PipeGuard() {
        done = true;
        releaser.join();
    }
    PipeGuard(const PipeGuard&) = delete;
    PipeGuard& operator=(const PipeGuard&) = delete;
    bool made = false;

private:
    QByteArray path;
    std::atomic<bool> done{false};
    std::thread releaser;
};
