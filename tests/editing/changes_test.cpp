/*
 * Checks how date edits land in a table of photo rows: setting a fixed date or time, shifting by a
 * calendar interval, and numbering rows in even steps. Most tests build rows with known dates, run
 * one apply function on the table in place, then compare the stored text, the displayed cell
 * formatted from it and the summary column. A copy of the table taken before the edit shows which
 * cells must keep their content. An empty row filter means that all rows take part. The
 * clock-change tests set a time zone first, as staged times depend on it.
 */
#include "editing/batchchanges.h"

#include "dateengine/datetext.h"
#include "editing/rowdates.h"
#include "support/qtprint.h"
#include "support/fixtures.h"

#include <gtest/gtest.h>

namespace {

// Rows are built, edited and checked with this one locale; with a different one on either side the
// displayed texts would not match.
const QLocale kLocale(QLocale::English, QLocale::UnitedKingdom);

// The three dates come in the order of the kind numbers used throughout: creation is 0,
// modification 1, EXIF 2.
PhotoRow row(int n, DateValue c, DateValue m, DateValue e) {
    FileDates dates;
    dates.creationdate = c;
    dates.modificationdate = m;
    dates.exifdate = e;
    dates.exiftest = "good";
    const QString name = QString("p%1.jpg").arg(n);
    return buildPhotoRow(name, "/p/" + name, dates, kLocale);
}

// Rows whose three dates differ from one another and from row to row.
RowsTable rows(int count) {
    RowsTable t;
    // Row 2, for example, gets 2020-05-17 10:11:14, 2011-02-28 23:59:57 and 2015-07-03 06:00:00,
    // so a value taken from the wrong row or kind shows in the text.
    for (int i = 0; i < count; ++i)
        t.rows.push_back(row(i, {2020, 5, 17, 10, 11, 12 + i}, {2011, 2, 28, 23, 59, 59 - i}, {2015, 7, 1 + i, 6, 0, 0}));
    return t;
}

// A kind is an index into kDateKinds, whose entry gives the column of the stored text and that of
// the displayed one.
QString stored(const RowsTable& t, int r, int kind) {
    return t.cell(r, kDateKinds[size_t(kind)].stored);
}

// Checks a row's kind holds the stored text, with its displayed cell formatted from it.
void expectKind(const RowsTable& t, int r, int kind, const QString& text) {
    EXPECT_EQ(stored(t, r, kind), text) << "row " << r << " kind " << kind;
    // The expected display is made from the expected text and not from the row's stored cell, so a
    // display left behind by an edit fails even when the stored text is right.
    EXPECT_EQ(t.cell(r, kDateKinds[size_t(kind)].displayed), displayedDateText(sqldatetodate(text), kLocale));
}

// Column 15 is worked out again from columns 1 to 3 as they stand now, so a summary made from
// earlier cells fails.
void expectSummariesRebuilt(const RowsTable& t) {
    for (int r = 0; r < t.rowCount(); ++r)
        EXPECT_EQ(t.cell(r, 15), summaryCell(t.cell(r, 1), t.cell(r, 2), t.cell(r, 3))) << r;
}

// Overwrites the summaries before an edit. Without this, a row whose dates stay the same would
// pass with its old summary, and a missing rebuild would go unseen.
void spoilSummaries(RowsTable& t) {
    for (int r = 0; r < t.rowCount(); ++r) t.setCell(r, 15, "stale");
}

}  // namespace

// ---- Fixed date change ----

