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
#include <thread>

namespace {

class StartEngine : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString resources = dir.filePath("resources with blanks");
    QString support = dir.filePath("home/.local/share/" TARVOLEN_BUNDLE_ID);

    void SetUp() override {
        fixtures::useHome(dir.filePath("home"));
        setResourcesFolderOverride(resources);
    }
    void TearDown() override { setResourcesFolderOverride({}); }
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
    ASSERT_TRUE(fixtures::makeRecordingExiftool(resources));
    // Make the stand-in slow to end: startengine must not wait for it.
    const QString script = resources + "/exiftool/exiftool";
    QFile f(script);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QByteArray body = f.readAll();
    f.close();
    body.replace("exit 0", "sleep 0.5\nexit 0");
    ASSERT_TRUE(fixtures::makeTextFile(script, body));

    ASSERT_FALSE(QFileInfo::exists(support));
    QElapsedTimer timer;
    timer.start();
    EXPECT_TRUE(startengine());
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
