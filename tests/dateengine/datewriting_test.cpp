#include "dateengine/datereading.h"
#include "dateengine/datetext.h"
#include "dateengine/datewriting.h"
#include "dateengine/exiftool.h"

#include "platform/filetimes.h"
#include "platform/jpegedit.h"
#include "platform/paths.h"
#include "platform/photorecovery.h"
#include "platform/xmpfiles.h"
#include "support/fixtures.h"
#include "support/memorycard.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QThread>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <algorithm>
#include <csignal>
#include <functional>
#include <cstdlib>
#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <thread>
#include <unistd.h>

namespace {

// A file that cannot be opened reads as empty, the same as an empty one. Before-and-after
// comparisons therefore rest on the fixture calls having been asserted first.
QByteArray contents(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The file as the disk holds it, not as the page cache remembers it.
QByteArray onDisk(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    ::posix_fadvise(f.handle(), 0, 0, POSIX_FADV_DONTNEED);
    return f.readAll();
}

// Each test gets its own HOME and a resources folder of its own; by default the stand-in
// exiftool there only records how it was called.
class DateWriting : public ::testing::Test {
protected:
    // Declared first because the two paths below are built from it, and members are initialized in
    // the order they are declared. It is also destroyed after them, and after TearDown has run.
    QTemporaryDir dir;
    QString resources = dir.filePath("resources");
    QString photos = dir.filePath("my photos");

    void SetUp() override {
        fixtures::useHome(dir.filePath("home"));
        QDir().mkpath(photos);
        ASSERT_TRUE(fixtures::makeRecordingExiftool(resources));
        setResourcesFolderOverride(resources);
    }
    void TearDown() override {
        // The long-lived exiftool belongs to the thread that started it, so this ends only the
        // main thread's. It goes before its resources folder is deleted along with dir. Threads a
        // test starts have to end their own.
        endExiftoolOfThisThread();
        setResourcesFolderOverride({});
    }

    void useRealExiftool() { setResourcesFolderOverride({}); }
    QString photo(const QString& name) const { return photos + "/" + name; }
    QList<QStringList> calls() const { return fixtures::recordedCalls(resources); }
};

// Written the way exiftool prints dates, so one constant serves as the input of a write and as the
// value expected back.
const QString kDate = QStringLiteral("2021:06:01 12:00:00");

// The media the full-card tests mount.
const std::pair<const char*, ScopedMemoryCard::Kind> kCardMedia[] = {
    {"exFAT", ScopedMemoryCard::Kind::Exfat}, {"FAT", ScopedMemoryCard::Kind::Fat}, {"ext4", ScopedMemoryCard::Kind::Ext4}};

// A JPEG of random pixels (as large as a camera's of that size) with an EXIF date and no XMP.
bool makeNoiseJpeg(const QString& path, QSize size, quint32 seed) {
    QImage noise(size, QImage::Format_RGB32);
    QRandomGenerator random(seed);
    for (int y = 0; y < noise.height(); ++y)
        for (int x = 0; x < noise.width(); ++x) noise.setPixel(x, y, random.generate());
    return noise.save(path, "JPEG", 95) && fixtures::runExiftool(path, {"-EXIF:CreateDate=2001:01:01 00:00:00"});
}

}  // namespace

TEST_F(DateWriting, TheEndingChoosesTheRoute) {
    struct Case { const char* name; ExifRoute route; };
    const Case cases[] = {
        {"IMG_0001.JPG", ExifRoute::Xmp},  {"img_0001.jpg", ExifRoute::Xmp},      {"scan.JPEG", ExifRoute::Xmp},
        {"x.jfif", ExifRoute::Xmp},        {"x.JPE", ExifRoute::Xmp},             {"IMG_0002.HEIC", ExifRoute::Exiftool},
        {"img_0002.heic", ExifRoute::Exiftool}, {"x.png", ExifRoute::None},      {"x.jpg.bak", ExifRoute::None},
        {"noext", ExifRoute::None},        {"x.tif", ExifRoute::None},
    };
    // Only the last ending counts, in any letter case: "x.jpg.bak" ends in "bak" and gets no
    // route.
    for (const Case& c : cases) EXPECT_EQ(exifRouteFor(c.name), c.route) << c.name;

    // A JPEG of any of the family's endings is written in-process; HEIC goes to exiftool once.
    for (const char* name : {"IMG_0001.JPG", "scan.JPEG", "x.jfif", "x.JPE"}) {
        ASSERT_TRUE(fixtures::makeJpeg(photo(name)));
        EXPECT_EQ(updateexiftooldatenonstore(photo(name), kDate, 1), WriteResult::Written) << name;
    }
    EXPECT_TRUE(calls().isEmpty());
    // The bytes are a proper JPEG, so only the name can be what has it refused.
    ASSERT_TRUE(fixtures::makeJpeg(photo("x.png")));
    const QByteArray png = contents(photo("x.png"));
    EXPECT_EQ(updateexiftooldatenonstore(photo("x.png"), kDate, 1), WriteResult::NotAPhoto);
    EXPECT_EQ(contents(photo("x.png")), png);
    EXPECT_TRUE(calls().isEmpty());
}

TEST_F(DateWriting, ExiftoolGetsExactlyFiveArgumentsWhateverTheWorker) {
    const QString heic = photo("IMG 0002.HEIC");
    ASSERT_TRUE(fixtures::makeTextFile(heic));  // the stand-in does not look at it
    EXPECT_EQ(updateexiftooldatenonstore(heic, kDate, 1), WriteResult::Written);
    EXPECT_EQ(updateexiftooldatenonstore(heic, kDate, 4), WriteResult::Written);
    // The file comes first, its blank kept inside one argument. Times are cleared before the new
    // dates are set, and the overwrite option has exiftool keep the same file rather than leave a
    // backup. The worker number, 1 or 4, must not appear anywhere.
    const QStringList expected{heic, "-time:all=", "-alldates=2021:06:01 12:00:00", "-m", "-overwrite_original_in_place"};
    ASSERT_EQ(calls().size(), 2);
    EXPECT_EQ(calls()[0], expected);
    EXPECT_EQ(calls()[1], expected);
}

TEST_F(DateWriting, AJpegTheToolkitCannotReadGoesToExiftool) {
    const QString damaged = photo("damaged.jpg");
    ASSERT_TRUE(fixtures::makeTextFile(damaged));
    EXPECT_EQ(updateexiftooldatenonstore(damaged, kDate, 2), WriteResult::Written);
    ASSERT_EQ(calls().size(), 1);
    EXPECT_EQ(calls()[0], (QStringList{damaged, "-time:all=", "-alldates=" + kDate, "-m", "-overwrite_original_in_place"}));

    // The real exiftool refuses it too, and says so.
    useRealExiftool();
    EXPECT_EQ(updateexiftooldatenonstore(damaged, kDate, 2), WriteResult::ExiftoolFailed);
}

// An exiftool that ends with an error is reported, and what it did to the photo (here it leaves
// another whole photo) is undone.
TEST_F(DateWriting, AnExiftoolErrorIsReported) {
    ASSERT_TRUE(fixtures::makeHeic(photo("other.heic"), "2003:03:03 03:03:03"));
    ASSERT_TRUE(fixtures::makeRecordingExiftool(resources, 1, "cat '" + photo("other.heic") + "' > \"$photo\""));
    ASSERT_TRUE(fixtures::makeHeic(photo("a.heic"), "2001:01:01 00:00:00"));
    const QByteArray before = contents(photo("a.heic"));
    EXPECT_EQ(updateexiftooldatenonstore(photo("a.heic"), kDate, 1), WriteResult::ExiftoolFailed);
    EXPECT_EQ(contents(photo("a.heic")), before);
    EXPECT_EQ(QDir(photos).entryList(QDir::Files | QDir::Hidden), (QStringList{"a.heic", "other.heic"}));
}

TEST_F(DateWriting, ACopyNamedOriginalIsDeletedOnlyWhenThisWriteMadeIt) {
    // exiftool writing in place makes none: a file of that name is the user's own backup.
    const QString heic = photo("a.heic"), jpeg = photo("a.jpg");
    ASSERT_TRUE(fixtures::makeTextFile(heic));
    ASSERT_TRUE(fixtures::makeJpeg(jpeg));
    // Both backups are in place before the writes start. Whether such a file may be deleted
    // depends on it having been absent then, not on its name.
    ASSERT_TRUE(fixtures::makeTextFile(heic + "_original", "mine"));
    ASSERT_TRUE(fixtures::makeTextFile(jpeg + "_original", "mine"));
    EXPECT_EQ(updateexiftooldatenonstore(heic, kDate, 1), WriteResult::Written);
    EXPECT_EQ(updateexiftooldatenonstore(jpeg, kDate, 1), WriteResult::Written);
    EXPECT_EQ(contents(heic + "_original"), "mine");
    EXPECT_EQ(contents(jpeg + "_original"), "mine");

    // One that appears with the write is exiftool's and goes.
    const QString b = photo("b.heic");
    ASSERT_TRUE(fixtures::makeTextFile(b));
    ASSERT_TRUE(fixtures::makeRecordingExiftool(resources, 0, "cp \"$photo\" \"${photo}_original\""));
    EXPECT_EQ(updateexiftooldatenonstore(b, kDate, 1), WriteResult::Written);
    EXPECT_FALSE(QFile::exists(b + "_original"));
}

TEST_F(DateWriting, WithoutExiftoolNothingIsWritten) {
    QFile::remove(resources + "/exiftool/exiftool");
    const QString jpeg = photo("a.jpg"), heic = photo("a.heic");
    ASSERT_TRUE(fixtures::makeJpegWithExif(jpeg, "2001:01:01 00:00:00", "2001:01:01 00:00:00"));
    ASSERT_TRUE(fixtures::makeHeic(heic, "2001:01:01 00:00:00"));
    const QByteArray jpegBefore = contents(jpeg), heicBefore = contents(heic);
    // A JPEG would not need exiftool for the write itself, yet it is refused as well: the tool's
    // presence is checked before the route is taken.
    EXPECT_EQ(updateexiftooldatenonstore(jpeg, kDate, 1), WriteResult::ExiftoolMissing);
    EXPECT_EQ(updateexiftooldatenonstore(heic, kDate, 1), WriteResult::ExiftoolMissing);
    EXPECT_EQ(contents(jpeg), jpegBefore);
    EXPECT_EQ(contents(heic), heicBefore);
    EXPECT_TRUE(QDir(QDir::homePath() + "/.local/share/" TARVOLEN_BUNDLE_ID).exists());
}

TEST_F(DateWriting, MissingReadOnlyOrUndatedPhotosAreLeftAlone) {
    const QString ro = photo("read only.jpg");
    ASSERT_TRUE(fixtures::makeJpegWithExif(ro, "2001:01:01 00:00:00", "2001:01:01 00:00:00"));
    ASSERT_TRUE(setFileModificationDate(ro, {2010, 1, 1, 0, 0, 0}));
    // The superuser may open even a 0444 file for writing, so when the tests run as root
    // NotWritable has to come from the permission bits themselves.
    ASSERT_EQ(chmod(ro.toUtf8().constData(), 0444), 0);
    const QByteArray before = contents(ro);
    const auto creation = fileCreationDate(ro);

    EXPECT_EQ(updateexiftooldatenonstore(ro, kDate, 1), WriteResult::NotWritable);
    EXPECT_EQ(updatefiledate(ro, {2015, 1, 1, 8, 0, 0}, {2015, 1, 2, 9, 30, 0}, 0), WriteResult::NotWritable);
    // A refusal must come before the first change: bytes, modification date and creation date are
    // all compared with their state before both calls.
    EXPECT_EQ(contents(ro), before);
    EXPECT_EQ(fileModificationDate(ro), (DateValue{2010, 1, 1, 0, 0, 0}));
    EXPECT_EQ(fileCreationDate(ro), creation);

    EXPECT_EQ(updateexiftooldatenonstore(photo("gone.heic"), kDate, 1), WriteResult::NoFile);
    EXPECT_EQ(updatefiledate(photo("gone.jpg"), {}, {}, 0), WriteResult::NoFile);
    ASSERT_TRUE(fixtures::makeTextFile(photo("a.heic")));
    // An empty date text has a result of its own, apart from BadDate for a text that is there but
    // spells no date.
    EXPECT_EQ(updateexiftooldatenonstore(photo("a.heic"), "", 1), WriteResult::NoDate);
    EXPECT_TRUE(calls().isEmpty());
}

TEST_F(DateWriting, WrittenDatesReadBackThroughTheEngineAndExiftool) {
    useRealExiftool();
    // With and without metadata for either format, since a write that only replaces existing tags
    // would leave the bare photos undated.
    struct Case { const char* name; bool heic; bool exif; };
    const Case cases[] = {
        {"with exif.jpg", false, true},
        {"bare.JPG", false, false},  // no metadata at all: it gets the dates all the same
        {"with exif.heic", true, true},
        {"bare.HEIC", true, false},
        {"Sommerfest #1 à Köln.heic", true, true},  // blanks, "#", beyond ASCII: one argument line each
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString p = photo(c.name);
        if (c.heic)
            ASSERT_TRUE(fixtures::makeHeic(p, c.exif ? "2001:02:03 04:05:06" : ""));
        else if (c.exif)
            ASSERT_TRUE(fixtures::makeJpegWithExif(p, "2001:02:03 04:05:06", "2001:02:03 04:05:06"));
        else
            ASSERT_TRUE(fixtures::makeJpeg(p));

        ASSERT_EQ(updateexiftooldatenonstore(p, kDate, 1), WriteResult::Written);
        // getfiledate puts its findings into the shared filedates, so they have to be looked at
        // before the next call replaces them.
        ASSERT_TRUE(getfiledate(p, "pic"));
        EXPECT_EQ(filedates.exiftest, "good");
        EXPECT_EQ(filedates.exifdate, (DateValue{2021, 6, 1, 12, 0, 0}));
        for (const char* tag : {"EXIF:DateTimeOriginal", "EXIF:CreateDate", "EXIF:ModifyDate"})
            EXPECT_EQ(fixtures::exiftoolTag(p, tag), kDate) << tag;
        // Only the in-process JPEG route writes the XMP dates. For a HEIC exiftool's -alldates
        // sets the three EXIF dates checked above, so XMP is not asked for.
        if (!c.heic) {
            for (const char* tag : {"XMP-exif:DateTimeOriginal", "XMP-exif:DateTimeDigitized", "XMP-tiff:DateTime",
                                    "XMP-iptcCore:DateCreated"})
                EXPECT_EQ(fixtures::exiftoolTag(p, tag), kDate) << tag;
            // Decoding the picture shows that the rewritten metadata left the image data intact
            // and where the decoder expects it.
            EXPECT_FALSE(QImage(p).isNull());
        }
        EXPECT_FALSE(QFile::exists(p + "_original"));
    }
}

TEST_F(DateWriting, TheXmpSwapKeepsPermissionsAttributesAndCreationDate) {
    const QString jpeg = photo("kept.jpg");
    ASSERT_TRUE(fixtures::makeJpegWithExif(jpeg, "2001:01:01 00:00:00", "2001:01:01 00:00:00"));
    ASSERT_EQ(chmod(jpeg.toUtf8().constData(), 0640), 0);
    // Four bytes without an ending zero, hence the 4 expected from getxattr below. The zeroed
    // eight-byte buffer there ends the string for the comparison.
    ASSERT_EQ(setxattr(jpeg.toUtf8().constData(), "user.note", "mine", 4, 0), 0);
    const auto birth = fileCreationDate(jpeg);  // from the birth time: no attribute yet
    ASSERT_TRUE(birth.has_value());
    struct stat before {};
    ASSERT_EQ(stat(jpeg.toUtf8().constData(), &before), 0);

    ASSERT_EQ(updateexiftooldatenonstore(jpeg, kDate, 1), WriteResult::Written);
    struct stat after {};
    ASSERT_EQ(stat(jpeg.toUtf8().constData(), &after), 0);
    // The inode number tells a new file moved over the old name from one rewritten in place. Only
    // a swap can lose mode, attributes and birth time, so the checks below mean something only if
    // this holds.
    EXPECT_NE(after.st_ino, before.st_ino);  // really swapped
    EXPECT_EQ(after.st_mode & 07777, 0640u);
    char note[8] = {};
    EXPECT_EQ(getxattr(jpeg.toUtf8().constData(), "user.note", note, sizeof note), 4);
    EXPECT_STREQ(note, "mine");
    // The swapped-in file has a birth time of its own, so the old date can only have been carried
    // over by the write.
    EXPECT_EQ(fileCreationDate(jpeg), birth);
    EXPECT_EQ(QDir(photos).entryList(QDir::Files | QDir::Hidden), QStringList{"kept.jpg"});  // no temporary left
}

TEST_F(DateWriting, FileDatesLandAsLocalTimeInAnyZone) {
    const QString p = photo("dated.jpg");
    ASSERT_TRUE(fixtures::makeJpeg(p));
    for (const char* zone : {"Europe/Berlin", "America/Los_Angeles", "UTC"}) {
        SCOPED_TRACE(zone);
        fixtures::ScopedTimeZone tz(zone);
        const DateValue creation{2015, 1, 1, 8, 0, 0}, modification{2015, 1, 2, 9, 30, 0};
        // The 0 turns the pauses off. The same wall-clock values must come back in each zone, so
        // the conversion to the file system's UTC time has to follow the zone in force at the
        // call.
        ASSERT_EQ(updatefiledate(p, creation, modification, 0), WriteResult::Written);
        ASSERT_TRUE(getfiledate(p, "pic"));
        EXPECT_EQ(filedates.creationdate, creation);
        EXPECT_EQ(filedates.modificationdate, modification);
    }
    // A creation date after the modification date is set as staged; the later call wins.
    ASSERT_EQ(updatefiledate(p, {2020, 7, 1, 0, 0, 0}, {2019, 7, 1, 0, 0, 0}, 0), WriteResult::Written);
    // Both dates differ from the first call's, so a value left from July would show. The engine
    // does not reorder or clamp a creation date that lies after the modification date.
    ASSERT_EQ(updatefiledate(p, {2020, 8, 1, 0, 0, 0}, {2019, 8, 1, 0, 0, 0}, 0), WriteResult::Written);
    EXPECT_EQ(fileCreationDate(p), (DateValue{2020, 8, 1, 0, 0, 0}));
    EXPECT_EQ(fileModificationDate(p), (DateValue{2019, 8, 1, 0, 0, 0}));
}

TEST_F(DateWriting, EachFileDateIsFollowedByItsPause) {
    const QString p = photo("paced.jpg");
    ASSERT_TRUE(fixtures::makeJpeg(p));
    QElapsedTimer timer;
    timer.start();
    ASSERT_EQ(updatefiledate(p, {2015, 1, 1, 8, 0, 0}, {2015, 1, 2, 9, 30, 0}), WriteResult::Written);
    // Without a pause argument each of the two dates is followed by the default one, so the call
    // takes at least twice that time.
    EXPECT_GE(timer.elapsed(), 2 * kDefaultWaitTime);
    // What the worker does meanwhile (the next photo's start) is part of the first pause, not
    // added to it; the creation date still waits the whole pause after the modification date.
    qint64 meanwhileEnded = 0;
    timer.restart();
    // The first pause is 200 ms and the work in it takes 190, so about 10 ms of it are left; the
    // second is 200 again. That gives some 400 ms in all, and the upper bound leaves 160 ms for a
    // busy machine.
    ASSERT_EQ(updatefiledate(p, {2015, 1, 1, 8, 0, 0}, {2015, 1, 2, 9, 30, 0}, 200,
                             [&] {
                                 std::this_thread::sleep_for(std::chrono::milliseconds(190));
                                 meanwhileEnded = timer.elapsed();
                             }),
              WriteResult::Written);
    EXPECT_GE(timer.elapsed(), 400);
    EXPECT_LT(timer.elapsed(), 560);  // 590 when added
    // It would still be 0 if the work had never been run.
    EXPECT_GE(meanwhileEnded, 190);
}

TEST_F(DateWriting, ADateTheFileSystemCannotHoldIsReported) {
    // What a file system holds differs (ext4 2446, FAT 2107, tmpfs far beyond): the result must
    // say whether the date landed, whatever the file system under the temporary folder.
    const QString p = photo("far.jpg");
    ASSERT_TRUE(fixtures::makeJpeg(p));
    for (const DateValue far : {DateValue{9000, 1, 1, 0, 0, 0}, DateValue{1000, 1, 1, 0, 0, 0}, DateValue{1900, 1, 1, 0, 0, 0}}) {
        SCOPED_TRACE(far.sqlDateTime().toStdString());
        // Put back each round, so that a far date found afterwards cannot be left over from the
        // round before.
        ASSERT_TRUE(setFileModificationDate(p, {2010, 1, 1, 0, 0, 0}));
        const WriteResult result = updatefiledate(p, {2015, 1, 1, 8, 0, 0}, far, 0);
        ASSERT_TRUE(result == WriteResult::Written || result == WriteResult::DateNotTaken);
        // The two sides must agree in both directions: Written with another date on the file
        // fails, and so does DateNotTaken when the date did land.
        EXPECT_EQ(result == WriteResult::Written, fileModificationDate(p) == far);
    }
}

TEST_F(DateWriting, TheCreationDateSetSurvivesTheNextExifWrite) {
    useRealExiftool();
    for (const char* name : {"set.jpg", "set.heic"}) {
        SCOPED_TRACE(name);
        const QString p = photo(name);
        ASSERT_TRUE(QString(name).endsWith("heic") ? fixtures::makeHeic(p, "2001:01:01 00:00:00") : fixtures::makeJpeg(p));
        // 2012 lies before the file was really made, so finding it later shows that the stored
        // date is read and not the birth time.
        ASSERT_EQ(updatefiledate(p, {2012, 3, 4, 5, 6, 7}, {2013, 3, 4, 5, 6, 7}, 0), WriteResult::Written);
        EXPECT_EQ(fileCreationDate(p), (DateValue{2012, 3, 4, 5, 6, 7}));
        // The JPEG takes the in-process route and the HEIC goes through exiftool; the stored
        // creation date has to outlive either.
        ASSERT_EQ(updateexiftooldatenonstore(p, kDate, 1), WriteResult::Written);
        EXPECT_EQ(fileCreationDate(p), (DateValue{2012, 3, 4, 5, 6, 7}));
    }
}

TEST_F(DateWriting, WorkersWriteTheirOwnPhotosAtTheSameTime) {
    constexpr int kPhotos = 16;
    ASSERT_TRUE(fixtures::makeJpegWithExif(photo("p0.jpg"), "", "2001:01:01 00:00:00"));
    for (int i = 1; i < kPhotos; ++i) ASSERT_TRUE(QFile::copy(photo("p0.jpg"), photo(QString("p%1.jpg").arg(i))));
    std::vector<std::thread> workers;
    // Counted rather than checked inside the threads, so that the main thread does the checking
    // once all have joined.
    std::atomic<int> written{0};
    for (int w = 0; w < 4; ++w)
        workers.emplace_back([&, w] {
            // Worker w takes every fourth photo from w on: worker 1 gets 1, 5, 9 and 13. No photo
            // is shared, which is what the writer is expected to cope with.
            for (int i = w; i < kPhotos; i += 4) {
                // Each photo gets a day of its own, from 2020:05:01 for photo 0 to 2020:05:16 for
                // photo 15, so the read-back below would notice a date that went to the wrong
                // photo.
                const QString date = QString("2020:05:%1 10:00:00").arg(i + 1, 2, 10, QChar('0'));
                if (updateexiftooldatenonstore(photo(QString("p%1.jpg").arg(i)), date, w + 1) == WriteResult::Written)
                    ++written;
            }
        });
    for (auto& t : workers) t.join();
    EXPECT_EQ(written.load(), kPhotos);
    for (int i = 0; i < kPhotos; ++i) {
        ASSERT_TRUE(getfiledate(photo(QString("p%1.jpg").arg(i)), "pic"));
        EXPECT_EQ(filedates.exifdate, (DateValue{2020, 5, i + 1, 10, 0, 0}));
    }
    EXPECT_TRUE(calls().isEmpty());
}

TEST_F(DateWriting, OnePhotosFullUpdateReadsBackEverywhere) {
    // The update run's order: EXIF dates first, then the file dates; a revert's file-date step
    // then changes nothing.
    useRealExiftool();
    fixtures::ScopedTimeZone tz("Europe/Berlin");
    for (const char* name : {"full update.jpg", "full update.HEIC"}) {
        SCOPED_TRACE(name);
        const QString p = photo(name);
        ASSERT_TRUE(QString(name).endsWith("HEIC") ? fixtures::makeHeic(p, "2001:01:01 00:00:00")
                                                   : fixtures::makeJpegWithExif(p, "2001:01:01 00:00:00", "2001:01:01 00:00:00"));
        ASSERT_EQ(updateexiftooldatenonstore(p, sqldatetodateexiftool("2016-07-08 10:11:12"), 3), WriteResult::Written);
        ASSERT_EQ(updatefiledate(p, sqldatetodate("2015-01-01 08:00:00"), sqldatetodate("2015-01-02 09:30:00"), 0),
                  WriteResult::Written);
        // Were this call to set anything, the creation and modification dates below would come
        // back as the year 2000.
        updatefiledatenew(p, sqldatetosdate("2000-01-01 00:00:00"), sqldatetosdate("2000-01-01 00:00:00"));

        ASSERT_TRUE(getfiledate(p, "pic"));
        EXPECT_EQ(filedates.creationdate, (DateValue{2015, 1, 1, 8, 0, 0}));
        EXPECT_EQ(filedates.modificationdate, (DateValue{2015, 1, 2, 9, 30, 0}));
        EXPECT_EQ(filedates.exifdate, (DateValue{2016, 7, 8, 10, 11, 12}));
        EXPECT_EQ(filedates.exiftest, "good");

        QProcess exiftool;
        // Started by name through the search path, so the reading does not depend on the resources
        // folder or on the engine's own long-lived process.
        exiftool.start("exiftool", {"-time:all", "-s", "-G1", p});
        ASSERT_TRUE(exiftool.waitForFinished(60000));
        const QString out = QString::fromUtf8(exiftool.readAllStandardOutput());
        // The file date carries an offset, +01:00 because Berlin is on winter time on 2 January.
        // EXIF dates have no zone and must print exactly as given.
        EXPECT_TRUE(out.contains(QRegularExpression(R"(FileModifyDate\s*: 2015:01:02 09:30:00\+01:00)"))) << out.toStdString();
        for (const char* tag : {"DateTimeOriginal", "CreateDate", "ModifyDate"})
            EXPECT_TRUE(out.contains(QRegularExpression(QString(R"(\[IFD0\]|\[ExifIFD\])") + R"(\s*)" + tag + R"(\s*: 2016:07:08 10:11:12)")))
                << tag << "\n" << out.toStdString();
    }
}

namespace {

// The tags a JPEG's EXIF write owns: the four XMP dates and the native dates reconciled with them,
// and, where a camera keeps the dates again in IFD1, its copy.
const QStringList kWrittenJpegTags{"[XMP-exif] DateTimeOriginal", "[XMP-exif] DateTimeDigitized", "[XMP-tiff] DateTime",
                                   "[XMP-iptcCore] DateCreated", "[ExifIFD] DateTimeOriginal", "[ExifIFD] CreateDate",
                                   "[IFD0] ModifyDate"};
const QStringList kOwnedJpegTags = kWrittenJpegTags + QStringList{"[IFD1] ModifyDate"};

void expectOnlyOwnedDatesChanged(const QMap<QString, QString>& before, const QString& path) {
    const QMap<QString, QString> after = fixtures::metadataDump(path);
    ASSERT_FALSE(after.isEmpty());
    for (const QString& tag : fixtures::changedTags(before, after))
        EXPECT_TRUE(kOwnedJpegTags.contains(tag)) << tag.toStdString() << ": " << before.value(tag).toStdString()
                                                  << " -> " << after.value(tag).toStdString();
    for (const QString& tag : kWrittenJpegTags) EXPECT_EQ(after.value(tag), kDate) << tag.toStdString();
}

struct stat statOf(const QString& path) {
    // Zeroed so that a failed stat gives a defined result. stat follows a symbolic link, so a
    // link's path yields the target's inode.
    struct stat st {};
    ::stat(path.toUtf8().constData(), &st);
    return st;
}

// A memory-card-like file system for the test's lifetime: ramfs takes no extended attributes
// and keeps no birth time. Needs the right to mount.
class ScopedRamfs {
public:
    explicit ScopedRamfs(const QString& where) : where_(where.toUtf8()) {
        QDir().mkpath(where);
        // mount is refused without the right to it. The object then stays usable but unmounted,
        // and the test has to ask mounted() before it relies on the card.
        mounted_ = ::mount("tarvolen-test", where_.constData(), "ramfs", MS_NOSUID | MS_NODEV, "mode=0755") == 0;
    }
    ~ScopedRamfs() {
        // Detaching takes the mount out of the tree even if something on it is still open. It has
        // to happen before the fixture removes its temporary folder, which holds as long as the
        // object is local to the test.
        if (mounted_) ::umount2(where_.constData(), MNT_DETACH);
    }
    bool mounted() const { return mounted_; }

private:
    QByteArray where_;
    bool mounted_ = false;
};

}  // namespace

TEST_F(DateWriting, OnlyARegularFileIsWrittenALinkToOneIsFollowed) {
    useRealExiftool();
    // A folder named like a photo would have exiftool rewrite every photo inside it.
    for (const char* album : {"album.jpg", "album.heic"}) {
        SCOPED_TRACE(album);
        const QString folder = photo(album), inside = folder + "/inside.jpg";
        ASSERT_TRUE(QDir().mkpath(folder));
        ASSERT_TRUE(fixtures::makeJpegWithExif(inside, "2001:01:01 00:00:00", "2001:01:01 00:00:00"));
        const QByteArray before = contents(inside);
        // The folder's own date is watched too: creating or renaming a file inside would move it
        // even if the photo's bytes came out the same.
        const auto folderDate = fileModificationDate(folder);
        EXPECT_EQ(updateexiftooldatenonstore(folder, kDate, 1), WriteResult::NotAPhoto);
        EXPECT_EQ(updatefiledate(folder, {2015, 1, 1, 8, 0, 0}, {2015, 1, 2, 9, 30, 0}, 0), WriteResult::NotAPhoto);
        EXPECT_EQ(contents(inside), before);
        EXPECT_EQ(fileModificationDate(folder), folderDate);
    }
    const QString pipe = photo("pipe.jpg");
    // Opening a named pipe for reading waits until someone writes to it, so a writer that opened
    // the path before checking its type would hang here instead of failing.
    ASSERT_EQ(mkfifo(pipe.toUtf8().constData(), 0644), 0);
    EXPECT_EQ(updateexiftooldatenonstore(pipe, kDate, 1), WriteResult::NotAPhoto);
    EXPECT_EQ(updatefiledate(pipe, {2015, 1, 1, 8, 0, 0}, {2015, 1, 2, 9, 30, 0}, 0), WriteResult::NotAPhoto);

    const QString target = photo("target.jpg"), link = photo("link.jpg");
    ASSERT_TRUE(fixtures::makeJpegWithExif(target, "2001:01:01 00:00:00", "2001:01:01 00:00:00"));
    ASSERT_TRUE(QFile::link(target, link));
    EXPECT_EQ(updateexiftooldatenonstore(link, kDate, 1), WriteResult::Written);
    EXPECT_EQ(updatefiledate(link, {2015, 1, 1, 8, 0, 0}, {2015, 1, 2, 9, 30, 0}, 0), WriteResult::Written);
    // Renaming a new file over the link's own name would turn it into a regular file and leave the
    // target undated. The write has to act on the file the link leads to.
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(fixtures::exiftoolTag(target, "XMP-exif:DateTimeDigitized"), kDate);
    EXPECT_EQ(fileModificationDate(target), (DateValue{2015, 1, 2, 9, 30, 0}));
}

TEST_F(DateWriting, ATextThatSpellsNoDateIsRefusedAndNothingIsWritten) {
    const QString jpeg = photo("rich.jpg"), heic = photo("a.heic");
    ASSERT_TRUE(fixtures::makeRichJpeg(jpeg));
    ASSERT_TRUE(fixtures::makeTextFile(heic));
    const QByteArray jpegBefore = contents(jpeg);
    // Stricter than sqldatetodate, which would make 2020-03-02 02:02:01 of the fourth text. The
    // last one has the right length of 19 but is shifted by its leading blank, so length alone
    // cannot decide, and "6x" must not count as 6.
    for (const char* text : {"abc", "2021:06:01", "0000:00:00 00:00:00", "2020:02:30 25:61:61", "2021:06:01 12:00:00 x",
                             "2021:13:01 12:00:00", "2021:06:01 12:00:6x", " 2021:06:01 12:00:0"}) {
        SCOPED_TRACE(text);
        EXPECT_EQ(updateexiftooldatenonstore(jpeg, text, 1), WriteResult::BadDate);
        EXPECT_EQ(updateexiftooldatenonstore(heic, text, 1), WriteResult::BadDate);
    }
    EXPECT_EQ(contents(jpeg), jpegBefore);
    EXPECT_TRUE(calls().isEmpty());
    EXPECT_FALSE(writeResultText(WriteResult::BadDate).isEmpty());
    // Any separators still do, as the engine never looks at them.
    EXPECT_EQ(updateexiftooldatenonstore(heic, "2021-06-01T12:00:00", 1), WriteResult::Written);
}

TEST_F(DateWriting, TheExifWriteLeavesTheFileDatesAsTheyWere) {
    // The revert run writes EXIF dates only: it must change no file date.
    useRealExiftool();
    // One case for each way a write can go: a new file swapped in, a rewrite in place forced by a
    // second hard link, the handover to exiftool after the toolkit refuses the packet, and a HEIC.
    struct Case { const char* name; bool heic; bool linked; bool unreadableXmp; };
    const Case cases[] = {
        {"swapped.jpg", false, false, false},
        {"in place.jpg", false, true, false},
        {"by exiftool.jpg", false, false, true},
        {"phone.heic", true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString p = photo(c.name);
        if (c.heic) {
            ASSERT_TRUE(fixtures::makeHeic(p, "2001:01:01 00:00:00"));
        } else if (c.unreadableXmp) {
            ASSERT_TRUE(fixtures::makeJpegWithUnreadableXmp(p));
        } else {
            ASSERT_TRUE(fixtures::makeRichJpeg(p));
        }
        if (c.linked) {
            ASSERT_EQ(::link(p.toUtf8().constData(), (p + ".second name").toUtf8().constData()), 0);
        }
        // Set before the write and far from today. Any of the four ways touches the file, so its
        // modification date would be the present unless it is put back.
        ASSERT_EQ(updatefiledate(p, {2009, 5, 5, 5, 5, 5}, {2010, 6, 6, 6, 6, 6}, 0), WriteResult::Written);

        ASSERT_EQ(updateexiftooldatenonstore(p, kDate, 1), WriteResult::Written);
        EXPECT_EQ(fileModificationDate(p), (DateValue{2010, 6, 6, 6, 6, 6}));
        EXPECT_EQ(fileCreationDate(p), (DateValue{2009, 5, 5, 5, 5, 5}));
        EXPECT_EQ(fixtures::exiftoolTag(p, "EXIF:CreateDate"), kDate);
    }
}

TEST_F(DateWriting, ARichPhotoChangesOnlyInItsDates) {
    useRealExiftool();
    const QString p = photo("camera.jpg");
    ASSERT_TRUE(fixtures::makeRichJpeg(p));
    const auto before = fixtures::metadataDump(p);
    // These three checks make sure the fixture really carries a colour profile, a maker note and a
    // GPS time. Without them the comparison after the write would pass with nothing there to lose.
    ASSERT_TRUE(before.contains("[ICC-header] ProfileVersion") || before.contains("[ICC_Profile] ProfileDescription") ||
                std::any_of(before.keyBegin(), before.keyEnd(), [](const QString& k) { return k.startsWith("[ICC"); }));
    ASSERT_TRUE(before.contains("[ExifIFD] MakerNoteUnknownText"));
    ASSERT_TRUE(before.contains("[GPS] GPSTimeStamp"));
    ASSERT_EQ(updateexiftooldatenonstore(p, kDate, 1), WriteResult::Written);
    // The GPS time is a time tag as well, so a write that clears all times would fail here
    // although the photo's own dates came out right.
    expectOnlyOwnedDatesChanged(before, p);
    EXPECT_TRUE(calls().isEmpty());
}

TEST_F(DateWriting, AnXmpPacketTheToolkitCannotReadIsNeverReplaced) {
    const QString p = photo("odd packet.jpg");
    ASSERT_TRUE(fixtures::makeJpegWithUnreadableXmp(p));
    const QByteArray before = contents(p);
    // The toolkit refuses it; exiftool gets the photo with the usual five arguments.
    EXPECT_EQ(updateexiftooldatenonstore(p, kDate, 1), WriteResult::Written);
    EXPECT_EQ(contents(p), before);
    ASSERT_EQ(calls().size(), 1);
    EXPECT_EQ(calls()[0], (QStringList{p, "-time:all=", "-alldates=" + kDate, "-m", "-overwrite_original_in_place"}));

    useRealExiftool();
    ASSERT_EQ(updateexiftooldatenonstore(p, kDate, 1), WriteResult::Written);
    // Title, rating and keywords live only in the packet the toolkit could not read; replacing it
    // with a fresh one would lose them.
    EXPECT_EQ(fixtures::exiftoolTag(p, "XMP-dc:Title"), QString("Harbour at dusk"));
    EXPECT_EQ(fixtures::exiftoolTag(p, "XMP-xmp:Rating"), QString("4"));
    EXPECT_EQ(fixtures::exiftoolTag(p, "XMP-dc:Subject"), QString("harbour, boats"));
    EXPECT_EQ(fixtures::exiftoolTag(p, "EXIF:CreateDate"), kDate);
}

TEST_F(DateWriting, AHardLinkedPhotoStaysOneFile) {
    useRealExiftool();
    const QString p = photo("linked.jpg"), other = photo("other name.jpg");
    ASSERT_TRUE(fixtures::makeRichJpeg(p));
    ASSERT_EQ(::link(p.toUtf8().constData(), other.toUtf8().constData()), 0);
    const auto before = fixtures::metadataDump(p);
    const ino_t inode = statOf(p).st_ino;
    ASSERT_EQ(updateexiftooldatenonstore(p, kDate, 1), WriteResult::Written);
    // A swap would give this name a new inode and leave the other name on the old, undated photo.
    EXPECT_EQ(statOf(p).st_ino, inode);
    EXPECT_EQ(statOf(other).st_ino, inode);
    EXPECT_EQ(statOf(p).st_nlink, 2u);
    // Read through the second name, though the write was made through the first: both still lead
    // to the same data.
    expectOnlyOwnedDatesChanged(before, other);
    EXPECT_EQ(QDir(photos).entryList(QDir::Files | QDir::Hidden).size(), 2);
}

// A user who may write another user's photo but may not set its file times: neither writer
// touches it (an EXIF write would move its modification date to now for good), and both say
// why. The superuser may set them, and the photo keeps its owner.
TEST_F(DateWriting, APhotoOfAnotherOwnerInAFolderTheUserMayWriteKeepsItsOwner) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root to give the photo another owner and to act as another user";
    const QString p = photo("theirs.jpg");
    ASSERT_TRUE(fixtures::makeJpegWithExif(p, "2001:01:01 00:00:00", "2001:01:01 00:00:00"));
    constexpr uid_t kOwner = 12345, kUser = 65534;
    ASSERT_EQ(chown(p.toUtf8().constData(), kOwner, kOwner), 0);
    // Anyone may write the bytes, but setting chosen file times takes the owner or the superuser.
    // That gap between the two rights is what the test is about.
    ASSERT_EQ(chmod(p.toUtf8().constData(), 0666), 0);
    ASSERT_EQ(chmod(photos.toUtf8().constData(), 0777), 0);
    for (const QString& d : {dir.path(), resources, resources + "/exiftool"}) chmod(d.toUtf8().constData(), 0755);
    ASSERT_TRUE(setFileModificationDate(p, {2005, 5, 5, 5, 5, 5}));
    const QByteArray bytes = contents(p);
    const struct stat before = statOf(p);

    // Giving up root cannot be taken back in a process, so it is done in a child and the test
    // itself stays root for the second half.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The group goes first: once the user id is changed, the right to change the group is
        // gone.
        if (setresgid(kUser, kUser, kUser) != 0 || setresuid(kUser, kUser, kUser) != 0) _exit(250);
        if (access(photos.toUtf8().constData(), W_OK) != 0 || !exiftoolPresent()) _exit(251);
        const WriteResult exif = updateexiftooldatenonstore(p, kDate, 1);
        const WriteResult dates = updatefiledate(p, {2015, 1, 1, 8, 0, 0}, {2015, 1, 2, 9, 30, 0}, 0);
        // Both results travel in one exit status, the first as sixteens and the second as ones: 3
        // and 5 would give 53. Each value has to stay below 16, and no pair may reach 250 or 251.
        // _exit skips the exit handlers copied from the parent.
        _exit(int(exif) * 16 + int(dates));
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == 251) GTEST_SKIP() << "the temporary folder is out of the other user's reach";
    EXPECT_EQ(WEXITSTATUS(status) / 16, int(WriteResult::TimesLocked));
    EXPECT_EQ(WEXITSTATUS(status) % 16, int(WriteResult::TimesLocked));
    EXPECT_EQ(contents(p), bytes);
    // Seconds and nanoseconds are compared: setting the time back after a write to whole seconds
    // only would still be noticed.
    EXPECT_EQ(statOf(p).st_mtim.tv_sec, before.st_mtim.tv_sec);
    EXPECT_EQ(statOf(p).st_mtim.tv_nsec, before.st_mtim.tv_nsec);
    // With no buffer getxattr only reports the size, or -1 when the attribute is missing. The
    // refused call must not have stored a creation date first.
    EXPECT_FALSE(getxattr(p.toUtf8().constData(), kCreationDateAttribute, nullptr, 0) > 0);

