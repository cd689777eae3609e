#include "runwindow.h"

#include "run/backupcopy.h"
#include "run/runplan.h"

#include <sys/mount.h>


namespace {

struct BackupCase {
    const char* name;
    bool changed;
    bool ticked;
    const char* folder;  // relative to the test folder; "" and blanks as they stand
    bool folderExists;
    bool copied;
    const QString* refused;  // the notice by which the run refuses the folder, writing nothing
};

}  // namespace

TEST_F(RunWindow, BackupCopiesFollowTheBoxTheFolderAndTheChange) {
    const std::vector<BackupCase> cases = {
        {"changed, ticked", true, true, "b1", true, true, nullptr},
        {"changed, ticked, folder missing", true, true, "b2", false, true, nullptr},
        {"changed, ticked, folder and its parents missing", true, true, "b5/new/deeper", false, true, nullptr},
        {"unchanged, ticked", false, true, "b3", true, false, nullptr},
        {"changed, unticked", true, false, "b4", true, false, nullptr},
        {"changed, ticked, no folder", true, true, "", false, false, &runtext::noBackupFolder},
        {"changed, ticked, blank folder", true, true, "   ", false, false, &runtext::noBackupFolder},
        {"unchanged, ticked, no folder", false, true, "", false, false, &runtext::noBackupFolder},
        {"changed, ticked, folder is a file", true, true, "afile", false, false, &runtext::backupFolderNotMade},
        {"unchanged, ticked, folder inside a file", false, true, "afile/sub", false, false, &runtext::backupFolderNotMade},
    };
    ASSERT_TRUE(fixtures::makeTextFile(path("afile")));
    int n = 0;
    for (const BackupCase& c : cases) {
        SCOPED_TRACE(c.name);
        w->clearlist();
        messages.clear();
        const QString p = photo(QString("photos%1/IMG_0001.JPG").arg(n++));
        ASSERT_TRUE(setFileCreationDate(p, DateValue{2014, 5, 6, 7, 8, 9}));
        ASSERT_TRUE(setFileModificationDate(p, DateValue{2014, 6, 7, 8, 9, 10}));
        const QByteArray before = bytesOf(p);
        const int row = list(p);
        if (c.changed) stage(row, stagedFor(5));
        const bool blank = QString(c.folder).trimmed().isEmpty();
        const QString folder = blank ? QString(c.folder) : path(c.folder) + "/";
        if (c.folderExists) QDir().mkpath(folder);
        // The old-style layout is on screen.
        w->newoldpanel->setSelectedPanelIndex(1);
        w->enablebackup1->setValue(c.ticked);
        w->backupfolder1->setTextValue(folder);
        w->enablebackup->setValue(false);
        w->backupfolder->setTextValue(QString());

        changeNow();
        ASSERT_TRUE(waitForEnd());
        const QString copy = path(c.folder) + "/IMG_0001.JPG";
        if (c.refused) {
            EXPECT_EQ(messages, QStringList{*c.refused});
            EXPECT_EQ(bytesOf(p), before);
            EXPECT_FALSE(w->isrunning);
            EXPECT_FALSE(w->ProgressWheel1->isVisibleTo(w.get()));
            EXPECT_TRUE(w->filelisting->isEnabled());
            continue;
        }
        EXPECT_EQ(QFileInfo::exists(copy), c.copied);
        if (c.copied) {
            EXPECT_EQ(bytesOf(copy), before);
            EXPECT_EQ(creationOf(copy), "2014-05-06 07:08:09");
            EXPECT_EQ(modificationOf(copy), "2014-06-07 08:09:10");
            EXPECT_EQ(QDir(path(c.folder)).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                      QStringList{"IMG_0001.JPG"});
        }
        // The photo is written whether or not it was copied.
        EXPECT_EQ(modificationOf(p), c.changed ? stagedFor(5).modification : "2014-06-07 08:09:10");
        // Only a run that made copies says where they are.
        if (c.copied)
            EXPECT_EQ(messages, QStringList{"All Done\n\nA Backup of the Original Photos  can be found in " + folder + "."});
        else
            EXPECT_TRUE(messages.isEmpty());
        EXPECT_EQ(progresswindow::instance().statustext->text(), c.copied ? runtext::updating : runtext::allDone);
    }
}

