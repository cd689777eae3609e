#pragma once
// The date text forms a photo's dates travel in, and the conversions between them and the
// wall-clock date value. Every form is local wall-clock time to the second, without a zone.

#include "platform/datevalue.h"

#include <QLocale>
#include <QString>
#include <optional>

// Reads a stored, tool or EXIF date text by fixed character positions (year 0-3, month 5-6,
// day 8-9, hour 11-12, minute 14-15, second 17-18); separators are never looked at. Never
// fails: a field without a number is 0 and numbers out of range roll over as a calendar does.
DateValue sqldatetodate(const QString& text);

// The same reading, but only for a text whose six fields spell a real date and time (year
// 1-9999, month 1-12, a day of that month, 00:00:00 to 23:59:59); anything else (an EXIF
// date of all zeros, blanks, words) is unreadable.
std::optional<DateValue> readableDateText(const QString& text);

// "YYYY-MM-DD HH:MM:SS" -> "YYYY:MM:DD HH:MM:SS"; the fields are copied as they stand.
QString sqldatetodateexiftool(const QString& text);

// "YYYY-MM-DD HH:MM:SS" -> "'MM/DD/YYYY HH:MM'"; the seconds are dropped.
QString sqldatetosdate(const QString& text);

// The stored date text of a value: "YYYY-MM-DD HH:MM:SS".
QString storedDateText(const DateValue& value);

// The tool date text of a value: "YYYY:MM:DD HH:MM:SS", the layout of the EXIF date tags.
QString toolDateText(const DateValue& value);

// The displayed date text: the locale's short date, one blank, its long time (without a zone).
QString displayedDateText(const DateValue& value, const QLocale& locale = QLocale());