    // Now as root, which may set the times, so the same photo is written. A swapped-in file would
    // belong to root unless its owner is carried over.
    EXPECT_EQ(updateexiftooldatenonstore(p, kDate, 1), WriteResult::Written);
    EXPECT_EQ(statOf(p).st_mtim.tv_sec, before.st_mtim.tv_sec);
    EXPECT_EQ(statOf(p).st_uid, kOwner);
    EXPECT_EQ(statOf(p).st_gid, kOwner);
    EXPECT_EQ(fixtures::exiftoolTag(p, "XMP-exif:DateTimeDigitized"), kDate);
}

TEST_F(DateWriting, OnAFileSystemWithoutExtendedAttributesTheJpegIsWrittenInPlace) {
    ScopedRamfs card(photo("card"));
    if (!card.mounted()) GTEST_SKIP() << "cannot mount a ramfs here";
    const QString p = photo("card/DCIM_0001.JPG");
    ASSERT_TRUE(fixtures::makeRichJpeg(p));
    const auto before = fixtures::metadataDump(p);
    // With no attributes to carry over, a swap would lose things silently, so the same inode is
    // expected after the write.
    const ino_t inode = statOf(p).st_ino;
    ASSERT_EQ(updateexiftooldatenonstore(p, kDate, 1), WriteResult::Written);
    EXPECT_TRUE(calls().isEmpty());  // not through exiftool, whose -time:all= drops GPS and IPTC dates
    EXPECT_EQ(statOf(p).st_ino, inode);
    expectOnlyOwnedDatesChanged(before, p);
    EXPECT_EQ(QDir(photo("card")).entryList(QDir::Files | QDir::Hidden), QStringList{"DCIM_0001.JPG"});
    // Such a file system has nowhere to keep a creation date, and says so.
    EXPECT_EQ(updatefiledate(p, {2015, 1, 1, 8, 0, 0}, {2015, 1, 2, 9, 30, 0}, 0), WriteResult::NoCreationDate);
    // NoCreationDate is a partial result, not a refusal: the modification date has landed all the
    // same, and callers must not take it for an untouched file.
    EXPECT_EQ(fileModificationDate(p), (DateValue{2015, 1, 2, 9, 30, 0}));
}

