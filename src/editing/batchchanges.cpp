/*
 * Computes new dates for list rows from plain values, without touching a window. Each apply
 * function walks the rows in order, asks the filter whether a row takes part, writes the ticked
 * kinds through writeDateCells and then rebuilds the row's summary. The fixed change and the shift
 * start from the row's own stored date, while the sequence carries one running date from row to
 * row. The remaining functions turn popup texts, menu rows and entered dates into the values those
 * operations and their callers use.
 */
#include "editing/batchchanges.h"

#include "dateengine/datetext.h"
#include "editing/rowdates.h"
#include "platform/filetimes.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr std::int64_t kDay = 86400;

bool takes(const RowFilter& takesPart, int row) {
    return !takesPart || takesPart(row);
}

DateValue stagedDate(const CellTable& table, int row, size_t kind) {
    return sqldatetodate(table.cell(row, kDateKinds[kind].stored));
}

}  // namespace

DateValue withTimeOf(DateValue day, const DateValue& time) {
    day.hour = time.hour;
    day.minute = time.minute;
    day.second = time.second;
    return day;
}

// Year, month and day are replaced together, so a chosen month is not paired with the old day.
// With only the time ticked and set to 09:00:00, a row at 3 May 2020 14:20:00 becomes 3 May 2020
// 09:00:00.
DateValue fixedValue(const FixedKind& kind, const DateValue& own) {
    DateValue v = own;
    if (kind.changeDate) {
        v.year = kind.date.year;
        v.month = kind.date.month;
        v.day = kind.date.day;
    }
    return kind.changeTime ? withTimeOf(v, kind.time) : v;
}

bool fixedChangeRefused(const FixedChange& change) {
    const FixedKind& creation = change[0];
    const FixedKind& modification = change[1];
    const bool setsFileDate =
        creation.changeDate || creation.changeTime || modification.changeDate || modification.changeTime;
    // The EXIF kind is not looked at, so a change that ticks EXIF alone passes whatever the file
    // dates show. One ticked file part is enough to compare both shown dates, and equal dates
    // pass.
    if (!setsFileDate) return false;
    return withTimeOf(creation.date, creation.time) > withTimeOf(modification.date, modification.time);
}

void applyFixedChange(CellTable& table, const FixedChange& change, const RowFilter& takesPart, const QLocale& locale) {
    const int n = table.rowCount();
    for (int r = 0; r < n; ++r) {
        if (takes(takesPart, r)) {
            for (size_t k = 0; k < kDateKinds.size(); ++k) {
                if (!change[k].changeDate && !change[k].changeTime) continue;
                writeDateCells(table, r, int(k), fixedValue(change[k], stagedDate(table, r, k)), locale);
            }
        }
        refreshRowFullDate(table, r);
    }
}

DateValue shiftedDate(const DateValue& value, const CalendarInterval& in, int sign) {
    // Years and months move the calendar month; a day the new month lacks becomes its last day
    // (31 January + 1 month is 28 or 29 February, 29 February + 1 year is 28 February).
    const std::int64_t monthIndex = std::int64_t(value.year) * 12 + (value.month - 1) + sign * (in.years * 12 + in.months);
    // Months are counted from zero with January of year 1 as 12, so anything lower lies before the
    // first year.
    if (monthIndex < 12) return DateValue{1, 1, 1, 0, 0, 0};  // the calendar's ends hold
    const std::int64_t year = monthIndex / 12;
    if (year > 9999) return DateValue{9999, 12, 31, 23, 59, 59};
    DateValue moved = value;
    moved.year = int(year);
    // For 31 January 2023 plus one month the index is 2023 * 12 + 0 + 1 = 24277, which gives year
    // 2023, remainder 1 and so month 2; the day is then cut from 31 to 28.
    moved.month = int(monthIndex - year * 12) + 1;
    moved.day = std::min(moved.day, daysInMonth(moved.year, moved.month));
    // The rest is a plain count of wall-clock seconds.
    const std::int64_t rest = in.days * kDay + in.hours * 3600 + in.minutes * 60 + in.seconds;
    return DateValue::fromSerial(moved.serial() + sign * rest);
}

