#include "appenvironment.h"
#include "support/fixtures.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QTest>
#include <QThread>
#include <gtest/gtest.h>

TEST(Opening, FreshHomeGivesTheDefaultsAnEmptyScratchFolderAndOneExiftoolStart) {
    const appenv::Opened& o = appenv::opened();
    EXPECT_TRUE(QFileInfo(appenv::support()).isDir());
    const QDir scratch(appenv::support() + "/raw_preview");
    EXPECT_TRUE(scratch.exists());
    EXPECT_TRUE(scratch.isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden));

    EXPECT_TRUE(o.loadpreviewcheck);
    EXPECT_TRUE(o.domultithread);
    EXPECT_FALSE(o.enablebackup);
    EXPECT_FALSE(o.newoldstyle);
    EXPECT_EQ(o.backupfolder, "");
    EXPECT_EQ(o.backupfolder1, "");
    EXPECT_EQ(o.pFilename, "");
    EXPECT_EQ(o.rows, 0);
    EXPECT_EQ(o.thepanel, 0);     // the instructions page
    EXPECT_EQ(o.newoldpanel, 1);  // the first activation comes right after the opening
    EXPECT_EQ(o.propertytab, 0);
    EXPECT_EQ(o.title, "Tarvolen  v2.6.4 ");
    EXPECT_TRUE(o.toolbarVisible);
    EXPECT_TRUE(o.changenowEnabled);
    EXPECT_FALSE(o.timerOn);
    EXPECT_FALSE(o.progressShown);
    EXPECT_EQ(o.progressShows, 0);  // not even for a moment: only a run shows it
    // Centred with its menu bar and toolbar in (give or take the frame), the content area at its
    // designed size under them.
    EXPECT_EQ(o.content, QSize(930, 650));
    EXPECT_LE(std::abs(o.geometry.center().x() - o.screen.center().x()), 4);
    EXPECT_LE(std::abs(o.geometry.center().y() - o.screen.center().y()), 4);

    // exiftool is not waited for: give the stand-in time to write down its arguments.
    QDeadlineTimer deadline(10000);
    while (fixtures::recordedCalls(appenv::resources()).isEmpty() && !deadline.hasExpired()) QThread::msleep(20);
    QThread::msleep(200);
    EXPECT_EQ(fixtures::recordedCalls(appenv::resources()), QList<QStringList>{{"-ver"}});
}

TEST(Opening, TheSilentUpdateCheckRunsAndShowsNothingWhenTheServerIsAway) {
    QDeadlineTimer deadline(15000);
    while (appenv::startupCheck().ended < 1 && !deadline.hasExpired()) QTest::qWait(20);
    EXPECT_GE(appenv::startupCheck().ended, 1);
    EXPECT_TRUE(appenv::startupCheck().shown.isEmpty()) << appenv::startupCheck().shown.join('|').toStdString();
}
