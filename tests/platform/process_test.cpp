#include "platform/process.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <chrono>
#include <gtest/gtest.h>
#include <thread>
#include <unistd.h>

namespace {

// Zombie children of this process, from /proc.
int zombieChildren() {
    int zombies = 0;
    const QString self = QString::number(getpid());
    for (const QString& pid : QDir("/proc").entryList(QDir::Dirs)) {
        QFile stat("/proc/" + pid + "/stat");
        if (!stat.open(QIODevice::ReadOnly)) continue;
        const QString text = QString::fromUtf8(stat.readAll());
        const QStringList fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 1 && fields[1] == self && fields[0] == "Z") ++zombies;
    }
    return zombies;
}

}  // namespace

TEST(Process, WaitGivesTheExitStatus) {
    EXPECT_EQ(launchAndWait("/bin/sh", {"-c", "exit 0"}), 0);
    EXPECT_EQ(launchAndWait("/bin/sh", {"-c", "exit 3"}), 3);
    EXPECT_EQ(launchAndWait("/bin/sh", {"-c", "kill -9 $$"}), 128 + 9);
    EXPECT_FALSE(launchAndWait("/nonexistent/tool", {}).has_value());
}

TEST(Process, ArgumentsPassUnchangedWithoutAShell) {
    QTemporaryDir dir;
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
    EXPECT_LT(timer.elapsed(), 250);
    EXPECT_FALSE(launchAndReap("/nonexistent/tool", {}));
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    while (zombieChildren() > 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(zombieChildren(), 0);
}
