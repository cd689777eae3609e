#include "runwindow.h"

#include "run/runplan.h"
#include "support/memorycard.h"

#include <functional>
#include <set>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

struct RunCase {
    int photos;
    bool multithread;
};

// The long-lived exiftools this process has started, by process id.
std::set<int> exiftoolsOfThisProcess() {
    std::set<int> found;
    for (const QString& pid : QDir("/proc").entryList(QDir::Dirs)) {
        QFile stat("/proc/" + pid + "/stat"), cmdline("/proc/" + pid + "/cmdline");
        if (!stat.open(QIODevice::ReadOnly) || !cmdline.open(QIODevice::ReadOnly)) continue;
        const QByteArray fields = stat.readAll();
        const QList<QByteArray> after = fields.mid(fields.lastIndexOf(')') + 2).split(' ');
        if (after.value(1).toInt() == getpid() && cmdline.readAll().contains("-stay_open")) found.insert(pid.toInt());
    }
    return found;
}

}  // namespace

// Every photo gets its staged EXIF date and both file dates, each worker walks its own range,
// the bars get the plan's maxima, and the run ends with the list given back.
TEST_F(RunWindow, EveryPhotoIsWrittenAndTheRunEnds) {
    QStringList photos;
    for (int i = 0; i < 13; ++i) photos << photo(QString("p/%1.jpg").arg(i, 2, 10, QChar('0')));
    for (const RunCase c : {RunCase{1, true}, RunCase{6, true}, RunCase{7, true}, RunCase{11, true},
                            RunCase{13, true}, RunCase{7, false}, RunCase{13, false}}) {
        SCOPED_TRACE(testing::Message() << c.photos << " photos, switch " << c.multithread);
        w->clearlist();
        messages.clear();
        for (int i = 0; i < c.photos; ++i) stage(list(photos[i]), stagedFor(i + c.photos));
        w->domultithread->setValue(c.multithread);
        w->filelisting->setSelectedRowIndex(0);
        w->thepanel->setSelectedPanelIndex(3);
        changeNow();
        EXPECT_FALSE(w->filelisting->isEnabled());
        EXPECT_TRUE(w->gotprog);

        const RunPlan plan = planRun(c.photos - 1, c.multithread);
        progresswindow& progress = progresswindow::instance();
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(progress.bars()[i]->maximum(), plan.maxima[i]) << i;
            EXPECT_EQ(progress.workerLabels()[i]->isVisibleTo(&progress), plan.shown[i]) << i;
        }
        EXPECT_EQ(w->mt, plan.workers > 1);
        ASSERT_TRUE(waitForEnd());

        for (int i = 0; i < c.photos; ++i) {
            const Staged s = stagedFor(i + c.photos);
            EXPECT_EQ(exifOf(photos[i]), toolText(s.exif)) << i;
            EXPECT_EQ(modificationOf(photos[i]), s.modification) << i;
            EXPECT_EQ(creationOf(photos[i]), s.creation) << i;
        }
        // Each worker's last file is the last of its range; its counter reached its bar's end.
        const Guarded<QString>* names[] = {&w->cfilename, &w->cfilename1, &w->cfilename2, &w->cfilename3};
        const std::atomic<std::int64_t>* counters[] = {&w->thecurrentno, &w->thecurrentno1, &w->thecurrentno2,
                                                       &w->thecurrentno3};
        for (int i = 0; i < plan.workers; ++i) {
            EXPECT_EQ(names[i]->get(), QFileInfo(photos[plan.ranges[i].last]).fileName()) << i;
            EXPECT_EQ(counters[i]->load(), plan.ranges[i].last - plan.ranges[i].first) << i;
        }
        for (int i = plan.workers; i < 4; ++i) EXPECT_TRUE(names[i]->get().isEmpty()) << i;

        EXPECT_TRUE(messages.isEmpty());
        EXPECT_FALSE(w->isrunning);
        EXPECT_FALSE(w->Timer1->Enabled());
        EXPECT_EQ(progress.statustext->text(), "All Done");
        EXPECT_TRUE(progress.closebtn->isVisibleTo(&progress));
        for (int i = 0; i < 4; ++i) {
            EXPECT_FALSE(progress.bars()[i]->isVisibleTo(&progress));
            EXPECT_EQ(progress.workerLabels()[i]->text(), "Status : OK");
        }
        EXPECT_FALSE(w->ProgressWheel1->isVisibleTo(w.get()));
        EXPECT_TRUE(w->filelisting->isEnabled());
        EXPECT_EQ(w->filelisting->SelectedRowIndex(), -1);
        EXPECT_EQ(w->thepanel->SelectedPanelIndex(), 0);
        EXPECT_TRUE(w->faillist.get().isEmpty());
    }
}

