#include "runwindow.h"

// After an update run the revert run puts the loaded EXIF dates back, leaves the file dates the
// update wrote, and reports its own run: no backup notice, and the photos it could not rewrite.
TEST_F(RunWindow, TheRevertRunRewritesTheLoadedExifDates) {
    const QString a = photo("r/a.jpg", "2010:10:10 10:10:10"), b = photo("r/b.jpg", "2012:12:12 12:12:12");
    const QString gone = photo("r/gone.jpg");
    stage(list(a), stagedFor(1));
    list(b);  // not changed by the update run, rewritten all the same
    stage(list(gone), stagedFor(3));
    w->newoldpanel->setSelectedPanelIndex(1);
    w->enablebackup1->setValue(true);
    w->backupfolder1->setTextValue(path("rb"));
    changeNow();
    ASSERT_TRUE(waitForEnd());
    ASSERT_EQ(exifOf(a), toolText(stagedFor(1).exif));
    ASSERT_TRUE(QFile::remove(gone));
    messages.clear();

    w->dorevertalldates();
    ASSERT_TRUE(w->gotprog);
    w->undoprecheck();
    EXPECT_TRUE(w->runactive());
    EXPECT_FALSE(w->isrunning);
    EXPECT_EQ(w->processinfo->text(), "Status : Reverting Dates on Photos");
    EXPECT_FALSE(w->filelisting->isEnabled());
    ASSERT_TRUE(waitForEnd());
    EXPECT_EQ(exifOf(a), "2010:10:10 10:10:10");
    EXPECT_EQ(exifOf(b), "2012:12:12 12:12:12");
    EXPECT_EQ(creationOf(a), stagedFor(1).creation);
    EXPECT_EQ(modificationOf(a), stagedFor(1).modification);
    EXPECT_EQ(messages, QStringList{"The Following Files Could Not Be Processed\n\n" + gone + " : file missing\n"});
    EXPECT_EQ(progresswindow::instance().statustext->text(), "All Done");
    EXPECT_TRUE(w->filelisting->isEnabled());
    EXPECT_EQ(w->processinfo->text(), "Status : Reverting Dates on Photos");
    EXPECT_TRUE(w->gotprog);
    EXPECT_FALSE(w->runactive());
}

// A single photo: its date is rewritten and the run ends.
TEST_F(RunWindow, ARevertOfOnePhotoEnds) {
    const QString a = photo("s/a.jpg", "2009:09:09 09:09:09");
    list(a);
    w->filelisting->setCellTextAt(0, 7, "2001-02-03 04:05:06");
    w->undoprecheck();
    ASSERT_TRUE(waitForEnd());
    EXPECT_EQ(exifOf(a), "2001:02:03 04:05:06");
    EXPECT_TRUE(messages.isEmpty());
    EXPECT_EQ(w->boliao.load(), true);
}

// While the revert run reads the snapshot nothing rebuilds it: clearing the list, another revert
// and Change Now leave it, and every photo is still rewritten.
TEST_F(RunWindow, NothingReplacesTheSnapshotDuringARevertRun) {
    QStringList photos;
    const QString heic = photo("h/src.heic");
    for (int i = 0; i < 3; ++i) {
        photos << path(QString("h/%1.heic").arg(i));
        ASSERT_TRUE(QFile::copy(heic, photos.last()));
        list(photos.last());
    }
    const QString resources = path("res");
    // A stand-in that takes its time, so the run is still working while the test acts.
    ASSERT_TRUE(fixtures::makeRecordingExiftool(resources, 0, "sleep 0.2"));
    setResourcesFolderOverride(resources);
    w->undoprecheck();
    ASSERT_TRUE(w->runactive());
    const auto snapshotSize = [this] { return w->filelist.with([](const TextTable& t) { return t.cellCount(); }); };
    EXPECT_EQ(snapshotSize(), 36);
    w->clearlist();
    EXPECT_EQ(snapshotSize(), 36);
    for (const QString& p : photos) list(p);
    w->undoprecheck();
    changeNow();
    w->precheck();  // nor does the run's own start, should the command ever let it through
    EXPECT_FALSE(w->isrunning);
    EXPECT_TRUE(w->processThread1.running() == false);
    ASSERT_TRUE(waitForEnd(10000)) << w->isrunning << w->isreverting << w->undothread.running() << w->boliao
                                   << w->boliao1 << w->boliao2 << w->boliao3 << w->Timer1->Enabled();
    QStringList written;
    for (const QStringList& call : fixtures::recordedCalls(resources)) written << call.value(0);
    EXPECT_EQ(written, photos);
}