TEST(FixedChange, EachTickCombinationOnRowsWithTheirOwnTimes) {
    // The controls carry a time of day in the date control and a day in the time control that
    // must never reach a row.
    const DateValue dateControl{2016, 4, 14, 23, 45, 1};
    const DateValue timeControl{1999, 12, 31, 8, 30, 0};
    // The expected texts hold for the creation kind alone, since they keep that kind's own days
    // and times; the other two kinds have their own expectations after the loop.
    struct Case {
        bool date, time;
        const char* row0;  // own: 2020-05-17 10:11:12
        const char* row1;  // own: 2020-05-17 10:11:13
    } cases[] = {
        {false, false, "2020-05-17 10:11:12", "2020-05-17 10:11:13"},
        {true, false, "2016-04-14 10:11:12", "2016-04-14 10:11:13"},
        {false, true, "2020-05-17 08:30:00", "2020-05-17 08:30:00"},
        {true, true, "2016-04-14 08:30:00", "2016-04-14 08:30:00"},
    };
    for (const Case& c : cases) {
        for (int kind = 0; kind < 3; ++kind) {
            RowsTable t = rows(2);
            // No date formats to this text, so it tells an untouched cell from one rewritten with
            // the same date.
            t.setCell(0, kDateKinds[size_t(kind)].displayed, "untouched unless changed");
            // Taken after the marker is set but before the summaries are spoiled, so the copy
            // holds the table as the edit should leave its unchanged cells.
            const RowsTable before = t;
            spoilSummaries(t);
            FixedChange change;
            // Only this kind is filled in; the other two keep their default state, which must
            // leave their dates alone.
            change[size_t(kind)] = {c.date, c.time, dateControl, timeControl};
            applyFixedChange(t, change, {}, kLocale);
            SCOPED_TRACE(testing::Message() << "kind " << kind << " date " << c.date << " time " << c.time);
            if (!c.date && !c.time) {
                EXPECT_EQ(t.cell(0, kDateKinds[size_t(kind)].displayed), "untouched unless changed");
            } else if (kind == 0) {
                expectKind(t, 0, 0, c.row0);
                expectKind(t, 1, 0, c.row1);
            }
            for (int other = 0; other < 3; ++other) {
                // The kind under test is left out only if a box was ticked. With none ticked, all
                // three kinds must keep their stored text.
                if (other == kind && (c.date || c.time)) continue;
                for (int r = 0; r < 2; ++r) EXPECT_EQ(stored(t, r, other), stored(before, r, other));
            }
            for (int r = 0; r < 2; ++r)
                for (int col : {8, 9, 10}) EXPECT_EQ(t.cell(r, col), before.cell(r, col));
            // Holds for the case without ticks too: a fixed change rebuilds the summaries even
            // when it sets no date, unlike a shift set to do nothing.
            expectSummariesRebuilt(t);
        }
    }

    // The modification and EXIF kinds take their own rows' times.
    RowsTable t = rows(2);
    FixedChange change;
    // Kind 1 takes the day and keeps 23:59:59 and 23:59:58; kind 2 takes 08:30:00 and keeps 1 and
    // 2 July.
    change[1] = {true, false, dateControl, timeControl};
    change[2] = {false, true, dateControl, timeControl};
    applyFixedChange(t, change, {}, kLocale);
    expectKind(t, 0, 1, "2016-04-14 23:59:59");
    expectKind(t, 1, 1, "2016-04-14 23:59:58");
    expectKind(t, 0, 2, "2015-07-01 08:30:00");
    expectKind(t, 1, 2, "2015-07-02 08:30:00");
}

TEST(FixedChange, SelectedRowsOnlyAndEverySummaryRebuilt) {
    RowsTable t = rows(3);
    const RowsTable before = t;
    spoilSummaries(t);
    FixedChange change;
    change[0] = {true, true, {2001, 2, 3, 0, 0, 0}, {2001, 1, 1, 4, 5, 6}};
    // The filter gives true for rows that take part, so row 1 alone is left out.
    applyFixedChange(t, change, [](int r) { return r != 1; }, kLocale);
    expectKind(t, 0, 0, "2001-02-03 04:05:06");
    expectKind(t, 2, 0, "2001-02-03 04:05:06");
    // Stops at column 14 because the summary in column 15 was spoiled and is rebuilt for the
    // unselected row as well.
    for (int c = 0; c < 15; ++c) EXPECT_EQ(t.cell(1, c), before.cell(1, c)) << c;
    expectSummariesRebuilt(t);

    RowsTable empty;
    // A table without rows must be accepted and stay empty.
    applyFixedChange(empty, change, {}, kLocale);
    EXPECT_EQ(empty.rowCount(), 0);
}

