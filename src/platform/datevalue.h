#pragma once
// A wall-clock date and time to the second, with no zone. Arithmetic stays on the wall
// clock; only the file-date layer turns it into the file system's time.

#include <QDate>
#include <QString>
#include <QTime>
#include <compare>
#include <cstdint>

struct DateValue {
    int year = 1970;
    int month = 1;
    int day = 1;
    int hour = 0;
    int minute = 0;
    int second = 0;

    // Builds a value from fields that may be out of range; they roll over as a calendar does
    // (month 13 is January of the next year, day 0 the last day of the previous month, ...).
    // The year is kept within 1..9999 so the stored text always has four digits.
    static DateValue fromFields(std::int64_t year, std::int64_t month, std::int64_t day,
                                std::int64_t hour, std::int64_t minute, std::int64_t second);
    static DateValue now();  // the local wall clock, to the second
    static DateValue fromQt(const QDate& date, const QTime& time);

    // Seconds since 0001-01-01 00:00:00 on the wall clock; fromSerial is its inverse.
    std::int64_t serial() const;
    static DateValue fromSerial(std::int64_t serial);

    QDate qdate() const { return QDate(year, month, day); }
    QTime qtime() const { return QTime(hour, minute, second); }

    // "YYYY-MM-DD HH:MM:SS"
    QString sqlDateTime() const;

    auto operator<=>(const DateValue&) const = default;
};

// Days in a month of the proleptic Gregorian calendar.
int daysInMonth(int year, int month);

class QLocale;
// The locale's long time form without the zone name it may carry: dates here hold no zone.
QString longTimeFormatWithoutZone(const QLocale& locale);
