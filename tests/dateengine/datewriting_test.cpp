#include "dateengine/datereading.h"
#include "dateengine/datetext.h"
#include "dateengine/datewriting.h"
#include "dateengine/exiftool.h"

#include "platform/filetimes.h"
#include "platform/paths.h"
#include "support/fixtures.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <thread>

namespace {

QByteArray contents(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Each test gets its own HOME and a resources folder of its own; by default the stand-in
// exiftool there only records how it was called.
class DateWriting : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString resources = dir.filePath("resources");
    QString photos = dir.filePath("my photos");

    void SetUp() override {
        fixtures::useHome(dir.filePath("home"));
        QDir().mkpath(photos);
        ASSERT_TRUE(fixtures::makeRecordingExiftool(resources));
        setResourcesFolderOverride(resources);
    }
    void TearDown() override { setResourcesFolderOverride({}); }

    void useRealExiftool() { setResourcesFolderOverride({}); }
    QString photo(const QString& name) const { return photos + "/" + name; }
    QList<QStringList> calls() const { return fixtures::recordedCalls(resources); }
};

const QString kDate = QStringLiteral("2021:06:01 12:00:00");

}  // namespace

TEST_F(DateWriting, TheEndingChoosesTheRoute) {
    struct Case { const char* name; ExifRoute route; };
    const Case cases[] = {
        {"IMG_0001.JPG", ExifRoute::Xmp},  {"img_0001.jpg", ExifRoute::Xmp},      {"scan.JPEG", ExifRoute::Xmp},
        {"x.jfif", ExifRoute::Xmp},        {"x.JPE", ExifRoute::Xmp},             {"IMG_0002.HEIC", ExifRoute::Exiftool},
        {"img_0002.heic", ExifRoute::Exiftool}, {"x.png", ExifRoute::None},      {"x.jpg.bak", ExifRoute::None},
        {"noext", ExifRoute::None},        {"x.tif", ExifRoute::None},
    };
    for (const Case& c : cases) EXPECT_EQ(exifRouteFor(c.name), c.route) << c.name;

    // A JPEG of any of the family's endings is written in-process; HEIC goes to exiftool once.
    for (const char* name : {"IMG_0001.JPG", "scan.JPEG", "x.jfif", "x.JPE"}) {
        ASSERT_TRUE(fixtures::makeJpeg(photo(name)));
        EXPECT_EQ(updateexiftooldatenonstore(photo(name), kDate, 1), WriteResult::Written) << name;
    }
    EXPECT_TRUE(calls().isEmpty());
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

TEST_F(DateWriting, AnExiftoolErrorIsReported) {
    ASSERT_TRUE(fixtures::makeRecordingExiftool(resources, 1));
    ASSERT_TRUE(fixtures::makeTextFile(photo("a.heic")));
    EXPECT_EQ(updateexiftooldatenonstore(photo("a.heic"), kDate, 1), WriteResult::ExiftoolFailed);
}

TEST_F(DateWriting, TheLeftoverCopyGoesAfterTheExiftoolRouteOnly) {
    const QString heic = photo("a.heic"), jpeg = photo("a.jpg");
    ASSERT_TRUE(fixtures::makeTextFile(heic));
    ASSERT_TRUE(fixtures::makeJpeg(jpeg));
    ASSERT_TRUE(fixtures::makeTextFile(heic + "_original"));
    ASSERT_TRUE(fixtures::makeTextFile(jpeg + "_original"));
    EXPECT_EQ(updateexiftooldatenonstore(heic, kDate, 1), WriteResult::Written);
    EXPECT_EQ(updateexiftooldatenonstore(jpeg, kDate, 1), WriteResult::Written);
    EXPECT_FALSE(QFile::exists(heic + "_original"));
    EXPECT_TRUE(QFile::exists(jpeg + "_original"));
}

TEST_F(DateWriting, WithoutExiftoolNothingIsWritten) {
    QFile::remove(resources + "/exiftool/exiftool");
    const QString jpeg = photo("a.jpg"), heic = photo("a.heic");
    ASSERT_TRUE(fixtures::makeJpegWithExif(jpeg, "2001:01:01 00:00:00", "2001:01:01 00:00:00"));
    ASSERT_TRUE(fixtures::makeHeic(heic, "2001:01:01 00:00:00"));
    const QByteArray jpegBefore = contents(jpeg), heicBefore = contents(heic);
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
    ASSERT_EQ(chmod(ro.toUtf8().constData(), 0444), 0);
    const QByteArray before = contents(ro);
    const auto creation = fileCreationDate(ro);

    EXPECT_EQ(updateexiftooldatenonstore(ro, kDate, 1), WriteResult::NotWritable);
    EXPECT_EQ(updatefiledate(ro, {2015, 1, 1, 8, 0, 0}, {2015, 1, 2, 9, 30, 0}, 0), WriteResult::NotWritable);
    EXPECT_EQ(contents(ro), before);
    EXPECT_EQ(fileModificationDate(ro), (DateValue{2010, 1, 1, 0, 0, 0}));
    EXPECT_EQ(fileCreationDate(ro), creation);

    EXPECT_EQ(updateexiftooldatenonstore(photo("gone.heic"), kDate, 1), WriteResult::NoFile);
    EXPECT_EQ(updatefiledate(photo("gone.jpg"), {}, {}, 0), WriteResult::NoFile);
    ASSERT_TRUE(fixtures::makeTextFile(photo("a.heic")));
    EXPECT_EQ(updateexiftooldatenonstore(photo("a.heic"), "", 1), WriteResult::NoDate);
    EXPECT_TRUE(calls().isEmpty());
}

TEST_F(DateWriting, WrittenDatesReadBackThroughTheEngineAndExiftool) {
    useRealExiftool();
    struct Case { const char* name; bool heic; bool exif; };
    const Case cases[] = {
        {"with exif.jpg", false, true},
        {"bare.JPG", false, false},  // no metadata at all: it gets the dates all the same
        {"with exif.heic", true, true},
        {"bare.HEIC", true, false},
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
        ASSERT_TRUE(getfiledate(p, "pic"));
        EXPECT_EQ(filedates.exiftest, "good");
        EXPECT_EQ(filedates.exifdate, (DateValue{2021, 6, 1, 12, 0, 0}));
        for (const char* tag : {"EXIF:DateTimeOriginal", "EXIF:CreateDate", "EXIF:ModifyDate"})
            EXPECT_EQ(fixtures::exiftoolTag(p, tag), kDate) << tag;
        if (!c.heic) {
            for (const char* tag : {"XMP-exif:DateTimeOriginal", "XMP-exif:DateTimeDigitized", "XMP-tiff:DateTime",
                                    "XMP-iptcCore:DateCreated"})
                EXPECT_EQ(fixtures::exiftoolTag(p, tag), kDate) << tag;
            EXPECT_FALSE(QImage(p).isNull());
        }
        EXPECT_FALSE(QFile::exists(p + "_original"));
    }
}

TEST_F(DateWriting, TheXmpSwapKeepsPermissionsAttributesAndCreationDate) {
    const QString jpeg = photo("kept.jpg");
    ASSERT_TRUE(fixtures::makeJpegWithExif(jpeg, "2001:01:01 00:00:00", "2001:01:01 00:00:00"));
    ASSERT_EQ(chmod(jpeg.toUtf8().constData(), 0640), 0);
    ASSERT_EQ(setxattr(jpeg.toUtf8().constData(), "user.note", "mine", 4, 0), 0);
    const auto birth = fileCreationDate(jpeg);  // from the birth time: no attribute yet
    ASSERT_TRUE(birth.has_value());
    struct stat before {};
    ASSERT_EQ(stat(jpeg.toUtf8().constData(), &before), 0);

    ASSERT_EQ(updateexiftooldatenonstore(jpeg, kDate, 1), WriteResult::Written);
    struct stat after {};
    ASSERT_EQ(stat(jpeg.toUtf8().constData(), &after), 0);
    EXPECT_NE(after.st_ino, before.st_ino);  // really swapped
    EXPECT_EQ(after.st_mode & 07777, 0640u);
    char note[8] = {};
    EXPECT_EQ(getxattr(jpeg.toUtf8().constData(), "user.note", note, sizeof note), 4);
    EXPECT_STREQ(note, "mine");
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
        ASSERT_EQ(updatefiledate(p, creation, modification, 0), WriteResult::Written);
        ASSERT_TRUE(getfiledate(p, "pic"));
        EXPECT_EQ(filedates.creationdate, creation);
        EXPECT_EQ(filedates.modificationdate, modification);
    }
    // A creation date after the modification date is set as staged; the later call wins.
    ASSERT_EQ(updatefiledate(p, {2020, 7, 1, 0, 0, 0}, {2019, 7, 1, 0, 0, 0}, 0), WriteResult::Written);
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
    EXPECT_GE(timer.elapsed(), 2 * kDefaultWaitTime);
}

