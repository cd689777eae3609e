/*
 * Runs the file date functions against real files in a temporary directory: a date is set, what
 * the disk holds is looked at where that matters, and the date is read back. The creation date is
 * kept as UTC text in an extended attribute and becomes local wall-clock time only on reading, so
 * tests that depend on a zone put a ScopedTimeZone in force before they convert anything. Where
 * the attribute is absent or unreadable as a date, the file's birth time answers instead. The last
 * test joins these conversions around clock changes, where order on disk is easiest to lose.
 */
#include "platform/filetimes.h"

#include "support/fixtures.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <utility>

namespace {

// Reads the raw attribute without the functions under test, so the stored text itself can be
// compared. A missing attribute, a failed call and an empty value all give an empty string, and so
// does a value longer than 63 bytes, because getxattr fails on a short buffer and does not
// truncate.
std::string attribute(const QString& path) {
    char buffer[64] = {};
    const ssize_t n = getxattr(path.toUtf8().constData(), kCreationDateAttribute, buffer, sizeof buffer - 1);
    return n > 0 ? std::string(buffer, std::size_t(n)) : std::string();
}

}  // namespace

TEST(FileTimes, CreationDateIsKeptInUtcAndReadBackAsLocal) {
    QTemporaryDir dir;
    const QString p = dir.filePath("a file.jpg");
    ASSERT_TRUE(fixtures::makeTextFile(p));
    fixtures::ScopedTimeZone tz("Europe/Berlin");
    ASSERT_TRUE(setFileCreationDate(p, {2015, 7, 1, 8, 0, 0}));  // summer time, UTC+2
    EXPECT_EQ(attribute(p), "2015-07-01T06:00:00Z");
    EXPECT_EQ(fileCreationDate(p), (DateValue{2015, 7, 1, 8, 0, 0}));
    {
        // Only the zone changes here, not the file: the same stored instant now reads as 06:00, so
        // the conversion must happen at each read.
        fixtures::ScopedTimeZone utc("UTC");
        EXPECT_EQ(fileCreationDate(p), (DateValue{2015, 7, 1, 6, 0, 0}));
    }
}

TEST(FileTimes, WithoutTheAttributeTheBirthTimeCounts) {
    QTemporaryDir dir;
    const QString p = dir.filePath("new.jpg");
    // The second taken off leaves room for a file timestamp that lags slightly behind time().
    const DateValue before = timeToLocal(std::time(nullptr) - 1);
    ASSERT_TRUE(fixtures::makeTextFile(p));
    // An old modification date tells the two sources apart: a fallback on it would give 2001 and
    // fail the comparison with before.
    ASSERT_TRUE(setFileModificationDate(p, {2001, 1, 1, 0, 0, 0}));
    const auto created = fileCreationDate(p);
    ASSERT_TRUE(created.has_value());
    EXPECT_GE(*created, before);  // now, not the modification date
    EXPECT_TRUE(attribute(p).empty());

    // Keeping it writes the birth time into the attribute; a kept date is left as it is.
    ASSERT_TRUE(keepCreationDate(p));
    EXPECT_EQ(fileCreationDate(p), created);
    EXPECT_FALSE(attribute(p).empty());
    // The setter replaces the attribute, but keepCreationDate after it must not: writing the birth
    // time again would make the last check see today and not 1999.
    ASSERT_TRUE(setFileCreationDate(p, {1999, 1, 1, 0, 0, 0}));
    ASSERT_TRUE(keepCreationDate(p));
    EXPECT_EQ(fileCreationDate(p), (DateValue{1999, 1, 1, 0, 0, 0}));
}

TEST(FileTimes, AMalformedAttributeIsIgnored) {
    QTemporaryDir dir;
    const QString p = dir.filePath("odd.jpg");
    ASSERT_TRUE(fixtures::makeTextFile(p));
    // Taken while there is no attribute, so this is the fallback value that the malformed text has
    // to lead back to.
    const auto birth = fileCreationDate(p);
    ASSERT_EQ(setxattr(p.toUtf8().constData(), kCreationDateAttribute, "yesterday", 9, 0), 0);
    EXPECT_EQ(fileCreationDate(p), birth);
}

TEST(FileTimes, ModificationDateIsLocalWallClockAcrossDaylightSaving) {
    QTemporaryDir dir;
    const QString p = dir.filePath("m.jpg");
    ASSERT_TRUE(fixtures::makeTextFile(p));
    fixtures::ScopedTimeZone tz("America/New_York");
    // New York is at UTC-5 in January and UTC-4 in July, so 09:30 is 14:30 UTC in one and 13:30
    // UTC in the other; one fixed offset would put one of them an hour out. Local midnight on the
    // epoch day is 18000 seconds.
    for (const DateValue d : {DateValue{2015, 1, 2, 9, 30, 0}, DateValue{2015, 7, 2, 9, 30, 0}, DateValue{1970, 1, 1, 0, 0, 0}}) {
        ASSERT_TRUE(setFileModificationDate(p, d));
        EXPECT_EQ(fileModificationDate(p), d);
    }
}

TEST(FileTimes, ReadOnlyMeansNoWriteBitEvenForTheSuperuser) {
    QTemporaryDir dir;
    const QString p = dir.filePath("ro.jpg");
    ASSERT_TRUE(fixtures::makeTextFile(p));
    EXPECT_TRUE(fileWritable(p));
    // Mode 0444 clears the write bit for owner, group and others. The superuser could still open
    // the file for writing, so only an answer taken from the mode bits passes here.
    ASSERT_EQ(chmod(p.toUtf8().constData(), 0444), 0);
    EXPECT_FALSE(fileWritable(p));
    EXPECT_FALSE(fileWritable(dir.filePath("missing.jpg")));
    EXPECT_FALSE(fileExists(dir.filePath("missing.jpg")));
    EXPECT_FALSE(fileCreationDate(dir.filePath("missing.jpg")).has_value());
    EXPECT_TRUE(fileExists(p));
}

