#include "platform/paths.h"

#include "support/fixtures.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

TEST(Paths, ResourcesSitBesideTheExecutableUnlessPointedElsewhere) {
    const QString beside = QCoreApplication::applicationDirPath() + "/resources";
    EXPECT_EQ(resourcesFolder(), beside);
    EXPECT_TRUE(QFileInfo(beside + "/exiftool/exiftool").isExecutable());
    setResourcesFolderOverride("/somewhere/else");
    EXPECT_EQ(resourcesFolder(), "/somewhere/else");
    setResourcesFolderOverride({});
    EXPECT_EQ(resourcesFolder(), beside);
}

TEST(Paths, ApplicationSupportFolderIsMadeWhenMissing) {
    QTemporaryDir dir;
    fixtures::useHome(dir.filePath("home"));
    const QString expected = dir.filePath("home/.local/share/" TARVOLEN_BUNDLE_ID);
    ASSERT_FALSE(QFileInfo::exists(expected));
    EXPECT_EQ(applicationSupportFolder(), expected);
    EXPECT_TRUE(QFileInfo(expected).isDir());
    EXPECT_EQ(applicationSupportFolder(), expected);  // and left alone when there
    EXPECT_EQ(picturesFolder(), dir.filePath("home/Pictures"));
}
