/*
 * Pins down how date texts are cut, parsed, printed and shown. Tables of stored texts go through
 * the text-to-text conversions and the positional parser, and the parsed DateValue goes back
 * through the printers, so that parser and printers check each other. The strict reader, which
 * gives no value for an unreal date, is held against the lenient parser, which rolls such numbers
 * over. The last two tests cover the displayed form, which depends on the locale data Qt brings.
 * No test touches a file or needs another to have run.
 */
#include "dateengine/datetext.h"

#include <QLocale>
#include <gtest/gtest.h>

TEST(DateText, ConversionsOfTheStoredForm) {
    struct Case { const char* stored; const char* tool; const char* quoted; };
    const Case cases[] = {
        {"2020-04-15 10:30:45", "2020:04:15 10:30:45", "'04/15/2020 10:30'"},
        {"2019-03-05 09:07:03", "2019:03:05 09:07:03", "'03/05/2019 09:07'"},
        {"2021-02-10 08:00:00", "2021:02:10 08:00:00", "'02/10/2021 08:00'"},
        {"2020-04-15", "2020:04:15 ::", "'04/15/2020 :'"},  // short text: empty fields
    };
    for (const Case& c : cases) {
        EXPECT_EQ(sqldatetodateexiftool(c.stored), c.tool) << c.stored;
        EXPECT_EQ(sqldatetosdate(c.stored), c.quoted) << c.stored;
    }
    // Two quotes, ten characters of date, a blank and five of hours and minutes: the seconds are
    // not part of this form.
    EXPECT_EQ(sqldatetosdate("2020-04-15 10:30:45").size(), 18);
}

TEST(DateText, ReadsTheSixFieldsByPositionOnly) {
    struct Case { const char* text; DateValue expected; };
    // Fields are cut at fixed places, so "-", ":", "x" or "T" between them makes no difference. A
    // missing time counts as 0, but a missing year, month or day becomes 1, as the empty text
    // shows. "4x" gives 4 and "1y" gives 1.
    const Case cases[] = {
        {"2020-04-15 10:30:45", {2020, 4, 15, 10, 30, 45}},
        {"2020:04:15 10:30:45", {2020, 4, 15, 10, 30, 45}},
        {"2020x04y15T10h30m45", {2020, 4, 15, 10, 30, 45}},
        {"2020-04-15", {2020, 4, 15, 0, 0, 0}},
        {"2021-02-10 08:00:00", {2021, 2, 10, 8, 0, 0}},
        {"2020-04-15 00:00:00", {2020, 4, 15, 0, 0, 0}},
        {"2019-03-05 09:07:03", {2019, 3, 5, 9, 7, 3}},
        {"2020-4x-1y 7a:5b:9c", {2020, 4, 1, 7, 5, 9}},  // a field's leading number counts
        {"", {1, 1, 1, 0, 0, 0}},
    };
    for (const Case& c : cases) EXPECT_EQ(sqldatetodate(c.text), c.expected) << c.text;
}

TEST(DateText, OutOfRangeNumbersRollOverAndStillPrintFull) {
    // An EXIF text of all zeros, hours past 23, a day past the month's end: the value rolls
    // over and its stored text keeps the full 19-character layout.
    EXPECT_EQ(storedDateText(sqldatetodate("2021-02-30 25:61:61")), "2021-03-03 02:02:01");
    // The last text would roll into year 10000, whose five digits would make 20 characters, so the
    // size check guards the upper end too. Parsing a printed text and printing it again must
    // change nothing, whatever the odd input was.
    for (const char* text : {"0000:00:00 00:00:00", "    :  :     :  :  ", "abcd-ef-gh ij:kl:mn", "9999-12-31 23:59:60"}) {
        const QString stored = storedDateText(sqldatetodate(text));
        EXPECT_EQ(stored.size(), 19) << text;
        EXPECT_EQ(storedDateText(sqldatetodate(stored)), stored) << text;
    }
}

TEST(DateText, OnlyRealDatesAreReadable) {
    EXPECT_EQ(readableDateText("2019:07:04 18:22:10"), (DateValue{2019, 7, 4, 18, 22, 10}));
    EXPECT_EQ(readableDateText("2020:02:29 23:59:59"), (DateValue{2020, 2, 29, 23, 59, 59}));
    // Each text misses by one thing where it can: 2021 has no February 29, while 2020 above has;
    // month 13, hour 24 and minute 60 are one past their range. Nothing rolls over here, unlike in
    // sqldatetodate.
    for (const char* text : {"0000:00:00 00:00:00", "    :  :     :  :  ", "", "2021:02:29 10:00:00",
                             "2021:13:01 10:00:00", "2021:01:01 24:00:00", "2021:01:01 10:60:00", "unknown"})
        EXPECT_FALSE(readableDateText(text).has_value()) << text;
}