TEST(FixedChange, RefusedOnlyWhenAFileDateWouldBeSetAndTheShownCreationIsLater) {
    const DateValue day1{2020, 1, 1, 0, 0, 0}, day2{2020, 1, 2, 0, 0, 0};
    // Gives a date control and a time control. What the user sees is the day of the first joined
    // to the hour of the second: at(day2, 8) shows 2 January 08:00, and the 1999 day is not shown.
    const auto at = [](DateValue d, int hour, int hiddenHour = 0) {
        d.hour = hiddenHour;  // what a date control holds but does not show
        return std::pair{d, DateValue{1999, 9, 9, hour, 0, 0}};
    };
    // In the hidden-time case the date controls hold hours 23 and 1 while the shown hours are 8
    // and 9; comparing the held values would wrongly refuse it. In the last case 1 January 23:00
    // is earlier than 2 January 01:00, so the day must count before the hour.
    struct Case {
        const char* what;
        bool creationDate, creationTime, modificationDate, modificationTime, exifDate;
        std::pair<DateValue, DateValue> creation, modification;
        bool refused;
    } cases[] = {
        {"creation day later, creation date ticked", true, false, false, false, false, at(day2, 8), at(day1, 8), true},
        {"same day, creation time later, modification time ticked", false, false, false, true, false, at(day1, 12),
         at(day1, 11), true},
        {"creation later, no box ticked", false, false, false, false, false, at(day2, 8), at(day1, 8), false},
        {"creation later, EXIF date only", false, false, false, false, true, at(day2, 8), at(day1, 8), false},
        {"equal dates", true, true, true, true, false, at(day1, 8), at(day1, 8), false},
        {"a hidden time of day in the date controls does not count", true, true, true, true, false, at(day1, 8, 23),
         at(day1, 9, 1), false},
        {"an earlier day at a later hour", true, false, false, false, false, at(day1, 23), at(day2, 1), false},
    };
    for (const Case& c : cases) {
        FixedChange change;
        change[0] = {c.creationDate, c.creationTime, c.creation.first, c.creation.second};
        change[1] = {c.modificationDate, c.modificationTime, c.modification.first, c.modification.second};
        change[2] = {c.exifDate, false, day2, day2};
        EXPECT_EQ(fixedChangeRefused(change), c.refused) << c.what;
    }
}

// ---- Variable date change ----

TEST(Shift, CalendarArithmeticOnTheWallClock) {
    // The zone must not matter: under Berlin's clock changes a day is still 24 wall-clock hours.
    fixtures::ScopedTimeZone berlin("Europe/Berlin");
    // The interval lists years, months, days, hours, minutes and seconds, applied from the largest
    // down. A day missing from the target month becomes its last day, as 31 January plus a month
    // gives 28 February 2021. The long case runs 2020-01-01, 2045-01-01, 2046-01-01, 2046-02-01,
    // then adds 23:59:59.
    struct Case {
        DateValue from;
        int sign;
        CalendarInterval by;
        DateValue to;
    } cases[] = {
        {{2020, 5, 17, 10, 0, 0}, 1, {1, 0, 0, 0, 0, 0}, {2021, 5, 17, 10, 0, 0}},
        {{2020, 1, 1, 1, 0, 0}, -1, {0, 0, 0, 2, 30, 0}, {2019, 12, 31, 22, 30, 0}},
        {{2021, 1, 31, 9, 0, 0}, 1, {0, 1, 0, 0, 0, 0}, {2021, 2, 28, 9, 0, 0}},
        {{2020, 1, 31, 9, 0, 0}, 1, {0, 1, 0, 0, 0, 0}, {2020, 2, 29, 9, 0, 0}},
        {{2020, 3, 31, 9, 0, 0}, -1, {0, 1, 0, 0, 0, 0}, {2020, 2, 29, 9, 0, 0}},
        {{2020, 2, 29, 12, 0, 0}, 1, {1, 0, 0, 0, 0, 0}, {2021, 2, 28, 12, 0, 0}},
        {{2020, 2, 29, 12, 0, 0}, -1, {1, 0, 0, 0, 0, 0}, {2019, 2, 28, 12, 0, 0}},
        {{2020, 3, 15, 0, 0, 0}, 1, {0, 1, 0, 0, 0, 0}, {2020, 4, 15, 0, 0, 0}},
        {{2020, 6, 30, 23, 0, 0}, 1, {0, 0, 0, 2, 0, 0}, {2020, 7, 1, 1, 0, 0}},
        {{2021, 3, 27, 12, 0, 0}, 1, {0, 0, 0, 24, 0, 0}, {2021, 3, 28, 12, 0, 0}},   // spring change
        {{2021, 10, 30, 12, 0, 0}, 1, {0, 0, 0, 24, 0, 0}, {2021, 10, 31, 12, 0, 0}}, // autumn change
        {{2021, 3, 28, 1, 30, 0}, 1, {0, 0, 0, 1, 0, 0}, {2021, 3, 28, 2, 30, 0}},    // the hour the clocks skip
        {{2019, 12, 31, 23, 59, 59}, 1, {0, 0, 0, 0, 0, 1}, {2020, 1, 1, 0, 0, 0}},
        {{2020, 1, 1, 0, 0, 0}, 1, {25, 12, 31, 23, 59, 59}, {2046, 2, 1, 23, 59, 59}},
        {{1, 1, 1, 0, 0, 0}, -1, {0, 0, 1, 0, 0, 0}, {1, 1, 1, 0, 0, 0}},  // the calendar's first day holds
    };
    // The skipped hour is expected as 02:30 from this bare arithmetic; moving on to 03:30 is
    // expected of staged cells, in the SpringGap test.
    for (const Case& c : cases)
        EXPECT_EQ(shiftedDate(c.from, c.by, c.sign).sqlDateTime(), c.to.sqlDateTime()) << c.from.sqlDateTime().toStdString();
}

