/*
 * Checks a date control and a time control that must hand back the wall-clock value they were
 * given, whatever the process's time zone. One test switches TZ through a scope object, builds
 * fresh controls under that zone and passes a fixed set of values through both. The others set a
 * year the widget cannot show and compare display formats and rendered text across locales. TZ
 * belongs to the whole process, so the scope object has to restore it before other tests run.
 */
#include "platform/datetimecontrols.h"

#include <cstdlib>
#include <ctime>
#include <gtest/gtest.h>

namespace {
// Sets TZ for the test's life and puts the old value back.
struct ZoneScope {
    explicit ZoneScope(const char* zone) {
        // The old value is copied into a string because the setenv below may invalidate the
        // pointer getenv returned. The flag tells an unset TZ from one set to empty text, which
        // the destructor restores differently.
        if (const char* old = std::getenv("TZ")) saved = old, had = true;
        setenv("TZ", zone, 1);
        // The C library keeps the zone it has already worked out, so a changed TZ is certain to
        // count for its local time functions after this call.
        tzset();
    }
    ~ZoneScope() {
        if (had) setenv("TZ", saved.c_str(), 1);
        else unsetenv("TZ");
        tzset();
    }
    std::string saved;
    bool had = false;
};
}  // namespace

// Wall-clock values in and out unchanged in every zone, also on days and hours the local
// clock skips or repeats.
TEST(DateTimeControls, KeepTheirValueInEveryZone) {
    const char* zones[] = {"UTC", "Europe/Berlin", "America/New_York", "America/Sao_Paulo",
                           "Pacific/Apia", "Asia/Tehran", "Australia/Lord_Howe", "Pacific/Kiritimati"};
    const DateValue values[] = {
        DateValue::fromFields(2016, 4, 14, 0, 0, 0),
        DateValue::fromFields(2018, 11, 4, 0, 30, 15),   // Sao Paulo's clock skipped midnight
        DateValue::fromFields(2011, 12, 30, 12, 0, 0),   // a day Apia never had
        DateValue::fromFields(2021, 3, 14, 2, 30, 0),    // New York skipped 02:30
        DateValue::fromFields(2021, 11, 7, 1, 30, 59),   // New York had 01:30 twice
        DateValue::fromFields(1970, 1, 1, 0, 0, 0),
        DateValue::fromFields(2099, 12, 31, 23, 59, 59),
    };
    for (const char* zone : zones) {
        ZoneScope scope(zone);
        // The controls are declared after the scope object and so destroyed before it: their whole
        // life falls within the zone under test.
        DateControl date;
        TimeControl time;
        for (const DateValue& v : values) {
            SCOPED_TRACE(std::string(zone) + " " + v.sqlDateTime().toStdString());
            date.setDateValue(v);
            time.setTimeValue(v);
            // Both controls are asked for the whole value, not just the half they display.
            EXPECT_EQ(date.DateValue(), v);
            EXPECT_EQ(date.date(), v.qdate());
            EXPECT_EQ(date.Year(), v.year);
            EXPECT_EQ(time.TimeValue(), v);
            EXPECT_EQ(time.time(), v.qtime());
            // The parts are folded into seconds since midnight, so 02:30:00 compares as 9000 on
            // both sides.
            EXPECT_EQ(time.Hours() * 3600 + time.Minutes() * 60 + time.Seconds(), v.hour * 3600 + v.minute * 60 + v.second);
        }
    }
}

TEST(DateTimeControls, AYearBeforeTheWidgetsRangeStaysInTheValue) {
    DateControl date;
    int raised = 0;
    // The counter catches a callback that runs twice or not at all, which the check inside the
    // callback could not notice.
    date.ValueChanged = [&](bool user) {
        ++raised;
        EXPECT_FALSE(user);
    };
    const DateValue early = DateValue::fromFields(1, 1, 1, 0, 0, 0);
    date.setDateValue(early);
    EXPECT_EQ(date.DateValue(), early);
    EXPECT_EQ(raised, 1);
}

TEST(DateTimeControls, ShowAFourDigitYearAndSeconds) {
    struct Case {
        const char* in;
        const char* out;
    } dates[] = {
        {"d/M/yy", "d/M/yyyy"}, {"M/d/yyyy", "M/d/yyyy"}, {"dd.MM.yy", "dd.MM.yyyy"},
        {"yy-MM-dd", "yyyy-MM-dd"}, {"d MMM", "d MMM yyyy"},
    };
    // A short year is widened where it stands, while a pattern without a year gets one at its end.
    for (const Case& c : dates) EXPECT_EQ(fourDigitYearFormat(c.in), c.out) << c.in;
    // One set of separators, as the locale writes its long time ("H.mm.ss" in Finnish, never
    // "H.mm:ss"), and no zone name.
    struct Case times[] = {
        {"fi_FI", "H.mm.ss"}, {"da_DK", "HH.mm.ss"}, {"de_DE", "HH:mm:ss"}, {"en_US", "h:mm:ss AP"},
        {"zh_CN", "HH:mm:ss"}, {"C", "HH:mm:ss"},
        // the zone's brackets and comma go with it
        {"ca_ES", "H:mm:ss"}, {"eu_ES", "HH:mm:ss"}, {"be_BY", "HH:mm:ss"}, {"sq_AL", "h:mm:ss AP"},
        {"zh_TW", "APh:mm:ss"}, {"yue_HK", "APh:mm:ss"},
    };
    for (const Case& c : times) {
        EXPECT_EQ(timeControlFormat(QLocale(c.in)), c.out) << c.in;
        TimeControl time(nullptr, QLocale(c.in));
        EXPECT_EQ(time.displayFormat(), c.out) << c.in;
    }
    TimeControl finnish(nullptr, QLocale("fi_FI"));
    finnish.setTimeValue(DateValue::fromFields(2016, 4, 14, 13, 5, 9));
    EXPECT_EQ(finnish.text(), "13.05.09");
    TimeControl taiwan(nullptr, QLocale("zh_TW"));
    // Under "APh:mm:ss" 15 o'clock becomes 3, with the locale's afternoon marker directly in
    // front.
    taiwan.setTimeValue(DateValue::fromFields(2016, 4, 14, 15, 27, 21));
    EXPECT_EQ(taiwan.text(), QString::fromUtf8("下午3:27:21"));

    for (const char* name : {"en_US", "de_DE", "ja_JP", "C"}) {
        DateControl date(nullptr, QLocale(name));
        TimeControl time(nullptr, QLocale(name));
        date.setDateValue(DateValue::fromFields(2016, 4, 14, 0, 0, 0));
        time.setTimeValue(DateValue::fromFields(2016, 4, 14, 13, 5, 9));
        // Layouts differ between these locales, so just the parts are looked for; a two-digit "16"
        // would not contain "2016".
        EXPECT_TRUE(date.text().contains("2016")) << name << " " << date.text().toStdString();
        EXPECT_TRUE(time.text().contains("05") && time.text().contains("09")) << name << " " << time.text().toStdString();
        EXPECT_TRUE(date.calendarPopup());
    }
}