// The new-style layout on screen: its own box and field count, not the old-style pair.
TEST_F(RunWindow, TheBackupOptionIsTheOneOnScreen) {
    const QString p = photo("n/a.jpg");
    stage(list(p), stagedFor(1));
    w->newoldpanel->setSelectedPanelIndex(0);
    w->enablebackup->setValue(true);
    w->backupfolder->setTextValue(path("newstyle"));
    w->enablebackup1->setValue(false);
    w->backupfolder1->setTextValue(path("oldstyle"));
    changeNow();
    ASSERT_TRUE(waitForEnd());
    EXPECT_TRUE(QFileInfo::exists(path("newstyle/a.jpg")));
    EXPECT_FALSE(QFileInfo::exists(path("oldstyle")));
}

// Two photos of one name, and a second run into the same folder: no copy replaces another, and
// each holds the bytes and dates its photo had before its run.
TEST_F(RunWindow, NoBackupIsEverOverwritten) {
    const QString a = photo("one/IMG_0001.JPG", "2001:01:01 01:01:01");
    const QString b = photo("two/IMG_0001.JPG", "2002:02:02 02:02:02");
    ASSERT_TRUE(setFileModificationDate(a, DateValue{2001, 1, 1, 1, 1, 1}));
    ASSERT_TRUE(setFileModificationDate(b, DateValue{2002, 2, 2, 2, 2, 2}));
    const QByteArray aBefore = bytesOf(a), bBefore = bytesOf(b);
    stage(list(a), stagedFor(1));
    stage(list(b), stagedFor(2));
    const QString backup = path("backup");
    w->newoldpanel->setSelectedPanelIndex(1);
    w->enablebackup1->setValue(true);
    w->backupfolder1->setTextValue(backup);
    changeNow();
    ASSERT_TRUE(waitForEnd());
    EXPECT_EQ(bytesOf(backup + "/IMG_0001.JPG"), aBefore);
    EXPECT_EQ(bytesOf(backup + "/IMG_0001 (2).JPG"), bBefore);
    EXPECT_EQ(modificationOf(backup + "/IMG_0001.JPG"), "2001-01-01 01:01:01");
    EXPECT_EQ(modificationOf(backup + "/IMG_0001 (2).JPG"), "2002-02-02 02:02:02");

    // Second run: the photos as the first run left them are copied beside the first copies.
    const QByteArray aAfter = bytesOf(a), bAfter = bytesOf(b);
    ASSERT_NE(aAfter, aBefore);
    stage(0, stagedFor(7));
    stage(1, stagedFor(8));
    changeNow();
    ASSERT_TRUE(waitForEnd());
    EXPECT_EQ(bytesOf(backup + "/IMG_0001.JPG"), aBefore);
    EXPECT_EQ(bytesOf(backup + "/IMG_0001 (2).JPG"), bBefore);
    EXPECT_EQ(bytesOf(backup + "/IMG_0001 (3).JPG"), aAfter);
    EXPECT_EQ(bytesOf(backup + "/IMG_0001 (4).JPG"), bAfter);
    EXPECT_EQ(modificationOf(backup + "/IMG_0001 (3).JPG"), stagedFor(1).modification);
    EXPECT_EQ(creationOf(backup + "/IMG_0001 (4).JPG"), stagedFor(2).creation);
    EXPECT_EQ(QDir(backup).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).size(), 4);
}