// Memory cards through FUSE (exfat-fuse ignores a time left out of the call): the modification
// date lands all the same, the EXIF write leaves it, and the creation date, which has nowhere to
// go, is reported as such.
TEST_F(DateWriting, OnAMemoryCardTheModificationDateLandsAndTheLostCreationDateIsReported) {
    useRealExiftool();
    EXPECT_EQ(writeResultText(WriteResult::NoCreationDate), "the creation date cannot be kept on this file system");
    // Collected rather than skipped at once, so that one kind of card that cannot be made does not
    // keep the other from being tested.
    QStringList skipped;
    for (const auto kind : {ScopedMemoryCard::Kind::Exfat, ScopedMemoryCard::Kind::Fat}) {
        const QString folder = photo(kind == ScopedMemoryCard::Kind::Fat ? "fat" : "exfat");
        ScopedMemoryCard card(folder, kind);
        if (!card.mounted()) {
            skipped << card.why();
            continue;
        }
        const QString jpeg = folder + "/DCIM_001.JPG", heic = folder + "/IMG_0002.HEIC";
        ASSERT_TRUE(fixtures::makeJpegWithExif(jpeg, "2001:01:01 00:00:00", "2001:01:01 00:00:00"));
        ASSERT_TRUE(fixtures::makeHeic(heic, "2001:01:01 00:00:00"));
        for (const QString& p : {jpeg, heic}) {
            SCOPED_TRACE(p.toStdString());
            EXPECT_EQ(updatefiledate(p, {2015, 1, 1, 8, 0, 0}, {2015, 1, 2, 9, 30, 0}, 0), WriteResult::NoCreationDate);
            EXPECT_EQ(fileModificationDate(p), (DateValue{2015, 1, 2, 9, 30, 0}));
            // The file dates go first and the EXIF write second, which is the order that would
            // expose an EXIF write moving the modification date.
            EXPECT_EQ(updateexiftooldatenonstore(p, kDate, 1), WriteResult::Written);
            EXPECT_EQ(fileModificationDate(p), (DateValue{2015, 1, 2, 9, 30, 0}));
            EXPECT_EQ(fixtures::exiftoolTag(p, "EXIF:DateTimeOriginal"), kDate);
        }
    }
    if (!skipped.isEmpty()) GTEST_SKIP() << "card not made here: " << skipped.join("; ").toStdString();
}

