// The program installed into a prefix other than the configured one.

#include "appenvironment.h"
#include "dateengine/datewriting.h"
#include "dateengine/exiftool.h"
#include "platform/paths.h"
#include "support/fixtures.h"
#include "support/scopedhome.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

// Carries the photo's path from the install test to its child. In an ordinary run it is unset,
// which makes the child's test skip.
const char* kInstalledVariable = "TARVOLEN_INSTALLED_CHILD_PHOTO";
// Shared by both sides: the child writes this date and the parent reads it back from the photo.
const QString kDate = QStringLiteral("2021:06:01 12:00:00");

// The XDG variables are set along with HOME because inherited values would take precedence over it
// and lead the child to folders outside the given home. The offscreen platform lets it run without
// a display.
QProcessEnvironment environmentWithHome(const QString& home) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", home);
    env.insert("XDG_CONFIG_HOME", home + "/.config");
    env.insert("XDG_DATA_HOME", home + "/.local/share");
    env.insert("XDG_CACHE_HOME", home + "/.cache");
    env.insert("XDG_STATE_HOME", home + "/.local/state");
    env.insert("QT_QPA_PLATFORM", "offscreen");
    return env;
}

// Waits for its end; true when it ended with status 0. Its output, both streams, in *output.
bool runToEnd(QProcess& p, QString* output) {
    p.setProcessChannelMode(QProcess::MergedChannels);
    // A program that cannot start fails here at once, without waiting out the two minutes.
    const bool ended = p.waitForStarted() && p.waitForFinished(120000);
    *output = QString::fromUtf8(p.readAll());
    // The exit code means something only after a normal end, so a crash is ruled out first.
    return ended && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

}  // namespace

// The child's side, run from the installed program's folder: skipped unless started below.
TEST(InstalledChild, FindsTheResourcesAndWritesAPhoto) {
    const QString photo = qEnvironmentVariable(kInstalledVariable);
    if (photo.isEmpty()) GTEST_SKIP() << "run only as a child of the install test";
    const appenv::BuildResources installedOnes;
    // Folds the ".." away, so that "/x/bin/../share/tarvolen/resources" becomes
    // "/x/share/tarvolen/resources" and can be compared as text.
    const QString installed =
        QDir::cleanPath(QCoreApplication::applicationDirPath() + "/../share/tarvolen/resources");
    EXPECT_EQ(resourcesFolder().toStdString(), installed.toStdString());
    EXPECT_EQ(exiftoolLocation().toStdString(), (installed + "/exiftool/exiftool").toStdString());
    EXPECT_TRUE(exiftoolPresent());
    EXPECT_TRUE(QFileInfo(resourcesFolder() + "/tarvolen.pdf").isFile());
    EXPECT_TRUE(QFileInfo(resourcesFolder() + "/App.png").isFile());
    EXPECT_EQ(updateexiftooldatenonstore(photo, kDate), WriteResult::Written);
}

TEST(Install, TheInstalledProgramFindsItsResourcesUnderItsOwnPrefix) {
    const QString build = qEnvironmentVariable("TARVOLEN_BINARY_DIR");
    if (build.isEmpty()) GTEST_SKIP() << "needs TARVOLEN_BINARY_DIR, the build to install";
    const QString cmake = QStandardPaths::findExecutable("cmake");
    ASSERT_FALSE(cmake.isEmpty());
    ScopedHome home;
    // The space in the name means that a path split at blanks on the way would fail the checks
    // below.
    const QString prefix = home.path() + "/a prefix";
    QProcess install;
    install.start(cmake, {"--install", build, "--prefix", prefix});
    QString out;
    ASSERT_TRUE(runToEnd(install, &out)) << out.toStdString();

    const QString bin = prefix + "/bin";
    const QString resources = prefix + "/share/tarvolen/resources";
    ASSERT_TRUE(QFileInfo(bin + "/tarvolen").isExecutable());
    // No resources folder lies beside the program, so the lookup has to reach the share folder of
    // the prefix.
    ASSERT_FALSE(QFileInfo::exists(bin + "/resources"));

    // Test code built from the same libraries, placed beside the installed program, resolves
    // the resources from there and writes a photo with the installed exiftool.
    const QString self = QFileInfo("/proc/self/exe").canonicalFilePath();
    const QString beside = bin + "/installed_check";
    // A hard link gives the test program a second path without copying it, but fails across file
    // systems, where the copy steps in. A symbolic link would not do: the application's folder
    // would resolve to that of the original.
    const bool linked = ::link(QFile::encodeName(self).constData(), QFile::encodeName(beside).constData()) == 0;
    ASSERT_TRUE(linked || QFile::copy(self, beside));
    const QString photo = home.path() + "/photo.heic";
    ASSERT_TRUE(fixtures::makeHeic(photo, "2001:01:01 00:00:00"));
    QProcess child;
    QProcessEnvironment env = environmentWithHome(home.path() + "/child");
    env.insert(kInstalledVariable, photo);
    child.setProcessEnvironment(env);
    // Without the filter the child would run this install test as well and start a child of its
    // own.
    child.start(beside, {"--gtest_filter=InstalledChild.*"});
    ASSERT_TRUE(runToEnd(child, &out)) << out.toStdString();
    // Status 0 alone is not enough, because a run whose only test was skipped ends with 0 too.
    // Only the count shows that the child's test really ran.
    EXPECT_TRUE(out.contains("[  PASSED  ] 1 test")) << out.toStdString();
    EXPECT_EQ(fixtures::exiftoolTag(photo, "EXIF:DateTimeOriginal"), kDate);
    EXPECT_EQ(fixtures::exiftoolTag(photo, "EXIF:CreateDate"), kDate);

    // The installed program itself starts the exiftool of its prefix when it opens.
    ASSERT_TRUE(QFile::remove(resources + "/exiftool/exiftool"));
    ASSERT_TRUE(fixtures::makeRecordingExiftool(resources));
    QProcess program;
    program.setProcessEnvironment(environmentWithHome(home.path() + "/user"));
    program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    program.start(bin + "/tarvolen", {});
    ASSERT_TRUE(program.waitForStarted());
    // Waits up to 20 seconds for the first recorded call and goes on as soon as there is one.
    QDeadlineTimer deadline(20000);
    while (fixtures::recordedCalls(resources).isEmpty() && !deadline.hasExpired()) QThread::msleep(50);
    const bool running = program.state() == QProcess::Running;
    program.kill();
    program.waitForFinished();
    EXPECT_TRUE(running);
    // Exactly one call with the single argument "-ver" passes; a second start or a further
    // argument fails.
    EXPECT_EQ(fixtures::recordedCalls(resources), QList<QStringList>{{"-ver"}});
}
