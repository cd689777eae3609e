/*
 * Checks the pure decisions behind a run without a window or photos: how rows are shared among
 * workers, when a backup is wanted, which names and notices result, and how a thrown error becomes
 * a photo's outcome. The cases are tables of literal expectations, so a change of threshold or
 * wording has to be made here too. One test instead sweeps many row counts to show that the
 * four-way split neither skips nor repeats a row.
 */
#include "run/runplan.h"
#include "support/fixtures.h"

#include <new>
#include <stdexcept>

#include <gtest/gtest.h>

namespace {

struct PlanCase {
    int rows;
    bool multithread;
    int workers;
    // One entry per worker, both ends inclusive; it must hold at least `workers` entries, since
    // the test indexes it that far.
    std::vector<WorkerRange> ranges;
    // A bar in use counts from 0 to last - first, so rows 4 to 6 give 2. Idle bars expect 1, and
    // so does the one-row range {12, 12} of a four-way split, while a lone worker with one row
    // expects 0.
    std::array<std::int64_t, 4> maxima;
};

}  // namespace

TEST(RunPlan, SplitsTheRowsAndSetsTheBars) {
    const std::vector<PlanCase> cases = {
        {1, true, 1, {{0, 0}}, {0, 1, 1, 1}},
        {6, true, 1, {{0, 5}}, {5, 1, 1, 1}},
        {7, false, 1, {{0, 6}}, {6, 1, 1, 1}},
        {7, true, 2, {{0, 3}, {4, 6}}, {3, 2, 1, 1}},
        {10, true, 2, {{0, 4}, {5, 9}}, {4, 4, 1, 1}},
        {11, true, 4, {{0, 2}, {3, 5}, {6, 8}, {9, 10}}, {2, 2, 2, 1}},
        {12, true, 4, {{0, 2}, {3, 5}, {6, 8}, {9, 11}}, {2, 2, 2, 2}},
        {13, true, 4, {{0, 3}, {4, 7}, {8, 11}, {12, 12}}, {3, 3, 3, 1}},
        {13, false, 1, {{0, 12}}, {12, 1, 1, 1}},
    };
    for (const PlanCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.rows << " rows, switch " << c.multithread);
        // planRun takes the index of the last row, not the count: 13 rows are passed as 12.
        const RunPlan plan = planRun(c.rows - 1, c.multithread);
        EXPECT_EQ(plan.workers, c.workers);
        // The plan's flag follows the workers, not the switch: 6 rows with the switch on still
        // give one worker and false.
        EXPECT_EQ(plan.multithread, c.workers > 1);
        for (int i = 0; i < c.workers; ++i) EXPECT_EQ(plan.ranges[i], c.ranges[i]) << i;
        EXPECT_EQ(plan.maxima, c.maxima);
        for (int i = 0; i < 4; ++i) EXPECT_EQ(plan.shown[i], i < c.workers);
    }
}

TEST(RunPlan, FourRangesCoverEveryRowOnce) {
    // n is the last row's index, so 10 means 11 rows, the smallest count in the table above that
    // gets four workers.
    for (std::int64_t n = 10; n < 200; ++n) {
        const RunPlan plan = planRun(n, true);
        std::int64_t next = 0;
        for (const WorkerRange& r : plan.ranges) {
            EXPECT_EQ(r.first, next) << n;
            EXPECT_LE(r.first, r.last) << n;
            next = r.last + 1;
        }
        // Together with the checks on first, this rules out gaps, overlaps and rows past the end.
        EXPECT_EQ(next, n + 1);
    }
}

TEST(RunPlan, BackupChoiceAndChangedDates) {
    EXPECT_EQ(backupChoice(false, "/backup"), BackupChoice::Off);
    EXPECT_EQ(backupChoice(false, ""), BackupChoice::Off);
    EXPECT_EQ(backupChoice(true, "/backup"), BackupChoice::On);
    EXPECT_EQ(backupChoice(true, ""), BackupChoice::NoFolder);
    EXPECT_EQ(backupChoice(true, "  \t "), BackupChoice::NoFolder);

    QStringList cells(12);
    for (int c = 5; c <= 10; ++c) cells[c] = "2020-01-01 00:00:00";
    EXPECT_FALSE(datesChanged(cells));
    // A fresh copy each time, so a one-second difference in a single cell must be enough.
    for (int c = 5; c <= 7; ++c) {
        QStringList changed = cells;
        changed[c] = "2020-01-01 00:00:01";
        EXPECT_TRUE(datesChanged(changed)) << c;
    }
}

TEST(RunPlan, BackupNamesAndNotices) {
    // Number 1 keeps the name; later ones go before the last dot, or at the end when there is
    // none.
    EXPECT_EQ(backupName("IMG_0001.JPG", 1), "IMG_0001.JPG");
    EXPECT_EQ(backupName("IMG_0001.JPG", 2), "IMG_0001 (2).JPG");
    EXPECT_EQ(backupName("a.b.heic", 3), "a.b (3).heic");
    EXPECT_EQ(backupName("noending", 2), "noending (2)");

    EXPECT_EQ(backupNotice("/home/u/Backup/"), "All Done\n\nA Backup of the Original Photos  can be found in /home/u/Backup/.");
    // Each path is followed by why it failed.
    EXPECT_EQ(failNotice({{"/a/1.jpg", WriteResult::NoFile},
                          {"/b/2.heic", WriteResult::ExiftoolFailed},
                          {"/c/3.jpg", WriteResult::NoCreationDate},
                          {"/d/4.jpg", WriteResult::Failed, "cannot read the file"}}),
              "The Following Files Could Not Be Processed\n\n/a/1.jpg : file missing\n/b/2.heic : exiftool ended with an "
              "error\n/c/3.jpg : the creation date cannot be kept on this file system\n/d/4.jpg : an error stopped the "
              "write (cannot read the file)\n");
}

// An error that escapes a photo's write fails that photo alone, and its words are the reason.
TEST(RunPlan, AnErrorInAPhotosWriteKeepsItsText) {
    struct Case {
        const char* what;
        std::function<PhotoOutcome()> write;
        WriteResult result;
        QString reason;
    };
    const Case cases[] = {
        {"written", [] { return PhotoOutcome(WriteResult::Written); }, WriteResult::Written, ""},
        {"refused with a reason", [] { return PhotoOutcome(WriteResult::NoBackupCopy, "Permission denied"); },
         WriteResult::NoBackupCopy, "Permission denied"},
        {"an error", []() -> PhotoOutcome { throw std::runtime_error("the photo vanished"); }, WriteResult::Failed,
         "the photo vanished"},
        {"out of memory", []() -> PhotoOutcome { throw std::bad_alloc(); }, WriteResult::Failed, "std::bad_alloc"},
    };
    for (const Case& c : cases) {
        const PhotoOutcome outcome = guardedWrite(c.write);
        EXPECT_EQ(outcome.result, c.result) << c.what;
        EXPECT_EQ(outcome.reason, c.reason) << c.what;
    }
}