TEST_F(DateWriting, LeftoversOfAKilledWriteDoNotBlockTheNext) {
    useRealExiftool();
    const QString heic = photo("killed.heic"), jpeg = photo("killed.jpg");
    ASSERT_TRUE(fixtures::makeHeic(heic, "2001:01:01 00:00:00"));
    ASSERT_TRUE(fixtures::makeJpegWithExif(jpeg, "2001:01:01 00:00:00", "2001:01:01 00:00:00"));
    // exiftool refuses to start on a photo while a temporary file of this name exists, so one left
    // by a killed run would block the photo for good. The second name is the in-process swap's
    // own.
    ASSERT_TRUE(fixtures::makeTextFile(heic + "_exiftool_tmp", "half a photo"));
    ASSERT_TRUE(fixtures::makeTextFile(photo(".killed.jpg.tarvolen-new"), "half a photo"));
    EXPECT_EQ(updateexiftooldatenonstore(heic, kDate, 1), WriteResult::Written);
    EXPECT_EQ(updateexiftooldatenonstore(jpeg, kDate, 1), WriteResult::Written);
    EXPECT_EQ(fixtures::exiftoolTag(heic, "EXIF:CreateDate"), kDate);
    EXPECT_EQ(fixtures::exiftoolTag(jpeg, "EXIF:CreateDate"), kDate);
    // Only the two photos remain: the leftovers are cleared away, not just worked around.
    EXPECT_EQ(QDir(photos).entryList(QDir::Files | QDir::Hidden), (QStringList{"killed.heic", "killed.jpg"}));
}

TEST_F(DateWriting, AToolStartedDuringASwapInheritsNoPhotoFile) {
    // The stand-in lists what it inherited while other workers swap JPEGs in.
    const QString inherited = dir.filePath("inherited.txt");
    ASSERT_TRUE(fixtures::makeRecordingExiftool(
        resources, 0, "for f in /proc/$$/fd/*; do readlink \"$f\"; done >> '" + inherited + "'"));
    ASSERT_TRUE(fixtures::makeJpegWithExif(photo("p0.jpg"), "", "2001:01:01 00:00:00", QSize(640, 480)));
    for (int i = 1; i < 4; ++i) ASSERT_TRUE(QFile::copy(photo("p0.jpg"), photo(QString("p%1.jpg").arg(i))));
    ASSERT_TRUE(fixtures::makeTextFile(photo("a.heic")));
    std::atomic<bool> done{false};
    std::vector<std::thread> swappers;
    for (int w = 0; w < 3; ++w)
        swappers.emplace_back([&, w] {
            for (int i = 0; !done; ++i)
                updateexiftooldatenonstore(photo(QString("p%1.jpg").arg(w)), QString("2020:05:%1 10:00:00").arg(i % 28 + 10), w + 1);
        });
    for (int i = 0; i < 40; ++i) {
        updateexiftooldatenonstore(photo("a.heic"), kDate, 4);
        endExiftoolOfThisThread();  // each write a fresh start, in the middle of the swaps
    }
    done = true;
    for (auto& t : swappers) t.join();
    const QString seen = QString::fromUtf8(contents(inherited));
    // Without this an empty listing, from a snippet that never ran, would pass the next check.
    ASSERT_FALSE(seen.isEmpty());
    EXPECT_FALSE(seen.contains(photos)) << seen.toStdString();
}

