// Writes the fuzzer's seed corpus, photos made as the tests make them, into the folder named by
// TARVOLEN_FUZZ_SEEDS.

#include "support/craftedpictures.h"
#include "support/fixtures.h"

#include <QDir>
#include <QImage>
#include <gtest/gtest.h>

// Every step is an ASSERT, so the first seed that can't be made ends the test and leaves the
// earlier ones in the folder.
TEST(FuzzSeeds, AreWritten) {
    const QString dir = qEnvironmentVariable("TARVOLEN_FUZZ_SEEDS");
    // An unset variable and an empty one both read as an empty string, so either stops here before
    // anything is written.
    ASSERT_FALSE(dir.isEmpty()) << "TARVOLEN_FUZZ_SEEDS names the folder for the seeds";
    ASSERT_TRUE(QDir().mkpath(dir));
    const QDir out(dir);
    const QString date = QStringLiteral("2019:07:04 18:22:10");
    ASSERT_TRUE(fixtures::makeJpeg(out.filePath("plain.jpg"), QSize(32, 24)));
    ASSERT_TRUE(fixtures::makeJpegWithExif(out.filePath("exif.jpg"), date, date, QSize(32, 24)));
    // The "#" has exiftool take 6 as the raw tag value, a quarter turn, instead of looking for a
    // description of that name.
    ASSERT_TRUE(fixtures::runExiftool(out.filePath("exif.jpg"), {"-EXIF:Orientation#=6"}));
    ASSERT_TRUE(fixtures::makeRichJpeg(out.filePath("rich.jpg")));
    ASSERT_TRUE(fixtures::makeHeic(out.filePath("plain.heic"), {}, QSize(32, 24)));
    ASSERT_TRUE(fixtures::makeHeic(out.filePath("exif.heic"), date, QSize(32, 24)));
    QImage upright(32, 24, QImage::Format_RGB32);
    upright.fill(Qt::darkCyan);
    ASSERT_TRUE(fixtures::makeHeicTurnedByContainer(out.filePath("turned.heic"), upright, 6, 16));
    ASSERT_TRUE(fixtures::makeTiledHeic(out.filePath("grid.heic"), QSize(2, 2), date));
    for (const char* name : {"hvcc.heic", "stream.heic"}) {
        ASSERT_TRUE(fixtures::makeHeic(out.filePath(name), {}, QSize(64, 64)));
        // The flag is true for stream.heic and false for hvcc.heic; the two seeds are otherwise
        // made alike.
        ASSERT_TRUE(fixtures::hideLargerSps(out.filePath(name), QSize(12000, 12000), name[0] == 's'));
    }
    ASSERT_TRUE(fixtures::makeManyScanJpeg(out.filePath("scans.jpg"), QSize(1024, 1024)));
    QImage gray(2000, 2000, QImage::Format_Grayscale8);
    gray.fill(90);
    // The explicit format overrides the suffix, so PNG data sits under a .jpg name.
    ASSERT_TRUE(gray.save(out.filePath("gray.jpg"), "PNG"));
    QImage png(16, 16, QImage::Format_RGB32);
    png.fill(Qt::red);
    ASSERT_TRUE(png.save(out.filePath("png.jpg"), "PNG"));
}
