// Dates and times typed into the window's own controls, key by key, as a user types them.

#include "editwindow.h"

#include <QTest>
#include <cctype>
#include <utility>
#include <vector>

namespace {

struct Layout {
    bool newStyle;
    DateControl* mainmodule::*date;  // the fixed change's creation date
    TimeControl* mainmodule::*time;  // the fixed change's creation time
    CheckBox* mainmodule::*dateBox;
    CheckBox* mainmodule::*timeBox;
    DateControl* mainmodule::*pageDate;  // the single-photo page's creation date
    TimeControl* mainmodule::*pageTime;  // the single-photo page's EXIF time
};
const Layout kLayouts[] = {
    {true, &mainmodule::dCreationDateall, &mainmodule::dCreationTimeall, &mainmodule::changecreationdate,
     &mainmodule::changecreationtime, &mainmodule::dCreationDate, &mainmodule::dexiftime},
    {false, &mainmodule::dCreationDateall1, &mainmodule::dCreationTimeall1, &mainmodule::changecreationdate1,
     &mainmodule::changecreationtime1, &mainmodule::dCreationDate1, &mainmodule::dexiftime1},
};

// The window in a locale of its own (day first or month first), shown and active, so that keys
// and focus go where a user's would.
class TypedEntry : public EditWindow, public ::testing::WithParamInterface<const char*> {
protected:
    QLocale saved;
    void SetUp() override {
        QLocale::setDefault(QLocale(GetParam()));
        EditWindow::SetUp();
        w->show();
        w->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
    }
    void TearDown() override {
        EditWindow::TearDown();
        QLocale::setDefault(saved);
    }
    void showFixedPage(bool newStyle) {
        w->newoldpanel->setSelectedPanelIndex(newStyle ? 0 : 1);
        w->thepanel->setSelectedPanelIndex(1);
        w->propertytab->setSelectedPanelIndex(0);
        w->TabPanel2->setSelectedPanelIndex(0);
    }
    // Focus into the control, select all, type the text as the control shows it.
    static void typeOver(QDateTimeEdit* c, const QString& text) {
        c->setFocus();
        ASSERT_EQ(QApplication::focusWidget(), c) << c->objectName();
        QTest::keyClick(c, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(c, text);
    }
    static QString shown(const QDateTimeEdit* c, QDate d) { return QLocale().toString(d, c->displayFormat()); }
    static QString shown(const QDateTimeEdit* c, QTime t) { return QLocale().toString(t, c->displayFormat()); }
};

// A keyboard layout as the X server reports it: the key (its key code) that gives a character,
// and whether Shift is held for it. Digits, blanks and letters sit alike on both.
struct Keyboard {
    const char* name;
    struct Key {
        char c;
        quint32 code;
        bool shift;
    };
    std::vector<Key> keys;