TEST(Shift, RowsKindsAndPresses) {
    CalendarInterval oneDay{0, 0, 1, 0, 0, 0};

    // "Do Nothing" writes no cell, the summaries included.
    RowsTable t = rows(3);
    spoilSummaries(t);
    // Copied after the spoiling, so a rebuilt summary would make the tables differ.
    const RowsTable spoiled = t;
    // All three kinds are ticked and the interval is a full day, which leaves the direction as the
    // one thing that stops the shift.
    applyShift(t, {ShiftDirection::doNothing, oneDay, {true, true, true}}, {}, kLocale);
    EXPECT_EQ(t.rows, spoiled.rows);

    // Two presses of +1 day on the creation kind alone add up.
    t = rows(3);
    const RowsTable before = t;
    applyShift(t, {ShiftDirection::add, oneDay, {true, false, false}}, {}, kLocale);
    // Starts from the date the first press staged: 17 May becomes 18, then 19. Working from the
    // date the row was built with would stop at 18.
    applyShift(t, {ShiftDirection::add, oneDay, {true, false, false}}, {}, kLocale);
    expectKind(t, 0, 0, "2020-05-19 10:11:12");
    expectKind(t, 2, 0, "2020-05-19 10:11:14");
    for (int r = 0; r < 3; ++r) {
        EXPECT_EQ(stored(t, r, 1), stored(before, r, 1));
        EXPECT_EQ(stored(t, r, 2), stored(before, r, 2));
    }
    expectSummariesRebuilt(t);

    // Every ticked kind moves from its own staged date.
    t = rows(1);
    applyShift(t, {ShiftDirection::subtract, {0, 0, 0, 2, 30, 0}, {true, true, true}}, {}, kLocale);
    expectKind(t, 0, 0, "2020-05-17 07:41:12");
    expectKind(t, 0, 1, "2011-02-28 21:29:59");
    expectKind(t, 0, 2, "2015-07-01 03:30:00");

    // Selected rows 2 and 5 of ten; every summary rebuilt.
    t = rows(10);
    const RowsTable ten = t;
    spoilSummaries(t);
    applyShift(t, {ShiftDirection::add, {1, 0, 0, 0, 0, 0}, {false, false, true}}, [](int r) { return r == 2 || r == 5; },
               kLocale);
    for (int r = 0; r < 10; ++r) {
        const bool shifted = r == 2 || r == 5;
        // Row r starts on July 1 + r, padded to two digits, so row 2 becomes 2016-07-03 and row 5
        // becomes 2016-07-06.
        EXPECT_EQ(stored(t, r, 2), shifted ? QString("2016-07-%1 06:00:00").arg(1 + r, 2, 10, QChar('0')) : stored(ten, r, 2))
            << r;
        EXPECT_EQ(stored(t, r, 0), stored(ten, r, 0));
    }
    expectSummariesRebuilt(t);
}

TEST(Shift, DirectionFromThePopupRow) {
    // A popup with nothing chosen, index -1, counts as its first row and changes nothing.
    EXPECT_EQ(shiftDirection(-1), ShiftDirection::doNothing);
    EXPECT_EQ(shiftDirection(0), ShiftDirection::doNothing);
    EXPECT_EQ(shiftDirection(1), ShiftDirection::add);
    EXPECT_EQ(shiftDirection(2), ShiftDirection::subtract);
    EXPECT_EQ(popupNumber("126"), 126);
    EXPECT_EQ(popupNumber(""), 0);
    // The fraction is cut off, not rounded.
    EXPECT_EQ(popupNumber("7.9"), 7);
}

