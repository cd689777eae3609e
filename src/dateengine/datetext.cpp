/*
 * Cuts date texts at fixed positions into six fields, then parses them into a DateValue or joins
 * them again with other separators. sqldatetodate and readableDateText share the parsing, but only
 * the second refuses impossible dates. The text-to-text conversions check nothing. The last three
 * functions format a DateValue.
 */
#include "dateengine/datetext.h"

#include <QLocale>
#include <array>

namespace {

struct Field {
    int start;
    int length;
};
// year, month, day, hour, minute, second
constexpr std::array<Field, 6> kFields{{{0, 4}, {5, 2}, {8, 2}, {11, 2}, {14, 2}, {17, 2}}};

// Past the end of the text mid() gives a shorter or empty piece, so "2024-05-01" reads as
// midnight.
QString cut(const QString& text, Field f) { return text.mid(f.start, f.length); }

// The decimal number a field begins with; 0 when it begins with none.
std::int64_t leadingNumber(const QString& field) {
    int i = 0;
    while (i < field.size() && field[i] == u' ') ++i;
    bool negative = false;
    if (i < field.size() && (field[i] == u'-' || field[i] == u'+')) {
        negative = field[i] == u'-';
        ++i;
    }
    // With at most four characters in a field this cannot overflow: " 7" gives 7, "3x" gives 3,
    // "x3" gives 0.
    std::int64_t value = 0;
    bool any = false;
    for (; i < field.size() && field[i] >= u'0' && field[i] <= u'9'; ++i) {
        value = value * 10 + (field[i].unicode() - u'0');
        any = true;
    }
    return any ? (negative ? -value : value) : 0;
}

std::array<std::int64_t, 6> numbers(const QString& text) {
    std::array<std::int64_t, 6> n{};
    for (std::size_t i = 0; i < kFields.size(); ++i) n[i] = leadingNumber(cut(text, kFields[i]));
    return n;
}

}  // namespace

DateValue sqldatetodate(const QString& text) {
    const auto n = numbers(text);
    return DateValue::fromFields(n[0], n[1], n[2], n[3], n[4], n[5]);
}

std::optional<DateValue> readableDateText(const QString& text) {
    const auto n = numbers(text);
    // The year and month are checked before daysInMonth is called with them. "2023:02:29" fails
    // here because 29 is above 28.
    const bool valid = n[0] >= 1 && n[0] <= 9999 && n[1] >= 1 && n[1] <= 12 && n[2] >= 1 &&
                       n[2] <= daysInMonth(int(n[0]), int(n[1])) && n[3] >= 0 && n[3] <= 23 &&
                       n[4] >= 0 && n[4] <= 59 && n[5] >= 0 && n[5] <= 59;
    if (!valid) return std::nullopt;
    return DateValue{int(n[0]), int(n[1]), int(n[2]), int(n[3]), int(n[4]), int(n[5])};
}

QString sqldatetodateexiftool(const QString& text) {
    auto f = [&](int i) { return cut(text, kFields[i]); };
    return f(0) + u':' + f(1) + u':' + f(2) + u' ' + f(3) + u':' + f(4) + u':' + f(5);
}

QString sqldatetosdate(const QString& text) {
    auto f = [&](int i) { return cut(text, kFields[i]); };
    return u'\'' + f(1) + u'/' + f(2) + u'/' + f(0) + u' ' + f(3) + u':' + f(4) + u'\'';
}

QString storedDateText(const DateValue& value) { return value.sqlDateTime(); }

QString toolDateText(const DateValue& value) {
    // Zero padding keeps the fields at their fixed positions: year 33 becomes "0033".
    return QString::asprintf("%04d:%02d:%02d %02d:%02d:%02d", value.year, value.month, value.day,
                             value.hour, value.minute, value.second);
}

QString displayedDateText(const DateValue& value, const QLocale& locale) {
    // Order and width follow the locale, so the fixed-position readers cannot take this text back.
    return locale.toString(value.qdate(), QLocale::ShortFormat) + u' ' +
           locale.toString(value.qtime(), longTimeFormatWithoutZone(locale));
}