TEST_F(DateWriting, ADamagedBoxHeaderIsRefusedQuicklyByTheReadAndTheWrite) {
    const QString jpeg = photo("damaged.jpg");
    ASSERT_TRUE(fixtures::makeDamagedBoxFile(jpeg));
    QElapsedTimer timer;
    timer.start();
    // The statement runs in a child process, so an endless walk through the damaged header can be
    // cut off. alarm ends the child by a signal after 10 seconds, which does not count as exit
    // code 0. The child must both mark the date bad and hand the photo over exactly once.
    EXPECT_EXIT(
        {
            alarm(10);
            const bool read = getfiledate(jpeg, "pic") && filedates.exiftest == "bad";
            // The toolkit refuses it, so exiftool is asked, as for any JPEG the toolkit cannot open.
            const bool written = updateexiftooldatenonstore(jpeg, kDate, 1) == WriteResult::Written;
            std::exit(read && written && calls().size() == 1 ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
    // Tighter than the alarm: finishing after 6 seconds would satisfy the child but not this.
    EXPECT_LT(timer.elapsed(), 5000);
}

namespace {

// The process ids the stand-in recorded, one per photo it was given.
QStringList recordedPids(const QString& file) {
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts);
}

// Signal 0 sends nothing and only asks whether the process exists. Ending takes a moment, so it is
// asked every 20 ms for up to 5 seconds. An ended child that nobody has waited for still exists,
// so this also checks that it was collected.
bool processGone(const QString& pid) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (std::chrono::steady_clock::now() < deadline) {
        if (::kill(pid_t(pid.toInt()), 0) != 0) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

}  // namespace

TEST_F(DateWriting, EachThreadSendsItsHeicsToOneLongLivedExiftool) {
    const QString pids = dir.filePath("pids.txt");
    ASSERT_TRUE(fixtures::makeRecordingExiftool(resources, 0, "echo $$ >> '" + pids + "'"));
    for (const char* name : {"a.heic", "b.heic", "c.heic"}) ASSERT_TRUE(fixtures::makeTextFile(photo(name)));
    for (const char* name : {"a.heic", "b.heic"}) EXPECT_EQ(updateexiftooldatenonstore(photo(name), kDate, 1), WriteResult::Written);
    // A second thread needs a process of its own and has to end it itself. Joining before the ids
    // are read keeps the third line this thread's.
    std::thread other([&] {
        EXPECT_EQ(updateexiftooldatenonstore(photo("c.heic"), kDate, 2), WriteResult::Written);
        endExiftoolOfThisThread();
    });
    other.join();
    const QStringList seen = recordedPids(pids);
    ASSERT_EQ(seen.size(), 3);
    EXPECT_EQ(seen[0], seen[1]);
    EXPECT_NE(seen[0], seen[2]);
    EXPECT_TRUE(processGone(seen[2]));
    // Every photo still shows its five arguments.
    ASSERT_EQ(calls().size(), 3);
    // The first argument, the photo, differs from call to call and is left out of the comparison.
    for (const QStringList& call : calls()) EXPECT_EQ(call.mid(1), (QStringList{"-time:all=", "-alldates=" + kDate, "-m", "-overwrite_original_in_place"}));

    // Ended, the next write starts another.
    EXPECT_EQ(::kill(pid_t(seen[0].toInt()), 0), 0);
    endExiftoolOfThisThread();
    EXPECT_TRUE(processGone(seen[0]));
    EXPECT_EQ(updateexiftooldatenonstore(photo("a.heic"), kDate, 1), WriteResult::Written);
    // A fourth line with another id: ending the process leaves the thread able to write, at the
    // price of a new start.
    ASSERT_EQ(recordedPids(pids).size(), 4);
    EXPECT_NE(recordedPids(pids)[3], seen[0]);
}

TEST_F(DateWriting, AnExiftoolThatDiesIsStartedAgainForThePhoto) {
    const QString once = dir.filePath("died once");
    ASSERT_TRUE(fixtures::makeRecordingExiftool(resources, 0, "[ -e '" + once + "' ] || { touch '" + once + "'; kill -9 $$; }"));
    ASSERT_TRUE(fixtures::makeTextFile(photo("a.heic")));
    EXPECT_EQ(updateexiftooldatenonstore(photo("a.heic"), kDate, 1), WriteResult::Written);
    EXPECT_TRUE(QFile::exists(once));
    EXPECT_EQ(calls().size(), 2);  // sent again to the new one
    // The restarted process has to be good for further photos, not only for the repeated one.
    EXPECT_EQ(updateexiftooldatenonstore(photo("a.heic"), kDate, 1), WriteResult::Written);
}

TEST_F(DateWriting, TheLongLivedExiftoolsEndWithTheProgram) {
    useRealExiftool();
    const QString heic = photo("a.heic");
    ASSERT_TRUE(fixtures::makeHeic(heic, "2001:01:01 00:00:00"));
    // The statement runs in a fresh run of this test, with a folder of its own: the file it
    // leaves its exiftool's id in is named by the first run.
    if (!qEnvironmentVariableIsSet("TARVOLEN_TEST_PID_FILE")) qputenv("TARVOLEN_TEST_PID_FILE", dir.filePath("exiftool pid").toUtf8());
    const QString pidFile = qEnvironmentVariable("TARVOLEN_TEST_PID_FILE");
    // Saved to be put back below, since the flag applies to the whole test program. The threadsafe
    // style starts the program anew for the death test, which matters because threads are used
    // inside the statement.
    const std::string style = GTEST_FLAG_GET(death_test_style);
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child process first lets a worker write and end, then writes from its main thread. Linux
    // lists a thread's child processes under /proc, and the main thread's id equals the process
    // id. That list is saved before exiting, so the parent can check afterwards that the exiftool
    // is gone.
    EXPECT_EXIT(
        {
            std::thread worker([&] { updateexiftooldatenonstore(heic, kDate, 1); });
            worker.join();  // a worker's exiftool ends with its thread
            const bool written = updateexiftooldatenonstore(heic, kDate, 2) == WriteResult::Written;
            QFile children("/proc/self/task/" + QString::number(getpid()) + "/children");
            const bool listed = children.open(QIODevice::ReadOnly) && fixtures::makeTextFile(pidFile, children.readAll().trimmed());
            std::exit(written && listed ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
    // Flag and variable are both reset, or later death tests and a repeated run of this one would
    // start from them.
    GTEST_FLAG_SET(death_test_style, style);
    qunsetenv("TARVOLEN_TEST_PID_FILE");
    QFile f(pidFile);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QStringList children = QString::fromUtf8(f.readAll()).split(' ', Qt::SkipEmptyParts);
    ASSERT_EQ(children.size(), 1);  // the main thread's; the worker's had ended
    EXPECT_TRUE(processGone(children[0]));
}

TEST_F(DateWriting, ANameWithALineBreakIsWrittenByAStartOfItsOwn) {
    // An argument line cannot carry it to the long-lived exiftool.
    useRealExiftool();
    // The long-lived exiftool reads one argument per line, so this name would arrive there as two.
    // The write must fall back to passing it as a real process argument.
    const QString p = photo("two\nlines.heic");
    ASSERT_TRUE(fixtures::makeHeic(p, "2001:01:01 00:00:00"));
    EXPECT_EQ(updateexiftooldatenonstore(p, kDate, 1), WriteResult::Written);
    EXPECT_EQ(fixtures::exiftoolTag(p, "EXIF:CreateDate"), kDate);
    EXPECT_EQ(QDir(photos).entryList(QDir::Files | QDir::Hidden), QStringList{"two\nlines.heic"});
}

namespace {

// Truncating first matters to the tests that shorten a photo: the old tail would otherwise stay
// behind the new bytes.
bool writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

}  // namespace

// A real camera's maker note, whose offsets readers adjust or which holds a tag twice, reads the
// same after the write, also where the EXIF block has to take dates it lacked.
TEST_F(DateWriting, ARealCameraPhotoKeepsItsMakerNote) {
    const struct {
        QString path;
        const char* makerNoteTag;
    } cameras[] = {
        {fixtures::cameraPhotoPath(), "[Canon] CanonFirmwareVersion"},
        {fixtures::realPhotoPath("canon-powershot-g2.jpg"), "[Canon] CanonFirmwareVersion"},
        {fixtures::realPhotoPath("nikon-d1x.jpg"), "[Nikon] LensFStops"},
        {fixtures::realPhotoPath("olympus-e-10.jpg"), "[Olympus] SpecialMode"},
    };
    useRealExiftool();
    for (const auto& camera : cameras) {
        if (!QFileInfo::exists(camera.path)) GTEST_SKIP() << "no camera photo at " << camera.path.toStdString();
        for (const QStringList& removed : {QStringList{}, QStringList{"-IFD0:ModifyDate=", "-ExifIFD:DateTimeOriginal="}}) {
            SCOPED_TRACE((QFileInfo(camera.path).fileName() + " " + removed.join(' ')).toStdString());
            const QString p = photo("IMG_0001.JPG");
            QFile::remove(p);
            ASSERT_TRUE(QFile::copy(camera.path, p));
            ASSERT_TRUE(QFile::setPermissions(p, QFile::ReadOwner | QFile::WriteOwner));
            if (!removed.isEmpty()) {
                ASSERT_TRUE(fixtures::runExiftool(p, removed));
            }
            const auto before = fixtures::metadataDump(p);
            ASSERT_TRUE(before.contains(camera.makerNoteTag));
            ASSERT_EQ(updateexiftooldatenonstore(p, kDate, 1), WriteResult::Written);
            expectOnlyOwnedDatesChanged(before, p);
            EXPECT_FALSE(fixtures::exiftoolTag(p, "ExifTool:Warning").value_or("").contains("maker notes offsets"));
            EXPECT_EQ(QDir(photos).entryList(QDir::Files | QDir::Hidden), QStringList{"IMG_0001.JPG"});
        }
    }
}

// A JPEG with XMP and no EXIF: its packet keeps its text (empty properties too) and its length,
// and the EXIF block it gets holds the dates and what the picture itself says, none of its XMP.
TEST_F(DateWriting, AnXmpOnlyJpegKeepsItsPacketAndGainsNothingButDates) {
    useRealExiftool();
    const QString p = photo("xmp only.jpg");
    const QByteArray packet =
        "<?xpacket begin=\"\xef\xbb\xbf\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>\n"
        "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">\n"
        "<rdf:Description rdf:about=\"\" xmlns:xmp=\"http://ns.adobe.com/xap/1.0/\" "
        "xmlns:exif=\"http://ns.adobe.com/exif/1.0/\" xmlns:tiff=\"http://ns.adobe.com/tiff/1.0/\" "
        "xmlns:photoshop=\"http://ns.adobe.com/photoshop/1.0/\" xmp:Label=\"\" xmp:CreatorTool=\"Scanner 2\" "
        "exif:DateTimeOriginal=\"2001-01-01T00:00:00.50+02:00\" tiff:ImageWidth=\"64\">\n"
        "<photoshop:Instructions></photoshop:Instructions>\n<exif:DateTimeDigitized>2001-01-01T00:00:00</exif:DateTimeDigitized>\n"
        "</rdf:Description></rdf:RDF></x:xmpmeta>\n" +
        QByteArray(2000, ' ') + "\n<?xpacket end=\"w\"?>";
    ASSERT_TRUE(fixtures::makeJpeg(p));
    ASSERT_TRUE(fixtures::insertXmpPacket(p, packet));
    const qint64 size = QFileInfo(p).size();
    const auto before = fixtures::metadataDump(p);
    ASSERT_EQ(updateexiftooldatenonstore(p, kDate, 1), WriteResult::Written);
    const auto after = fixtures::metadataDump(p);
    for (const QString& tag : fixtures::changedTags(before, after))
        EXPECT_TRUE(kOwnedJpegTags.contains(tag) || tag.startsWith("[IFD0]") || tag.startsWith("[ExifIFD]") ||
                    tag == "[File] ExifByteOrder")
            << tag.toStdString() << " -> " << after.value(tag).toStdString();
    EXPECT_EQ(fixtures::exiftoolTag(p, "Validate"), QString("OK"));
    const QByteArray now = contents(p);
    EXPECT_TRUE(now.contains("xmp:Label=\"\"")) << "an empty property was dropped";
    EXPECT_TRUE(now.contains("<photoshop:Instructions></photoshop:Instructions>"));
    EXPECT_TRUE(now.contains("xmp:CreatorTool=\"Scanner 2\""));
    EXPECT_EQ(fixtures::exiftoolTag(p, "XMP-exif:DateTimeOriginal"), kDate);
    EXPECT_EQ(fixtures::exiftoolTag(p, "EXIF:CreateDate"), kDate);
    EXPECT_EQ(fixtures::exiftoolTag(p, "EXIF:ExifImageWidth"), QString("64"));
    EXPECT_EQ(fixtures::exiftoolTag(p, "EXIF:ExifImageHeight"), QString("48"));
    // The packet took the change within its padding; the new EXIF block is all that grew.
    const qint64 exifSegment = qint64(now.indexOf("http://ns.adobe.com/xap/1.0/")) - 4 - 2;
    EXPECT_EQ(QFileInfo(p).size() - exifSegment, size);
}

// A photo cut short (a write killed before these safeguards, a card pulled out) is never written
// over as if it were whole, by either route.
TEST_F(DateWriting, ACutPhotoIsNotWrittenOver) {
    for (const char* name : {"cut.jpg", "cut.heic"}) {
        SCOPED_TRACE(name);
        const QString p = photo(name);
        ASSERT_TRUE(QString(name).endsWith("heic") ? fixtures::makeHeic(p, "2001:01:01 00:00:00")
                                                   : fixtures::makeJpegWithExif(p, "2001:01:01 00:00:00", ""));
        const QByteArray whole = contents(p);
        // Keeps the first two thirds, 6000 of 9000 bytes: the start with its metadata looks
        // healthy and only the end is missing.
        ASSERT_TRUE(writeFile(p, whole.left(whole.size() * 2 / 3)));
        EXPECT_EQ(updateexiftooldatenonstore(p, kDate, 1), WriteResult::TornPhoto);
        EXPECT_EQ(contents(p), whole.left(whole.size() * 2 / 3));
    }
    // The HEIC is refused as well before exiftool is asked, so the check does not rely on the tool
    // noticing the cut.
    EXPECT_TRUE(calls().isEmpty());
}

// What a write killed halfway left (the photo half written, its flushed copy beside it) is put
// back by the next access of the photo: the date read, or the next write.
TEST_F(DateWriting, AWriteKilledHalfwayIsUndoneByTheNextAccess) {
    useRealExiftool();
    for (const bool byWrite : {false, true}) {
        SCOPED_TRACE(byWrite ? "write" : "read");
        const QString p = photo("half.jpg");
        QFile::remove(p);
        ASSERT_TRUE(fixtures::makeJpegWithExif(p, "2001:01:01 00:00:00", "2001:01:01 00:00:00"));
        ASSERT_TRUE(setFileModificationDate(p, DateValue{2010, 1, 1, 0, 0, 0}));
        const QByteArray old = contents(p);
        // Made while the photo is still whole and already has its 2010 date, as both are expected
        // back below.
        saveRecoveryCopy(p, old);
        ASSERT_TRUE(writeFile(swapFilePath(p), old.left(100)));  // a swap killed before its rename
        QByteArray torn = old;
        // Blanks out 64 bytes in the middle and then drops the last 10, so the photo is damaged
        // inside as well as too short, like a rewrite that stopped partway.
        torn.replace(torn.size() / 2, 64, QByteArray(64, '\0'));
        ASSERT_TRUE(writeFile(p, torn.left(torn.size() - 10)));
        if (byWrite) {
            // Written alone would not show that the photo was restored first, so the picture is
            // decoded as well.
            EXPECT_EQ(updateexiftooldatenonstore(p, kDate, 1), WriteResult::Written);
            EXPECT_EQ(fixtures::exiftoolTag(p, "EXIF:CreateDate"), kDate);
            EXPECT_TRUE(QImage(p).width() > 0);
        } else {
            ASSERT_TRUE(getfiledate(p, "pic"));
            EXPECT_EQ(filedates.exifdate, (DateValue{2001, 1, 1, 0, 0, 0}));
            EXPECT_EQ(contents(p), old);
        }
        // Tearing the file moved its date to the present, so 2010 has to come back with the
        // recovery. In the write case it must then survive the write too.
        EXPECT_EQ(fileModificationDate(p), (DateValue{2010, 1, 1, 0, 0, 0}));
        // Neither the recovery copy nor the half-made swap file may stay beside the photo.
        EXPECT_EQ(QDir(photos).entryList(QDir::Files | QDir::Hidden), QStringList{"half.jpg"});
    }
}

// On a full card or disk no route cuts the photo: it stays as it was and the write says so. On
// the cards the JPEG is rewritten in place, on ext4 (which keeps the creation date in an
// attribute) a new file is swapped in; the HEIC goes through exiftool everywhere.
TEST_F(DateWriting, OnAFullCardOrDiskThePhotoStaysAsItWas) {
    useRealExiftool();
    ASSERT_TRUE(fixtures::makeRichJpeg(photo("rich.jpg")));
    ASSERT_TRUE(fixtures::makeHeic(photo("h.heic"), "2001:01:01 00:00:00"));
    QStringList skipped;
    for (const auto& [name, kind] : kCardMedia) {
        SCOPED_TRACE(name);
        ScopedMemoryCard card(photo(QString("card-") + name), kind, 8);
        if (!card.mounted()) {
            skipped << QString("no %1 image: %2").arg(name, card.why());
            continue;
        }
        const QString jpeg = card.folder() + "/IMG_0001.JPG", heic = card.folder() + "/IMG_0002.HEIC";
        ASSERT_TRUE(QFile::copy(photo("rich.jpg"), jpeg) && QFile::copy(photo("h.heic"), heic));
        // Its attribute written while there is room, the swap is open to the JPEG on ext4.
        EXPECT_EQ(keepCreationDate(jpeg), kind == ScopedMemoryCard::Kind::Ext4);
        const QByteArray jpegBefore = contents(jpeg), heicBefore = contents(heic);
        {
            QFile filler(card.folder() + "/filler");
            ASSERT_TRUE(filler.open(QIODevice::WriteOnly));
            const QByteArray block(64 * 1024, 'x');
            while (filler.write(block) == block.size() && filler.flush()) {
            }
            const QByteArray small(512, 'x');
            while (filler.write(small) == small.size() && filler.flush()) {
            }
        }
        EXPECT_EQ(updateexiftooldatenonstore(jpeg, kDate, 1), WriteResult::NoRoom);
        EXPECT_EQ(updateexiftooldatenonstore(heic, kDate, 1), WriteResult::NoRoom);
        EXPECT_EQ(contents(jpeg), jpegBefore);
        EXPECT_EQ(contents(heic), heicBefore);
        const auto filesOnCard = [&] {
            QStringList files = QDir(card.folder()).entryList(QDir::Files | QDir::Hidden);
            files.sort();
            return files;
        };
        const QStringList left = filesOnCard();
        EXPECT_EQ(left, (QStringList{"IMG_0001.JPG", "IMG_0002.HEIC", "filler"}));
        // Room for a new file but not for the photo: the write stops partway and is undone.
        const QString filler = card.folder() + "/filler";
        ASSERT_TRUE(QFile::resize(filler, QFileInfo(filler).size() - jpegBefore.size() / 2));
        EXPECT_EQ(updateexiftooldatenonstore(jpeg, kDate, 1), WriteResult::NoRoom);
        EXPECT_EQ(contents(jpeg), jpegBefore);
        EXPECT_EQ(filesOnCard(), left);
        QFile::remove(filler);
        EXPECT_EQ(updateexiftooldatenonstore(jpeg, kDate, 1), WriteResult::Written);
        EXPECT_EQ(fixtures::exiftoolTag(jpeg, "EXIF:CreateDate"), kDate);
    }
    if (!skipped.isEmpty()) GTEST_SKIP() << skipped.join("; ").toStdString();
}

namespace {

QByteArray exiftoolOutput(const QStringList& arguments) {
    QProcess exiftool;
    exiftool.start("exiftool", arguments);
    if (!exiftool.waitForFinished(120000)) return {};
    return exiftool.readAllStandardOutput();
}

// Every tag exiftool reads, as stored (-n), each time it is there (a tag held twice counts
// twice), and the warnings its reading gives. The file's own, exiftool's and the computed tags are
// left out, and so are the owned dates and the offsets of pictures, which may move with them.
QStringList unownedTagLines(const QString& path) {
    static const QStringList movingOffsets{"ThumbnailOffset", "PreviewImageStart", "MPImageStart"};
    QStringList lines;
    for (const QString& line : QString::fromUtf8(exiftoolOutput({"-a", "-G1", "-s", "-n", path})).split(u'\n')) {
        const qsizetype colon = line.indexOf(" : ");
        const QString key = line.left(colon).simplified();
        if (colon < 0 || key.startsWith("[File]") || key.startsWith("[System]") ||
            (key.startsWith("[ExifTool]") && key != "[ExifTool] Warning") || key.startsWith("[Composite]") ||
            kOwnedJpegTags.contains(key) || movingOffsets.contains(key.section(' ', 1)))
            continue;
        lines << line;
    }
    std::sort(lines.begin(), lines.end());
    return lines;
}

// The pictures a photo holds besides its own: as exiftool extracts them, every one of a name (it
// finds some whose offsets are off), and the bytes their offsets and lengths point at.
QList<QByteArray> embeddedPictures(const QString& path) {
    QList<QByteArray> pictures;
    for (const char* tag : {"-ThumbnailImage", "-PreviewImage", "-MPImage2"}) pictures << exiftoolOutput({"-a", "-b", tag, path});
    const QByteArray file = contents(path);
    const QString places = QString::fromUtf8(exiftoolOutput(
        {"-a", "-s", "-n", "-ThumbnailOffset", "-ThumbnailLength", "-PreviewImageStart", "-PreviewImageLength", path}));
    const QRegularExpression place(R"((?:ThumbnailOffset|PreviewImageStart)\s*: (\d+)\n\w+Length\s*: (\d+))");
    for (auto it = place.globalMatch(places); it.hasNext();) {
        const auto m = it.next();
        pictures << file.mid(m.captured(1).toLongLong(), m.captured(2).toLongLong());
    }
    return pictures;
}

QStringList validationWarnings(const QString& path) {
    QStringList warnings = QString::fromUtf8(exiftoolOutput({"-validate", "-warning", "-a", "-s", path})).split(u'\n');
    warnings.removeIf([](const QString& w) { return !w.startsWith("Warning"); });
    return warnings;
}

// A photo that had no EXIF block gains a whole one: its tags are new, and nothing else.
void expectPictureAndTagsKept(const QString& p, const QStringList& tags, const QList<QByteArray>& pictures,
                              bool exifBlockMade = false) {
    const QStringList after = unownedTagLines(p);
    for (const QString& line : tags)
        if (!after.contains(line)) ADD_FAILURE() << "lost or changed: " << line.toStdString();
    for (const QString& line : after)
        if (!tags.contains(line) && !(exifBlockMade && (line.startsWith("[IFD0]") || line.startsWith("[ExifIFD]"))))
            ADD_FAILURE() << "new or changed: " << line.toStdString();
    EXPECT_EQ(embeddedPictures(p), pictures);
}

QByteArray jpegSegment(char marker, const QByteArray& payload) {
    const int length = int(payload.size()) + 2;
    return QByteArray("\xff", 1) + marker + char(length >> 8) + char(length & 0xff) + payload;
}

// The photo's first segment of the marker taken out.
QByteArray takeSegment(QByteArray& jpeg, char marker) {
    const qsizetype at = jpeg.indexOf(QByteArray("\xff", 1) + marker);
    const qsizetype length = (qsizetype(uchar(jpeg[at + 2])) << 8) | uchar(jpeg[at + 3]);
    const QByteArray segment = jpeg.mid(at, length + 2);
    jpeg.remove(at, length + 2);
    return segment;
}

}  // namespace

// Real photos whose metadata a date write could break: maker-note previews beyond the EXIF
// segment, which a new XMP segment after it would move away from their offsets, and XMP packets
// laid out by other writers, which the write edits as they stand. Only the dates change.
TEST_F(DateWriting, RealPhotosChangeOnlyInTheirDates) {
    useRealExiftool();
    struct Case {
        const char* name;
        const char* atRisk;
    };
    const Case cases[] = {
        {"sony-slt-a55v.jpg", "a preview the maker note addresses from the TIFF header, at the end of the file"},
        {"minolta-dimage-s404.jpg", "a maker-note preview after the picture"},
        {"minolta-dimage-7hi.jpg", "a maker-note preview after the picture"},
        {"xmp-empty-properties.jpg", "empty XMP properties (and no EXIF block)"},
        {"xmp-rating.jpg", "an XMP property held twice, in descriptions of their own"},
        {"canon-eos-7d.jpg", "the name of the toolkit that wrote the XMP"},
        {"canon-eos-d60.jpg", "descriptions about a uuid, which a new description would contradict"},
        {"fujifilm-finepix-s2pro.jpg", "descriptions about a uuid, which a new description would contradict"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + ": " + c.atRisk);
        const QString p = photo(c.name);
        ASSERT_TRUE(QFile::copy(fixtures::realPhotoPath(c.name), p));
        ASSERT_TRUE(QFile::setPermissions(p, QFile::ReadOwner | QFile::WriteOwner));
        const QStringList tags = unownedTagLines(p);
        const QList<QByteArray> pictures = embeddedPictures(p);
        const QStringList warnings = validationWarnings(p);
        const bool hadExif = fixtures::exiftoolTag(p, "EXIF:ExifVersion").has_value();

        ASSERT_EQ(updateexiftooldatenonstore(p, kDate, 1), WriteResult::Written);
        expectPictureAndTagsKept(p, tags, pictures, !hadExif);
        const auto dump = fixtures::metadataDump(p);
        for (const QString& tag : kWrittenJpegTags) EXPECT_EQ(dump.value(tag), kDate) << tag.toStdString();
        for (const QString& w : validationWarnings(p)) EXPECT_TRUE(warnings.contains(w)) << "new: " << w.toStdString();
        ASSERT_TRUE(getfiledate(p, "pic"));
        EXPECT_EQ(filedates.exifdate, (DateValue{2021, 6, 1, 12, 0, 0}));
        EXPECT_EQ(filedates.exiftest, "good");
    }
}

namespace {

// The JPEG with the segment inserted after the first whose payload begins with the header; the
// MPF index, where the segment goes after it, is mended to point at its pictures again.
QByteArray withSegmentAfter(QByteArray jpeg, const QByteArray& header, const QByteArray& segment) {
    const auto u16 = [&](qsizetype at, bool little) {
        const unsigned a = uchar(jpeg[at]), b = uchar(jpeg[at + 1]);
        return little ? a | (b << 8) : (a << 8) | b;
    };
    const auto u32 = [&](qsizetype at, bool little) {
        const quint32 a = u16(at, little), b = u16(at + 2, little);
        return little ? a | (b << 16) : (a << 16) | b;
    };
    for (qsizetype at = 2; at + 4 < jpeg.size() && uchar(jpeg[at + 1]) != 0xda;) {
        const qsizetype end = at + 2 + u16(at + 2, false);
        if (jpeg.mid(at + 4, header.size()) != header) {
            at = end;
            continue;
        }
        if (header == QByteArray("MPF\0", 4)) {
            const qsizetype tiff = at + 8;
            const bool little = jpeg[tiff] == 'I';
            const qsizetype ifd = tiff + u32(tiff + 4, little);
            for (unsigned i = 0; i < u16(ifd, little); ++i) {
                const qsizetype e = ifd + 2 + 12 * i;
                if (u16(e, little) != 0xb002) continue;
                for (quint32 k = 0; k < u32(e + 4, little); k += 16) {
                    const qsizetype offsetAt = tiff + u32(e + 8, little) + k + 8;
                    const quint32 offset = u32(offsetAt, little);
                    if (offset == 0) continue;
                    const quint32 moved = offset + quint32(segment.size());
                    for (int b = 0; b < 4; ++b) jpeg[offsetAt + b] = char(moved >> (little ? 8 * b : 24 - 8 * b));
                }
            }
        }
        return jpeg.insert(end, segment);
    }
    return {};
}

}  // namespace

// An XMP packet without room for the dates, between a pointer and the picture it addresses (a
// maker note's preview, from the TIFF header; the MPF index's second picture, from its own),
// cannot grow without moving the picture away from its offset: it is left as it was, and the
// result says so. Where the EXIF block would have to grow too, nothing is written.
TEST_F(DateWriting, WhatWouldMoveAPictureIsLeftAsItWas) {
    useRealExiftool();
    const QByteArray packet = "<?xpacket begin='\xef\xbb\xbf' id='W5M0MpCehiHzreSzNTczkc9d'?><x:xmpmeta xmlns:x='adobe:ns:meta/'>"
                              "<rdf:RDF xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'><rdf:Description rdf:about='' "
                              "xmlns:xmp='http://ns.adobe.com/xap/1.0/' xmp:Rating='3'/></rdf:RDF></x:xmpmeta><?xpacket end='w'?>";
    const QByteArray header = QByteArray(kJpegXmpHeader) + '\0';
    const qsizetype length = 2 + header.size() + packet.size();
    const QByteArray segment = QByteArray("\xff\xe1", 2) + char(length >> 8) + char(length & 0xff) + header + packet;
    struct Case {
        const char* photo;
        QByteArray after;  // the header of the segment the packet follows
        QStringList removed;
        WriteResult result;
    };
    const Case cases[] = {
        {"sony-slt-a55v.jpg", QByteArray("Exif\0\0", 6), {}, WriteResult::XmpKept},
        // Its EXIF block would grow by a copy of IFD0.
        {"sony-slt-a55v.jpg", QByteArray("Exif\0\0", 6), {"-IFD0:ModifyDate="}, WriteResult::DatesKept},
        {"apple-iphone-13-pro.jpg", QByteArray("MPF\0", 4), {}, WriteResult::XmpKept},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.photo) + " " + c.removed.join(' ').toStdString());
        const QString p = photo("photo.jpg");
        QFile::remove(p);
        ASSERT_TRUE(QFile::copy(fixtures::realPhotoPath(c.photo), p));
        ASSERT_TRUE(QFile::setPermissions(p, QFile::ReadOwner | QFile::WriteOwner));
        if (!c.removed.isEmpty()) {
            ASSERT_TRUE(fixtures::runExiftool(p, c.removed));
        }
        const QByteArray bytes = withSegmentAfter(contents(p), c.after, segment);
        ASSERT_FALSE(bytes.isEmpty());
        ASSERT_TRUE(writeFile(p, bytes));
        const qsizetype segmentAt = bytes.indexOf(segment);
        const QStringList tags = unownedTagLines(p);
        const QList<QByteArray> pictures = embeddedPictures(p);
        ASSERT_FALSE(pictures[1].isEmpty() && pictures[2].isEmpty());

        EXPECT_EQ(updateexiftooldatenonstore(p, kDate, 1), c.result);
        const QByteArray after = contents(p);
        EXPECT_EQ(after.mid(segmentAt, segment.size()), segment);
        EXPECT_EQ(after.size(), bytes.size());
        expectPictureAndTagsKept(p, tags, pictures);
        EXPECT_FALSE(fixtures::exiftoolTag(p, "XMP-exif:DateTimeOriginal"));
        if (c.result == WriteResult::DatesKept) {
            EXPECT_EQ(after, bytes);
        } else {
            EXPECT_EQ(fixtures::exiftoolTag(p, "ExifIFD:DateTimeOriginal"), kDate);
            ASSERT_TRUE(getfiledate(p, "pic"));
            EXPECT_EQ(filedates.exifdate, (DateValue{2021, 6, 1, 12, 0, 0}));
        }
        EXPECT_NE(writeResultText(c.result), writeResultText(WriteResult::Written));
        EXPECT_NE(writeResultText(c.result), writeResultText(WriteResult::ExifDatesKept));
    }
}

// Where the date read never looks (an EXIF block in another kind of segment, segments after the
// point where the read stops), the writer does not look either: what is read afterwards is what
// was written, and the bytes the read passes by stay as they were. Where the read's walk is not
// followed here, what it reads afterwards is checked.
TEST_F(DateWriting, TheWriterTakesTheSegmentsTheReadTakes) {
    useRealExiftool();
    const QByteArray sixEmptyComments = jpegSegment('\xfe', {}).repeated(6);  // the read stops after them
    const QByteArray packet = "<?xpacket begin=\"\xef\xbb\xbf\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>"
                              "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF "
                              "xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\"><rdf:Description "
                              "rdf:about=\"\" xmlns:dc=\"http://purl.org/dc/elements/1.1/\"><dc:format>image/jpeg"
                              "</dc:format></rdf:Description></rdf:RDF></x:xmpmeta><?xpacket end=\"w\"?>";
    const QByteArray xmpSegment = jpegSegment('\xe1', QByteArray("http://ns.adobe.com/xap/1.0/", 29) + packet);
    // An IPTC block split in two: the read joins them before it judges them.
    const auto split = [](const QByteArray& photoshop) {
        const QByteArray header("Photoshop 3.0", 14), data = photoshop.mid(4 + 14);
        return jpegSegment('\xed', header + data.left(data.size() / 2)) + jpegSegment('\xed', header + data.mid(data.size() / 2));
    };
    struct Case {
        const char* name;
        std::function<QByteArray(const QByteArray& exif, const QByteArray& photoshop)> segments;  // after SOI and JFIF
        QByteArray passedBy;  // bytes the read does not take, kept
    };
    const QByteArray exifInAppFive = "the EXIF segment as an APP5 one";
    const Case cases[] = {
        {"EXIF in an APP5 segment of the JPEG extensions",
         [](const QByteArray& exif, const QByteArray&) { return QByteArray(exif).replace(1, 1, "\xf5"); }, exifInAppFive},
        {"EXIF after the read stops", [&](const QByteArray& exif, const QByteArray&) { return sixEmptyComments + exif; }, {}},
        {"XMP after the read stops",
         [&](const QByteArray& exif, const QByteArray&) { return exif + sixEmptyComments + xmpSegment; }, xmpSegment},
        {"a marker without a length before the EXIF",
         [](const QByteArray& exif, const QByteArray&) { return QByteArray("\xff\xd0", 2) + exif; }, {}},
        {"an IPTC block in two segments", [&](const QByteArray& exif, const QByteArray& photoshop) { return split(photoshop) + exif; }, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString p = photo("crafted.jpg");
        ASSERT_TRUE(fixtures::makeJpegWithExif(p, "2001:01:01 00:00:00", "2001:01:01 00:00:00"));
        ASSERT_TRUE(fixtures::runExiftool(p, {"-IPTC:Keywords=harbour"}));
        QByteArray jpeg = contents(p);
        const QByteArray exif = takeSegment(jpeg, '\xe1'), photoshop = takeSegment(jpeg, '\xed');
        const qsizetype afterJfif = 4 + ((qsizetype(uchar(jpeg[4])) << 8) | uchar(jpeg[5]));
        const QByteArray segments = c.segments(exif, photoshop);
        jpeg.insert(afterJfif, segments);
        ASSERT_TRUE(writeFile(p, jpeg));
        const QByteArray passedBy = c.passedBy == exifInAppFive ? segments : c.passedBy;

        ASSERT_EQ(updateexiftooldatenonstore(p, kDate, 1), WriteResult::Written);
        const auto read = readfiledates(p);
        ASSERT_TRUE(read);
        EXPECT_EQ(read->exiftest, "good");
        EXPECT_EQ(read->exifdate, sqldatetodate(kDate));
        EXPECT_TRUE(contents(p).contains(passedBy));
        XmpFiles files(p, kXmpUnknownFormat, 0);
        XmpMeta meta;
        files.getXmp(meta);
        EXPECT_EQ(meta.property(kXmpNsExif, "DateTimeOriginal"), QString("2021-06-01T12:00:00"));
        // The toolkit's route wrote it: exiftool would have named itself in the packet.
        EXPECT_FALSE(fixtures::exiftoolTag(p, "XMP-x:XMPToolkit").value_or("").contains("ExifTool"));
        QFile::remove(p);
    }
}

// A whole photo with stray bytes between two segments (a segment's marker lost) is written like
// any other; one cut short in the middle of a segment is still refused.
TEST_F(DateWriting, StrayBytesBetweenSegmentsAreSkipped) {
    useRealExiftool();
    const QString p = photo("stray.jpg");
    ASSERT_TRUE(fixtures::makeJpegWithExif(p, "2001:01:01 00:00:00", "2001:01:01 00:00:00"));
    QByteArray jpeg = contents(p);
    const qsizetype quantisation = jpeg.indexOf(QByteArray("\xff\xdb", 2));
    jpeg.insert(quantisation, QByteArray("\x00\x0e" "Adobe\x00\x64\x80\x00\x00\x00\x01", 14));
    ASSERT_TRUE(writeFile(p, jpeg));
    const QImage picture(p);
    ASSERT_FALSE(picture.isNull());
    const auto before = fixtures::metadataDump(p);
    ASSERT_EQ(updateexiftooldatenonstore(p, kDate, 1), WriteResult::Written);
    expectOnlyOwnedDatesChanged(before, p);
    EXPECT_EQ(QImage(p), picture);
    ASSERT_TRUE(getfiledate(p));
    EXPECT_EQ(filedates.exifdate, sqldatetodate(kDate));
    EXPECT_TRUE(calls().isEmpty());
}

// A JPEG without EXIF gets a block a validator takes as whole, each of its tags told by the photo
// itself, and moves nothing a second picture's offsets count on.
TEST_F(DateWriting, ANewExifBlockHoldsWhatTheFrameSaysAndValidates) {
    useRealExiftool();
    const struct {
        const char* photo;
        QStringList made;  // exiftool arguments that make it a JPEG without EXIF
        QString colourSpace;
    } cases[] = {
        {"sony-fd100-no-exif.jpg", {}, "sRGB"},
        {"apple-iphone-13-pro.jpg", {"-EXIF:all="}, "Uncalibrated"},  // a Display P3 profile of its own
    };
    const auto binary = [](const QString& path, const char* tag) {
        QProcess p;
        p.start("exiftool", {"-b", QString("-") + tag, path});
        p.waitForFinished(60000);
        return p.readAllStandardOutput();
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.photo);
        const QString p = photo("IMG_0002.JPG");
        QFile::remove(p);
        ASSERT_TRUE(QFile::copy(fixtures::realPhotoPath(c.photo), p));
        ASSERT_TRUE(QFile::setPermissions(p, QFile::ReadOwner | QFile::WriteOwner));
        if (!c.made.isEmpty()) {
            ASSERT_TRUE(fixtures::runExiftool(p, c.made));
        }
        ASSERT_FALSE(fixtures::exiftoolTag(p, "EXIF:ExifVersion"));
        const QByteArray secondPicture = binary(p, "MPImage2");
        const auto validation = fixtures::exiftoolTag(p, "Validate");
        const QImage picture(p);

        ASSERT_EQ(updateexiftooldatenonstore(p, kDate, 1), WriteResult::Written);
        EXPECT_EQ(fixtures::exiftoolTag(p, "Validate"), validation);
        EXPECT_EQ(binary(p, "MPImage2"), secondPicture);
        EXPECT_EQ(QImage(p), picture);
        EXPECT_EQ(fixtures::exiftoolTag(p, "ExifIFD:ExifImageWidth"), QString::number(picture.width()));
        EXPECT_EQ(fixtures::exiftoolTag(p, "ExifIFD:ExifImageHeight"), QString::number(picture.height()));
        EXPECT_EQ(fixtures::exiftoolTag(p, "ExifIFD:ColorSpace"), c.colourSpace);
        // JFIF's density where it gives one, EXIF's 72 dpi where it gives an aspect ratio only.
        const QString jfifUnit = fixtures::exiftoolTag(p, "JFIF:ResolutionUnit").value_or("None");
        EXPECT_EQ(fixtures::exiftoolTag(p, "IFD0:XResolution"),
                  jfifUnit == "None" ? QString("72") : fixtures::exiftoolTag(p, "JFIF:XResolution"));
        EXPECT_EQ(fixtures::exiftoolTag(p, "IFD0:ResolutionUnit"), jfifUnit == "cm" ? QString("cm") : QString("inches"));
        EXPECT_EQ(fixtures::exiftoolTag(p, "ExifIFD:CreateDate"), kDate);
    }
}

// A camera whose maker note addresses its preview beyond the EXIF segment: a date the block
// lacks would make the block longer and move the preview, so the EXIF dates are left as they
// were, byte for byte, and the result says so.
TEST_F(DateWriting, AnExifBlockThatPointsPastItsEndIsNeverLengthened) {
    useRealExiftool();
    const auto exifSegment = [](const QByteArray& jpeg) {
        const qsizetype at = jpeg.indexOf(QByteArray("Exif\0\0", 6)) - 4;
        return jpeg.mid(at, ((qsizetype(uchar(jpeg[at + 2])) << 8) | uchar(jpeg[at + 3])) + 2);
    };
    for (const char* camera : {"minolta-dimage-s404.jpg", "minolta-dimage-7hi.jpg", "sony-slt-a55v.jpg"}) {
        SCOPED_TRACE(camera);
        const QString p = photo("PICT0001.JPG");
        QFile::remove(p);
        ASSERT_TRUE(QFile::copy(fixtures::realPhotoPath(camera), p));
        ASSERT_TRUE(QFile::setPermissions(p, QFile::ReadOwner | QFile::WriteOwner));
        ASSERT_TRUE(fixtures::runExiftool(p, {"-ExifIFD:CreateDate="}));
        const QByteArray before = exifSegment(contents(p));
        EXPECT_EQ(updateexiftooldatenonstore(p, kDate, 1), WriteResult::ExifDatesKept);
        EXPECT_EQ(exifSegment(contents(p)), before);
        EXPECT_EQ(fixtures::exiftoolTag(p, "XMP-exif:DateTimeOriginal"), kDate);
    }
}

// A card with room for the recovery copy and not a cluster more, or one cluster short of it. The
// FAT driver takes a write past its last free cluster and flushes it without an error; read past
// the page cache, the file is cut. The photo ends whole on the disk (new, or as it was with the
// write saying so) and nothing is left beside it.
TEST_F(DateWriting, OnACardWithRoomForTheCopyAloneThePhotoEndsWholeOnTheDisk) {
    useRealExiftool();
    // No XMP yet, so the write adds a packet; noise makes it a few megabytes.
    ASSERT_TRUE(makeNoiseJpeg(photo("source.jpg"), QSize(2600, 2000), 7));
    const QByteArray source = contents(photo("source.jpg"));
    ASSERT_TRUE(QFile::copy(photo("source.jpg"), photo("grown.jpg")));
    ASSERT_EQ(updateexiftooldatenonstore(photo("grown.jpg"), kDate, 1), WriteResult::Written);
    const qint64 growth = QFileInfo(photo("grown.jpg")).size() - source.size();
    ASSERT_GT(growth, 200);

    struct Case {
        const char* what;
        bool growthFits;    // in the slack of the photo's last cluster
        int clustersShort;  // of the room the copy takes
    };
    const Case cases[] = {
        {"the growth fits the last cluster", true, 0},
        {"the growth needs one more cluster", false, 0},
        {"the copy is a cluster short", true, 1},
    };
    QStringList skipped;
    for (const auto& [name, kind] : kCardMedia) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(name) + ": " + c.what);
            ScopedMemoryCard card(photo(QString("card-") + name), kind, 24);
            if (!card.mounted()) {
                skipped << QString("no %1 image: %2").arg(name, card.why());
                break;
            }
            struct statvfs fs {};
            ASSERT_EQ(::statvfs(QFile::encodeName(card.folder()).constData(), &fs), 0);
            const qint64 cluster = qint64(fs.f_frsize);
            ASSERT_GT(cluster, growth + 100);
            // A comment brings the photo's last cluster to the slack wanted.
            const qint64 slack = c.growthFits ? growth + 100 : growth - 100;
            const qint64 size = (source.size() / cluster + 2) * cluster - slack;
            const qint64 comment = size - source.size() - 4;
            QByteArray bytes = source;
            bytes.insert(2, QByteArray("\xff\xfe", 2) + char((comment + 2) >> 8) + char((comment + 2) & 0xff) +
                                QByteArray(comment, 'c'));
            ASSERT_EQ(bytes.size(), size);
            const QString jpeg = card.folder() + "/IMG_0001.JPG", filler = card.folder() + "/filler";
            ASSERT_TRUE(writeFile(jpeg, bytes));
            // Written in one go: the FAT driver frees a cluster too many when a file is cut.
            const qint64 room = (size + cluster - 1) / cluster - c.clustersShort;
            ASSERT_EQ(::statvfs(QFile::encodeName(card.folder()).constData(), &fs), 0);
            ASSERT_TRUE(writeFile(filler, QByteArray((qint64(fs.f_bavail) - room) * cluster - 1, 'x')));
            ASSERT_EQ(::statvfs(QFile::encodeName(card.folder()).constData(), &fs), 0);
            if (c.clustersShort == 0) ASSERT_EQ(qint64(fs.f_bavail), room);
            else ASSERT_LE(qint64(fs.f_bavail), room);

            const WriteResult result = updateexiftooldatenonstore(jpeg, kDate, 1);
            QStringList files = QDir(card.folder()).entryList(QDir::Files | QDir::Hidden);
            files.sort();
            EXPECT_EQ(files, (QStringList{"IMG_0001.JPG", "filler"}));
            // ext4 swaps in a new file, which needs room for a whole photo beside the old one.
            if (c.growthFits && c.clustersShort == 0 && kind != ScopedMemoryCard::Kind::Ext4) {
                EXPECT_EQ(result, WriteResult::Written);
                EXPECT_TRUE(photoLooksWhole(onDisk(jpeg)));
                EXPECT_EQ(onDisk(jpeg).size(), size + growth);
                EXPECT_EQ(fixtures::exiftoolTag(jpeg, "EXIF:CreateDate"), kDate);
            } else {
                EXPECT_EQ(result, WriteResult::NoRoom);
                EXPECT_EQ(onDisk(jpeg), bytes);
            }
        }
    }
    if (!skipped.isEmpty()) GTEST_SKIP() << skipped.join("; ").toStdString();
}

// A write that cannot be made says why, and exiftool's error is not blamed for what it did not
// do: a card with room for the recovery copy but not for the new photo exiftool writes beside
// the old one, and a folder the user may not write (no copy can be kept there, so neither route
// writes).
TEST_F(DateWriting, AWriteThatCannotBeMadeSaysWhy) {
    useRealExiftool();
    ASSERT_TRUE(makeNoiseJpeg(photo("noise.jpg"), QSize(900, 700), 11));
    ASSERT_TRUE(fixtures::makeHeicFromJpeg(photo("noise.heic"), photo("noise.jpg")));
    const QByteArray heicBytes = contents(photo("noise.heic"));
    ASSERT_GT(heicBytes.size(), 100 * 1024);

    QStringList skipped;
    for (const auto& [name, kind] : kCardMedia) {
        SCOPED_TRACE(name);
        ScopedMemoryCard card(photo(QString("card-") + name), kind, 16);
        if (!card.mounted()) {
            skipped << QString("no %1 image: %2").arg(name, card.why());
            continue;
        }
        const QString heic = card.folder() + "/IMG_0002.HEIC";
        ASSERT_TRUE(writeFile(heic, heicBytes));
        struct statvfs fs {};
        ASSERT_EQ(::statvfs(QFile::encodeName(card.folder()).constData(), &fs), 0);
        const qint64 free = qint64(fs.f_bavail) * qint64(fs.f_frsize);
        ASSERT_TRUE(writeFile(card.folder() + "/filler", QByteArray(free - heicBytes.size() * 3 / 2, 'x')));
        EXPECT_EQ(updateexiftooldatenonstore(heic, kDate, 1), WriteResult::NoRoom);
        EXPECT_EQ(onDisk(heic), heicBytes);
        QStringList files = QDir(card.folder()).entryList(QDir::Files | QDir::Hidden);
        files.sort();
        EXPECT_EQ(files, (QStringList{"IMG_0002.HEIC", "filler"}));
    }

    {
        SCOPED_TRACE("a folder the user may not write");
        setResourcesFolderOverride(resources);  // the recording stand-in: exiftool must not run
        const QString folder = photo("locked");
        QDir().mkpath(folder);
        const QString jpeg = folder + "/a.jpg", heic = folder + "/b.heic";
        ASSERT_TRUE(QFile::copy(photo("noise.jpg"), jpeg) && QFile::copy(photo("noise.heic"), heic));
        ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0555), 0);
        {
            ScopedWithoutPermissionOverride user;
            if (!user.active()) {
                skipped << "the right to pass over permissions cannot be dropped here";
            } else {
                for (const QString& p : {jpeg, heic}) {
                    const QByteArray before = contents(p);
                    EXPECT_EQ(updateexiftooldatenonstore(p, kDate, 1), WriteResult::FolderNotWritable) << p.toStdString();
                    EXPECT_EQ(contents(p), before);
                }
                EXPECT_TRUE(calls().isEmpty());
            }
        }
        ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0755), 0);
        QStringList files = QDir(folder).entryList(QDir::Files | QDir::Hidden);
        files.sort();
        EXPECT_EQ(files, (QStringList{"a.jpg", "b.heic"}));
    }
    EXPECT_EQ(writeResultText(WriteResult::FolderNotWritable), "not written: the folder cannot be written");
    if (!skipped.isEmpty()) GTEST_SKIP() << skipped.join("; ").toStdString();
}

