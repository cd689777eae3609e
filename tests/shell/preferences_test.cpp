/*
 * Checks how settings are kept and read back: typed values wait in a Preferences object until
 * synchronize writes them to a JSON file, and reading rules supply a fallback for what is absent
 * or of the wrong type. The chosen backup folder is remembered apart from these, in a file of its
 * own. Tests that touch files first make a ScopedHome, which must come before any path is asked
 * for. A fresh Preferences object is how they see what really reached the disk.
 */
#include "mainwindow/settings.h"
#include "platform/preferences.h"
#include "support/scopedhome.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <gtest/gtest.h>

namespace {

// Makes the parent folders and replaces the whole file, so one test can write case after case to
// the same path. A failed ASSERT leaves only this helper, not the test that called it.
void writeFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// A file that cannot be opened gives empty bytes, the same as an empty file, so compare the result
// with content known not to be empty.
QByteArray readFile(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return f.readAll();
}

}  // namespace

TEST(Preferences, FileLivesInTheConfigFolderNamedByTheBundleIdentifier) {
    ScopedHome home;
    EXPECT_EQ(Preferences::applicationFilePath(),
              home.path() + "/.config/" + TARVOLEN_BUNDLE_ID + ".json");
}

TEST(Preferences, ValuesKeepTheirTypeAcrossAFreshAccessor) {
    ScopedHome home;
    {
        Preferences p;
        p.setBool("flag", false);
        p.setBool("other", true);
        p.setText("text", "/tmp/a b/");
        p.setText("empty", "");
        ASSERT_TRUE(p.synchronize());
    }
    // This second object has only the file to read from, so the values below have been through
    // JSON and back.
    Preferences q;
    EXPECT_EQ(q.boolValue("flag"), std::optional<bool>(false));
    EXPECT_EQ(q.boolValue("other"), std::optional<bool>(true));
    EXPECT_EQ(q.textValue("text"), std::optional<QString>("/tmp/a b/"));
    // An empty text is a stored value and must stay distinct from a missing key, just as a stored
    // false does.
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
    // Setting a value changes that one object only; another accessor still finds nothing.
    EXPECT_EQ(Preferences().boolValue("flag"), std::nullopt);
}

TEST(Preferences, DamagedFileReadsAsEmptyAndIsReplacedWhole) {
    ScopedHome home;
    const QString path = Preferences::applicationFilePath();
    // The text breaks off inside "true", so it is not valid JSON and no part of it is used.
    writeFile(path, "{ \"flag\": tru");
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
    const QByteArray before = readFile(path);
    // A folder where the temporary file would go that cannot be written to.
    const QString folder = QFileInfo(path).absolutePath();
    // Without the write right no new file can be made in the folder, while the execute right still
    // lets the existing one be reached and read.
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    Preferences p;
    p.setBool("flag", false);
    // The result is kept and checked only after the rights are restored, because the skip below
    // leaves the test at once and would otherwise leave the folder locked.
    const bool written = p.synchronize();
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    if (getuid() == 0) GTEST_SKIP() << "permissions do not bind root";
    EXPECT_FALSE(written);
    EXPECT_EQ(readFile(path), before);
}

TEST(Preferences, WriteThatCannotHappenIsNotReportedAsDone) {
    ScopedHome home;
    // The file's place is taken by a folder.
    ASSERT_TRUE(QDir().mkpath(Preferences::applicationFilePath()));
    // The folder above is writable here, unlike in the test before, so what stands in the way is
    // the file's own path.
    Preferences p;
    p.setBool("flag", true);
    EXPECT_FALSE(p.synchronize());
}

// The reading rules of the settings, for each kind of stored value.
TEST(SettingsRules, StoredValuesOfEachTypeGiveTheRuleValue) {
    ScopedHome home;
    // The stored text is pasted into the JSON as it is: false is a boolean, while "false" with its
    // own quotes is a string.
    struct Case {
        const char* stored;  // JSON of the stored value, nullptr when absent
        BooleanSetting setting;
        bool expected;
    };
    // Only a real JSON boolean is obeyed; anything else gives the setting's fallback, which is
    // true for loadpreviewcheck and domultithread and false for enablebackup and newoldstyle.
    // Nothing is converted: the string "false" reads as true for loadpreviewcheck, and the number
    // 1 reads as false for enablebackup.
    const Case cases[] = {
        {"true", loadpreviewcheckSetting, true},     {"false", loadpreviewcheckSetting, false},
        {nullptr, loadpreviewcheckSetting, true},    {"\"false\"", loadpreviewcheckSetting, true},
        {"0", loadpreviewcheckSetting, true},        {"true", enablebackupSetting, true},
        {nullptr, enablebackupSetting, false},       {"\"true\"", enablebackupSetting, false},
        {"1", enablebackupSetting, false},           {"false", domultithreadSetting, false},
        {nullptr, domultithreadSetting, true},       {"null", domultithreadSetting, true},
        {"true", newoldstyleSetting, true},          {nullptr, newoldstyleSetting, false},
        {"[true]", newoldstyleSetting, false},
    };
    for (const Case& c : cases) {
        // A stored 1 for enablebackup becomes {"enablebackup": 1}; a null pointer gives an object
        // without the key, which differs from the stored word null.
        const QByteArray json = c.stored ? QByteArray("{\"") + c.setting.key + "\": " + c.stored + "}"
                                         : QByteArray("{}");
        writeFile(Preferences::applicationFilePath(), json);
        EXPECT_EQ(readBooleanSetting(Preferences(), c.setting), c.expected) << json.constData();
    }

    // The folder text has one fallback, the empty text, and a number is not turned into text: 12
    // gives "" and not "12".
    const std::pair<const char*, QString> saveins[] = {
        {"{\"savein\": \"/photos/backup/\"}", "/photos/backup/"},
        {"{\"savein\": \"\"}", ""},
        {"{\"savein\": 12}", ""},
        {"{\"savein\": true}", ""},
        {"{}", ""},
    };
    for (const auto& [json, expected] : saveins) {
        writeFile(Preferences::applicationFilePath(), json);
        EXPECT_EQ(readSaveinSetting(Preferences()), expected) << json;
    }
}