// ---- Incremental date change ----

TEST(Sequence, StepsFromTheStartOverTheTakingPartRows) {
    // Ten-second steps on four rows, the creation kind alone.
    RowsTable t = rows(4);
    const RowsTable before = t;
    // The fields are the start, the step, whether the step is in minutes rather than seconds, and
    // the ticked kinds. The first row that takes part gets the start itself.
    applySequence(t, {{2016, 12, 8, 0, 0, 0}, 10, false, {true, false, false}}, {}, kLocale);
    const char* expected[] = {"2016-12-08 00:00:00", "2016-12-08 00:00:10", "2016-12-08 00:00:20", "2016-12-08 00:00:30"};
    for (int r = 0; r < 4; ++r) {
        expectKind(t, r, 0, expected[r]);
        EXPECT_EQ(stored(t, r, 1), stored(before, r, 1));
        EXPECT_EQ(stored(t, r, 2), stored(before, r, 2));
    }

    // Rows 1, 3 and 4 of five selected, five minutes: k counts the selected rows.
    t = rows(5);
    const RowsTable five = t;
    spoilSummaries(t);
    // Rows 1, 3 and 4 are steps 0, 1 and 2, so row 3 gets 12:05; counting by row number would give
    // 12:15. The checks below switch between kinds 1 and 2 to cover both ticks.
    applySequence(t, {{2020, 1, 1, 12, 0, 0}, 5, true, {false, true, true}}, [](int r) { return r == 1 || r == 3 || r == 4; },
                  kLocale);
    expectKind(t, 1, 1, "2020-01-01 12:00:00");
    expectKind(t, 3, 2, "2020-01-01 12:05:00");
    expectKind(t, 4, 1, "2020-01-01 12:10:00");
    for (int r : {0, 2})
        for (int c = 0; c < 15; ++c) EXPECT_EQ(t.cell(r, c), five.cell(r, c));
    expectSummariesRebuilt(t);

    // Across the day, month and year.
    t = rows(3);
    applySequence(t, {{2016, 12, 31, 23, 59, 30}, 30, false, {false, false, true}}, {}, kLocale);
    expectKind(t, 1, 2, "2017-01-01 00:00:00");
    expectKind(t, 2, 2, "2017-01-01 00:00:30");
}

TEST(Sequence, StrictlyIncreasingWhenTheClocksGoBack) {
    fixtures::ScopedTimeZone berlin("Europe/Berlin");
    // Across the autumn change (03:00 summer time back to 02:00) and over many rows.
    RowsTable t = rows(200);
    const Sequence s{{2021, 10, 31, 1, 0, 0}, 100, true, {true, false, false}};
    applySequence(t, s, {}, kLocale);
    // Comparing the texts compares the times, because the stored form has a fixed width and runs
    // from year down to second.
    for (int r = 1; r < 200; ++r) EXPECT_LT(stored(t, r - 1, 0), stored(t, r, 0)) << r;
    // The clock shows 02:40 twice that night. The stored text has no zone, so the order holds only
    // if steps are counted on the wall clock.
    EXPECT_EQ(stored(t, 1, 0), "2021-10-31 02:40:00");
    // 199 steps of 100 minutes are 1,194,000 seconds on the serial, which ends at 2021-11-13
    // 20:40:00 with no hour gained or lost.
    EXPECT_EQ(stored(t, 199, 0), DateValue::fromSerial(s.start.serial() + 199 * 100 * 60).sqlDateTime());
}