// What a killed write left is settled by what the photo is now, under whichever name it is
// reached: a photo as the write would have left it, or whole from exiftool, keeps its bytes; a
// torn one gets its copy back; one that another program changed since is left as it is and its
// copy kept, with a notice. A copy an older version of the program left (it records nothing) is
// put back only over a photo that is cut short.
TEST_F(DateWriting, WhatAKilledWriteLeftIsSettledByWhatThePhotoIsNow) {
    useRealExiftool();
    ASSERT_TRUE(fixtures::makeJpegWithExif(photo("source.jpg"), "2001:01:01 00:00:00", "2001:01:01 00:00:00", QSize(320, 240)));
    const QByteArray old = contents(photo("source.jpg"));
    ASSERT_TRUE(QFile::copy(photo("source.jpg"), photo("written.jpg")));
    ASSERT_EQ(updateexiftooldatenonstore(photo("written.jpg"), kDate, 1), WriteResult::Written);
    const QByteArray written = contents(photo("written.jpg"));
    // Another program's edit, in place.
    const auto edited = [&](const QByteArray& bytes) {
        EXPECT_TRUE(writeFile(photo("edit.jpg"), bytes));
        EXPECT_TRUE(fixtures::runExiftool(photo("edit.jpg"), {"-Artist=someone else"}));
        return contents(photo("edit.jpg"));
    };
    const QByteArray torn = unfinishedWriteHead() + written.mid(16, written.size() / 2) + old.mid(16 + written.size() / 2);

    enum class Copy { OfThisWrite, OfExiftool, OfAnOlderVersion };
    enum class Then { Old, AsItIs };
    struct Case {
        const char* what;
        Copy copy;
        QByteArray now;
        bool exiftoolFileLeft;
        Then then;
        bool kept;
    };
    const Case cases[] = {
        {"killed once the new photo was whole", Copy::OfThisWrite, written, false, Then::AsItIs, false},
        {"changed by another program since", Copy::OfThisWrite, edited(written), false, Then::AsItIs, true},
        {"killed halfway", Copy::OfThisWrite, torn, false, Then::Old, false},
        {"killed before it touched the photo", Copy::OfThisWrite, old, false, Then::Old, false},
        {"exiftool finished on its way out", Copy::OfExiftool, edited(old), false, Then::AsItIs, false},
        {"exiftool killed while it copied", Copy::OfExiftool, written.left(written.size() / 2) + old.mid(written.size() / 2),
         true, Then::Old, false},
        {"an older version's copy, the photo cut short", Copy::OfAnOlderVersion, old.left(old.size() * 2 / 3), false,
         Then::Old, false},
        {"an older version's copy, the photo changed since", Copy::OfAnOlderVersion, edited(old), false, Then::AsItIs,
         true},
    };
    QStringList notices;
    setKeptCopyNotice([&](const QString& p, const QString& copy) { notices << QFileInfo(p).fileName() + " " + QFileInfo(copy).fileName(); });
    const QString registry = applicationSupportFolder() + "/unfinished writes";
    for (const Case& c : cases) {
        for (const bool throughOtherName : {false, true}) {
            // An older version kept no note of a photo's other names.
            if (throughOtherName && c.copy == Copy::OfAnOlderVersion) continue;
            SCOPED_TRACE(std::string(c.what) + (throughOtherName ? ", reached through its other name" : ""));
            notices.clear();
            const QString folder = photo("settle"), p = folder + "/IMG_0001.JPG", link = photo("links/IMG_0001.JPG");
            QDir(folder).removeRecursively();
            QDir(photo("links")).removeRecursively();
            QDir().mkpath(folder);
            QDir().mkpath(photo("links"));
            ASSERT_TRUE(writeFile(p, old));
            if (throughOtherName) {
                ASSERT_EQ(::link(QFile::encodeName(p).constData(), QFile::encodeName(link).constData()), 0);
            }
            if (c.copy == Copy::OfThisWrite) saveRecoveryCopy(p, old, &written);
            else if (c.copy == Copy::OfExiftool) saveRecoveryCopy(p, old);
            else ASSERT_TRUE(writeFile(recoveryCopyPath(p), old));
            if (c.exiftoolFileLeft) {
                ASSERT_TRUE(writeFile(p + "_exiftool_tmp", written));
            }
            ASSERT_TRUE(writeFile(p, c.now));

            const QString reached = throughOtherName ? link : p;
            EXPECT_TRUE(getfiledate(reached, "pic"));
            EXPECT_EQ(contents(reached), c.then == Then::Old ? old : c.now);
            QStringList beside = QDir(folder).entryList(QDir::Files | QDir::Hidden);
            beside.sort();
            if (c.kept) {
                EXPECT_EQ(beside, (QStringList{".IMG_0001.JPG.tarvolen-kept", "IMG_0001.JPG"}));
                EXPECT_EQ(contents(folder + "/.IMG_0001.JPG.tarvolen-kept"), old);
                EXPECT_EQ(notices, QStringList{"IMG_0001.JPG .IMG_0001.JPG.tarvolen-kept"});
            } else {
                EXPECT_EQ(beside, QStringList{"IMG_0001.JPG"});
                EXPECT_TRUE(notices.isEmpty());
            }
            EXPECT_TRUE(QDir(registry).isEmpty());
            // Settled once: the next write is made over what the photo is now.
            EXPECT_EQ(updateexiftooldatenonstore(reached, kDate, 1), WriteResult::Written);
            EXPECT_EQ(notices.size(), c.kept ? 1 : 0);
        }
    }
    setKeptCopyNotice({});
}
