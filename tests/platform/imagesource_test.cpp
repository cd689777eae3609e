#include "platform/imagesource.h"

#include "support/craftedpictures.h"
#include "support/fixtures.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>
#include <gtest/gtest.h>

namespace {
// Timings mean nothing under the sanitizers, whose allocator libheif's many allocations go through.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
}  // namespace

TEST(ImageSource, JpegAndHeicGiveSizeOrientationAndExifDate) {
    QTemporaryDir dir;
    const QString jpeg = dir.filePath("a photo.jpg"), heic = dir.filePath("a photo.heic");
    ASSERT_TRUE(fixtures::makeJpegWithExif(jpeg, "2001:01:01 00:00:00", "2019:07:04 18:22:10", QSize(80, 40)));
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
    ASSERT_TRUE(image.save(p, "PNG"));
    const ImageSource source(p);
    EXPECT_TRUE(source.isReadable());
    EXPECT_EQ(source.pixelSize(), QSize(30, 20));
}

TEST(ImageSource, APipeOrAFolderIsNoImageAndIsNotWaitedFor) {
    QTemporaryDir dir;
    const QString pipe = dir.filePath("pipe.heic"), folder = dir.filePath("album.jpg");
    ASSERT_EQ(mkfifo(pipe.toUtf8().constData(), 0644), 0);
    ASSERT_TRUE(QDir().mkpath(folder));
    for (const QString& p : {pipe, folder}) {
        EXPECT_FALSE(ImageSource(p).isReadable());
        EXPECT_FALSE(looksLikeHeif(p));
    }
}

namespace {

// A HEIC whose picture is most of the file: noise does not compress.
bool makeLargeHeic(const QString& path, const QString& date) {
    QTemporaryDir scratch;
    const QString jpeg = scratch.filePath("noise.jpg");
    QImage image(1600, 1200, QImage::Format_RGB32);
    quint32 x = 12345;
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<quint32*>(image.scanLine(y));
        for (int i = 0; i < image.width(); ++i) line[i] = (x = x * 1664525u + 1013904223u) | 0xff000000u;
    }
    return image.save(jpeg, "JPEG", 95) &&
           fixtures::runExiftool(jpeg, {"-EXIF:CreateDate#=" + date, "-EXIF:Orientation#=6"}) &&
           fixtures::makeHeicFromJpeg(path, jpeg);
}

}  // namespace

TEST(ImageSource, AHeicsPropertiesAreReadWithoutItsPictureData) {
    QTemporaryDir dir;
    const QString p = dir.filePath("large.heic");
    ASSERT_TRUE(makeLargeHeic(p, "2019:07:04 18:22:10"));
    const qint64 size = QFileInfo(p).size();
    ASSERT_GT(size, 500'000);
    const ImageSource image(p);
    EXPECT_TRUE(image.isReadable());
    EXPECT_EQ(image.pixelSize(), QSize(1600, 1200));
    EXPECT_EQ(image.orientation(), 6);
    EXPECT_EQ(image.exifDateTimeDigitized(), QString("2019:07:04 18:22:10"));
    EXPECT_GT(image.bytesRead(), 0);
    EXPECT_LT(image.bytesRead(), 64'000) << "of " << size;
}

TEST(ImageSource, ThePhotoCheckAndTheDateReadShareOneReadingWhileTheFileIsUnchanged) {
    QTemporaryDir dir;
    const QString p = dir.filePath("shared.heic"), other = dir.filePath("other.heic");
    ASSERT_TRUE(fixtures::makeHeic(p, "2019:07:04 18:22:10"));
    ASSERT_TRUE(fixtures::makeHeic(other, "2001:01:01 00:00:00"));
    EXPECT_GT(ImageSource(p).bytesRead(), 0);
    const ImageSource again(p);
    EXPECT_EQ(again.bytesRead(), 0);
    EXPECT_EQ(again.exifDateTimeDigitized(), QString("2019:07:04 18:22:10"));
    EXPECT_TRUE(again.isReadable());

    // Another photo in between, or a change of the file, means a reading of its own.
    EXPECT_EQ(ImageSource(other).exifDateTimeDigitized(), QString("2001:01:01 00:00:00"));
    EXPECT_GT(ImageSource(p).bytesRead(), 0);
    ASSERT_TRUE(fixtures::runExiftool(p, {"-EXIF:CreateDate#=2020:02:02 02:02:02"}));
    const ImageSource changed(p);
    EXPECT_GT(changed.bytesRead(), 0);
    EXPECT_EQ(changed.exifDateTimeDigitized(), QString("2020:02:02 02:02:02"));
}

TEST(ImageSource, AHeicOfManyGridTilesIsCheckedQuickly) {
    // Every tile points at one small coded tile. Past what any camera writes the file is no photo.
    struct Case { int side; bool readable; };
    for (const Case c : {Case{45, true}, Case{141, false}}) {
        SCOPED_TRACE(c.side);
        QTemporaryDir dir;
        const QString p = dir.filePath("tiles.heic");
        ASSERT_TRUE(fixtures::makeTiledHeic(p, QSize(c.side, c.side), "2019:07:04 18:22:10"));
        QElapsedTimer timer;
        timer.start();
        const ImageSource image(p);
        if (!kSanitized) EXPECT_LT(timer.elapsed(), 500);
        EXPECT_EQ(image.isReadable(), c.readable);
        if (c.readable) {
            EXPECT_EQ(image.pixelSize(), QSize(c.side * 16, c.side * 16));
            EXPECT_EQ(image.exifDateTimeDigitized(), QString("2019:07:04 18:22:10"));
        }
    }
}
