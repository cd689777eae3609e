#pragma once
// Starting other programs: an argument list handed over unchanged, no shell; standard input,
// output, error, environment and working directory are the program's own.

#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <sys/types.h>

// Starts the program and waits, without a time-out, until it has ended. Gives its exit status
// (128 + the signal number when a signal ended it), or nothing when it could not be started.
std::optional<int> launchAndWait(const QString& program, const QStringList& arguments);

// Starts the program without waiting for it; it is reaped when it ends, so it leaves no zombie.
// Its standard output goes nowhere. False when it could not be started.
bool launchAndReap(const QString& program, const QStringList& arguments);

// A program whose standard input, output and error are one local socket to us, for a
// conversation in lines. It gets SIGINT should the thread that started it end first, however
// soon after the start (set in the child before exec), and is not ended by a closed socket
// (SIGPIPE blocked); the destructor closes our end and waits for it.
class Conversation {
public:
    static std::unique_ptr<Conversation> start(const QString& program, const QStringList& arguments);
    ~Conversation();
    Conversation(const Conversation&) = delete;
    Conversation& operator=(const Conversation&) = delete;

    // False when the program has gone.
    bool send(const QByteArray& text);
    // What it wrote up to and including the line `line`; nothing when it ended before.
    std::optional<QByteArray> receiveThroughLine(const QByteArray& line);

private:
    Conversation(pid_t pid, int socket) : pid_(pid), socket_(socket) {}
    pid_t pid_;
    int socket_;
};