// A photo that vanished after loading, a read-only one, and then one that is fine: the first two
// are listed, the last is still written.
TEST_F(RunWindow, PhotosThatCannotBeWrittenAreListedAndTheNextIsStillWritten) {
    const QString gone = photo("f/gone.jpg"), locked = photo("f/locked.jpg"), fine = photo("f/fine.jpg");
    for (const QString& p : {gone, locked, fine}) stage(list(p), stagedFor(3));
    ASSERT_TRUE(QFile::remove(gone));
    ASSERT_TRUE(QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::ReadGroup));
    const QByteArray lockedBytes = bytesOf(locked);
    changeNow();
    ASSERT_TRUE(waitForEnd());
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages[0], "The Following Files Could Not Be Processed\n\n" + gone + " : file missing\n" + locked +
                               " : file not writable\n");
    EXPECT_EQ(progresswindow::instance().statustext->text(), "All Done");
    EXPECT_EQ(bytesOf(locked), lockedBytes);
    EXPECT_EQ(exifOf(fine), toolText(stagedFor(3).exif));
    EXPECT_EQ(w->cfilename.get(), "fine.jpg");
}

// exiftool missing or failing: the HEIC is not written and says so, and keeps its file dates
// too; the JPEG beside it is written.
TEST_F(RunWindow, AFailingOrMissingExiftoolIsReported) {
    const QString heic = photo("e/a.heic"), jpeg = photo("e/b.jpg");
    stage(list(heic), stagedFor(1));
    stage(list(jpeg), stagedFor(2));
    const QString heicCreation = creationOf(heic), heicModification = modificationOf(heic);
    const QString resources = path("resources");
    ASSERT_TRUE(fixtures::makeRecordingExiftool(resources, 1));
    setResourcesFolderOverride(resources);
    changeNow();
    ASSERT_TRUE(waitForEnd());
    EXPECT_EQ(messages, QStringList{"The Following Files Could Not Be Processed\n\n" + heic + " : exiftool ended with an error\n"});
    EXPECT_EQ(exifOf(heic), "2015:03:04 05:06:07");
    EXPECT_EQ(creationOf(heic), heicCreation);
    EXPECT_EQ(modificationOf(heic), heicModification);
    EXPECT_EQ(exifOf(jpeg), toolText(stagedFor(2).exif));
    EXPECT_EQ(modificationOf(jpeg), stagedFor(2).modification);

    // Without exiftool no EXIF date is written at all: both are listed.
    QFile::remove(resources + "/exiftool/exiftool");
    messages.clear();
    changeNow();
    ASSERT_TRUE(waitForEnd());
    EXPECT_EQ(messages, QStringList{"The Following Files Could Not Be Processed\n\n" + heic + " : exiftool missing\n" + jpeg +
                                    " : exiftool missing\n"});
}

// The same photo twice in the list, with four workers: both rows are written, one at a time.
TEST_F(RunWindow, TwoRowsOfOneFileAreWrittenOneAfterTheOther) {
    QStringList photos;
    for (int i = 0; i < 12; ++i) photos << photo(QString("d/%1.jpg").arg(i));
    for (int i = 0; i < 12; ++i) stage(list(photos[i]), stagedFor(i));
    // Rows 0 and 11 (workers 1 and 4) name the same file.
    w->filelisting->setCellTextAt(11, 4, photos[0]);
    w->domultithread->setValue(true);
    changeNow();
    ASSERT_TRUE(waitForEnd());
    EXPECT_TRUE(messages.isEmpty());
    const QString e = exifOf(photos[0]);
    EXPECT_TRUE(e == toolText(stagedFor(0).exif) || e == toolText(stagedFor(11).exif)) << e.toStdString();
    QStringList leftovers = QDir(path("d")).entryList(QDir::Files | QDir::Hidden);
    EXPECT_EQ(leftovers.size(), 12) << leftovers.join(' ').toStdString();
}

