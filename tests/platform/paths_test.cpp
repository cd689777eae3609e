/*
 * Checks where the program finds its folders: resources beside the executable or at an override,
 * the support and pictures folders under the home folder, and the nearest folder that exists above
 * a given path. The folder tests work in temporary directories, so the expected paths are built
 * from those.
 */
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
    // An empty override restores the default. The setting outlives the call, so leaving it set
    // would reach later tests in the same process.
    setResourcesFolderOverride({});
    EXPECT_EQ(resourcesFolder(), beside);
}

TEST(Paths, ApplicationSupportFolderIsMadeWhenMissing) {
    QTemporaryDir dir;
    fixtures::useHome(dir.filePath("home"));
    const QString expected = dir.filePath("home/.local/share/" TARVOLEN_BUNDLE_ID);
    // Without this the test could pass on a folder that was already there.
    ASSERT_FALSE(QFileInfo::exists(expected));
    EXPECT_EQ(applicationSupportFolder(), expected);
    EXPECT_TRUE(QFileInfo(expected).isDir());
    EXPECT_EQ(applicationSupportFolder(), expected);  // and left alone when there
    EXPECT_EQ(picturesFolder(), dir.filePath("home/Pictures"));
}

TEST(Paths, NearestExistingFolderWalksUpToOneThatExists) {
    QTemporaryDir dir;
    ASSERT_TRUE(QDir().mkpath(dir.filePath("a/b")));
    ASSERT_TRUE(fixtures::makeJpeg(dir.filePath("a/photo.jpg")));
    // Each pair is a path asked for and the folder expected. For a/photo.jpg/inside the walk
    // passes photo.jpg, which exists but is a file, and stops at a. A trailing slash is dropped,
    // and an empty path gives the home folder.
    const struct {
        QString asked, expected;
    } cases[] = {
        {dir.filePath("a/b"), dir.filePath("a/b")},
        {dir.filePath("a/b/gone"), dir.filePath("a/b")},
        {dir.filePath("a/gone/deeper/still"), dir.filePath("a")},
        {dir.filePath("a/photo.jpg/inside"), dir.filePath("a")},
        {dir.filePath("a/b/"), dir.filePath("a/b")},
        {"", QDir::homePath()},
    };
    for (const auto& c : cases) EXPECT_EQ(nearestExistingFolder(c.asked), c.expected) << c.asked.toStdString();
}
