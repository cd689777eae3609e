/*
 * Checks what ImageSource reports about a photo: whether it is readable, its size, orientation and
 * EXIF dates, and how many bytes it read to find out. Small files are built in temporary
 * directories, some intact and some damaged, misnamed or not regular files at all. Several tests
 * bound the time or the bytes spent, and one pins down when a finished reading is reused for the
 * next object on the same path. JPEG results are compared with a complete reading by Exiv2, so the
 * expected values there follow the library instead of being written out.
 */
#include "platform/imagesource.h"

#include "platform/exiv2support.h"
#include "platform/jpegedit.h"

#include "support/craftedpictures.h"
#include "support/fixtures.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>
#include <gtest/gtest.h>

TEST(ImageSource, JpegAndHeicGiveSizeOrientationAndExifDate) {
    QTemporaryDir dir;
    const QString jpeg = dir.filePath("a photo.jpg"), heic = dir.filePath("a photo.heic");
    // The two dates differ, so a reader that confuses them is caught: the first must come back as
    // DateTimeOriginal and the second as the digitized date.
    ASSERT_TRUE(fixtures::makeJpegWithExif(jpeg, "2001:01:01 00:00:00", "2019:07:04 18:22:10", QSize(80, 40)));
    // The # makes exiftool take the 6 as the raw number instead of as the descriptive text it
    // normally expects.
    ASSERT_TRUE(fixtures::runExiftool(jpeg, {"-EXIF:Orientation#=6"}));
    ASSERT_TRUE(fixtures::makeHeicFromJpeg(heic, jpeg));
    for (const QString& p : {jpeg, heic}) {
        SCOPED_TRACE(p.toStdString());
        const ImageSource image(p);
        EXPECT_TRUE(image.isReadable());
        EXPECT_EQ(image.isHeic(), p == heic);
        EXPECT_EQ(image.exifDateTimeDigitized(), QString("2019:07:04 18:22:10"));
        EXPECT_EQ(image.exifText("Exif.Photo.DateTimeOriginal"), QString("2001:01:01 00:00:00"));
        EXPECT_EQ(image.orientation(), 6);
        // The exact size is asked of the JPEG alone here; for the HEIC it just has to be
        // non-empty. Exact HEIC sizes are compared in other tests, such as 64 x 48 in the next
        // one.
        if (p == jpeg) {
            EXPECT_EQ(image.pixelSize(), QSize(80, 40));
        }
        EXPECT_FALSE(image.pixelSize().isEmpty());
    }
}

TEST(ImageSource, PhotosWithoutExifAreReadableWithoutProperties) {
    QTemporaryDir dir;
    const QString jpeg = dir.filePath("bare.jpg"), heic = dir.filePath("bare.heic");
    ASSERT_TRUE(fixtures::makeJpeg(jpeg));
    ASSERT_TRUE(fixtures::makeHeic(heic));
    for (const QString& p : {jpeg, heic}) {
        const ImageSource image(p);
        EXPECT_TRUE(image.isReadable());
        EXPECT_FALSE(image.exifDateTimeDigitized().has_value());
        // EXIF orientations run from 1 to 8, so 0 can stand for a photo that records none.
        EXPECT_EQ(image.orientation(), 0);
        EXPECT_EQ(image.pixelSize(), QSize(64, 48));
    }
}

TEST(ImageSource, WhatIsNoImageIsNotReadable) {
    QTemporaryDir dir;
    const QString text = dir.filePath("text.jpg"), truncated = dir.filePath("cut.heic"), jpeg = dir.filePath("j.jpg");
    ASSERT_TRUE(fixtures::makeTextFile(text));
    ASSERT_TRUE(fixtures::makeHeic(dir.filePath("whole.heic")));
    QFile whole(dir.filePath("whole.heic"));
    ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
    // Forty bytes keep the beginning of a real HEIC but drop the rest, so a check of the first
    // bytes alone would not be enough to refuse it.
    ASSERT_TRUE(fixtures::makeTextFile(truncated, whole.read(40)));
    for (const QString& p : {text, truncated, dir.filePath("missing.jpg")}) {
        const ImageSource image(p);
        EXPECT_FALSE(image.isReadable()) << p.toStdString();
        EXPECT_FALSE(image.exifDateTimeDigitized().has_value());
        EXPECT_EQ(image.orientation(), 0);
    }
}