// A photo whose staged dates are its loaded ones is written all the same, and needs no copy.
TEST_F(RunWindow, UnchangedPhotosAreStillWrittenWithoutACopy) {
    const QString heic = photo("u/a.heic");
    list(heic);
    const QString resources = path("resources");
    ASSERT_TRUE(fixtures::makeRecordingExiftool(resources));
    setResourcesFolderOverride(resources);
    w->newoldpanel->setSelectedPanelIndex(1);
    w->enablebackup1->setValue(true);
    w->backupfolder1->setTextValue(path("ub"));
    changeNow();
    ASSERT_TRUE(waitForEnd());
    const auto calls = fixtures::recordedCalls(resources);
    ASSERT_EQ(calls.size(), 1);
    EXPECT_EQ(calls[0].value(0), heic);
    EXPECT_EQ(calls[0].value(2), "-alldates=" + toolText(w->filelisting->CellTextAt(0, 10)));
    EXPECT_FALSE(QFileInfo::exists(path("ub/a.heic")));
}

// An error inside a row (here a range past the snapshot's end) lists that row, and the worker
// goes on and still ends with its flag set.
TEST_F(RunWindow, AnErrorInARowEndsNeitherTheWorkerNorTheRun) {
    const QString a = photo("x/a.jpg");
    stage(list(a), stagedFor(6));
    w->makelist();
    w->boliao1 = false;
    w->processall2(0, 2);
    EXPECT_TRUE(w->boliao1.load());
    EXPECT_EQ(modificationOf(a), stagedFor(6).modification);
    EXPECT_EQ(w->faillist.get(), (QList<FailedPhoto>{{QString(), WriteResult::Failed}, {QString(), WriteResult::Failed}}));
    EXPECT_EQ(w->cfilename1.get(), "a.jpg");
}

// A memory card keeps no creation date: every photo on it is listed with that reason, and its
// EXIF and modification dates are written all the same.
TEST_F(RunWindow, OnAnExfatCardEveryPhotoSaysItsCreationDateCannotBeKept) {
    ScopedMemoryCard card(path("card"));
    if (!card.mounted()) GTEST_SKIP() << "no exFAT card here: " << card.why().toStdString();
    const QString jpeg = photo("card/DCIM/IMG_0001.JPG"), heic = photo("card/DCIM/IMG_0002.HEIC");
    stage(list(jpeg), stagedFor(1));
    stage(list(heic), stagedFor(2));
    changeNow();
    ASSERT_TRUE(waitForEnd());
    const QString reason = " : the creation date cannot be kept on this file system\n";
    EXPECT_EQ(messages, QStringList{"The Following Files Could Not Be Processed\n\n" + jpeg + reason + heic + reason});
    EXPECT_EQ(exifOf(jpeg), toolText(stagedFor(1).exif));
    EXPECT_EQ(exifOf(heic), toolText(stagedFor(2).exif));
    EXPECT_EQ(modificationOf(jpeg), stagedFor(1).modification);
    EXPECT_EQ(modificationOf(heic), stagedFor(2).modification);
}

