/*
 * Checks how settings are read from and written to the preferences file, and how a chosen backup
 * folder is kept in scopedfolder.sf and found again. The tests that touch files make a ScopedHome
 * first, before a path is asked for or a Preferences object is built. The reading tests put raw
 * JSON in the file and read it through the rules; the writing test goes the other way and looks at
 * the stored types.
 */
#include "mainwindow/settings.h"
#include "platform/preferences.h"
#include "support/fixtures.h"
#include "support/scopedhome.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonValue>
#include <gtest/gtest.h>

// The reading rules of the settings, for each kind of stored value.
TEST(SettingsRules, StoredValuesOfEachTypeGiveTheRuleValue) {
    ScopedHome home;
    struct Case {
        const char* stored;  // JSON of the stored value, nullptr when absent
        BooleanSetting setting;
        bool expected;
    };
    // A value that is not a JSON boolean counts as absent and gives the setting's default. So 0
    // and the text "false" leave loadpreviewcheckSetting true, while 1 and the text "true" leave
    // enablebackupSetting false.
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
        const QByteArray json = c.stored ? QByteArray("{\"") + c.setting.key + "\": " + c.stored + "}"
                                         : QByteArray("{}");
        // The file is written before Preferences() is built, and each case builds a new one, so no
        // value from an earlier case carries over.
        ASSERT_TRUE(fixtures::writeFile(Preferences::applicationFilePath(), json));
        EXPECT_EQ(readBooleanSetting(Preferences(), c.setting), c.expected) << json.constData();
    }

    const std::pair<const char*, QString> saveins[] = {
        {"{\"savein\": \"/photos/backup/\"}", "/photos/backup/"},
        {"{\"savein\": \"\"}", ""},
        {"{\"savein\": 12}", ""},
        {"{\"savein\": true}", ""},
        {"{}", ""},
    };
    for (const auto& [json, expected] : saveins) {
        ASSERT_TRUE(fixtures::writeFile(Preferences::applicationFilePath(), json));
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
    ASSERT_TRUE(writeSettings(p, s));

    // Read through a second object, so the values come from what was stored and not from what p
    // still holds.
    Preferences q;
    EXPECT_EQ(q.value("loadpreviewcheck"), QJsonValue(false));
    EXPECT_EQ(q.value("enablebackup"), QJsonValue(true));
    EXPECT_EQ(q.value("savein"), QJsonValue(" /typed by hand"));
    EXPECT_EQ(q.value("domultithread"), QJsonValue(false));
    EXPECT_EQ(q.value("newoldstyle"), QJsonValue(true));
    EXPECT_EQ(q.value("enablebackup1"), QJsonValue(true));
    EXPECT_EQ(q.value("savein1"), QJsonValue("/old/"));
}

// The second path has 7 characters against 20 in the first, so a write that did not cut the file
// short would leave 13 old bytes behind it.
TEST(ScopedFolder, ChoosingTwiceLeavesOnlyTheSecondBookmark) {
    ScopedHome home;
    const QString support = home.path() + "/support";
    ASSERT_TRUE(writeScopedFolderFile(support, folderBookmark("/first/longer/folder")));
    ASSERT_TRUE(writeScopedFolderFile(support, folderBookmark("/second")));
    EXPECT_EQ(fixtures::readFile(support + "/scopedfolder.sf"), QByteArray("/second"));
}

TEST(ScopedFolder, RestoreResolvesOnlyAnExistingFolder) {
    ScopedHome home;
    const QString support = home.path() + "/support";
    EXPECT_FALSE(restoreScopedFolder(support).found);  // no file
    EXPECT_TRUE(QFileInfo(support).isDir());            // the folder is made on the way

    ASSERT_TRUE(fixtures::writeFile(support + "/scopedfolder.sf", " \n\t"));
    EXPECT_FALSE(restoreScopedFolder(support).found);

    QDir().mkpath(home.path() + "/backup here");
    ASSERT_TRUE(fixtures::writeFile(support + "/scopedfolder.sf", folderBookmark(home.path() + "/backup here/")));
    ScopedFolderRestore r = restoreScopedFolder(support);
    EXPECT_TRUE(r.found);
    EXPECT_EQ(r.folder, home.path() + "/backup here");

    // found tells that the file held a bookmark, not that the folder exists: a missing folder
    // gives found with an empty folder text, so a caller has to look at both.
    ASSERT_TRUE(fixtures::writeFile(support + "/scopedfolder.sf", folderBookmark(home.path() + "/gone")));
    r = restoreScopedFolder(support);
    EXPECT_TRUE(r.found);
    EXPECT_EQ(r.folder, "");
}

TEST(ScopedFolder, ChosenFolderTextEndsWithOneSlash) {
    EXPECT_EQ(chosenBackupFolderText("/home/u/Pictures/backup"), "/home/u/Pictures/backup/");
    // The root already ends in a slash and must not become "//".
    EXPECT_EQ(chosenBackupFolderText("/"), "/");
}
