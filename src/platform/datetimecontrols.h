#pragma once
// Date and time entry. Each control holds its own wall-clock value (no zone); the widget only
// shows it. A write from code that changes the value raises ValueChanged(false) once, inside the
// write; an entry by the user raises ValueChanged(true) once it is finished. They show the
// default locale's forms (the system's unless the program sets another).

#include "platform/datevalue.h"

#include <QDateEdit>
#include <QLocale>
#include <QTimeEdit>
#include <functional>

class QLineEdit;

// The locale's short date form with a four-digit year.
QString fourDigitYearFormat(const QString& shortFormat);
// The locale's long time form (seconds, its 12- or 24-hour form) without the zone name.
QString timeControlFormat(const QLocale& locale);

// Typing a whole date or time into the widget's fields, as it is read: keys typed over the whole
// text start in the first field, and a separator typed after a field the widget already left
// (because it was full) is taken as the end of that field.
class FieldTyping {
public:
    // Hands the key to `type` (the widget's own key handling), or uses it up.
    void key(QDateTimeEdit* edit, QLineEdit* line, QKeyEvent* event, const std::function<void()>& type);

private:
    bool advanced = false;
};

// Shows the date of its value; the time of day it holds is kept as written.
class DateControl : public QDateEdit {
    Q_OBJECT
public:
    explicit DateControl(QWidget* parent = nullptr, const QLocale& locale = QLocale());
    ::DateValue DateValue() const { return value; }
    void setDateValue(const ::DateValue& v);
    int Year() const { return value.year; }
    void setYear(int year);  // a day the year lacks (29 February) becomes the month's last day

    std::function<void(bool invokedByUser)> ValueChanged;
    std::function<bool(const QString& key)> KeyDown;  // True: the key was consumed
    std::function<void()> LostFocus;
    std::function<void()> Open;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void edited(QDate date);
    FieldTyping typing;
    ::DateValue value;
    bool writing = false;
};

// Shows hours, minutes and seconds of its value; only they count as its value.
class TimeControl : public QTimeEdit {
    Q_OBJECT
public:
    explicit TimeControl(QWidget* parent = nullptr, const QLocale& locale = QLocale());
    ::DateValue TimeValue() const { return value; }
    void setTimeValue(const ::DateValue& v);
    int Hours() const { return value.hour; }
    int Minutes() const { return value.minute; }
    int Seconds() const { return value.second; }

    std::function<void(bool invokedByUser)> ValueChanged;
    std::function<bool(const QString& key)> KeyDown;
    std::function<void()> Open;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void edited(QTime time);
    FieldTyping typing;
    ::DateValue value;
    bool writing = false;
};