// The hour the clock skips at the spring change, in two zones: a staged time in it moves on by
// the gap's length (02:30 is 03:30) in every operation, so a shift keeps the photos' order, and a
// sequence steps on from the time it reached.
TEST(SpringGap, ATimeInTheGapMovesOnByTheGapsLength) {
    struct Zone {
        const char* tz;
        int month, day;  // the spring change of 2026; its gap runs from 02:00 to 03:00
    } zones[] = {{"Europe/Berlin", 3, 29}, {"America/New_York", 3, 8}};
    for (const Zone& z : zones) {
        SCOPED_TRACE(z.tz);
        // Made anew on each pass, so it must come before any row is staged in that zone.
        fixtures::ScopedTimeZone scope(z.tz);
        const auto at = [&](int h, int m, int sec = 0) { return DateValue{2026, z.month, z.day, h, m, sec}; };
        const auto text = [&](int h, int m, int sec = 0) { return at(h, m, sec).sqlDateTime(); };

        // Sequence: 01:00 + 30 minutes; also one that starts inside the gap.
        RowsTable t = rows(5);
        applySequence(t, {at(1, 0), 30, true, {true, true, true}}, {}, kLocale);
        // 01:30 plus 30 minutes falls on 02:00 and moves to 03:00, and the next steps count from
        // there. Counting each row from the start would put row 4 at 03:00 again, behind row 3 at
        // 03:30.
        const QString want[] = {text(1, 0), text(1, 30), text(3, 0), text(3, 30), text(4, 0)};
        for (int r = 0; r < 5; ++r)
            for (int kind = 0; kind < 3; ++kind) expectKind(t, r, kind, want[r]);
        t = rows(3);
        applySequence(t, {at(2, 59, 30), 20, false, {false, false, true}}, {}, kLocale);
        expectKind(t, 0, 2, text(3, 59, 30));
        expectKind(t, 1, 2, text(3, 59, 50));
        expectKind(t, 2, 2, text(4, 0, 10));

        // Fixed change to 02:30 on that day.
        t = rows(2);
        FixedChange fixed;
        // The day comes from one control and the time from the other, so the gap can be seen only
        // once the two are joined.
        fixed[0] = {true, true, at(0, 0), at(2, 30)};
        fixed[2] = {true, true, at(0, 0), at(2, 30)};
        applyFixedChange(t, fixed, {}, kLocale);
        for (int r = 0; r < 2; ++r) {
            expectKind(t, r, 0, text(3, 30));
            expectKind(t, r, 2, text(3, 30));
        }

        // Shift by an hour, into the gap and over it: the photos keep their order.
        const DateValue before[] = {at(0, 59, 59), at(1, 5), at(1, 20), at(1, 35), at(1, 50), at(2, 0)};
        // 01:05 plus an hour is 02:05, in the gap, and so becomes 03:05. The last photo is staged
        // as 03:00 and ends at 04:00; shifted from 02:00 it would get 03:00 and fall before photos
        // taken earlier.
        const QString shifted[] = {text(1, 59, 59), text(3, 5), text(3, 20), text(3, 35), text(3, 50), text(4, 0)};
        t = rows(int(std::size(before)));
        // Replaces the modification dates the rows were built with by the same route an edit
        // takes, so the gap rule already applies to these starting times.
        for (int r = 0; r < t.rowCount(); ++r) writeDateCells(t, r, 1, before[r], kLocale);
        expectKind(t, 5, 1, text(3, 0));  // 02:00 is staged as 03:00 already
        applyShift(t, {ShiftDirection::add, {0, 0, 0, 1, 0, 0}, {false, true, false}}, {}, kLocale);
        for (int r = 0; r < t.rowCount(); ++r) expectKind(t, r, 1, shifted[r]);
        expectSummariesRebuilt(t);
    }
}

// ---- Small rules ----

TEST(PageRules, YearRowsAndEnteredDates) {
    const QStringList years = yearRows(2026);
    // The last row is 2026 less 1900, and row 0 makes the count one more than that.
    ASSERT_EQ(years.size(), 127);
    EXPECT_EQ(years.first(), "0");
    EXPECT_EQ(years.last(), "126");

    const DateValue now{2026, 12, 26, 10, 0, 0};
    // An empty result means the entry stands. A year before 1970 is raised to 1970 with the rest
    // kept, except that 29 February becomes the 28th. An entry later than now becomes now, from
    // one second past it; both limits themselves are accepted.
    struct Case {
        DateValue entered;
        std::optional<DateValue> corrected;
    } cases[] = {
        {{1969, 5, 5, 7, 0, 0}, DateValue{1970, 5, 5, 7, 0, 0}},
        {{1, 1, 1, 0, 0, 0}, DateValue{1970, 1, 1, 0, 0, 0}},
        {{1968, 2, 29, 0, 0, 0}, DateValue{1970, 2, 28, 0, 0, 0}},
        {{1970, 1, 1, 0, 0, 0}, std::nullopt},
        {{2026, 12, 26, 10, 0, 0}, std::nullopt},
        {{2026, 12, 26, 10, 0, 1}, now},
        {{2027, 1, 1, 0, 0, 0}, now},
    };
    for (const Case& c : cases) EXPECT_EQ(correctedEntry(c.entered, now), c.corrected) << c.entered.sqlDateTime();
}