    Key key(char c) const {
        for (const Key& k : keys)
            if (k.c == c) return k;
        if (c >= '1' && c <= '9') return {c, quint32(10 + c - '1'), false};
        if (c == '0') return {c, 19, false};
        if (c == ' ') return {c, 65, false};
        static const std::pair<char, quint32> letters[] = {{'A', 38}, {'P', 33}, {'M', 58}};
        for (const auto& [letter, code] : letters)
            if (std::toupper(c) == letter) return {c, code, bool(std::isupper(c))};
        ADD_FAILURE() << "no key for " << c;
        return {c, 0, false};
    }
};
const Keyboard kKeyboards[] = {
    {"us", {{':', 47, true}, {'.', 60, false}, {'/', 61, false}}},  // ":" is Shift and ";"
    {"de", {{':', 60, true}, {'.', 60, false}, {'/', 16, true}}},   // ":" is Shift and ".", "/" Shift and "7"
};

// Types the text into the focused widget as the keyboard sends it: Shift pressed on its own
// before a character that needs it and released after, every key pressed and released.
void typeAsKeyboard(const Keyboard& keyboard, const QString& text) {
    constexpr quint32 shiftCode = 50, shiftMask = 1;
    bool held = false;
    const auto send = [&](QEvent::Type type, int key, quint32 code, const QString& t) {
        const Qt::KeyboardModifiers mods = held ? Qt::ShiftModifier : Qt::NoModifier;
        QKeyEvent event(type, key, mods, code, key == Qt::Key_Shift ? 0xffe1 : t.front().unicode(),
                        held ? shiftMask : 0, t);
        QApplication::sendEvent(QApplication::focusWidget(), &event);
    };
    const auto shift = [&](bool down) {
        if (down == held) return;
        if (down) send(QEvent::KeyPress, Qt::Key_Shift, shiftCode, {});
        else send(QEvent::KeyRelease, Qt::Key_Shift, shiftCode, {});
        held = down;
    };
    for (const QChar ch : text) {
        const Keyboard::Key k = keyboard.key(char(ch.toLatin1()));
        shift(k.shift);
        const int key = QTest::asciiToKey(k.c);
        send(QEvent::KeyPress, key, k.code, ch);
        send(QEvent::KeyRelease, key, k.code, ch);
    }
    shift(false);
}

}  // namespace

INSTANTIATE_TEST_SUITE_P(Locales, TypedEntry, ::testing::Values("en_US", "de_DE"));

TEST_P(TypedEntry, FixedChangeControlsTakeWhatIsTypedAndCorrectItWhenTheEntryEnds) {
    addPhotos(2);
    for (const Layout& l : kLayouts) {
        SCOPED_TRACE(l.newStyle ? "new style" : "old style");
        showFixedPage(l.newStyle);
        DateControl* date = w.get()->*l.date;
        TimeControl* time = w.get()->*l.time;
        ASSERT_TRUE(date->isVisible() && time->isVisible());
        (w.get()->*l.dateBox)->setValue(false);
        (w.get()->*l.timeBox)->setValue(false);
        const DateValue before = date->DateValue();

        // Nothing happens to a half-typed entry; Enter takes it whole.
        typeOver(date, shown(date, QDate(2024, 7, 13)));
        EXPECT_EQ(date->DateValue(), before);
        EXPECT_FALSE((w.get()->*l.dateBox)->Value());
        QTest::keyClick(date, Qt::Key_Return);
        EXPECT_EQ(date->DateValue().qdate(), QDate(2024, 7, 13));
        EXPECT_EQ(date->text(), shown(date, QDate(2024, 7, 13)));
        EXPECT_TRUE((w.get()->*l.dateBox)->Value());

        // A year before 1970 becomes 1970 when the focus leaves.
        typeOver(date, shown(date, QDate(1965, 3, 9)));
        QTest::keyClick(date, Qt::Key_Tab);
        EXPECT_NE(QApplication::focusWidget(), date);
        EXPECT_EQ(date->DateValue().qdate(), QDate(1970, 3, 9));
        EXPECT_EQ(date->text(), shown(date, QDate(1970, 3, 9)));

        // The arrows step a finished value at once; a step past now comes back to now.
        typeOver(date, shown(date, QDate(2024, 7, 13)));
        QTest::keyClick(date, Qt::Key_Return);
        QTest::keyClick(date, Qt::Key_Up);  // the year, the field last typed in
        EXPECT_EQ(date->DateValue().qdate(), QDate(2025, 7, 13));
        typeOver(date, shown(date, QDate(DateValue::now().year, 12, 31)));
        QTest::keyClick(date, Qt::Key_Up);
        EXPECT_LE(date->DateValue(), DateValue::now());
        EXPECT_GE(date->DateValue().serial(), DateValue::now().serial() - 5);

        typeOver(time, shown(time, QTime(10, 0, 0)));
        EXPECT_FALSE((w.get()->*l.timeBox)->Value());
        QTest::keyClick(time, Qt::Key_Tab);
        EXPECT_EQ(time->TimeValue().qtime(), QTime(10, 0, 0));
        EXPECT_EQ(time->text(), shown(time, QTime(10, 0, 0)));
        EXPECT_TRUE((w.get()->*l.timeBox)->Value());

        typeOver(date, shown(date, QDate(2024, 7, 13)));
        QTest::keyClick(date, Qt::Key_Return);
        (l.newStyle ? w->updateall : w->updateall1)->click();
        for (int r = 0; r < 2; ++r) EXPECT_EQ(staged(r, 0), "2024-07-13 10:00:00") << r;
    }
    EXPECT_TRUE(messages.isEmpty());
}

TEST_P(TypedEntry, TheSinglePhotoPageWritesAFinishedEntryIntoTheRow) {
    addPhotos(3);
    for (const Layout& l : kLayouts) {
        SCOPED_TRACE(l.newStyle ? "new style" : "old style");
        w->filelisting->setSelectedRowIndex(-1);
        w->filelisting->setSelectedRowIndex(1);
        w->newoldpanel->setSelectedPanelIndex(l.newStyle ? 0 : 1);
        w->thepanel->setSelectedPanelIndex(5);
        w->propertytab->setSelectedPanelIndex(1);
        DateControl* date = w.get()->*l.pageDate;
        TimeControl* time = w.get()->*l.pageTime;
        ASSERT_TRUE(date->isVisible() && time->isVisible());
        const QString creation = staged(1, 0), exif = staged(1, 2);

        typeOver(date, shown(date, QDate(2024, 7, 13)));
        EXPECT_EQ(staged(1, 0), creation);  // nothing of a half-typed date reaches the row
        QTest::keyClick(date, Qt::Key_Return);
        EXPECT_EQ(staged(1, 0), "2024-07-13" + creation.mid(10));

        typeOver(time, shown(time, QTime(10, 0, 0)));
        EXPECT_EQ(staged(1, 2), exif);
        QTest::keyClick(time, Qt::Key_Tab);
        EXPECT_EQ(staged(1, 2), exif.left(11) + "10:00:00");

        typeOver(date, shown(date, QDate(1965, 7, 13)));
        QTest::keyClick(date, Qt::Key_Tab);
        EXPECT_EQ(staged(1, 0), "1970-07-13" + creation.mid(10));
        w->dorevertalldates();
    }
}

// Dates and times typed as a keyboard sends them, Shift held for ":" (and for "/" and "PM" where
// the layout needs it), with separators, blanks or digits alone, in the fixed change's and the
// single-photo page's controls.
TEST_P(TypedEntry, EntriesTypedWithShiftHeldAreTakenAsTyped) {
    addPhotos(2);
    const bool twelveHour = QLocale().timeFormat(QLocale::LongFormat).contains(u'A', Qt::CaseInsensitive);
    struct TimeCase {
        const char* typed;  // "shown": as the control shows the time
        QTime time;
    };
    const TimeCase times[] = {
        {"shown", QTime(10, 20, 30)},
        {"shown", QTime(1, 30, 0)},
        {"shown", QTime(8, 15, 30)},
        {"shown", QTime(22, 45, 15)},
        {twelveHour ? "01:30:00 AM" : "01:30:00", QTime(1, 30, 0)},
        {twelveHour ? "10 45 15 PM" : "22 45 15", QTime(22, 45, 15)},
        {twelveHour ? "104515PM" : "224515", QTime(22, 45, 15)},
    };
    const QDate day(2024, 7, 13);
    const QString dates[] = {QLocale().toString(day, w->dCreationDateall->displayFormat()),
                             twelveHour ? "07 13 2024" : "13 07 2024", twelveHour ? "07132024" : "13072024"};
    for (const Keyboard& keyboard : kKeyboards) {
        for (const Layout& l : kLayouts) {
            SCOPED_TRACE(std::string(keyboard.name) + (l.newStyle ? " keyboard, new style" : " keyboard, old style"));
            showFixedPage(l.newStyle);
            TimeControl* time = w.get()->*l.time;
            DateControl* date = w.get()->*l.date;
            for (const TimeCase& c : times) {
                const QString typed = QString(c.typed) == "shown" ? shown(time, c.time) : c.typed;
                SCOPED_TRACE(typed.toStdString());
                time->setTimeValue(DateValue::fromQt(day, QTime(12, 34, 56)));
                typeOver(time, {});
                typeAsKeyboard(keyboard, typed);
                QTest::keyClick(time, Qt::Key_Return);
                EXPECT_EQ(time->TimeValue().qtime(), c.time);
                EXPECT_EQ(time->text(), shown(time, c.time));
            }
            for (const QString& typed : dates) {
                SCOPED_TRACE(typed.toStdString());
                date->setDateValue(DateValue::fromQt(QDate(2020, 1, 2), QTime(0, 0)));
                typeOver(date, {});
                typeAsKeyboard(keyboard, typed);
                QTest::keyClick(date, Qt::Key_Return);
                EXPECT_EQ(date->DateValue().qdate(), day);
            }

            // On the single-photo page the time reaches the row as typed.
            w->filelisting->setSelectedRowIndex(-1);
            w->filelisting->setSelectedRowIndex(1);
            w->thepanel->setSelectedPanelIndex(5);
            w->propertytab->setSelectedPanelIndex(1);
            TimeControl* pageTime = w.get()->*l.pageTime;
            ASSERT_TRUE(pageTime->isVisible());
            const QString exif = staged(1, 2);
            typeOver(pageTime, {});
            typeAsKeyboard(keyboard, shown(pageTime, QTime(8, 15, 30)));
            QTest::keyClick(pageTime, Qt::Key_Tab);
            EXPECT_EQ(staged(1, 2), exif.left(11) + "08:15:30");
            w->dorevertalldates();
        }
    }
}