TEST(DateText, StoredTextRoundTripsAndMatchesItsToolText) {
    // The first and last day of the four-digit years and a leap day. The text-to-text way and the
    // way through DateValue have to give the same tool text.
    for (const char* stored : {"2020-04-15 10:30:45", "0001-01-01 00:00:00", "9999-12-31 23:59:59", "2016-02-29 12:00:00"}) {
        EXPECT_EQ(storedDateText(sqldatetodate(stored)), stored);
        EXPECT_EQ(sqldatetodate(sqldatetodateexiftool(stored)), sqldatetodate(stored));
        EXPECT_EQ(toolDateText(sqldatetodate(stored)), sqldatetodateexiftool(stored));
    }
}

TEST(DateText, DisplayedTextIsShortDateBlankLongTimeWithoutZone) {
    for (const char* name : {"en_US", "de_DE", "fr_FR", "en_GB"}) {
        const QLocale locale(name);
        const DateValue v{2019, 3, 5, 9, 7, 3};
        const QString shown = displayedDateText(v, locale);
        EXPECT_TRUE(shown.startsWith(locale.toString(v.qdate(), QLocale::ShortFormat) + u' ')) << shown.toStdString();
        // 07:03 is minutes and seconds, so this shows that the long time is used; a short time
        // would stop after the minutes.
        EXPECT_TRUE(shown.contains(u"07:03") || shown.contains(u"7:03")) << shown.toStdString();
        EXPECT_FALSE(shown.contains(u"UTC") || shown.contains(u"GMT") || shown.contains(u"+00")) << shown.toStdString();
        EXPECT_EQ(shown, shown.trimmed());
    }
}

// Where the locale writes its zone in brackets or after a comma, the brackets and the comma go
// with it; a day period Qt cannot write ("B") shows as the locale's AM/PM marker.
TEST(DateText, TheLongTimeLosesItsZoneWithWhatJoinsIt) {
    // A null time leaves only the format compared. Letters in single quotes are literal text to Qt
    // and have to stay quoted.
    struct Case {
        const char* locale;
        const char* format;
        const char* time;
    } cases[] = {
        {"ca_ES", "H:mm:ss", "15:27:11"},
        {"eu_ES", "HH:mm:ss", "15:27:11"},
        {"be_BY", "HH:mm:ss", "15:27:11"},
        {"sq_AL", "h:mm:ss AP", nullptr},
        {"zh_TW", "APh:mm:ss", "下午3:27:11"},
        {"yue_HK", "APh:mm:ss", "下午3:27:11"},
        {"zh_HK", "APh:mm:ss", "下午3:27:11"},
        {"my_MM", "HH:mm:ss", nullptr},
        {"nds_DE", "'Klock' H.mm:ss", "Klock 15.27:11"},
        {"bg_BG", "H:mm:ss 'ч'.", "15:27:11 ч."},
        {"de_DE", "HH:mm:ss", "15:27:11"},
        {"en_US", "h:mm:ss AP", "3:27:11 PM"},
    };
    // An afternoon hour tells 12-hour from 24-hour formats: 15 or 3.
    const DateValue v{2024, 7, 13, 15, 27, 11};
    for (const Case& c : cases) {
        const QLocale locale(c.locale);
        EXPECT_EQ(longTimeFormatWithoutZone(locale), c.format) << c.locale;
        const QString shown = displayedDateText(v, locale);
        const QString date = locale.toString(v.qdate(), QLocale::ShortFormat);
        if (c.time) {
            EXPECT_EQ(shown, date + u' ' + QString::fromUtf8(c.time)) << c.locale;
        }
    }
    // No locale leaves brackets, a comma, a blank or a zone name behind.
    for (const QLocale& locale : QLocale::matchingLocales(QLocale::AnyLanguage, QLocale::AnyScript, QLocale::AnyTerritory)) {
        // Goes through every locale Qt knows, so a zone placed in an unforeseen way shows up here.
        // The empty check comes first because back() and front() need at least one character.
        const QString time = locale.toString(v.qtime(), longTimeFormatWithoutZone(locale));
        const std::string trace = locale.name().toStdString() + " " + time.toStdString();
        EXPECT_FALSE(time.contains(u"()") || time.contains(u"[]") || time.contains(u"UTC")) << trace;
        EXPECT_FALSE(time.isEmpty() || time.back().isSpace() || time.back() == u',' || time.front().isSpace()) << trace;
    }
}
