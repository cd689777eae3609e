/*
 * Converts between calendar fields and a count of seconds since 0001-01-01, and prepares a
 * locale's time format for values without a zone. Fields that may be out of range go through
 * fromFields, which folds them into one count and lets fromSerial clamp it and split it again. The
 * day arithmetic uses years that begin in March. The format half is separate: it splits the text
 * around the zone letters, then joins the two sides.
 */
#include "platform/datevalue.h"

#include <QDateTime>
#include <QLocale>
#include <algorithm>
#include <utility>

namespace {

// Days since 0001-01-01 of a proleptic Gregorian date (month 1..12, any day count).
std::int64_t daysFromCivil(std::int64_t y, std::int64_t m, std::int64_t d) {
    // January and February count with the year before, which puts the leap day at the year's end,
    // where it shifts no later month.
    y -= m <= 2;
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const std::int64_t yoe = y - era * 400;
    const std::int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // 0001-01-01 becomes year 0, doy 306, and 306 - 719468 + 719162 = 0.
    return era * 146097 + doe - 719468 + 719162;  // shift the 1970 epoch to year 1
}

void civilFromDays(std::int64_t z, std::int64_t& y, std::int64_t& m, std::int64_t& d) {
    z += 719468 - 719162;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const std::int64_t doe = z - era * 146097;
    // The corrections take out leap days before dividing: day 1460, a 29 February, gives 1459 /
    // 365 = 3, where plain division would already give year 4.
    const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const std::int64_t mp = (5 * doy + 2) / 153;
    d = doy - (153 * mp + 2) / 5 + 1;
    m = mp + (mp < 10 ? 3 : -9);
    y = yoe + era * 400 + (m <= 2);
}

// Rounds down where C++ rounds toward zero: -1 by 12 gives -1, so a month index of -1 is December
// of the year before.
std::int64_t floorDiv(std::int64_t a, std::int64_t b) {
    std::int64_t q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
    return q;
}

constexpr std::int64_t kDay = 86400;
constexpr std::int64_t kMaxFieldMagnitude = 1'000'000'000'000LL;  // keeps the sums far from overflow

}  // namespace

int daysInMonth(int year, int month) {
    // The month must be 1..12, as it indexes the table unchecked.
    static constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : days[month - 1];
}

DateValue DateValue::fromFields(std::int64_t year, std::int64_t month, std::int64_t day,
                                std::int64_t hour, std::int64_t minute, std::int64_t second) {
    auto clampField = [](std::int64_t v) { return std::clamp(v, -kMaxFieldMagnitude, kMaxFieldMagnitude); };
    year = std::clamp<std::int64_t>(year, -1'000'000, 1'000'000);
    month = clampField(month);
    const std::int64_t monthIndex = year * 12 + (month - 1);
    const std::int64_t y = floorDiv(monthIndex, 12);
    const std::int64_t m = monthIndex - y * 12 + 1;
    // Counting from the month's first day lets the day run over either way: day 0 of March 2023 is
    // 28 February.
    const std::int64_t days = daysFromCivil(y, m, 1) + clampField(day) - 1;
    const std::int64_t secs = clampField(hour) * 3600 + clampField(minute) * 60 + clampField(second);
    return fromSerial(days * kDay + secs);
}

std::int64_t DateValue::serial() const {
    return daysFromCivil(year, month, day) * kDay + hour * 3600 + minute * 60 + second;
}

DateValue DateValue::fromSerial(std::int64_t s) {
    const std::int64_t minSerial = 0;                                   // 0001-01-01 00:00:00
    const std::int64_t maxSerial = daysFromCivil(9999, 12, 31) * kDay + kDay - 1;
    // Anything outside years 1..9999 becomes the nearest end of that range, so the split below
    // never sees a negative count.
    s = std::clamp(s, minSerial, maxSerial);
    const std::int64_t days = floorDiv(s, kDay);
    const std::int64_t rest = s - days * kDay;
    std::int64_t y, m, d;
    civilFromDays(days, y, m, d);
    return DateValue{int(y), int(m), int(d), int(rest / 3600), int(rest / 60 % 60), int(rest % 60)};
}

DateValue DateValue::now() {
    // Date and time come from one reading, so midnight cannot fall between them.
    const QDateTime t = QDateTime::currentDateTime();
    return fromQt(t.date(), t.time());
}

DateValue DateValue::fromQt(const QDate& date, const QTime& time) {
    // Milliseconds are dropped, and the fields are copied without the range handling of
    // fromFields.
    return DateValue{date.year(), date.month(), date.day(), time.hour(), time.minute(), time.second()};
}

QString DateValue::sqlDateTime() const {
    return QString::asprintf("%04d-%02d-%02d %02d:%02d:%02d", year, month, day, hour, minute, second);
}

namespace {

// Blanks and commas join the zone to the rest of the time ("HH:mm:ss, t").
bool joinsZone(QChar c) { return c.isSpace() || c == u','; }

QString withoutZoneJoiners(QString before, QString after) {
    const auto trim = [&] {
        while (!before.isEmpty() && joinsZone(before.back())) before.chop(1);
        while (!after.isEmpty() && joinsZone(after.front())) after.remove(0, 1);
    };
    // Trimming comes first so that a bracket beside the zone is the outermost character, and again
    // after each removed pair: "HH:mm:ss (t)" ends as "HH:mm:ss".
    trim();
    // A zone in brackets ("(t)", "[t]") takes its brackets with it.
    for (const auto& [open, close] : {std::pair{u'(', u')'}, std::pair{u'[', u']'}}) {
        if (!before.isEmpty() && before.back() == open && !after.isEmpty() && after.front() == close) {
            before.chop(1);
            after.remove(0, 1);
            trim();
        }
    }
    return before.isEmpty() || after.isEmpty() ? before + after : before + u' ' + after;
}

}  // namespace

QString longTimeFormatWithoutZone(const QLocale& locale) {
    const QString format = locale.timeFormat(QLocale::LongFormat);
    QString before, after;
    bool quoted = false, zoneSeen = false;
    for (QChar c : format) {
        if (c == u'\'') quoted = !quoted;
        QString& part = zoneSeen ? after : before;
        // Each letter of a run such as "tttt" is dropped, while a t inside quotes is literal text
        // and stays.
        if (!quoted && c == u't') {
            zoneSeen = true;
            continue;
        }
        // The locale's day period ("B", as in "Bh:mm:ss") is not a letter Qt knows: it would
        // show as a stray "B" beside a 24-hour clock. Qt's AM/PM marker stands in for it.
        if (!quoted && c == u'B') part += QStringLiteral("AP");
        else part += c;
    }
    return withoutZoneJoiners(before, after).trimmed();
}
