#include "platform/xmpfiles.h"

#include "platform/imagesource.h"
#include "support/fixtures.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

TEST(XmpFiles, GetXmpTellsWhetherTheFileHoldsMetadata) {
    QTemporaryDir dir;
    const QString bare = dir.filePath("bare.jpg"), tagged = dir.filePath("tagged.jpg");
    ASSERT_TRUE(fixtures::makeJpeg(bare));
    ASSERT_TRUE(fixtures::makeJpegWithExif(tagged, "2001:01:01 00:00:00", ""));
    XmpMeta meta;
    EXPECT_FALSE(XmpFiles(bare).getXmp(meta));
    EXPECT_TRUE(XmpFiles(tagged).getXmp(meta));
    EXPECT_TRUE(XmpFiles(bare).canPutXmp(meta));
}

TEST(XmpFiles, PutReconcilesTheNativeExifDates) {
    QTemporaryDir dir;
    const QString p = dir.filePath("p.jpg");
    ASSERT_TRUE(fixtures::makeJpegWithExif(p, "2001:01:01 00:00:00", "2001:01:01 00:00:00"));
    {
        XmpFiles files(p);
        XmpMeta meta;
        files.getXmp(meta);
        meta.setProperty(kXmpNsExif, "DateTimeDigitized", "2020-02-29T23:59:58");
        meta.setProperty(kXmpNsTiff, "DateTime", "2020-03-01T10:00:00+02:00");  // the wall clock counts
        files.putXmp(meta);
        files.closeFile();
    }
    const ImageSource image(p);
    EXPECT_EQ(image.exifDateTimeDigitized(), QString("2020:02:29 23:59:58"));
    EXPECT_EQ(image.exifText("Exif.Image.DateTime"), QString("2020:03:01 10:00:00"));
    EXPECT_EQ(image.exifText("Exif.Photo.DateTimeOriginal"), QString("2001:01:01 00:00:00"));  // not set: left
    XmpMeta reread;
    XmpFiles(p).getXmp(reread);
    EXPECT_EQ(reread.property(kXmpNsExif, "DateTimeDigitized"), QString("2020-02-29T23:59:58"));
}

TEST(XmpFiles, WhatCannotBeOpenedRaisesAndIsLeftAlone) {
    QTemporaryDir dir;
    const QString text = dir.filePath("text.jpg");
    ASSERT_TRUE(fixtures::makeTextFile(text));
    EXPECT_THROW(XmpFiles{text}, XmpError);
    EXPECT_THROW(XmpFiles{dir.filePath("missing.jpg")}, XmpError);
    EXPECT_THROW(XmpFiles{dir.path()}, XmpError);
    QFile f(text);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), "not a picture\n");
    XmpMeta meta;
    EXPECT_THROW(meta.setProperty("http://example.invalid/none/", "X", "y"), XmpError);
}
