/*
 * Checks how child programs are started, waited for and cleaned up, using real /bin/sh processes.
 * launchAndWait hands back an exit status, launchAndReap returns at once and leaves no zombie, and
 * a Conversation ends with the thread that started it. The tests look at the results from outside,
 * through files the shell writes, /proc, and waitpid.
 */
#include "platform/process.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <chrono>
#include <csignal>
#include <gtest/gtest.h>
#include <thread>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Zombie children of this process, from /proc.
int zombieChildren() {
    int zombies = 0;
    const QString self = QString::number(getpid());
    for (const QString& pid : QDir("/proc").entryList(QDir::Dirs)) {
        QFile stat("/proc/" + pid + "/stat");
        // A process may end between the listing and the open; it is then skipped, as are entries
        // of /proc that are not processes.
        if (!stat.open(QIODevice::ReadOnly)) continue;
        const QString text = QString::fromUtf8(stat.readAll());
        // The program name stands in parentheses and may itself hold blanks or parentheses, so
        // splitting starts after the last one. From "12 (a b) Z 7 ..." this leaves "Z 7 ...", with
        // the state in field 0 and the parent's pid in field 1.
        const QStringList fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 1 && fields[1] == self && fields[0] == "Z") ++zombies;
    }
    return zombies;
}

}  // namespace

TEST(Process, WaitGivesTheExitStatus) {
    EXPECT_EQ(launchAndWait("/bin/sh", {"-c", "exit 0"}), 0);
    EXPECT_EQ(launchAndWait("/bin/sh", {"-c", "exit 3"}), 3);
    // Death by a signal is reported the way a shell does it, as 128 plus the signal number, here
    // 137.
    EXPECT_EQ(launchAndWait("/bin/sh", {"-c", "kill -9 $$"}), 128 + 9);
    EXPECT_FALSE(launchAndWait("/nonexistent/tool", {}).has_value());
}

TEST(Process, ArgumentsPassUnchangedWithoutAShell) {
    QTemporaryDir dir;
    // With sh -c the first argument after the script becomes $0, here the output file, and the
    // remaining four become $@.
    const QString out = dir.filePath("out file.txt");
    // Blanks, quotes and shell characters arrive as they stand, one argument each.
    const QStringList args{"-c", "printf '%s|' \"$@\" > \"$0\"", out, "a b", "$(echo no)", "*", "it's"};
    ASSERT_EQ(launchAndWait("/bin/sh", args), 0);
    QFile f(out);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), "a b|$(echo no)|*|it's|");
}

TEST(Process, AStartNotWaitedForReturnsAtOnceAndIsReaped) {
    QElapsedTimer timer;
    timer.start();
    ASSERT_TRUE(launchAndReap("/bin/sh", {"-c", "sleep 0.3"}));
    // The child sleeps for 300 ms, so returning within 250 ms shows that nobody waited for it.
    EXPECT_LT(timer.elapsed(), 250);
    EXPECT_FALSE(launchAndReap("/nonexistent/tool", {}));
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // Sleeps past the child's 300 ms first: a child still running is no zombie, and an early count
    // of 0 would prove nothing.
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    while (zombieChildren() > 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(zombieChildren(), 0);
}

// A conversation's program ends when the thread that started it ends, even where this process
// ignores SIGINT (as a program started in the background by a shell does).
TEST(Process, AConversationEndsWithTheThreadThatStartedIt) {
    QTemporaryDir dir;
    const QString pidFile = dir.filePath("pid");
    struct sigaction ignore {}, previous {};
    // An ignored signal stays ignored across fork and exec, so the child would inherit this unless
    // the start resets it.
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGINT, &ignore, &previous);
    bool spoke = false;
    std::thread([&] {
        // The shell writes its pid before it says ready, and exec keeps that pid for sleep, so the
        // file names the process to watch.
        auto c = Conversation::start("/bin/sh", {"-c", "echo $$ > \"$0\"; echo ready; exec sleep 30", pidFile});
        spoke = c && c->receiveThroughLine("ready").has_value();
        c.release();  // not ended by us: only the thread's end may end it
    }).join();
    sigaction(SIGINT, &previous, nullptr);
    ASSERT_TRUE(spoke);
    QFile f(pidFile);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const pid_t pid = f.readAll().trimmed().toInt();
    ASSERT_GT(pid, 0);
    int status = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // waitpid gives 0 while the child runs. Collecting it here also matters for the next check,
    // since kill with signal 0 still succeeds on a zombie.
    while (waitpid(pid, &status, WNOHANG) == 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    const bool ended = kill(pid, 0) != 0;
    // A child that outlived the deadline is killed and collected, so a failing test leaves no
    // process behind.
    if (!ended) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
    }
    EXPECT_TRUE(ended);
    // Checks the cause too: a normal exit or another signal would not do.
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGINT);
    EXPECT_FALSE(Conversation::start("/nonexistent/tool", {}));
}
