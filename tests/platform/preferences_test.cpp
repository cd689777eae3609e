/*
 * Checks the settings store, a JSON file under the home folder's .config. Values set on an
 * accessor stay in memory until synchronize writes them, and another accessor then reads them from
 * the file. Each test takes its own ScopedHome first, because the file path follows from the home
 * folder. The later tests cover damaged files and writes that fail.
 */
#include "platform/preferences.h"
#include "support/fixtures.h"
#include "support/scopedhome.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <gtest/gtest.h>

TEST(Preferences, FileLivesInTheConfigFolderNamedByTheBundleIdentifier) {
    ScopedHome home;
    EXPECT_EQ(Preferences::applicationFilePath(),
              home.path() + "/.config/" + TARVOLEN_BUNDLE_ID + ".json");
}

TEST(Preferences, ValuesKeepTheirTypeAcrossAFreshAccessor) {
    ScopedHome home;
    {
        Preferences p;
        // A stored false must come back as false and not as absent, which is why the readers
        // return optionals. The empty text below tests the same distinction.
        p.setBool("flag", false);
        p.setBool("other", true);
        p.setText("text", "/tmp/a b/");
        p.setText("empty", "");
        ASSERT_TRUE(p.synchronize());
    }
    // A second accessor has nothing in memory from the first, so what it returns came through the
    // file.
    Preferences q;
    EXPECT_EQ(q.boolValue("flag"), std::optional<bool>(false));
    EXPECT_EQ(q.boolValue("other"), std::optional<bool>(true));
    EXPECT_EQ(q.textValue("text"), std::optional<QString>("/tmp/a b/"));
    EXPECT_EQ(q.textValue("empty"), std::optional<QString>(""));
    // A value of another type counts as absent for the typed readers.
    EXPECT_EQ(q.boolValue("text"), std::nullopt);
    EXPECT_EQ(q.textValue("flag"), std::nullopt);
    EXPECT_EQ(q.boolValue("missing"), std::nullopt);
    EXPECT_EQ(q.textValue("missing"), std::nullopt);
}

TEST(Preferences, NothingReachesTheDiskBeforeSynchronize) {
    ScopedHome home;
    Preferences p;
    p.setBool("flag", true);
    EXPECT_FALSE(QFile::exists(Preferences::applicationFilePath()));
    // A fresh accessor sees nothing either, so unsaved values are not shared between accessors in
    // the process.
    EXPECT_EQ(Preferences().boolValue("flag"), std::nullopt);
}

TEST(Preferences, DamagedFileReadsAsEmptyAndIsReplacedWhole) {
    ScopedHome home;
    const QString path = Preferences::applicationFilePath();
    // The text breaks off inside the word true, so it is not valid JSON.
    ASSERT_TRUE(fixtures::writeFile(path, "{ \"flag\": tru"));
    Preferences p;
    EXPECT_EQ(p.boolValue("flag"), std::nullopt);
    p.setBool("flag", true);
    ASSERT_TRUE(p.synchronize());
    EXPECT_EQ(Preferences().boolValue("flag"), std::optional<bool>(true));
}

TEST(Preferences, FailedWriteKeepsThePreviousFile) {
    ScopedHome home;
    const QString path = Preferences::applicationFilePath();
    {
        Preferences p;
        p.setBool("flag", true);
        ASSERT_TRUE(p.synchronize());
    }
    // Kept as bytes, so the comparison at the end catches even a partial rewrite.
    const QByteArray before = fixtures::readFile(path);
    // A folder where the temporary file would go that cannot be written to.
    const QString folder = QFileInfo(path).absolutePath();
    // Without write permission on the folder no new file can be created in it, although the
    // existing one stays readable.
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    Preferences p;
    p.setBool("flag", false);
    const bool written = p.synchronize();
    // Restored before any check or skip can leave the test, so the folder does not stay read-only.
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // Root can write despite the mode bits, so the write would succeed and the checks below would
    // not apply.
    if (getuid() == 0) GTEST_SKIP() << "permissions do not bind root";
    EXPECT_FALSE(written);
    EXPECT_EQ(fixtures::readFile(path), before);
}

TEST(Preferences, WriteThatCannotHappenIsNotReportedAsDone) {
    ScopedHome home;
    // The file's place is taken by a folder.
    ASSERT_TRUE(QDir().mkpath(Preferences::applicationFilePath()));
    // The path exists but is a directory, so synchronize has to return false.
    Preferences p;
    p.setBool("flag", true);
    EXPECT_FALSE(p.synchronize());
}