TEST(SettingsRules, WriteSettingsStoresTheSevenKeysWithTheirTypes) {
    ScopedHome home;
    SavedSettings s;
    s.loadpreviewcheck = false;
    s.enablebackup = true;
    s.savein = " /typed by hand";  // neither trimmed nor given a "/"
    s.domultithread = false;
    s.newoldstyle = true;
    s.enablebackup1 = true;
    s.savein1 = "/old/";
    Preferences p;
    // No synchronize call follows, so writeSettings itself must bring the values to the disk for
    // the second object to find them.
    ASSERT_TRUE(writeSettings(p, s));

    Preferences q;
    // The raw JSON values are compared because the reading rules would hide a value stored with
    // the wrong type behind its fallback.
    EXPECT_EQ(q.value("loadpreviewcheck"), QJsonValue(false));
    EXPECT_EQ(q.value("enablebackup"), QJsonValue(true));
    EXPECT_EQ(q.value("savein"), QJsonValue(" /typed by hand"));
    EXPECT_EQ(q.value("domultithread"), QJsonValue(false));
    EXPECT_EQ(q.value("newoldstyle"), QJsonValue(true));
    EXPECT_EQ(q.value("enablebackup1"), QJsonValue(true));
    EXPECT_EQ(q.value("savein1"), QJsonValue("/old/"));
}

TEST(ScopedFolder, ChoosingTwiceLeavesOnlyTheSecondBookmark) {
    ScopedHome home;
    const QString support = home.path() + "/support";
    ASSERT_TRUE(writeScopedFolderFile(support, folderBookmark("/first/longer/folder")));
    // The second path is shorter on purpose: written over the first without cutting the file, it
    // would leave "/secondlonger/folder".
    ASSERT_TRUE(writeScopedFolderFile(support, folderBookmark("/second")));
    EXPECT_EQ(readFile(support + "/scopedfolder.sf"), QByteArray("/second"));
}

TEST(ScopedFolder, RestoreResolvesOnlyAnExistingFolder) {
    ScopedHome home;
    const QString support = home.path() + "/support";
    // This must run before anything is written, as it covers both the missing file and the missing
    // folder.
    EXPECT_FALSE(restoreScopedFolder(support).found);  // no file
    EXPECT_TRUE(QFileInfo(support).isDir());            // the folder is made on the way

    // A file of nothing but white space counts as holding no bookmark.
    writeFile(support + "/scopedfolder.sf", " \n\t");
    EXPECT_FALSE(restoreScopedFolder(support).found);

    QDir().mkpath(home.path() + "/backup here");
    // The bookmark is written with a closing slash and comes back without it, while the space
    // inside the name is kept.
    writeFile(support + "/scopedfolder.sf", folderBookmark(home.path() + "/backup here/"));
    ScopedFolderRestore r = restoreScopedFolder(support);
    EXPECT_TRUE(r.found);
    EXPECT_EQ(r.folder, home.path() + "/backup here");

    writeFile(support + "/scopedfolder.sf", folderBookmark(home.path() + "/gone"));
    r = restoreScopedFolder(support);
    // The two results answer different questions: found says that a bookmark was stored, and an
    // empty folder says that it no longer leads anywhere. A caller has to look at both.
    EXPECT_TRUE(r.found);
    EXPECT_EQ(r.folder, "");
}

TEST(ScopedFolder, ChosenFolderTextEndsWithOneSlash) {
    EXPECT_EQ(chosenBackupFolderText("/home/u/Pictures/backup"), "/home/u/Pictures/backup/");
    // The root already ends with a slash, so none is added.
    EXPECT_EQ(chosenBackupFolderText("/"), "/");
}
