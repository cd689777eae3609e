#include "platform/process.h"

#include <cerrno>
#include <fcntl.h>
#include <QFile>
#include <csignal>
#include <spawn.h>
#include <sys/socket.h>
#include <unistd.h>
#include <string>
#include <sys/wait.h>
#include <chrono>
#include <thread>
#include <vector>

extern char** environ;

namespace {

enum class Streams { Own, OutputDiscarded, Socket };

std::optional<pid_t> spawn(const QString& program, const QStringList& arguments, Streams streams = Streams::Own,
                           int socket = -1) {
    std::vector<std::string> storage;
    storage.reserve(arguments.size() + 1);
    storage.push_back(QFile::encodeName(program).toStdString());
    for (const QString& a : arguments) storage.push_back(QFile::encodeName(a).toStdString());
    std::vector<char*> argv;
    for (std::string& s : storage) argv.push_back(s.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    if (streams == Streams::OutputDiscarded) posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    if (streams == Streams::Socket) {
        for (int fd = 0; fd < 3; ++fd) posix_spawn_file_actions_adddup2(&actions, socket, fd);
        // A reply it can no longer hand over must not end it halfway through a photo.
        sigset_t pipe;
        sigemptyset(&pipe);
        sigaddset(&pipe, SIGPIPE);
        posix_spawnattr_setsigmask(&attributes, &pipe);
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK);
    }
    pid_t pid = 0;
    const int failed = posix_spawn(&pid, storage.front().c_str(), &actions, &attributes, argv.data(), environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    if (failed != 0) return std::nullopt;
    return pid;
}

int waitFor(pid_t pid) {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) return -1;
    }
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return -1;
}

}  // namespace

std::optional<int> launchAndWait(const QString& program, const QStringList& arguments) {
    const auto pid = spawn(program, arguments);
    if (!pid) return std::nullopt;
    return waitFor(*pid);
}

bool launchAndReap(const QString& program, const QStringList& arguments) {
    const auto pid = spawn(program, arguments, Streams::OutputDiscarded);
    if (!pid) return false;
    std::thread([p = *pid] { waitFor(p); }).detach();
    return true;
}

std::unique_ptr<Conversation> Conversation::start(const QString& program, const QStringList& arguments) {
    // Should the starting thread end (the program killed), setpriv has the program sent the
    // signal exiftool ends on gracefully: a photo it is rewriting is finished and its temporary
    // file removed. Without it a program left reading a closed input (exiftool -stay_open) would
    // wait there for good.
    static const QString setpriv = QStringLiteral("/usr/bin/setpriv");
    static const bool haveSetpriv = access(QFile::encodeName(setpriv).constData(), X_OK) == 0;
    const QString launched = haveSetpriv ? setpriv : program;
    const QStringList all = haveSetpriv ? QStringList{QStringLiteral("--pdeathsig"), QStringLiteral("INT"),
                                                      QStringLiteral("--"), program} + arguments
                                        : arguments;
    int sockets[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sockets) != 0) return nullptr;
    const auto pid = spawn(launched, all, Streams::Socket, sockets[1]);
    ::close(sockets[1]);
    if (!pid) {
        ::close(sockets[0]);
        return nullptr;
    }
    return std::unique_ptr<Conversation>(new Conversation(*pid, sockets[0]));
}

Conversation::~Conversation() {
    ::close(socket_);
    // Told to end, it ends at once; one that keeps on after its input closed is stopped.
    int status = 0;
    for (int i = 0; i < 200; ++i) {
        const pid_t done = waitpid(pid_, &status, WNOHANG);
        if (done == pid_ || (done < 0 && errno != EINTR)) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ::kill(pid_, SIGTERM);
    waitFor(pid_);
}

bool Conversation::send(const QByteArray& text) {
    const char* data = text.constData();
    std::size_t left = std::size_t(text.size());
    while (left > 0) {
        const ssize_t n = ::send(socket_, data, left, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        data += n;
        left -= std::size_t(n);
    }
    return true;
}

std::optional<QByteArray> Conversation::receiveThroughLine(const QByteArray& line) {
    QByteArray received;
    char buffer[4096];
    for (;;) {
        const qsizetype end = received.indexOf(line + '\n');
        if (end >= 0 && (end == 0 || received[end - 1] == '\n')) return received.left(end + line.size() + 1);
        const ssize_t n = ::recv(socket_, buffer, sizeof buffer, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return std::nullopt;
        received.append(buffer, n);
    }
}