TEST_F(DateWriting, ADateTheFileSystemCannotHoldIsReported) {
    const QString p = photo("far.jpg");
    ASSERT_TRUE(fixtures::makeJpeg(p));
    // ext4 and most others hold modification times only from 1901 to 2446 or 2038.
    EXPECT_EQ(updatefiledate(p, {2015, 1, 1, 8, 0, 0}, {9000, 1, 1, 0, 0, 0}, 0), WriteResult::DateNotTaken);
    EXPECT_EQ(updatefiledate(p, {2015, 1, 1, 8, 0, 0}, {1000, 1, 1, 0, 0, 0}, 0), WriteResult::DateNotTaken);
}

TEST_F(DateWriting, TheCreationDateSetSurvivesTheNextExifWrite) {
    useRealExiftool();
    for (const char* name : {"set.jpg", "set.heic"}) {
        SCOPED_TRACE(name);
        const QString p = photo(name);
        ASSERT_TRUE(QString(name).endsWith("heic") ? fixtures::makeHeic(p, "2001:01:01 00:00:00") : fixtures::makeJpeg(p));
        ASSERT_EQ(updatefiledate(p, {2012, 3, 4, 5, 6, 7}, {2013, 3, 4, 5, 6, 7}, 0), WriteResult::Written);
        EXPECT_EQ(fileCreationDate(p), (DateValue{2012, 3, 4, 5, 6, 7}));
        ASSERT_EQ(updateexiftooldatenonstore(p, kDate, 1), WriteResult::Written);
        EXPECT_EQ(fileCreationDate(p), (DateValue{2012, 3, 4, 5, 6, 7}));
    }
}

