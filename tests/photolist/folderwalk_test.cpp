#include "photolist/folderwalk.h"

#include "support/fixtures.h"
#include "support/qtprint.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class FolderWalkTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString root() const { return dir.path() + "/top"; }
    void file(const QString& relative) {
        const QString path = root() + "/" + relative;
        QDir().mkpath(QFileInfo(path).path());
        ASSERT_TRUE(fixtures::makeTextFile(path));
    }
    void link(const QString& target, const QString& relative) {
        ASSERT_TRUE(QFile::link(target, root() + "/" + relative));
    }

    struct Result {
        QStringList names;
        QStringList paths;
        int refreshes = 0;
        bool walked = false;
    };
    Result walk(const QString& folder, bool subFolders) {
        Result r;
        FolderWalk w;
        w.addPhoto = [&](const QString& path, const QString& name) {
            r.paths << path;
            r.names << name;
            return !name.startsWith("unreadable");
        };
        w.refreshCounter = [&] { ++r.refreshes; };
        r.walked = walkFolder(folder, subFolders, w);
        return r;
    }
};

}  // namespace

TEST_F(FolderWalkTest, SubFoldersHiddenFoldersPackagesLinksAndLoops) {
    file("a.jpg");
    file("b.JPE");
    file("notes.txt");
    file("sub/c.heic");
    file("sub/a.jpg");  // the same name in two folders: both listed
    file("sub/deeper/d.jpeg");
    file(".hidden/h.jpg");
    file("Viewer.app/inside.jpg");
    file("Thing.bundle/inside.jpg");
    file("elsewhere/e.jpg");
    link(root() + "/elsewhere/e.jpg", "link to e.jpg");  // listed under its target's name
    link(root() + "/missing.jpg", "broken.jpg");
    link(root(), "sub/back to top");  // a loop back to the folder being walked

    const Result flat = walk(root(), false);
    EXPECT_TRUE(flat.walked);
    EXPECT_EQ(flat.names, (QStringList{"a.jpg", "b.JPE", "broken.jpg", "e.jpg"}));
    EXPECT_EQ(flat.paths.last(), root() + "/elsewhere/e.jpg");

    const Result deep = walk(root(), true);
    QStringList names = deep.names;
    names.sort();
    EXPECT_EQ(names, (QStringList{"a.jpg", "a.jpg", "b.JPE", "broken.jpg", "c.heic", "d.jpeg", "e.jpg", "e.jpg"}));
    // A sub-folder's photos come where the sub-folder stands among its siblings.
    EXPECT_LT(deep.names.indexOf("b.JPE"), deep.names.indexOf("e.jpg"));
    EXPECT_LT(deep.names.indexOf("e.jpg"), deep.names.indexOf("c.heic"));
    for (const QString& p : deep.paths) {
        EXPECT_FALSE(p.contains("/.hidden/")) << p;
        EXPECT_FALSE(p.contains(".app/")) << p;
        EXPECT_FALSE(p.contains(".bundle/")) << p;
    }
}

TEST_F(FolderWalkTest, AnApplicationIsNotWalkedButAHiddenChosenFolderIs) {
    file("Tool.APP/x.jpg");
    EXPECT_FALSE(walk(root() + "/Tool.APP", true).walked);
    EXPECT_TRUE(walk(root() + "/Tool.APP", true).names.isEmpty());

    file(".chosen/y.jpg");
    EXPECT_EQ(walk(root() + "/.chosen", true).names, QStringList{"y.jpg"});
}

TEST_F(FolderWalkTest, CounterRefreshAtEveryTenthChildOfEachFolder) {
    // 25 non-photo files: refreshed after the 10th and the 20th child.
    for (int i = 0; i < 25; ++i) file(QString("other%1.txt").arg(i, 2, 10, QChar('0')));
    EXPECT_EQ(walk(root(), false).refreshes, 2);

    // Unreadable photos are not refreshed after; packages neither.
    QTemporaryDir second;
    for (int i = 0; i < 10; ++i)
        ASSERT_TRUE(fixtures::makeTextFile(second.filePath(QString("unreadable%1.jpg").arg(i))));
    Result r = walk(second.path(), false);
    EXPECT_EQ(r.names.size(), 10);
    EXPECT_EQ(r.refreshes, 0);

    // Counted per folder: 9 children here and 9 in the sub-folder make no tenth child.
    QTemporaryDir third;
    for (int i = 0; i < 8; ++i) ASSERT_TRUE(fixtures::makeTextFile(third.filePath(QString("f%1.txt").arg(i))));
    QDir(third.path()).mkdir("sub");
    for (int i = 0; i < 9; ++i) ASSERT_TRUE(fixtures::makeTextFile(third.filePath(QString("sub/g%1.txt").arg(i))));
    EXPECT_EQ(walk(third.path(), true).refreshes, 0);
}

// A deep tree and a web of links: each real folder is walked once, in time linear in the tree.
TEST_F(FolderWalkTest, DeepTreesAndLinkWebsAreWalkedOnceEach) {
    // 15 folders in a chain, each with links to both folders below it: through links alone the
    // one photo at the bottom could be reached 2^14 ways.
    QString folder = root();
    QStringList chain;
    for (int i = 0; i < 15; ++i) {
        folder += QString("/f%1").arg(i);
        chain << folder;
    }
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_TRUE(fixtures::makeTextFile(folder + "/bottom.jpg"));
    for (int i = 0; i + 2 < chain.size(); ++i) {
        ASSERT_TRUE(QFile::link(chain[i + 1], chain[i] + "/link a"));
        ASSERT_TRUE(QFile::link(chain[i + 2], chain[i] + "/link b"));
    }
    QElapsedTimer clock;
    clock.start();
    Result web = walk(root(), true);
    EXPECT_EQ(web.names, QStringList{"bottom.jpg"});
    EXPECT_LT(clock.elapsed(), 1000);

    // 1,500 levels, one photo at each: the walk costs about what a listing of each folder does.
    QTemporaryDir deepDir;
    QString deep = deepDir.path();
    const int levels = 1500;
    for (int i = 0; i < levels; ++i) {
        ASSERT_TRUE(QDir(deep).mkdir("d")) << i;
        deep += "/d";
        ASSERT_TRUE(fixtures::makeTextFile(deep + "/p.jpg"));
    }
    clock.restart();
    web = walk(deepDir.path(), true);
    EXPECT_EQ(web.names.size(), levels);
    EXPECT_LT(clock.elapsed(), 2000);
}