TEST(FileTimes, LinksAreFollowed) {
    QTemporaryDir dir;
    const QString target = dir.filePath("target.jpg"), link = dir.filePath("link.jpg");
    ASSERT_TRUE(fixtures::makeTextFile(target));
    ASSERT_TRUE(QFile::link(target, link));
    // Both setters get the link and both checks read the target, so a setter that changed the link
    // itself would leave the target's dates as they were.
    ASSERT_TRUE(setFileModificationDate(link, {2010, 5, 5, 5, 5, 5}));
    ASSERT_TRUE(setFileCreationDate(link, {2009, 5, 5, 5, 5, 5}));
    EXPECT_EQ(fileModificationDate(target), (DateValue{2010, 5, 5, 5, 5, 5}));
    EXPECT_EQ(fileCreationDate(target), (DateValue{2009, 5, 5, 5, 5, 5}));
}

// Around the clock changes the file dates follow the wall clock's order: a date the clock skips
// moves on by the gap's length (read with the offset before the gap), one it shows twice lands on
// the earlier of its two times whatever was converted before.
TEST(FileTimes, ClockChangesKeepTheOrderOnDisk) {
    struct Zone {
        const char* tz;
        int springMonth, springDay;  // 2024; 02:00 to 03:00 skipped
        int autumnMonth, autumnDay, repeated;  // the hour shown twice
    } zones[] = {{"Europe/Berlin", 3, 31, 10, 27, 2}, {"America/New_York", 3, 10, 11, 3, 1}};
    QTemporaryDir dir;
    for (const Zone& z : zones) {
        SCOPED_TRACE(z.tz);
        fixtures::ScopedTimeZone scope(z.tz);
        const auto spring = [&](int h, int m, int s = 0) { return DateValue{2024, z.springMonth, z.springDay, h, m, s}; };
        const auto autumn = [&](int h, int m, int s = 0) { return DateValue{2024, z.autumnMonth, z.autumnDay, h, m, s}; };

        // The first second, the middle and the last second of the gap. In Berlin 02:30 read at
        // UTC+1 is 01:30 UTC, which the clock shows as 03:30 at UTC+2.
        for (const auto& [gap, after] : {std::pair{spring(2, 0), spring(3, 0)}, std::pair{spring(2, 30), spring(3, 30)},
                                         std::pair{spring(2, 59, 59), spring(3, 59, 59)}}) {
            EXPECT_EQ(existingLocalTime(gap), after) << gap.sqlDateTime().toStdString();
            EXPECT_EQ(localToTime(gap), localToTime(after));
            EXPECT_EQ(localToTime(gap) - localToTime(spring(1, 59, 59)), gap.serial() - spring(1, 59, 59).serial());
        }
        EXPECT_EQ(localToTime(spring(3, 0)) - localToTime(spring(1, 59, 59)), 1);
        EXPECT_EQ(existingLocalTime(spring(1, 59, 59)), spring(1, 59, 59));

        // Either reading of the repeated hour can be mktime's answer, by what it was asked last.
        const int h = z.repeated;
        // The second before the repeated hour is unambiguous, so adding one gives the hour's first
        // showing without converting a date that has two answers.
        const std::time_t first = localToTime(autumn(h - 1, 59, 59)) + 1;
        for (const DateValue& asked : {DateValue{2024, 1, 15, 12, 0, 0}, DateValue{2024, 7, 15, 12, 0, 0}}) {
            localToTime(asked);
            EXPECT_EQ(localToTime(autumn(h, 0)), first);
            EXPECT_EQ(localToTime(autumn(h, 30)), first + 1800);
            EXPECT_EQ(timeToLocal(localToTime(autumn(h, 30))), autumn(h, 30));
        }

        // Dates staged in order over both changes, set on files: strictly increasing on disk, read
        // back as the clock shows them.
        const DateValue staged[] = {spring(1, 30), spring(2, 0), spring(2, 30), spring(2, 59, 59), spring(4, 0),
                                    autumn(h - 1, 30), autumn(h, 0), autumn(h, 30), autumn(h + 1, 0)};
        std::time_t last = 0;
        for (std::size_t i = 0; i < std::size(staged); ++i) {
            // The spring day, 31 or 10, keeps the two zones' files apart in the shared directory.
            const QString p = dir.filePath(QString("%1-%2.jpg").arg(z.springDay).arg(i));
            ASSERT_TRUE(fixtures::makeTextFile(p));
            ASSERT_TRUE(setFileModificationDate(p, staged[i]));
            ASSERT_TRUE(setFileCreationDate(p, staged[i]));
            EXPECT_EQ(fileModificationDate(p), existingLocalTime(staged[i])) << i;
            EXPECT_EQ(fileCreationDate(p), existingLocalTime(staged[i])) << i;
            struct stat st {};
            // The stored seconds are compared directly, since the local dates read back cannot
            // tell the two showings of a repeated hour apart.
            ASSERT_EQ(stat(p.toUtf8().constData(), &st), 0);
            EXPECT_GT(st.st_mtime, last) << i;
            last = st.st_mtime;
        }
    }
}
