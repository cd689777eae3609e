/*
 * Checks how a photo becomes a row of text cells, from the test of its file ending to the row read
 * from disk. buildPhotoRow gets fixed dates, so each cell can be compared with a known text, while
 * readPhotoRow gets real files in a temporary folder and has to find the dates itself. Its result
 * may hold no row, so the tests check it before they dereference it.
 */
#include "photolist/photorow.h"

#include "dateengine/datetext.h"
#include "support/fixtures.h"
#include "support/qtprint.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// Only the part after the last dot decides, whatever its case: "a.jpg.txt" fails, "ajpg" has no
// dot, and ".jpg" passes with nothing before the dot.
TEST(PhotoRow, AcceptedEndingsInAnyCase) {
    struct Case { const char* name; bool accepted; };
    const Case cases[] = {
        {"a.jpg", true},   {"a.JPG", true},    {"a.Jpg", true},   {"a.jpeg", true}, {"a.JPEG", true},
        {"a.jpe", true},   {"a.Jpe", true},    {"a.jfif", true},  {"a.JFIF", true}, {"a.heic", true},
        {"a.HeIc", true},  {"/x/y/b.jpg", true}, {".jpg", true},
        {"a.png", false},  {"a.jpg.txt", false}, {"a.jp", false}, {"a.heif", false}, {"ajpg", false},
        {"a.jpgx", false}, {"", false},        {"a.tif", false},
    };
    for (const Case& c : cases) EXPECT_EQ(hasAcceptedExtension(QString::fromUtf8(c.name)), c.accepted) << c.name;
}

// Only 1 takes the singular, 0 is plural, and 1234 gets no thousands separator.
TEST(PhotoRow, CounterTexts) {
    EXPECT_EQ(counterText(0), "0 Photos");
    EXPECT_EQ(counterText(1), "1 Photo");
    EXPECT_EQ(counterText(2), "2 Photos");
    EXPECT_EQ(counterText(1234), "1234 Photos");
}

TEST(PhotoRow, SixteenCellsFromTheDates) {
    FileDates dates;
    dates.creationdate = DateValue{2020, 1, 2, 3, 4, 5};
    dates.modificationdate = DateValue{2021, 6, 7, 8, 9, 10};
    dates.exifdate = DateValue{2019, 11, 12, 13, 14, 15};
    dates.exiftest = "good";
    // Fixed, so the displayed dates don't vary with the machine's own locale.
    const QLocale locale(QLocale::English, QLocale::UnitedKingdom);
    const PhotoRow row = buildPhotoRow("IMG 1.jpg", "/photos/IMG 1.jpg", dates, locale);

    EXPECT_EQ(row[0], "IMG 1.jpg");
    EXPECT_EQ(row[1], displayedDateText(*dates.creationdate, locale));
    EXPECT_EQ(row[2], displayedDateText(*dates.modificationdate, locale));
    EXPECT_EQ(row[3], displayedDateText(*dates.exifdate, locale));
    EXPECT_EQ(row[4], "/photos/IMG 1.jpg");
    // The stored dates are zero-padded and run from year to second: {2020, 1, 2, 3, 4, 5} gives
    // "2020-01-02 03:04:05".
    EXPECT_EQ(row[5], "2020-01-02 03:04:05");
    EXPECT_EQ(row[6], "2021-06-07 08:09:10");
    EXPECT_EQ(row[7], "2019-11-12 13:14:15");
    // In a newly built row, cells 8 to 10 repeat the stored dates of cells 5 to 7.
    EXPECT_EQ(row[8], row[5]);
    EXPECT_EQ(row[9], row[6]);
    EXPECT_EQ(row[10], row[7]);
    EXPECT_EQ(row[11], "good");
    EXPECT_TRUE(row[12].isEmpty());
    EXPECT_TRUE(row[13].isEmpty());
    EXPECT_EQ(row[14], row[0]);
    EXPECT_EQ(row[15], "Creation Date : " + row[1] + "\nModification Date : " + row[2] + "\nEXIF Date : " + row[3]);
    EXPECT_EQ(row[15].split('\n').size(), 3);
    EXPECT_FALSE(row[15].endsWith('\n'));
}

TEST(PhotoRow, ReadFromAPhotoAndNothingForAVanishedOne) {
    QTemporaryDir dir;
    const QString good = dir.filePath("good.jpg"), plain = dir.filePath("plain.jpg");
    ASSERT_TRUE(fixtures::makeJpegWithExif(good, {}, "2018:05:06 07:08:09"));
    ASSERT_TRUE(fixtures::makeJpeg(plain));

    const auto withExif = readPhotoRow("good.jpg", good);
    ASSERT_TRUE(withExif);
    EXPECT_EQ((*withExif)[photocolumn::storedExif], "2018-05-06 07:08:09");
    EXPECT_EQ((*withExif)[photocolumn::exifGood], "good");

    const auto without = readPhotoRow("plain.jpg", plain);
    ASSERT_TRUE(without);
    EXPECT_EQ((*without)[photocolumn::exifGood], "bad");
    // Without an EXIF date the cell holds the creation date instead of staying empty, so only
    // "bad" in exifGood tells it from a real one.
    EXPECT_EQ((*without)[photocolumn::storedExif], (*without)[photocolumn::storedCreation]);

    // A photo gone between its check and its date read gets no row, rather than the dates of
    // the photo read before it.
    ASSERT_TRUE(QFile::remove(good));
    EXPECT_FALSE(readPhotoRow("good.jpg", good));
}
