#include "platform/datetimecontrols.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QRegularExpression>

QString fourDigitYearFormat(const QString& shortFormat) {
    QString format = shortFormat;
    static const QRegularExpression years(QStringLiteral("y+"));
    if (format.contains(years)) format.replace(years, QStringLiteral("yyyy"));
    else format += QStringLiteral(" yyyy");
    return format;
}

QString timeControlFormat(const QLocale& locale) {
    // One set of separators, as the list shows.
    const QString format = longTimeFormatWithoutZone(locale);
    return format.contains(u's') ? format : QStringLiteral("HH:mm:ss");
}

namespace {
// The window has fourteen date controls, all in one locale: its format is worked out once.
QString dateControlFormat(const QLocale& locale) {
    static QLocale last;
    static QString format = fourDigitYearFormat(last.dateFormat(QLocale::ShortFormat));
    if (locale != last) {
        last = locale;
        format = fourDigitYearFormat(locale.dateFormat(QLocale::ShortFormat));
    }
    return format;
}

// Wall-clock values never pass through the local zone in the widget: UTC time has no gaps.
// The value changes when an entry is finished (Enter, focus leaving, the arrows, the calendar),
// never on a half-typed one: its handlers correct what they are given.
void setUp(QDateTimeEdit* edit, const QLocale& locale) {
    edit->setTimeSpec(Qt::UTC);
    edit->setLocale(locale);
    edit->setKeyboardTracking(false);
    edit->setFrame(false);
}
}  // namespace

namespace {
// Keys pressed on their own before the key they change (Shift before ":"): they type nothing.
bool isModifierKey(int key) {
    switch (key) {
        case Qt::Key_Shift:
        case Qt::Key_Control:
        case Qt::Key_Alt:
        case Qt::Key_AltGr:
        case Qt::Key_Meta:
        case Qt::Key_Super_L:
        case Qt::Key_Super_R:
        case Qt::Key_Hyper_L:
        case Qt::Key_Hyper_R:
        case Qt::Key_Mode_switch:
        case Qt::Key_CapsLock:
        case Qt::Key_NumLock:
            return true;
        default:
            return false;
    }
}
}  // namespace

void FieldTyping::key(QDateTimeEdit* edit, QLineEdit* line, QKeyEvent* event, const std::function<void()>& type) {
    // A modifier pressed for the next key (Shift before ":") types nothing and leaves the
    // field as it is.
    if (isModifierKey(event->key())) return type();
    const QString key = event->text();
    const bool field = !key.isEmpty() && key.front().isLetterOrNumber();
    const bool separator = !key.isEmpty() && key.front().isPrint() && !field;
    // The widget moves on by itself when a field is full; the separator typed after it ends
    // that same field and must not skip the next one.
    if (separator && advanced) return event->accept();
    advanced = false;
    // Over a selection of the whole text (select all, or after Enter) the widget would take the
    // key as the whole new text and refuse it; the entry starts in the first field instead.
    if (field && edit->sectionCount() > 1 && line->selectedText() == line->text())
        edit->setSelectedSection(edit->sectionAt(0));
    const int fieldBefore = edit->currentSectionIndex();
    type();
    advanced = field && edit->currentSectionIndex() != fieldBefore;
}

DateControl::DateControl(QWidget* parent, const QLocale& locale) : QDateEdit(parent) {
    value = ::DateValue::fromFields(2016, 4, 14, 0, 0, 0);
    setUp(this, locale);
    setMinimumDate(QDate(100, 1, 1));
    setMaximumDate(QDate(9999, 12, 31));
    setCalendarPopup(true);
    setDisplayFormat(dateControlFormat(locale));
    setDate(value.qdate());
    connect(this, &QDateEdit::dateChanged, this, &DateControl::edited);
}

void DateControl::setDateValue(const ::DateValue& v) {
    if (v == value) return;
    value = v;
    // A year the widget cannot show (before 100) is kept in the value, not clamped into it.
    writing = true;
    if (date() != v.qdate()) setDate(v.qdate());
    writing = false;
    if (ValueChanged) ValueChanged(false);
}

void DateControl::setYear(int year) {
    ::DateValue v = value;
    v.year = year;
    v.day = std::min(v.day, daysInMonth(year, v.month));
    setDateValue(v);
}

void DateControl::edited(QDate d) {
    // Also reached from setDate inside setDateValue, where the value is already the new one.
    if (writing || !d.isValid() || d == value.qdate()) return;
    value.year = d.year();
    value.month = d.month();
    value.day = d.day();
    if (ValueChanged) ValueChanged(true);
}

void DateControl::keyPressEvent(QKeyEvent* event) {
    if (KeyDown && KeyDown(event->text())) return event->accept();
    typing.key(this, lineEdit(), event, [&] { QDateEdit::keyPressEvent(event); });
}

void DateControl::focusOutEvent(QFocusEvent* event) {
    QDateEdit::focusOutEvent(event);
    if (LostFocus) LostFocus();
}

TimeControl::TimeControl(QWidget* parent, const QLocale& locale) : QTimeEdit(parent) {
    value = ::DateValue::fromFields(2016, 4, 14, 0, 0, 0);
    setUp(this, locale);
    setDisplayFormat(timeControlFormat(locale));
    setTime(value.qtime());
    connect(this, &QTimeEdit::timeChanged, this, &TimeControl::edited);
}

void TimeControl::setTimeValue(const ::DateValue& v) {
    const bool changed = v.hour != value.hour || v.minute != value.minute || v.second != value.second;
    value = v;
    if (!changed) return;
    writing = true;
    if (time() != v.qtime()) setTime(v.qtime());
    writing = false;
    if (ValueChanged) ValueChanged(false);
}

void TimeControl::edited(QTime t) {
    if (writing || !t.isValid() || t == value.qtime()) return;
    value.hour = t.hour();
    value.minute = t.minute();
    value.second = t.second();
    if (ValueChanged) ValueChanged(true);
}

void TimeControl::keyPressEvent(QKeyEvent* event) {
    if (KeyDown && KeyDown(event->text())) return event->accept();
    typing.key(this, lineEdit(), event, [&] { QTimeEdit::keyPressEvent(event); });
}
