/*
 * Checks the two operations that act on the whole list: setting all dates to one kind, and
 * reverting to the dates as loaded. Both work on the cells of a RowsTable: staged text in columns
 * 5 to 7, displayed text in 1 to 3, loaded text in 8 to 10 and the summary in 15. The first
 * spreads one staged date over the other kinds; the second copies the loaded columns back.
 */
#include "editing/listdates.h"

#include "dateengine/datetext.h"
#include "support/qtprint.h"

#include <gtest/gtest.h>

namespace {

const QLocale kLocale(QLocale::English, QLocale::UnitedKingdom);

PhotoRow row(const char* name, DateValue c, DateValue m, DateValue e) {
    FileDates dates;
    dates.creationdate = c;
    dates.modificationdate = m;
    dates.exifdate = e;
    dates.exiftest = "good";
    return buildPhotoRow(name, QString("/p/") + name, dates, kLocale);
}

RowsTable twoRows() {
    RowsTable t;
    t.rows.push_back(row("a.jpg", {2020, 1, 2, 3, 4, 5}, {2021, 2, 3, 4, 5, 6}, {2019, 3, 4, 5, 6, 7}));
    t.rows.push_back(row("b.jpg", {2010, 1, 31, 23, 59, 59}, {2011, 2, 28, 0, 0, 0}, {2012, 2, 29, 12, 0, 1}));
    return t;
}

}  // namespace

TEST(ListDates, SetAllToOneKindTakesTheStagedDateAndKeepsTheLoadedOnes) {
    RowsTable t = twoRows();
    // The staged EXIF date now differs from the loaded one of 2019, so the test can tell which of
    // them is spread.
    writeDateCells(t, 0, 2, DateValue{2001, 5, 6, 7, 8, 9}, kLocale);  // stage an EXIF date first
    const RowsTable before = t;
    setAllToDate(t, dateKindIndex("exifdate"), kLocale);

    EXPECT_EQ(t.cell(0, 5), "2001-05-06 07:08:09");
    for (int r = 0; r < 2; ++r) {
        EXPECT_EQ(t.cell(r, 1), t.cell(r, 3));
        EXPECT_EQ(t.cell(r, 2), t.cell(r, 3));
        EXPECT_EQ(t.cell(r, 5), before.cell(r, 7));
        EXPECT_EQ(t.cell(r, 6), before.cell(r, 7));
        EXPECT_EQ(t.cell(r, 7), before.cell(r, 7));
        EXPECT_EQ(t.cell(r, 3), displayedDateText(sqldatetodate(before.cell(r, 7)), kLocale));
        for (int c : {8, 9, 10}) EXPECT_EQ(t.cell(r, c), before.cell(r, c));
        EXPECT_EQ(t.cell(r, 15), summaryCell(t.cell(r, 1), t.cell(r, 2), t.cell(r, 3)));
    }

    revertAllDates(t, kLocale);
    // Rows built anew from the same dates serve as the yardstick, so every cell must be back,
    // summary included.
    const RowsTable fresh = twoRows();
    for (int r = 0; r < 2; ++r) EXPECT_EQ(t.rows[size_t(r)], fresh.rows[size_t(r)]);
}

TEST(ListDates, RevertCopiesTheLoadedTextAsItStandsAndFormatsTheDisplayAnew) {
    RowsTable t = twoRows();
    t.setCell(0, 8, "2020-01-02T03:04:05");  // odd separators are copied, never re-written
    t.setCell(0, 1, "stale");
    revertAllDates(t, kLocale);
    EXPECT_EQ(t.cell(0, 5), "2020-01-02T03:04:05");
    // The displayed text can still be made, because reading the date accepts the "T" between day
    // and time.
    EXPECT_EQ(t.cell(0, 1), displayedDateText(DateValue{2020, 1, 2, 3, 4, 5}, kLocale));
    EXPECT_TRUE(t.cell(0, 15).startsWith("Creation Date : " + t.cell(0, 1) + "\n"));
}

TEST(ListDates, EmptyListAndUnknownKindChangeNothing) {
    RowsTable empty;
    setAllToDate(empty, 0, kLocale);
    revertAllDates(empty, kLocale);
    EXPECT_EQ(empty.rowCount(), 0);

    RowsTable t = twoRows();
    const RowsTable before = t;
    // An unknown name yields an index that setAllToDate must ignore, leaving even the summaries
    // alone.
    setAllToDate(t, dateKindIndex("birthday"), kLocale);
    EXPECT_EQ(t.rows, before.rows);
    EXPECT_EQ(dateKindIndex("creationdate"), 0);
    EXPECT_EQ(dateKindIndex("modificationdate"), 1);
}
