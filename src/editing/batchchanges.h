#pragma once
// The editing panels' operations over rows of cells: the fixed change, the shift, the sequence,
// and the small rules of the pages. Every date is a wall-clock value; nothing passes through the
// local zone, so a daylight-saving change never bends a result; only a time the clock skips is
// moved on by the gap's length when it is written into the list.

#include "mainwindow/celltable.h"
#include "platform/datevalue.h"

#include <QLocale>
#include <QStringList>
#include <array>
#include <cstdint>
#include <functional>
#include <optional>

// Whether a row takes part; an empty filter lets every row take part.
using RowFilter = std::function<bool(int row)>;

// Per date kind (creation, modification, EXIF), whether it is changed.
using KindChoice = std::array<bool, 3>;

// The day at the time of day of `time`.
DateValue withTimeOf(DateValue day, const DateValue& time);

// ---- Fixed date change ----

struct FixedKind {
    bool changeDate = false;  // the date part from `date`
    bool changeTime = false;  // the time part from `time`
    DateValue date;           // a date control's value; its time of day is not used
    DateValue time;           // a time control's value; its day is not used
};
using FixedChange = std::array<FixedKind, 3>;

// A row's new date of one kind: the chosen day and time parts over the row's own date.
DateValue fixedValue(const FixedKind& kind, const DateValue& own);

// "Update All on List" is refused when it would set a file date and the creation date shown
// (its date control's day at its time control's time) lies after the modification date shown.
bool fixedChangeRefused(const FixedChange& change);

// Rewrites the ticked kinds of every taking-part row; every row's summary is rebuilt.
void applyFixedChange(CellTable& table, const FixedChange& change, const RowFilter& takesPart,
                      const QLocale& locale = QLocale());

// ---- Variable date change ----

struct CalendarInterval {
    std::int64_t years = 0, months = 0, days = 0, hours = 0, minutes = 0, seconds = 0;
};

// The value plus (sign 1) or minus (sign -1) the interval.
DateValue shiftedDate(const DateValue& value, const CalendarInterval& interval, int sign);

enum class ShiftDirection { doNothing, add, subtract };
// The direction popup's selected row: 1 adds, 2 (or any other row from 2 on) subtracts.
ShiftDirection shiftDirection(int selectedRow);

struct Shift {
    ShiftDirection direction = ShiftDirection::doNothing;
    CalendarInterval interval;
    KindChoice kinds{};
};

// Shifts each ticked kind of every taking-part row from its staged date; every row's summary is
// rebuilt. "Do Nothing" writes no cell at all.
void applyShift(CellTable& table, const Shift& shift, const RowFilter& takesPart,
                const QLocale& locale = QLocale());

// ---- Incremental date change ----

struct Sequence {
    DateValue start;
    std::int64_t step = 1;
    bool minutes = false;  // the step's unit; seconds otherwise
    KindChoice kinds{};
};

// The date after `previous` in the sequence: one step on. A date the local clock skips (the
// spring change) moves on by the gap's length, and the sequence steps on from there, so it stays
// strictly increasing on the wall clock and on disk.
DateValue nextSequenceDate(const Sequence& sequence, const DateValue& previous);

// Gives the taking-part rows, in list order, the sequence's dates for the ticked kinds, the
// first the start (moved past the gap when the clock skips it); every row's summary is rebuilt.
void applySequence(CellTable& table, const Sequence& sequence, const RowFilter& takesPart,
                   const QLocale& locale = QLocale());

// The start menu's items, in order; each takes row 0's staged date of the kind with its index.
QStringList startMenuItems();

// ---- Small rules ----

// A popup row's number: the text's numeric value truncated toward zero; 0 for no number.
std::int64_t popupNumber(const QString& text);

// The year popup's rows: "0" to the current year minus 1900.
QStringList yearRows(int currentYear);

// The date a user entered into a date control, corrected: a year up to 1969 becomes 1970
// (29 February then the 28th), a date after now becomes now. Nothing when it stands.
std::optional<DateValue> correctedEntry(const DateValue& entered, const DateValue& now);

// The kinds a single-photo copy button writes, in order, for the kind it copies.
std::array<int, 2> copyTargets(int kind);

// What choosing a row of the actions popup does.
struct ActionChoice {
    int page = 0;         // the page of the new-style panel shown
    int setAllKind = -1;  // the kind every row is set to, -1 for none
    bool keepsThisPhotoRow = false;
};
ActionChoice actionChoice(const QString& rowText);