TEST_F(DateWriting, WorkersWriteTheirOwnPhotosAtTheSameTime) {
    constexpr int kPhotos = 16;
    ASSERT_TRUE(fixtures::makeJpegWithExif(photo("p0.jpg"), "", "2001:01:01 00:00:00"));
    for (int i = 1; i < kPhotos; ++i) ASSERT_TRUE(QFile::copy(photo("p0.jpg"), photo(QString("p%1.jpg").arg(i))));
    std::vector<std::thread> workers;
    std::atomic<int> written{0};
    for (int w = 0; w < 4; ++w)
        workers.emplace_back([&, w] {
            for (int i = w; i < kPhotos; i += 4) {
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
        updatefiledatenew(p, sqldatetosdate("2000-01-01 00:00:00"), sqldatetosdate("2000-01-01 00:00:00"));

        ASSERT_TRUE(getfiledate(p, "pic"));
        EXPECT_EQ(filedates.creationdate, (DateValue{2015, 1, 1, 8, 0, 0}));
        EXPECT_EQ(filedates.modificationdate, (DateValue{2015, 1, 2, 9, 30, 0}));
        EXPECT_EQ(filedates.exifdate, (DateValue{2016, 7, 8, 10, 11, 12}));
        EXPECT_EQ(filedates.exiftest, "good");

        QProcess exiftool;
        exiftool.start("exiftool", {"-time:all", "-s", "-G1", p});
        ASSERT_TRUE(exiftool.waitForFinished(60000));
        const QString out = QString::fromUtf8(exiftool.readAllStandardOutput());
        EXPECT_TRUE(out.contains(QRegularExpression(R"(FileModifyDate\s*: 2015:01:02 09:30:00\+01:00)"))) << out.toStdString();
        for (const char* tag : {"DateTimeOriginal", "CreateDate", "ModifyDate"})
            EXPECT_TRUE(out.contains(QRegularExpression(QString(R"(\[IFD0\]|\[ExifIFD\])") + R"(\s*)" + tag + R"(\s*: 2016:07:08 10:11:12)")))
                << tag << "\n" << out.toStdString();
    }
}