TEST(ImageSource, ADamagedBoxHeaderIsRefusedQuickly) {
    // Exiv2's video parser loops on it and grows without bound; nothing but a JPEG (or PNG)
    // goes to Exiv2, and a HEIC only to libheif.
    QTemporaryDir dir;
    const QString heic = dir.filePath("damaged.heic"), jpeg = dir.filePath("damaged.jpg");
    ASSERT_TRUE(fixtures::makeDamagedBoxFile(heic));
    ASSERT_TRUE(fixtures::makeDamagedBoxFile(jpeg));
    QElapsedTimer timer;
    timer.start();
    // The block runs in a child process. If the parser hangs, the alarm kills the child by a
    // signal, which is not an exit with code 0, so the test fails instead of blocking the whole
    // run. Memory the child takes is also gone with it. Code 0 is reached only when neither file
    // is readable and the JPEG name does not pass for a HEIF.
    EXPECT_EXIT(
        {
            alarm(10);
            std::exit(ImageSource(heic).isReadable() || ImageSource(jpeg).isReadable() || looksLikeHeif(jpeg) ? 1 : 0);
        },
        ::testing::ExitedWithCode(0), "");
    EXPECT_LT(timer.elapsed(), 5000);
}

TEST(ImageSource, APngNamedLikeAJpegStaysReadable) {
    QTemporaryDir dir;
    const QString p = dir.filePath("screenshot.jpg");
    QImage image(30, 20, QImage::Format_RGB32);
    image.fill(Qt::red);
    // The explicit format overrides the .jpg suffix, so the content is PNG and a reader has to go
    // by the bytes, not the name.
    ASSERT_TRUE(image.save(p, "PNG"));
    const ImageSource source(p);
    EXPECT_TRUE(source.isReadable());
    EXPECT_EQ(source.pixelSize(), QSize(30, 20));
}

TEST(ImageSource, APipeOrAFolderIsNoImageAndIsNotWaitedFor) {
    QTemporaryDir dir;
    const QString pipe = dir.filePath("pipe.heic"), folder = dir.filePath("album.jpg");
    // Opening a pipe for reading normally blocks until a writer appears, and none does here. The
    // file type therefore has to be checked before such an open, or this test would hang.
    ASSERT_EQ(mkfifo(pipe.toUtf8().constData(), 0644), 0);
    ASSERT_TRUE(QDir().mkpath(folder));
    for (const QString& p : {pipe, folder}) {
        EXPECT_FALSE(ImageSource(p).isReadable());
        EXPECT_FALSE(looksLikeHeif(p));
    }
}

namespace {

// 1600 x 1200 pixels of noise, which does not compress.
QImage noise(quint32 seed) {
    QImage image(1600, 1200, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<quint32*>(image.scanLine(y));
        // The seed carries over from pixel to pixel and line to line, and its unsigned overflow
        // wraps by definition, so a given seed yields the same picture each time. The OR sets the
        // top byte to 0xff, as Format_RGB32 expects.
        for (int i = 0; i < image.width(); ++i) line[i] = (seed = seed * 1664525u + 1013904223u) | 0xff000000u;
    }
    return image;
}

// A HEIC whose picture is most of the file.
bool makeLargeHeic(const QString& path, const QString& date) {
    // The noise goes through a JPEG first, where exiftool adds the date and orientation before the
    // conversion to HEIC. The chain stops at the first step that fails, and the scratch directory
    // goes away on return.
    QTemporaryDir scratch;
    const QString jpeg = scratch.filePath("noise.jpg");
    return noise(12345).save(jpeg, "JPEG", 95) &&
           fixtures::runExiftool(jpeg, {"-EXIF:CreateDate#=" + date, "-EXIF:Orientation#=6"}) &&
           fixtures::makeHeicFromJpeg(path, jpeg);
}

}  // namespace

