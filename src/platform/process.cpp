#include "platform/process.h"

#include <cerrno>
#include <fcntl.h>
#include <QFile>
#include <csignal>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <unistd.h>
#include <string>
#include <sys/wait.h>
#include <chrono>
#include <thread>
#include <vector>

extern char** environ;

namespace {

std::optional<pid_t> spawn(const QString& program, const QStringList& arguments, bool discardOutput = false) {
    std::vector<std::string> storage;
    storage.reserve(arguments.size() + 1);
    storage.push_back(program.toStdString());
    for (const QString& a : arguments) storage.push_back(a.toStdString());
    std::vector<char*> argv;
    for (std::string& s : storage) argv.push_back(s.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (discardOutput) posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int failed = posix_spawn(&pid, storage.front().c_str(), &actions, nullptr, argv.data(), environ);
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
    const auto pid = spawn(program, arguments, true);
    if (!pid) return false;
    std::thread([p = *pid] { waitFor(p); }).detach();
    return true;
}

std::unique_ptr<Conversation> Conversation::start(const QString& program, const QStringList& arguments) {
    // Everything the child needs is made before fork: it may only make async-signal-safe calls.
    std::vector<std::string> storage;
    storage.push_back(QFile::encodeName(program).toStdString());
    for (const QString& a : arguments) storage.push_back(QFile::encodeName(a).toStdString());
    std::vector<char*> argv;
    for (std::string& s : storage) argv.push_back(s.data());
    argv.push_back(nullptr);

    int sockets[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sockets) != 0) return nullptr;
    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid == 0) {
        // When the program dies, exiftool gets the signal it ends on gracefully: a photo it is
        // rewriting is finished and its temporary file removed. A reply it can no longer hand
        // over must not end it halfway either.
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        sigaction(SIGPIPE, &ignore, nullptr);
        prctl(PR_SET_PDEATHSIG, SIGINT);
        if (getppid() != parent) _exit(127);
        for (int fd = 0; fd < 3; ++fd) dup2(sockets[1], fd);
        execve(argv[0], argv.data(), environ);
        _exit(127);
    }
    ::close(sockets[1]);
    if (pid < 0) {
        ::close(sockets[0]);
        return nullptr;
    }
    return std::unique_ptr<Conversation>(new Conversation(pid, sockets[0]));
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
