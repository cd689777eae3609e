/*
 * Checks how DateValue normalises fields that lie outside the calendar, and that its serial number
 * converts back to the same value and counts in seconds.
 */
#include "platform/datevalue.h"

#include <gtest/gtest.h>

TEST(DateValue, OutOfRangeFieldsRollOverLikeACalendar) {
    struct Case { std::int64_t y, mo, d, h, mi, s; const char* text; };
    const Case cases[] = {
        {2020, 4, 15, 10, 30, 45, "2020-04-15 10:30:45"},
        {2021, 2, 29, 0, 0, 0, "2021-03-01 00:00:00"},
        {2020, 2, 29, 0, 0, 0, "2020-02-29 00:00:00"},
        {2020, 13, 1, 0, 0, 0, "2021-01-01 00:00:00"},
        {2020, 0, 1, 0, 0, 0, "2019-12-01 00:00:00"},
        {2020, 3, 0, 0, 0, 0, "2020-02-29 00:00:00"},
        {2020, 12, 31, 23, 59, 60, "2021-01-01 00:00:00"},
        {2020, 1, 1, 0, 0, -1, "2019-12-31 23:59:59"},
        {0, 0, 0, 0, 0, 0, "0001-01-01 00:00:00"},
        {99999, 1, 1, 0, 0, 0, "9999-12-31 23:59:59"},
    };
    // Day 29 of February 2021 runs on to 1 March, and second -1 steps back into the previous year.
    // Results outside years 1 to 9999 stop at the nearest end, as the last two cases show.
    for (const Case& c : cases)
        EXPECT_EQ(DateValue::fromFields(c.y, c.mo, c.d, c.h, c.mi, c.s).sqlDateTime(), c.text) << c.text;
}

TEST(DateValue, SerialRoundTripsAndOrders) {
    const DateValue a = DateValue::fromFields(1999, 12, 31, 23, 59, 59);
    EXPECT_EQ(DateValue::fromSerial(a.serial()), a);
    EXPECT_LT(a, DateValue::fromSerial(a.serial() + 1));
    EXPECT_EQ(DateValue::fromSerial(a.serial() + 1).sqlDateTime(), "2000-01-01 00:00:00");
}