TEST(ImageSource, AHeicsPropertiesAreReadWithoutItsPictureData) {
    QTemporaryDir dir;
    const QString p = dir.filePath("large.heic");
    ASSERT_TRUE(makeLargeHeic(p, "2019:07:04 18:22:10"));
    const qint64 size = QFileInfo(p).size();
    // Gives the byte limit below its meaning: fewer than 64,000 bytes read out of more than
    // 500,000 shows that most of the file was left alone.
    ASSERT_GT(size, 500'000);
    const ImageSource image(p);
    EXPECT_TRUE(image.isReadable());
    EXPECT_EQ(image.pixelSize(), QSize(1600, 1200));
    EXPECT_EQ(image.orientation(), 6);
    EXPECT_EQ(image.exifDateTimeDigitized(), QString("2019:07:04 18:22:10"));
    // A count of zero would mean that the answers came from an earlier reading, as the next test
    // shows, and the upper limit would then prove nothing.
    EXPECT_GT(image.bytesRead(), 0);
    EXPECT_LT(image.bytesRead(), 64'000) << "of " << size;
}

TEST(ImageSource, ThePhotoCheckAndTheDateReadShareOneReadingWhileTheFileIsUnchanged) {
    QTemporaryDir dir;
    const QString p = dir.filePath("shared.heic"), other = dir.filePath("other.heic");
    ASSERT_TRUE(fixtures::makeHeic(p, "2019:07:04 18:22:10"));
    ASSERT_TRUE(fixtures::makeHeic(other, "2001:01:01 00:00:00"));
    // This temporary is destroyed at the end of the statement, so the reading has to outlive the
    // object that made it for the next one to report zero bytes.
    EXPECT_GT(ImageSource(p).bytesRead(), 0);
    const ImageSource again(p);
    EXPECT_EQ(again.bytesRead(), 0);
    EXPECT_EQ(again.exifDateTimeDigitized(), QString("2019:07:04 18:22:10"));
    EXPECT_TRUE(again.isReadable());

    // Another photo in between, or a change of the file, means a reading of its own.
    EXPECT_EQ(ImageSource(other).exifDateTimeDigitized(), QString("2001:01:01 00:00:00"));
    // The file has not changed since the free reading above, yet it costs bytes again: the other
    // photo's reading has taken its place.
    EXPECT_GT(ImageSource(p).bytesRead(), 0);
    ASSERT_TRUE(fixtures::runExiftool(p, {"-EXIF:CreateDate#=2020:02:02 02:02:02"}));
    // The line before the edit has just stored a reading with the 2019 date. Reusing it for the
    // changed file would show up both as zero bytes and as the old date.
    const ImageSource changed(p);
    EXPECT_GT(changed.bytesRead(), 0);
    EXPECT_EQ(changed.exifDateTimeDigitized(), QString("2020:02:02 02:02:02"));
}

TEST(ImageSource, AHeicOfManyGridTilesIsCheckedQuickly) {
    // Every tile points at one small coded tile. Past what any camera writes the file is no photo.
    struct Case { int side; bool readable; };
    // A side of 45 means 2025 tiles, which is accepted with a picture of 45 * 16 = 720 pixels each
    // way. A side of 141 means 19881 tiles, which is refused. The test leaves open where between
    // the two the limit lies.
    for (const Case c : {Case{45, true}, Case{141, false}}) {
        SCOPED_TRACE(c.side);
        QTemporaryDir dir;
        const QString p = dir.filePath("tiles.heic");
        ASSERT_TRUE(fixtures::makeTiledHeic(p, QSize(c.side, c.side), "2019:07:04 18:22:10"));
        QElapsedTimer timer;
        timer.start();
        const ImageSource image(p);
        // Sanitizers slow the code down, so those builds skip the time limit but still check the
        // answers.
        if (!fixtures::kSanitized) {
            EXPECT_LT(timer.elapsed(), 500);
        }
        EXPECT_EQ(image.isReadable(), c.readable);
        if (c.readable) {
            EXPECT_EQ(image.pixelSize(), QSize(c.side * 16, c.side * 16));
            EXPECT_EQ(image.exifDateTimeDigitized(), QString("2019:07:04 18:22:10"));
        }
    }
}

namespace {

QByteArray bytesOf(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A short write counts as failure. The file is closed when the function returns, so the next
// reader of the path finds the bytes written out.
bool writeBytes(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

// Builds a JPEG segment: 0xff, the marker, a big-endian length and the payload. The length counts
// its own two bytes but not the marker, so 60000 bytes of payload give 60002, written as ea 62.
// Two bytes limit the payload to 65533.
QByteArray segment(unsigned char marker, const QByteArray& payload) {
    const qsizetype length = payload.size() + 2;
    QByteArray s("\xff", 1);
    s.append(char(marker)).append(char(length >> 8)).append(char(length & 0xff));
    return s + payload;
}

// The same photo read by Exiv2 from its file, every segment decoded.
ImageSource::Values fullReading(const QString& path) {
    ImageSource::Values v;
    try {
        auto image = openStillImage(path);
        if (!image) return v;
        image->readMetadata();
        v.size = QSize(image->pixelWidth(), image->pixelHeight());
        v.readable = !v.size.isEmpty();
        const auto& exif = image->exifData();
        // A missing key gives no value, which stays distinct from a key with empty text. Text is
        // cut at its first zero byte, because an EXIF string may carry padding after its end.
        auto text = [&](const char* key) -> std::optional<QString> {
            const auto it = exif.findKey(Exiv2::ExifKey(key));
            if (it == exif.end()) return std::nullopt;
            return QString::fromStdString(it->toString()).section(QChar(0), 0, 0);
        };
        v.digitized = text("Exif.Photo.DateTimeDigitized");
        v.original = text("Exif.Photo.DateTimeOriginal");
        v.dateTime = text("Exif.Image.DateTime");
        const auto o = exif.findKey(Exiv2::ExifKey("Exif.Image.Orientation"));
        // The count is checked first, since an entry without values has no number to convert.
        // Numbers outside 1 to 8 leave the orientation at its default.
        if (o != exif.end() && o->count() > 0 && o->toLong() >= 1 && o->toLong() <= 8) v.orientation = int(o->toLong());
    } catch (const std::exception&) {
        // A fresh object is returned, so that fields filled in before the exception do not pass
        // for a partial reading.
        return ImageSource::Values{};
    }
    return v;
}

}  // namespace

TEST(ImageSource, AJpegReadsAsExivReadsItWhereverItsExifStands) {
    QTemporaryDir dir;
    const QString base = dir.filePath("base.jpg"), second = dir.filePath("second.jpg"), rich = dir.filePath("rich.jpg"),
                  flipped = dir.filePath("flipped.jpg"), bare = dir.filePath("bare.jpg");
    // Three different dates end up in this file, 2001 as original, 2019 as digitized and 2018 as
    // modified, so that swapped fields show.
    ASSERT_TRUE(fixtures::makeJpegWithExif(base, "2001:01:01 01:01:01", "2019:07:04 18:22:10", QSize(80, 40)));
    ASSERT_TRUE(fixtures::runExiftool(base, {"-EXIF:Orientation#=6", "-EXIF:ModifyDate=2018:01:01 00:00:00"}));
    // Its digitized date differs from the base photo's, which makes it visible which block counts
    // when both are put into one file.
    ASSERT_TRUE(fixtures::makeJpegWithExif(second, "", "2005:05:05 05:05:05", QSize(80, 40)));
    ASSERT_TRUE(fixtures::makeRichJpeg(rich));
    ASSERT_TRUE(fixtures::makeJpeg(flipped, QSize(50, 70)));
    ASSERT_TRUE(fixtures::runExiftool(flipped, {"-ExifByteOrder=Little-endian", "-EXIF:CreateDate=2011:11:11 11:11:11",
                                                "-EXIF:Orientation#=3"}));
    ASSERT_TRUE(fixtures::makeJpeg(bare, QSize(30, 20)));
    const QByteArray jpeg = bytesOf(base), other = bytesOf(second);
    const auto layout = jpegLayout(jpeg), otherLayout = jpegLayout(other);
    ASSERT_TRUE(layout && layout->exifStart > 0 && otherLayout && otherLayout->exifStart > 0);
    // Both byte orders of the TIFF block.
    ASSERT_EQ(jpeg.mid(layout->exifStart + 10, 2), "MM");
    const auto flippedLayout = jpegLayout(bytesOf(flipped));
    ASSERT_TRUE(flippedLayout && flippedLayout->exifStart > 0);
    // Offset 10 skips the marker (2 bytes), the length (2) and "Exif" with its two zero bytes (6),
    // and so lands on the byte order mark of the TIFF block.
    ASSERT_EQ(bytesOf(flipped).mid(flippedLayout->exifStart + 10, 2), "II");
    const QByteArray exifSegment = jpeg.mid(layout->exifStart, layout->exifEnd - layout->exifStart);
    const QByteArray otherExif = other.mid(otherLayout->exifStart, otherLayout->exifEnd - otherLayout->exifStart);
    // The search starts at the beginning of the file and could hit the same two bytes inside the
    // EXIF data. The check below makes sure that the match lies behind that block.
    const qsizetype sof = jpeg.indexOf("\xff\xc0");
    ASSERT_GT(sof, layout->exifEnd);
    // QByteArray's insert changes its object in place, so a copy is edited and the cases stay
    // independent of one another.
    auto inserted = [&](qsizetype at, const QByteArray& bytes) { return QByteArray(jpeg).insert(at, bytes); };
    const QByteArray xmp = segment(0xe1, QByteArray(kJpegXmpHeader, sizeof kJpegXmpHeader) + "<x:xmpmeta/>");
    QByteArray emptyComments;
    for (int i = 0; i < 5; ++i) emptyComments += segment(0xfe, QByteArray(1, '\0'));
    QByteArray wideApps;  // pushes the frame header past what a first read takes
    // Three segments of 60004 bytes add up to 180012, well past 64 KiB.
    for (int i = 0; i < 3; ++i) wideApps += segment(0xe4, QByteArray(60000, 'p'));
    QByteArray badOrder = exifSegment;
    badOrder[10] = 'X';
    badOrder[11] = 'X';
    // Directory entries (big-endian) retyped, so that the block is read the long way.
    const auto retyped = [&](const QByteArray& entry, const QByteArray& as) {
        QByteArray changed = exifSegment;
        const qsizetype at = changed.indexOf(entry);
        // The lambda returns a value, so it cannot use ASSERT, which needs a void function. A
        // pattern that is not found is reported here instead of leaving the photo quietly
        // unchanged.
        EXPECT_GT(at, 0) << entry.toHex().toStdString();
        return QByteArray(jpeg).replace(layout->exifStart, exifSegment.size(), changed.replace(at, entry.size(), as));
    };

    struct Case { const char* name; QByteArray bytes; };
    // Offset 2 is directly behind the start marker. In the case with the EXIF after the frame
    // header, removing the block first moves the frame forward by the block's size, which is why
    // that size is subtracted from its position. The 19 added are the length of a baseline header
    // with three components: 10 bytes and 3 for each component.
    const Case cases[] = {
        {"xmp first, exif second", inserted(2, xmp)},
        {"another app1 first", inserted(2, segment(0xe1, "FLIR\0\1 not exif"))},
        {"two exif blocks", inserted(layout->exifEnd, otherExif)},
        {"exif after the frame header", QByteArray(jpeg).remove(layout->exifStart, exifSegment.size())
                                            .insert(sof - exifSegment.size() + 19, exifSegment)},
        {"exif of no byte order", QByteArray(jpeg).replace(layout->exifStart, exifSegment.size(), badOrder)},
        {"five empty comments", inserted(layout->exifEnd, emptyComments)},
        {"bytes between segments", inserted(layout->exifEnd, "junk")},
        {"a restart marker", inserted(layout->exifEnd, "\xff\xd0")},
        {"a frame header past 64 KiB", inserted(layout->exifEnd, wideApps)},
        {"a broken icc profile", inserted(2, segment(0xe2, QByteArray("ICC_PROFILE\0\1\1\0\0\0\3xy", 20)))},
        {"cut in its exif", jpeg.left(layout->exifStart + 40)},
        {"cut before its frame", jpeg.left(sof)},
        {"cut in its scan", jpeg.left(jpeg.size() - 20)},
        {"exif block too short", inserted(2, segment(0xe1, QByteArray("Exif", 4)))},
        {"a date typed as bytes", retyped(QByteArray("\x90\x04\x00\x02", 4), QByteArray("\x90\x04\x00\x07", 4))},
        {"an orientation typed as a long", retyped(QByteArray("\x01\x12\x00\x03", 4), QByteArray("\x01\x12\x00\x04", 4))},
        {"a second exif pointer", retyped(QByteArray("\x01\x12\x00\x03", 4), QByteArray("\x87\x69\x00\x04", 4))},
        {"a camera's photo with its maker note", bytesOf(fixtures::cameraPhotoPath())},
        {"rich", bytesOf(rich)},
        {"little endian", bytesOf(flipped)},
        {"no exif", bytesOf(bare)},
    };
    // These counters guard the comparison itself: if both readers failed on all the cases, their
    // empty results would agree and the loop would pass.
    int readable = 0, withDate = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Naming the file after its case gives each case a path of its own, so a reading kept from
        // the case before cannot answer for it.
        const QString p = dir.filePath(QString::fromUtf8(c.name) + ".jpg");
        ASSERT_TRUE(writeBytes(p, c.bytes));
        const ImageSource::Values expected = fullReading(p);
        const ImageSource image(p);
        EXPECT_EQ(image.isReadable(), expected.readable);
        EXPECT_EQ(image.pixelSize(), expected.size);
        EXPECT_EQ(image.orientation(), expected.orientation);
        EXPECT_EQ(image.exifDateTimeDigitized(), expected.digitized);
        EXPECT_EQ(image.exifText("Exif.Photo.DateTimeOriginal"), expected.original);
        EXPECT_EQ(image.exifText("Exif.Image.DateTime"), expected.dateTime);
        readable += expected.readable;
        withDate += expected.digitized.has_value();
    }
    // The cases reach both sides of what Exiv2 takes.
    EXPECT_GT(readable, 8);
    EXPECT_LT(readable, int(std::size(cases)));
    EXPECT_GT(withDate, 8);
}

TEST(ImageSource, ACameraJpegIsReadFromItsHead) {
    QTemporaryDir dir;
    const QString p = dir.filePath("camera.jpg");
    ASSERT_TRUE(noise(99).save(p, "JPEG", 95));
    // The title and the keyword add XMP and IPTC data beside the EXIF block, so the head of the
    // file holds more than the reader needs and has to be walked through.
    ASSERT_TRUE(fixtures::runExiftool(p, {"-EXIF:CreateDate=2019:07:04 18:22:10", "-Orientation#=8",
                                          "-XMP-dc:Title=Dusk", "-IPTC:Keywords=harbour"}));
    ASSERT_GT(QFileInfo(p).size(), 1'000'000);
    const ImageSource image(p);
    EXPECT_TRUE(image.isReadable());
    EXPECT_EQ(image.pixelSize(), QSize(1600, 1200));
    EXPECT_EQ(image.orientation(), 8);
    EXPECT_EQ(image.exifDateTimeDigitized(), QString("2019:07:04 18:22:10"));
    EXPECT_GT(image.bytesRead(), 0);
    // With the file above 1,000,000 bytes, this allows less than a tenth of it to be read.
    EXPECT_LT(image.bytesRead(), 100'000);
}