ShiftDirection shiftDirection(int selectedRow) {
    if (selectedRow < 1) return ShiftDirection::doNothing;
    return selectedRow == 1 ? ShiftDirection::add : ShiftDirection::subtract;
}

void applyShift(CellTable& table, const Shift& shift, const RowFilter& takesPart, const QLocale& locale) {
    // Leaves before the loop, so not even the summaries are rebuilt.
    if (shift.direction == ShiftDirection::doNothing) return;
    const int sign = shift.direction == ShiftDirection::add ? 1 : -1;
    const int n = table.rowCount();
    for (int r = 0; r < n; ++r) {
        if (takes(takesPart, r)) {
            for (size_t k = 0; k < kDateKinds.size(); ++k)
                if (shift.kinds[k])
                    writeDateCells(table, r, int(k), shiftedDate(stagedDate(table, r, k), shift.interval, sign), locale);
        }
        refreshRowFullDate(table, r);
    }
}

DateValue nextSequenceDate(const Sequence& sequence, const DateValue& previous) {
    const std::int64_t unit = sequence.minutes ? 60 : 1;
    // Serials count seconds, so a step of 5 with minutes set adds 300: 10:00:00 is followed by
    // 10:05:00.
    return existingLocalTime(DateValue::fromSerial(previous.serial() + sequence.step * unit));
}

void applySequence(CellTable& table, const Sequence& sequence, const RowFilter& takesPart, const QLocale& locale) {
    const int n = table.rowCount();
    DateValue d = existingLocalTime(sequence.start);
    for (int r = 0; r < n; ++r) {
        if (takes(takesPart, r)) {
            for (size_t kind = 0; kind < kDateKinds.size(); ++kind)
                if (sequence.kinds[kind]) writeDateCells(table, r, int(kind), d, locale);
            // Moves on only after a row that takes part, so skipped rows leave no gap in the
            // sequence.
            d = nextSequenceDate(sequence, d);
        }
        refreshRowFullDate(table, r);
    }
}

QStringList startMenuItems() {
    return {QStringLiteral("Set to First File's Creation Date"), QStringLiteral("Set to First File's Modification Date"),
            QStringLiteral("Set to First File's EXIF Date")};
}

std::int64_t popupNumber(const QString& text) {
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(v)) return 0;
    // Clamped before the cast, because converting a double too large for the integer type is
    // undefined. "2.9" gives 2 and "-2.9" gives -2.
    return std::int64_t(std::trunc(std::clamp(v, -1e12, 1e12)));
}

QStringList yearRows(int currentYear) {
    QStringList rows;
    // Both ends are included: 2024 gives 125 rows, "0" to "124".
    for (int k = 0; k <= currentYear - 1900; ++k) rows << QString::number(k);
    return rows;
}

std::optional<DateValue> correctedEntry(const DateValue& entered, const DateValue& now) {
    if (entered.year <= 1969) {
        DateValue v = entered;
        v.year = 1970;
        v.day = std::min(v.day, daysInMonth(v.year, v.month));
        return v;
    }
    if (entered > now) return now;
    return std::nullopt;
}

std::array<int, 2> copyTargets(int kind) {
    switch (kind) {
        case 0: return {1, 2};
        case 1: return {0, 2};
        default: return {1, 0};
    }
}

ActionChoice actionChoice(const QString& rowText) {
    struct Row {
        const char* text;
        ActionChoice choice;
    };
    static const Row rows[] = {
        {"Set All to Creation Date and Time", {0, 0, false}},
        {"Set All to Modification Date and Time", {0, 1, false}},
        {"Set All to EXIF Date and Time", {0, 2, false}},
        {"Use Fixed Date Change", {1, -1, false}},
        {"Use Variable Date Change", {2, -1, false}},
        {"Use Incremental Date Change", {3, -1, false}},
        {"Backup Properties", {4, -1, false}},
        {"This Photo Properties", {5, -1, true}},
    };
    // The whole text must match, case included, so callers trim it first and a renamed popup row
    // must be renamed here too.
    for (const Row& row : rows)
        if (rowText == QLatin1String(row.text)) return row.choice;
    return {};  // "Show Instructions", a separator, no row or any other text
}
