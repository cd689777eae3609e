/*
 * Tests where exiftool is looked for and how startengine launches it: with "-ver", without waiting
 * for it to end and without its output reaching the caller's stdout. Each test gets its own
 * temporary home and resources folder, and a recording script takes exiftool's place where one is
 * needed. The script runs as a separate process, so the tests that launch it poll the recorded
 * calls for up to five seconds.
 */
#include "dateengine/exiftool.h"

#include "platform/paths.h"
#include "support/fixtures.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <chrono>
#include <gtest/gtest.h>
#include <cstdio>
#include <fcntl.h>
#include <thread>
#include <unistd.h>

namespace {

class StartEngine : public ::testing::Test {
protected:
    // Must stay the first member, because the two paths below are built from it while the fixture
    // is constructed.
    QTemporaryDir dir;
    // The blanks would break a launch that splits its command at spaces.
    QString resources = dir.filePath("resources with blanks");
    QString support = dir.filePath("home/.local/share/" TARVOLEN_BUNDLE_ID);

    void SetUp() override {
        fixtures::useHome(dir.filePath("home"));
        setResourcesFolderOverride(resources);
    }
    void TearDown() override { setResourcesFolderOverride({}); }

    // The recording stand-in with one line of its script replaced.
    bool makeStandIn(const QByteArray& line, const QByteArray& replacement) {
        if (!fixtures::makeRecordingExiftool(resources)) return false;
        const QString script = resources + "/exiftool/exiftool";
        QFile f(script);
        if (!f.open(QIODevice::ReadOnly)) return false;
        // The old script is fully read before makeTextFile is entered, so writing to the same path
        // loses nothing. A text that does not occur leaves the script as it was, with no failure
        // reported.
        return fixtures::makeTextFile(script, f.readAll().replace(line, replacement));
    }
};

}  // namespace

TEST_F(StartEngine, ExiftoolIsLookedForInTheResourcesFolder) {
    EXPECT_EQ(exiftoolLocation(), resources + "/exiftool/exiftool");
    EXPECT_FALSE(exiftoolPresent());
    setResourcesFolderOverride({});
    EXPECT_EQ(exiftoolLocation(), QCoreApplication::applicationDirPath() + "/resources/exiftool/exiftool");
    EXPECT_TRUE(exiftoolPresent());  // the build links Debian's exiftool there
}

TEST_F(StartEngine, StartsExiftoolOnceWithVerAndDoesNotWait) {
    // Make the stand-in slow to end: startengine must not wait for it.
    ASSERT_TRUE(makeStandIn("exit 0", "sleep 0.5\nexit 0"));

    ASSERT_FALSE(QFileInfo::exists(support));
    QElapsedTimer timer;
    timer.start();
    EXPECT_TRUE(startengine());
    // The script sleeps 500 ms before it ends, so a startengine that waited could not return
    // within 400 ms.
    EXPECT_LT(timer.elapsed(), 400);
    EXPECT_TRUE(QFileInfo(support).isDir());

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (fixtures::recordedCalls(resources).isEmpty() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(fixtures::recordedCalls(resources), QList<QStringList>{QStringList{"-ver"}});
}

TEST_F(StartEngine, WithoutExiftoolNothingStartsButTheFolderIsMade) {
    EXPECT_FALSE(startengine());
    EXPECT_TRUE(QFileInfo(support).isDir());
}

TEST_F(StartEngine, WhatExiftoolPrintsAtStartDoesNotReachTheTerminal) {
    ASSERT_TRUE(makeStandIn("log=", "echo 12.57\nlog="));

    const QString terminal = dir.filePath("terminal.txt");
    // Text still buffered from before the switch would otherwise be written into the file and fail
    // the check for empty output.
    std::fflush(stdout);
    const int saved = dup(1);
    const int out = ::open(terminal.toUtf8().constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(out, 0);
    dup2(out, 1);
    const bool started = startengine();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (fixtures::recordedCalls(resources).isEmpty() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    std::fflush(stdout);
    dup2(saved, 1);
    ::close(saved);
    ::close(out);
    // Checked only after stdout is back in place, so that a failure message is not written into
    // the file.
    EXPECT_TRUE(started);
    EXPECT_EQ(fixtures::recordedCalls(resources), (QList<QStringList>{{"-ver"}}));
    QFile printed(terminal);
    ASSERT_TRUE(printed.open(QIODevice::ReadOnly));
    EXPECT_EQ(printed.readAll(), "");
}