// A photo whose copy cannot be made (the backup folder is full) is not touched, and is listed
// with the reason, the system's own words included; no notice names the folder, since no copy
// is in it.
TEST_F(RunWindow, APhotoWithoutItsBackupIsNotWritten) {
    const QString p = photo("c/a.jpg"), q = photo("c/b.jpg");
    stage(list(p), stagedFor(1));
    list(q);  // unchanged: needs no copy, so it is written
    const QString backup = path("full");
    ASSERT_TRUE(QDir().mkpath(backup));
    const QByteArray where = backup.toUtf8();
    if (::mount("tarvolen-test", where.constData(), "tmpfs", MS_NOSUID | MS_NODEV, "size=16k") != 0)
        GTEST_SKIP() << "cannot mount a small tmpfs here";
    struct Unmount {
        QByteArray where;
        ~Unmount() { ::umount2(where.constData(), MNT_DETACH); }
    } unmount{where};
    {
        QFile filler(backup + "/filler");
        ASSERT_TRUE(filler.open(QIODevice::WriteOnly));
        const QByteArray block(1024, 'x');
        while (filler.write(block) == block.size() && filler.flush()) {
        }
    }
    const QByteArray before = bytesOf(p);
    w->newoldpanel->setSelectedPanelIndex(1);
    w->enablebackup1->setValue(true);
    w->backupfolder1->setTextValue(backup);
    changeNow();
    ASSERT_TRUE(waitForEnd());
    EXPECT_EQ(bytesOf(p), before);
    EXPECT_EQ(messages, QStringList{"The Following Files Could Not Be Processed\n\n" + p +
                                    " : not written: no backup copy could be made (No space left on device)\n"});
    EXPECT_EQ(QDir(backup).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList{"filler"});
    EXPECT_EQ(modificationOf(q), w->filelisting->CellTextAt(1, 6));  // written with its own dates
}

// A camera-like photo: the copy is byte for byte the photo, and the run's write changes only
// the dates it owns.
TEST_F(RunWindow, ARichPhotoKeepsEverythingButItsDates) {
    const QString p = path("rich/r.jpg");
    QDir().mkpath(path("rich"));
    ASSERT_TRUE(fixtures::makeRichJpeg(p));
    const auto before = fixtures::metadataDump(p);
    const QByteArray bytes = bytesOf(p);
    stage(list(p), stagedFor(4));
    w->newoldpanel->setSelectedPanelIndex(1);
    w->enablebackup1->setValue(true);
    w->backupfolder1->setTextValue(path("rb"));
    changeNow();
    ASSERT_TRUE(waitForEnd());
    EXPECT_TRUE(messages.size() == 1 && messages[0].startsWith("All Done")) << messages.join('|').toStdString();
    EXPECT_EQ(bytesOf(path("rb/r.jpg")), bytes);
    EXPECT_EQ(exifOf(p), toolText(stagedFor(4).exif));
    const QStringList changed = fixtures::changedTags(before, fixtures::metadataDump(p));
    EXPECT_TRUE(changed.contains("[ExifIFD] DateTimeOriginal")) << changed.join(' ').toStdString();
    for (const QString& tag : changed)
        EXPECT_TRUE(tag.contains("Date") || tag.contains("XMPToolkit")) << tag.toStdString();
}

// The copy made under a temporary name, as on a file system without unnamed files: complete,
// never over another file, and no temporary name left.
TEST_F(RunWindow, CopiesUnderATemporaryNameAreCompleteAndReplaceNothing) {
    useUnnamedBackupFiles(false);
    const QString p = photo("t/IMG_0001.JPG");
    ASSERT_TRUE(setFileModificationDate(p, DateValue{2003, 3, 3, 3, 3, 3}));
    const QString folder = path("tb");
    QDir().mkpath(folder);
    ASSERT_TRUE(fixtures::makeTextFile(folder + "/IMG_0001.JPG", "someone else's file\n"));
    const auto first = copyForBackup(p, folder), second = copyForBackup(p, folder);
    useUnnamedBackupFiles(true);
    ASSERT_TRUE(first && second);
    EXPECT_EQ(*first, folder + "/IMG_0001 (2).JPG");
    EXPECT_EQ(*second, folder + "/IMG_0001 (3).JPG");
    EXPECT_EQ(bytesOf(folder + "/IMG_0001.JPG"), "someone else's file\n");
    EXPECT_EQ(bytesOf(*first), bytesOf(p));
    EXPECT_EQ(modificationOf(*second), "2003-03-03 03:03:03");
    EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).size(), 3);
}