// A photo the user may write but does not own: its file times are not the user's to set, so
// neither the update run nor the revert run writes it, and both list it with that reason.
TEST_F(RunWindow, AnotherUsersPhotoIsLeftAsItIsAndListed) {
    const QString theirs = photo("o/theirs.jpg"), mine = photo("o/mine.jpg");
    if (chown(theirs.toUtf8().constData(), 12345, 12345) != 0 || chmod(theirs.toUtf8().constData(), 0666) != 0)
        GTEST_SKIP() << "cannot give the photo another owner here";
    stage(list(theirs), stagedFor(1));
    stage(list(mine), stagedFor(2));
    const QByteArray bytes = bytesOf(theirs);
    const QString creation = creationOf(theirs), modification = modificationOf(theirs);
    ScopedWithoutFileOwnerRight user;
    if (!user.active()) GTEST_SKIP() << "cannot act as a user without the right to set others' file times";
    const QString notice = "The Following Files Could Not Be Processed\n\n" + theirs +
                           " : not written: only its owner may set its file dates\n";
    changeNow();
    ASSERT_TRUE(waitForEnd());
    EXPECT_EQ(messages, QStringList{notice});
    EXPECT_EQ(modificationOf(mine), stagedFor(2).modification);

    messages.clear();
    w->dorevertalldates();
    w->undoprecheck();
    ASSERT_TRUE(waitForEnd());
    EXPECT_EQ(messages, QStringList{notice});
    EXPECT_EQ(bytesOf(theirs), bytes);
    EXPECT_EQ(creationOf(theirs), creation);
    EXPECT_EQ(modificationOf(theirs), modification);
    EXPECT_EQ(exifOf(mine), "2015:03:04 05:06:07");
}

// Dates staged over the hour the clock skips, with the pages' own controls, and written: each
// photo's EXIF and file dates are the list's. A sequence stays strictly increasing; a shift into
// the gap moves the photos on by the gap's length, so they keep their order.
TEST_F(RunWindow, DatesStagedOverTheSpringChangeAreWrittenAsListed) {
    struct Zone {
        const char* tz;
        QDate day;
    } zones[] = {{"Europe/Berlin", QDate(2026, 3, 29)}, {"America/New_York", QDate(2026, 3, 8)}};
    struct Case {
        const char* what;
        std::vector<QTime> loaded;  // each photo's three dates as it is listed
        std::function<void(mainmodule&, QDate)> stage;
        std::vector<QTime> want;
    };
    const Case cases[] = {
        {"a sequence from 01:00 by 30 minutes",
         std::vector<QTime>(5, QTime(12, 0)),
         [](mainmodule& w, QDate day) {
             w.incdate->setDateValue(DateValue::fromQt(day, QTime(0, 0)));
             w.inctime->setTimeValue(DateValue::fromQt(day, QTime(1, 0)));
             w.incvalue->setSelectedRowIndex(29);  // "30"
             w.inctype->setSelectedRowIndex(1);    // "Minutes"
             for (CheckBox* box : {w.inccreationdate, w.incmodificationdate, w.incexifdate}) box->setValue(true);
             w.updateallinc->click();
         },
         {QTime(1, 0), QTime(1, 30), QTime(3, 0), QTime(3, 30), QTime(4, 0)}},
        {"photos from 01:05 shifted by an hour",
         {QTime(1, 5), QTime(1, 20), QTime(1, 35), QTime(1, 50)},
         [](mainmodule& w, QDate) {
             w.allbatchaddsubtract->setSelectedRowIndex(1);  // "Add"
             w.allhour->setSelectedRowIndex(1);
             for (CheckBox* box : {w.allcreationtime, w.allmodificationtime, w.allexiftime}) box->setValue(true);
             w.updatealladdsubtract->click();
         },
         {QTime(3, 5), QTime(3, 20), QTime(3, 35), QTime(3, 50)}},
    };
    for (const Zone& z : zones) {
        fixtures::ScopedTimeZone scope(z.tz);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(z.tz) + ": " + c.what);
            w->clearlist();
            QStringList photos;
            for (const QTime& t : c.loaded) {
                const DateValue at = DateValue::fromQt(z.day, t);
                const QString p = photo(QString("%1/%2.jpg").arg(z.tz).arg(photos.size()), toolText(at.sqlDateTime()));
                ASSERT_TRUE(setFileModificationDate(p, at) && setFileCreationDate(p, at));
                list(photos.emplace_back(p));
            }
            c.stage(*w, z.day);
            QStringList want;
            for (const QTime& t : c.want) want << DateValue::fromQt(z.day, t).sqlDateTime();
            for (int i = 0; i < photos.size(); ++i)
                for (int kind : {5, 6, 7}) ASSERT_EQ(w->filelisting->CellTextAt(i, kind), want[i]) << i;

            changeNow();
            ASSERT_TRUE(waitForEnd());
            EXPECT_TRUE(w->faillist.get().isEmpty());
            for (int i = 0; i < photos.size(); ++i) {
                EXPECT_EQ(exifOf(photos[i]), toolText(want[i])) << i;
                EXPECT_EQ(modificationOf(photos[i]), want[i]) << i;
                EXPECT_EQ(creationOf(photos[i]), want[i]) << i;
            }
        }
    }
}

