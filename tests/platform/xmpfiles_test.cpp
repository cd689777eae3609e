/*
 * Checks reading and writing XMP metadata in image files through XmpFiles and XmpMeta. A write
 * goes in a fixed order: open the file, getXmp, set properties, putXmp, closeFile. The tests then
 * read the photo afresh, as native Exif through ImageSource, as XMP through a new XmpFiles, or as
 * raw bytes. Files that cannot be opened, and unknown namespaces, raise XmpError.
 */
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
    // The return value tells whether there is metadata. A file with only native Exif dates, like
    // the tagged one, counts as having some, while a bare one can still take a packet.
    EXPECT_FALSE(XmpFiles(bare).getXmp(meta));
    EXPECT_TRUE(XmpFiles(tagged).getXmp(meta));
    EXPECT_TRUE(XmpFiles(bare).canPutXmp(meta));
}

TEST(XmpFiles, PutReconcilesTheNativeExifDates) {
    QTemporaryDir dir;
    const QString p = dir.filePath("p.jpg");
    // Both dates start out the same, so a date that changes later can only have come from the
    // write.
    ASSERT_TRUE(fixtures::makeJpegWithExif(p, "2001:01:01 00:00:00", "2001:01:01 00:00:00"));
    {
        XmpFiles files(p);
        XmpMeta meta;
        files.getXmp(meta);
        meta.setProperty(kXmpNsExif, "DateTimeDigitized", "2020-02-29T23:59:58");
        // The offset is not applied: 10:00:00+02:00 becomes 10:00:00 in Exif, not 08:00:00.
        meta.setProperty(kXmpNsTiff, "DateTime", "2020-03-01T10:00:00+02:00");  // the wall clock counts
        files.putXmp(meta);
        files.closeFile();
    }
    // Opened after closeFile and outside the block, so it sees what is in the file and not what
    // the writer holds in memory.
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
    // The constructor itself raises. The .jpg name does not help, since the content is plain text.
    EXPECT_THROW(XmpFiles{text}, XmpError);
    EXPECT_THROW(XmpFiles{dir.filePath("missing.jpg")}, XmpError);
    EXPECT_THROW(XmpFiles{dir.path()}, XmpError);
    QFile f(text);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), "not a picture\n");
    XmpMeta meta;
    // Setting a property needs a namespace that is already known; an unknown URI raises instead of
    // being registered.
    EXPECT_THROW(meta.setProperty("http://example.invalid/none/", "X", "y"), XmpError);
}

// The packet a photo without XMP gets names its namespaces with the standard prefixes, whatever
// prefixes the packets read before used: the same write gives the same bytes in any process.
TEST(XmpFiles, ANewPacketIsTheSameWhateverWasReadBefore) {
    QTemporaryDir dir;
    const QString p = dir.filePath("p.jpg"), other = dir.filePath("other.jpg");
    ASSERT_TRUE(fixtures::makeJpeg(other));
    // This packet binds iptc and ex, not the usual Iptc4xmpCore and exif, to the two namespace
    // URIs.
    ASSERT_TRUE(fixtures::insertXmpPacket(
        other, "<x:xmpmeta xmlns:x='adobe:ns:meta/'><rdf:RDF xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'>"
               "<rdf:Description rdf:about='' xmlns:iptc='http://iptc.org/std/Iptc4xmpCore/1.0/xmlns/' "
               "xmlns:ex='http://ns.adobe.com/exif/1.0/' iptc:Location='x' ex:UserComment='y'/>"
               "</rdf:RDF></x:xmpmeta>"));
    XmpMeta read;
    // Has to come before the write below, since the test is about prefixes remembered from an
    // earlier read.
    XmpFiles(other).getXmp(read);
    ASSERT_TRUE(fixtures::makeJpeg(p));
    {
        XmpFiles files(p);
        XmpMeta meta;
        files.getXmp(meta);
        meta.setProperty(kXmpNsExif, "DateTimeOriginal", "2020-02-29T23:59:58");
        meta.setProperty(kXmpNsExif, "DateTimeDigitized", "2020-02-29T23:59:58");
        meta.setProperty(kXmpNsTiff, "DateTime", "2020-02-29T23:59:58");
        meta.setProperty(kXmpNsIptcCore, "DateCreated", "2020-02-29T23:59:58");
        files.putXmp(meta);
        files.closeFile();
    }
    QFile file(p);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // Cuts from the opening tag up to the closing one. The second argument is a length, so the
    // start is subtracted: tags at 100 and 900 give 800 bytes.
    const QByteArray packet = bytes.mid(bytes.indexOf("<x:xmpmeta"), bytes.indexOf("</x:xmpmeta>") - bytes.indexOf("<x:xmpmeta"));
    // The prefix is part of each wanted text, so a packet saying ex:DateTimeOriginal would fail
    // although it means the same.
    for (const char* want : {"exif:DateTimeOriginal=\"2020-02-29T23:59:58\"", "exif:DateTimeDigitized=\"2020-02-29T23:59:58\"",
                             "tiff:DateTime=\"2020-02-29T23:59:58\"", "Iptc4xmpCore:DateCreated=\"2020-02-29T23:59:58\""})
        EXPECT_TRUE(packet.contains(want)) << want << " in " << packet.constData();
    // Looks the value up by namespace as well, which shows that the packet parses and does not
    // merely contain the text.
    XmpMeta reread;
    XmpFiles(p).getXmp(reread);
    EXPECT_EQ(reread.property(kXmpNsIptcCore, "DateCreated"), QString("2020-02-29T23:59:58"));
}
