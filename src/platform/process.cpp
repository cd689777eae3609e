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

// The program's name and its arguments as execve takes them, made before a fork: after it the
// child may only make system calls.
class ArgumentVector {
public:
    ArgumentVector(const QString& program, const QStringList& arguments) {
        storage_.reserve(arguments.size() + 1);
        storage_.push_back(QFile::encodeName(program).toStdString());
        for (const QString& a : arguments) storage_.push_back(QFile::encodeName(a).toStdString());
        for (std::string& s : storage_) argv_.push_back(s.data());
        argv_.push_back(nullptr);
    }
    const char* program() const { return storage_.front().c_str(); }
    char* const* argv() { return argv_.data(); }

private:
    std::vector<std::string> storage_;
    std::vector<char*> argv_;
};

std::optional<pid_t> spawn(const QString& program, const QStringList& arguments, bool discardOutput) {
    ArgumentVector args(program, arguments);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (discardOutput) posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int failed = posix_spawn(&pid, args.program(), &actions, nullptr, args.argv(), environ);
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
    const auto pid = spawn(program, arguments, false);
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
    // The program is sent SIGINT when the thread that started it ends (the program killed, at
    // any moment): exiftool ends on it gracefully, finishing or removing the photo it is on.
    // It would not end otherwise: exiftool -stay_open keeps polling a closed input for good.
    // The signal is set in the child before exec, and a parent already gone by then is caught
    // by the child's new parent id; an ignored SIGINT would be kept over exec, so it is reset.
    ArgumentVector args(program, arguments);
    sigset_t pipeOnly;
    sigemptyset(&pipeOnly);
    sigaddset(&pipeOnly, SIGPIPE);
    struct sigaction byDefault {};
    byDefault.sa_handler = SIG_DFL;
    sigemptyset(&byDefault.sa_mask);
    int sockets[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sockets) != 0) return nullptr;
    // Tells the parent that exec failed: the pipe closes on a successful exec.
    int execFailed[2];
    if (pipe2(execFailed, O_CLOEXEC) != 0) {
        ::close(sockets[0]);
        ::close(sockets[1]);
        return nullptr;
    }
    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid == 0) {
        if (prctl(PR_SET_PDEATHSIG, SIGINT) != 0 || getppid() != parent) _exit(127);
        for (int fd = 0; fd < 3; ++fd) {
            if (sockets[1] == fd) fcntl(fd, F_SETFD, 0);
            else if (dup2(sockets[1], fd) < 0) _exit(127);
        }
        sigaction(SIGINT, &byDefault, nullptr);
        sigaction(SIGTERM, &byDefault, nullptr);
        // A reply it can no longer hand over must not end it halfway through a photo.
        sigprocmask(SIG_SETMASK, &pipeOnly, nullptr);
        execve(args.program(), args.argv(), environ);
        const char failed = 1;
        [[maybe_unused]] const ssize_t n = ::write(execFailed[1], &failed, 1);
        _exit(127);
    }
    ::close(sockets[1]);
    ::close(execFailed[1]);
    char failed = 0;
    ssize_t n;
    do n = ::read(execFailed[0], &failed, 1);
    while (n < 0 && errno == EINTR);
    ::close(execFailed[0]);
    if (pid < 0 || n > 0) {
        ::close(sockets[0]);
        if (pid > 0) waitFor(pid);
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