// HEIC requests go to exiftool ahead of the worker's pauses (each worker's first during the
// run's opening); each photo still gets its backup copy before its rewrite and its staged file
// dates after it, every photo is written, and a second run finds every worker's exiftool kept.
TEST_F(RunWindow, HeicRunsKeepEachPhotosStepsInOrder) {
    pauses::setScale(0.05);
    QStringList photos;
    for (int i = 0; i < 12; ++i) photos << photo(QString("h/%1.heic").arg(i, 2, 10, QChar('0')));
    QList<QByteArray> before;
    for (const QString& p : photos) before << bytesOf(p);
    for (const RunCase c : {RunCase{5, false}, RunCase{12, true}}) {
        SCOPED_TRACE(testing::Message() << c.photos << " photos, switch " << c.multithread);
        std::set<int> exiftools;
        for (int round = 0; round < 2; ++round) {
            w->clearlist();
            QDir(path("copies")).removeRecursively();
            for (int i = 0; i < c.photos; ++i) stage(list(photos[i]), stagedFor(i + round));
            w->domultithread->setValue(c.multithread);
            w->newoldpanel->setSelectedPanelIndex(1);
            w->enablebackup1->setValue(true);
            w->backupfolder1->setTextValue(path("copies"));
            changeNow();
            ASSERT_TRUE(waitForEnd());
            EXPECT_TRUE(w->faillist.get().isEmpty());
            for (int i = 0; i < c.photos; ++i) {
                SCOPED_TRACE(photos[i].toStdString());
                EXPECT_EQ(bytesOf(path("copies/") + QFileInfo(photos[i]).fileName()), before[i]);
                before[i] = bytesOf(photos[i]);
                EXPECT_EQ(exifOf(photos[i]), toolText(stagedFor(i + round).exif));
                EXPECT_EQ(modificationOf(photos[i]), stagedFor(i + round).modification);
                EXPECT_EQ(creationOf(photos[i]), stagedFor(i + round).creation);
                EXPECT_FALSE(QFileInfo::exists(photos[i] + "_original"));
            }
            EXPECT_EQ(QDir(path("h")).entryList(QDir::Files | QDir::Hidden).size(), photos.size());
            if (round == 0) exiftools = exiftoolsOfThisProcess();
            else EXPECT_EQ(exiftoolsOfThisProcess(), exiftools);
        }
        EXPECT_GE(exiftools.size(), std::size_t(c.multithread ? 4 : 1));
    }
}

// Not a test: the HEIC run's own time beyond its designed pauses, printed, for a first run (its
// exiftool loading during the opening pause) and a second.
TEST_F(RunWindow, DISABLED_HeicOwnTimeBeyondThePauses) {
    pauses::setScale(1);
    const int n = 20;
    QStringList photos;
    for (int i = 0; i < n; ++i) photos << photo(QString("t/%1.heic").arg(i, 2, 10, QChar('0')));
    w->domultithread->setValue(false);
    for (int round = 0; round < 2; ++round) {
        w->clearlist();
        for (int i = 0; i < n; ++i) stage(list(photos[i]), stagedFor(i + round));
        QElapsedTimer clock;
        clock.start();
        changeNow();
        while (!w->boliao.load()) QThread::usleep(200);
        const qint64 elapsed = clock.elapsed();
        ASSERT_TRUE(waitForEnd());
        using namespace pauses;
        const auto pauses = afterSnapshot + n * (beforeExifWrite + afterExifWorker1 + 2 * afterFileDate);
        std::printf("run %d: HEIC own time beyond the pauses: %.1f ms a photo\n", round + 1,
                    double(elapsed - pauses.count()) / n);
        EXPECT_TRUE(w->faillist.get().isEmpty());
    }
}
