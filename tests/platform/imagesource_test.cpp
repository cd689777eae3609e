#include "platform/imagesource.h"

#include "support/fixtures.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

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
