/*
 * The tests write pictures with known dates into a temporary folder and read them back in two
 * ways. getfiledate puts its result into the module's shared `filedates`, which keeps the last
 * successful read, while readfiledates and readcheckedfiledates return theirs. An `exiftest` of
 * "good" means that the date came from the picture's digitized tag; "bad" means that the creation
 * date stands in for it. Since `filedates` outlasts a test, the check of its empty state runs in a
 * process of its own.
 */
#include "dateengine/datereading.h"

#include "platform/filetimes.h"
#include "platform/imagesource.h"
#include "platform/photorecovery.h"
#include "support/craftedpictures.h"
#include "support/fixtures.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <fcntl.h>
#include <cstdlib>
#include <sys/stat.h>

namespace {

class DateReading : public ::testing::Test {
protected:
    // Made anew for each test and deleted with its contents afterwards, so equal file names do not
    // meet.
    QTemporaryDir dir;
    QString path(const char* name) const { return dir.filePath(QString::fromUtf8(name)); }
};

}  // namespace

TEST_F(DateReading, BeforeAnyReadAndForAMissingPathNothingIsSet) {
    // The module starts empty: seen in a fresh run of this test alone, whatever ran before.
    const std::string style = GTEST_FLAG_GET(death_test_style);
    // In this style the child starts the program again and runs only this test, so no earlier read
    // has filled `filedates`. A plain fork would inherit what is there.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The condition travels in the exit code: 0 if the read was refused and all four fields are
    // still empty, otherwise 1.
    EXPECT_EXIT(
        {
            const bool unread = !getfiledate(path("nothing here.jpg"), "pic") && !filedates.creationdate &&
                                !filedates.modificationdate && !filedates.exifdate && filedates.exiftest.isEmpty();
            std::exit(unread ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
    GTEST_FLAG_SET(death_test_style, style);
}

TEST_F(DateReading, ExifDateTimeDigitizedIsTheExifDate) {
    // A null pointer means that the tag is not written. The original date alone does not count, as
    // the third row shows.
    struct Case { const char* name; bool heic; const char* original; const char* digitized; const char* test; };
    const Case cases[] = {
        {"with exif.jpg", false, "2001:01:01 01:01:01", "2019:07:04 18:22:10", "good"},
        {"with exif.heic", true, nullptr, "2019:07:04 18:22:10", "good"},
        {"original only.jpg", false, "2019:07:04 18:22:10", nullptr, "bad"},
        {"no exif.jpg", false, nullptr, nullptr, "bad"},
        {"no exif.heic", true, nullptr, nullptr, "bad"},
        {"zeros.jpg", false, nullptr, "0000:00:00 00:00:00", "bad"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString p = path(c.name);
        if (c.heic)
            ASSERT_TRUE(fixtures::makeHeic(p, c.digitized ? c.digitized : ""));
        else if (c.original || c.digitized)
            ASSERT_TRUE(fixtures::makeJpegWithExif(p, c.original ? c.original : "", c.digitized ? c.digitized : ""));
        else
            ASSERT_TRUE(fixtures::makeJpeg(p));
        // Set after the picture is written, since writing would change them. File and digitized
        // dates lie in 2017, 2018 and 2019, so a mix-up of two sources cannot go unnoticed.
        ASSERT_TRUE(setFileModificationDate(p, {2018, 5, 6, 7, 8, 9}));
        ASSERT_TRUE(setFileCreationDate(p, {2017, 1, 2, 3, 4, 5}));

        ASSERT_TRUE(getfiledate(p, "pic"));
        EXPECT_EQ(filedates.creationdate, (DateValue{2017, 1, 2, 3, 4, 5}));
        EXPECT_EQ(filedates.modificationdate, (DateValue{2018, 5, 6, 7, 8, 9}));
        EXPECT_EQ(filedates.exiftest, c.test);
        if (QString(c.test) == "good")
            EXPECT_EQ(filedates.exifdate, (DateValue{2019, 7, 4, 18, 22, 10}));
        else
            EXPECT_EQ(filedates.exifdate, filedates.creationdate);
    }
}

TEST_F(DateReading, AFileThatIsNoImageFallsBackToItsCreationDate) {
    const QString p = path("notes.jpg");
    ASSERT_TRUE(fixtures::makeTextFile(p));
    ASSERT_TRUE(getfiledate(p, "pic"));
    EXPECT_EQ(filedates.exiftest, "bad");
    // Without this, two empty dates would compare as equal and the fallback would seem to work.
    ASSERT_TRUE(filedates.creationdate.has_value());
    EXPECT_EQ(filedates.exifdate, filedates.creationdate);
}

TEST_F(DateReading, AVanishedFileLeavesThePreviousPhotosDates) {
    const QString p = path("kept.jpg");
    ASSERT_TRUE(fixtures::makeJpegWithExif(p, "", "2019:07:04 18:22:10"));
    ASSERT_TRUE(getfiledate(p, "pic"));
    // A copy, because the next call works on the same shared object.
    const FileDates before = filedates;
    EXPECT_FALSE(getfiledate(path("gone.jpg"), "pic"));
    EXPECT_EQ(filedates.creationdate, before.creationdate);
    EXPECT_EQ(filedates.modificationdate, before.modificationdate);
    EXPECT_EQ(filedates.exifdate, before.exifdate);
    EXPECT_EQ(filedates.exiftest, "good");
}

TEST_F(DateReading, FileDatesAreReadInTheLocalTimeZone) {
    const QString p = path("zone.jpg");
    ASSERT_TRUE(fixtures::makeJpeg(p));
    // Taking off the remainder of 44800 seconds leaves midnight UTC, to which eight hours are
    // added.
    const std::time_t eightUtc = 1'600'000'000 - 1'600'000'000 % 86400 + 8 * 3600;  // 2020-09-13 08:00 UTC
    // Access time first, then modification time.
    const struct timespec times[2] = {{eightUtc, 0}, {eightUtc, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, p.toUtf8().constData(), times, 0), 0);
    {
        // The sign in such a zone text counts westward, so "UTC-1" lies east and 08:00 becomes
        // 09:00.
        fixtures::ScopedTimeZone tz("UTC-1");  // one hour ahead of UTC
        ASSERT_TRUE(getfiledate(p, "pic"));
        EXPECT_EQ(filedates.modificationdate, (DateValue{2020, 9, 13, 9, 0, 0}));
    }
    {
        // Daylight saving time holds in September, four hours behind UTC, so 08:00 becomes 04:00.
        fixtures::ScopedTimeZone tz("America/New_York");
        ASSERT_TRUE(getfiledate(p, "pic"));
        EXPECT_EQ(filedates.modificationdate, (DateValue{2020, 9, 13, 4, 0, 0}));
    }
}

TEST_F(DateReading, AHeicOfManyGridTilesIsReadQuickly) {
    const QString p = path("tiles.heic");
    ASSERT_TRUE(fixtures::makeTiledHeic(p, QSize(45, 45), "2019:07:04 18:22:10"));
    QElapsedTimer timer;
    // Started after the file is built, so only the read is timed.
    timer.start();
    ASSERT_TRUE(getfiledate(p, "pic"));
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
    // Left out under the address and thread sanitizers, which slow the code down too much for a
    // time limit.
    EXPECT_LT(timer.elapsed(), 500);
#endif
    EXPECT_EQ(filedates.exiftest, "good");
    EXPECT_EQ(filedates.exifdate, (DateValue{2019, 7, 4, 18, 22, 10}));
}

TEST_F(DateReading, TheCheckedReadGivesWhatThePhotoCheckAndTheDateReadGive) {
    ASSERT_TRUE(fixtures::makeJpegWithExif(path("good.jpg"), "", "2019:07:04 18:22:10"));
    ASSERT_TRUE(fixtures::makeJpeg(path("plain.jpg")));
    ASSERT_TRUE(fixtures::makeHeic(path("good.heic"), "2019:07:04 18:22:10"));
    ASSERT_TRUE(fixtures::makeTextFile(path("notes.jpg")));
    // A folder with a picture's name: the ending alone must not get it accepted.
    ASSERT_TRUE(QDir().mkpath(path("album.jpg")));
    ASSERT_TRUE(setFileCreationDate(path("plain.jpg"), {2017, 1, 2, 3, 4, 5}));
    for (const char* name : {"good.jpg", "plain.jpg", "good.heic", "notes.jpg", "album.jpg", "missing.jpg"}) {
        SCOPED_TRACE(name);
        const QString p = path(name);
        const auto checked = readcheckedfiledates(p);
        // The expected verdict comes from the two separate checks, so the combined read has to
        // agree with them for refused names too.
        const bool accepted = isRegularFile(p) && ImageSource(p).isReadable();
        ASSERT_EQ(checked.has_value(), accepted);
        if (!checked) continue;
        const auto dates = readfiledates(p, "pic");
        ASSERT_TRUE(dates);
        EXPECT_EQ(checked->creationdate, dates->creationdate);
        EXPECT_EQ(checked->modificationdate, dates->modificationdate);
        EXPECT_EQ(checked->exifdate, dates->exifdate);
        EXPECT_EQ(checked->exiftest, dates->exiftest);
    }
    EXPECT_EQ(readcheckedfiledates(path("plain.jpg"))->creationdate, (DateValue{2017, 1, 2, 3, 4, 5}));

    // A write cut short is put back before the photo is read.
    const QString p = path("good.jpg");
    QFile photo(p);
    ASSERT_TRUE(photo.open(QIODevice::ReadOnly));
    const QByteArray whole = photo.readAll();
    photo.close();
    ASSERT_TRUE(QFile::copy(p, recoveryCopyPath(p)));
    // Leaves the first 100 bytes under the photo's name, as an interrupted write would, while the
    // recovery copy holds the whole picture.
    ASSERT_TRUE(fixtures::makeTextFile(p, whole.left(100)));
    const auto restored = readcheckedfiledates(p);
    ASSERT_TRUE(restored);
    EXPECT_EQ(restored->exiftest, "good");
    // The copy is used up by the restoring, so a later read finds just the photo.
    EXPECT_FALSE(QFile::exists(recoveryCopyPath(p)));
}
