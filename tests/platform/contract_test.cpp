/*
 * Holds the window's controls to one rule for values written from code, then tests their behaviour
 * one by one. The rule is checked by a table of probes: each makes a control in a known state and
 * supplies an equal write, a different write and a test for the new value, and one loop runs them
 * all the same way. The later tests cover what doesn't fit that table, such as nested changes,
 * user edits, popup picks, picture fitting, threads and label fonts.
 */
#include "platform/controls.h"
#include "platform/datetimecontrols.h"
#include "platform/widgets.h"

#include <QApplication>
#include <QMouseEvent>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <stdexcept>

// A value written from code raises the change handler at once, inside the write, when it changes
// the value, and raises nothing when it is equal.
namespace {

// One row of the contract table. The functions take a plain QWidget so that controls of different
// types can share the loop, and each function casts back to the type that its own make created. To
// cover another control, add a probe; the loop needs no change.
struct Probe {
    const char* name;
    // Makes the control in its start state and returns it with its change handler slot.
    std::function<QWidget*(std::function<void()>& bindSlot)> make;
    // Must leave the probed value as it was, though it may touch something else, such as another
    // row.
    std::function<void(QWidget*)> writeEqual;
    // Must change the value so that the handler is raised exactly once, however many rows or
    // fields it affects.
    std::function<void(QWidget*)> writeDifferent;
    // Also called from inside the handler, so it has to be true by the time the handler runs, not
    // just after the write returns. Several probes compare the Qt widget's own value as well, to
    // catch a control whose stored value and display differ.
    std::function<bool(QWidget*)> holdsNewValue;
};

// The cast is unchecked: T has to be the type that the same probe's make returned.
template <class T>
T* as(QWidget* w) {
    return static_cast<T*>(w);
}

DateValue dv(int y, int mo, int d, int h = 0, int mi = 0, int s = 0) {
    return DateValue::fromFields(y, mo, d, h, mi, s);
}

// Adding rows selects none, so row 0 is selected here to give the probes a start value. The caller
// owns the popup.
PopupMenu* popupWithRows(QStringList rows) {
    auto* p = new PopupMenu;
    p->AddRows(rows);
    p->setSelectedRowIndex(0);
    return p;
}

// Three columns, with the row's start index as text in the first and no row selected. The caller
// owns the list.
ListBox* listWithRows(int rows) {
    auto* l = new ListBox(3);
    for (int r = 0; r < rows; ++r) l->AddRow({QString::number(r), "b", "c"});
    return l;
}

// The handlers keep a reference to the caller's slot, not a copy, so the slot must outlive the
// control. No widget is made until a probe's make is called.
std::vector<Probe> probes() {
    return {
        {"DateControl.DateValue",
         [](std::function<void()>& slot) {
             auto* c = new DateControl;
             // The start value is written before the handler is bound, here and in the probes
             // below, so that the setup doesn't count as a change.
             c->setDateValue(dv(2020, 5, 6, 7, 8, 9));
             c->ValueChanged = [&slot](bool) { slot(); };
             return c;
         },
         [](QWidget* w) { as<DateControl>(w)->setDateValue(dv(2020, 5, 6, 7, 8, 9)); },
         [](QWidget* w) { as<DateControl>(w)->setDateValue(dv(2021, 5, 6, 7, 8, 9)); },
         [](QWidget* w) { return as<DateControl>(w)->DateValue() == dv(2021, 5, 6, 7, 8, 9) && as<DateControl>(w)->date() == QDate(2021, 5, 6); }},
        {"DateControl.DateValue, time of day only",
         [](std::function<void()>& slot) {
             auto* c = new DateControl;
             c->setDateValue(dv(2020, 5, 6, 7, 8, 9));
             c->ValueChanged = [&slot](bool) { slot(); };
             return c;
         },
         [](QWidget* w) { as<DateControl>(w)->setDateValue(dv(2020, 5, 6, 7, 8, 9)); },
         [](QWidget* w) { as<DateControl>(w)->setDateValue(dv(2020, 5, 6, 23, 0, 0)); },
         [](QWidget* w) { return as<DateControl>(w)->DateValue().hour == 23; }},
        {"DateControl.Year",
         [](std::function<void()>& slot) {
             auto* c = new DateControl;
             // 1960 is a leap year, so 29 February is a valid start for the year change.
             c->setDateValue(dv(1960, 2, 29));
             c->ValueChanged = [&slot](bool) { slot(); };
             return c;
         },
         [](QWidget* w) { as<DateControl>(w)->setYear(1960); },
         [](QWidget* w) { as<DateControl>(w)->setYear(1970); },
         // 1970 has no 29 February: the day becomes the month's last.
         [](QWidget* w) { return as<DateControl>(w)->DateValue() == dv(1970, 2, 28) && as<DateControl>(w)->date() == QDate(1970, 2, 28); }},
        {"TimeControl.TimeValue",
         [](std::function<void()>& slot) {
             auto* c = new TimeControl;
             c->setTimeValue(dv(2020, 1, 1, 10, 20, 30));
             c->ValueChanged = [&slot](bool) { slot(); };
             return c;
         },
         // Another day at the same time of day is the same value for a time control.
         [](QWidget* w) { as<TimeControl>(w)->setTimeValue(dv(2024, 9, 9, 10, 20, 30)); },
         [](QWidget* w) { as<TimeControl>(w)->setTimeValue(dv(2020, 1, 1, 10, 20, 31)); },
         [](QWidget* w) {
             auto* t = as<TimeControl>(w);
             return t->Hours() == 10 && t->Minutes() == 20 && t->Seconds() == 31 && t->time() == QTime(10, 20, 31);
         }},
        {"CheckBox.Value",
         [](std::function<void()>& slot) {
             // Left in its start state, which the equal write of false relies on being unticked.
             auto* c = new CheckBox;
             c->ValueChanged = [&slot] { slot(); };
             return c;
         },
         [](QWidget* w) { as<CheckBox>(w)->setValue(false); },
         [](QWidget* w) { as<CheckBox>(w)->setValue(true); },
         [](QWidget* w) { return as<CheckBox>(w)->Value(); }},
        {"CustomSwitch.Value",
         [](std::function<void()>& slot) {
             auto* c = new CustomSwitch;
             // Starts switched on, so this probe covers the change from on to off, the opposite of
             // the check box.
             c->setValue(true);
             c->ValueChanged = [&slot] { slot(); };
             return c;
         },
         [](QWidget* w) { as<CustomSwitch>(w)->setValue(true); },
         [](QWidget* w) { as<CustomSwitch>(w)->setValue(false); },
         [](QWidget* w) { return !as<CustomSwitch>(w)->Value(); }},
        {"PopupMenu.SelectedRowIndex",
         [](std::function<void()>& slot) {
             auto* p = popupWithRows({"a", "b", "c"});
             p->SelectionChanged = [&slot] { slot(); };
             return p;
         },
         [](QWidget* w) { as<PopupMenu>(w)->setSelectedRowIndex(0); },
         [](QWidget* w) { as<PopupMenu>(w)->setSelectedRowIndex(2); },
         [](QWidget* w) { return as<PopupMenu>(w)->SelectedRowValue() == "c" && as<PopupMenu>(w)->currentIndex() == 2; }},
        {"PopupMenu.SelectRowWithValue",
         [](std::function<void()>& slot) {
             auto* p = popupWithRows({"a", "b", "c"});
             p->SelectionChanged = [&slot] { slot(); };
             return p;
         },
         [](QWidget* w) { as<PopupMenu>(w)->SelectRowWithValue("a"); },
         [](QWidget* w) { as<PopupMenu>(w)->SelectRowWithValue("b"); },
         [](QWidget* w) { return as<PopupMenu>(w)->SelectedRowIndex() == 1; }},
        {"PopupMenu.RemoveRowAt",
         [](std::function<void()>& slot) {
             auto* p = popupWithRows({"a", "b", "c"});
             // The removals build on each other. Removing row 0 leaves b and c with c selected at
             // index 1; removing row 1 then takes the selected row itself, which clears the
             // selection and leaves one row.
             p->setSelectedRowIndex(2);
             p->SelectionChanged = [&slot] { slot(); };
             return p;
         },
         // Removing another row keeps the selected row (its index moves up).
         [](QWidget* w) { as<PopupMenu>(w)->RemoveRowAt(0); },
         [](QWidget* w) { as<PopupMenu>(w)->RemoveRowAt(1); },
         [](QWidget* w) { return as<PopupMenu>(w)->SelectedRowIndex() == -1 && as<PopupMenu>(w)->RowCount() == 1; }},
        {"PagePanel.SelectedPanelIndex",
         [](std::function<void()>& slot) {
             // Starts on page 0, which the equal write depends on.
             auto* p = new PagePanel(3);
             p->PanelChanged = [&slot] { slot(); };
             return p;
         },
         [](QWidget* w) { as<PagePanel>(w)->setSelectedPanelIndex(0); },
         [](QWidget* w) { as<PagePanel>(w)->setSelectedPanelIndex(2); },
         [](QWidget* w) { return as<PagePanel>(w)->SelectedPanelIndex() == 2; }},
        {"TabPanel.SelectedPanelIndex",
         [](std::function<void()>& slot) {
             auto* p = new TabPanel({"x", "y"});
             p->PanelChanged = [&slot] { slot(); };
             return p;
         },
         [](QWidget* w) { as<TabPanel>(w)->setSelectedPanelIndex(0); },
         [](QWidget* w) { as<TabPanel>(w)->setSelectedPanelIndex(1); },
         [](QWidget* w) { return as<TabPanel>(w)->SelectedPanelIndex() == 1 && as<TabPanel>(w)->tabBar()->currentIndex() == 1; }},
        {"ListBox.SelectedRowIndex",
         [](std::function<void()>& slot) {
             auto* l = listWithRows(3);
             l->setSelectedRowIndex(1);
             l->SelectionChanged = [&slot] { slot(); };
             return l;
         },
         [](QWidget* w) { as<ListBox>(w)->setSelectedRowIndex(1); },
         [](QWidget* w) { as<ListBox>(w)->setSelectedRowIndex(2); },
         [](QWidget* w) { return as<ListBox>(w)->SelectedRowIndex() == 2 && as<ListBox>(w)->SelectedRowCount() == 1; }},
        {"ListBox.SelectedRowIndex -1",
         [](std::function<void()>& slot) {
             auto* l = listWithRows(3);
             // Two rows are selected, so clearing must raise one change for the whole selection
             // and not one for each row.
             l->setRowSelectedAt(0, true);
             l->setRowSelectedAt(2, true);
             l->SelectionChanged = [&slot] { slot(); };
             return l;
         },
         [](QWidget* w) { as<ListBox>(w)->setRowSelectedAt(2, true); },
         [](QWidget* w) { as<ListBox>(w)->setSelectedRowIndex(-1); },
         [](QWidget* w) { return as<ListBox>(w)->SelectedRowIndex() == -1; }},
        {"ListBox.RowSelectedAt",
         [](std::function<void()>& slot) {
             auto* l = listWithRows(3);
             l->SelectionChanged = [&slot] { slot(); };
             return l;
         },
         [](QWidget* w) { as<ListBox>(w)->setRowSelectedAt(0, false); },
         [](QWidget* w) { as<ListBox>(w)->setRowSelectedAt(1, true); },
         [](QWidget* w) { return as<ListBox>(w)->RowSelectedAt(1) && as<ListBox>(w)->SelectedRowCount() == 1; }},
        {"ListBox.RemoveRowAt",
         [](std::function<void()>& slot) {
             auto* l = listWithRows(3);
             // After the first removal the list holds rows 0 and 1 with row 1 selected. Removing
             // that row must not move the selection to its neighbour, so the index ends at -1.
             l->setSelectedRowIndex(1);
             l->SelectionChanged = [&slot] { slot(); };
             return l;
         },
         // Removing a row that is not selected is no selection change, nor is writing a cell.
         [](QWidget* w) {
             as<ListBox>(w)->RemoveRowAt(2);
             as<ListBox>(w)->setCellTextAt(1, 2, "changed");
         },
         [](QWidget* w) { as<ListBox>(w)->RemoveRowAt(1); },
         [](QWidget* w) { return as<ListBox>(w)->RowCount() == 1 && as<ListBox>(w)->SelectedRowIndex() == -1; }},
        {"ListBox.RemoveAllRows",
         [](std::function<void()>& slot) {
             auto* l = listWithRows(3);
             // A row has to be selected, since removing all rows is a selection change here
             // because it takes the selected one.
             l->setSelectedRowIndex(0);
             l->SelectionChanged = [&slot] { slot(); };
             return l;
         },
         [](QWidget* w) { as<ListBox>(w)->AddRow({"x"}); },
         [](QWidget* w) { as<ListBox>(w)->RemoveAllRows(); },
         [](QWidget* w) { return as<ListBox>(w)->RowCount() == 0; }},
    };
}

}  // namespace

// Runs each probe through an equal write, a different write and, where possible, the different
// write again, which by then is an equal one.
TEST(ControlContract, EqualWriteRaisesNothingAndAChangeRaisesOnceInsideTheWrite) {
    for (const Probe& p : probes()) {
        SCOPED_TRACE(p.name);
        int raised = 0;
        bool sawNewValue = false;
        QWidget* control = nullptr;
        std::function<void()> slot = [&] {
            ++raised;
            sawNewValue = p.holdsNewValue(control);
        };
        // The control pointer is set when make returns, and the slot reads it, so no handler may
        // be raised during make. The owner is declared after the slot and so is destroyed before
        // it.
        std::unique_ptr<QWidget> owner(control = p.make(slot));
        p.writeEqual(control);
        EXPECT_EQ(raised, 0);
        p.writeDifferent(control);
        EXPECT_EQ(raised, 1);  // counted before the write returned: raised inside it
        EXPECT_TRUE(sawNewValue);
        EXPECT_TRUE(p.holdsNewValue(control));
        // A second removal would address a row that is gone: the popup, for one, has a single row
        // left, and RemoveRowAt(1) would be out of range.
        if (QString(p.name).contains("Remove")) continue;  // nothing left to write the same way
        p.writeDifferent(control);  // the same value again
        EXPECT_EQ(raised, 1);
    }
}

// A handler may write to its own control. The date 1965 raises the first call, which writes 1970;
// that write raises a second call inside the first, and the recursion ends because 1970 needs no
// correction.
TEST(ControlContract, AHandlerCorrectingTheValueRunsAgainNested) {
    DateControl c;
    std::vector<int> years;
    c.ValueChanged = [&](bool) {
        years.push_back(c.Year());
        if (c.Year() < 1970) c.setYear(1970);
    };
    c.setDateValue(dv(1965, 3, 4, 5, 6, 7));
    EXPECT_EQ(years, (std::vector<int>{1965, 1970}));
    EXPECT_EQ(c.DateValue(), dv(1970, 3, 4, 5, 6, 7));
    EXPECT_EQ(c.date(), QDate(1970, 3, 4));
}

// The handler's flag tells an edit in the widget from a write by code. Calling the setters of the
// Qt base class goes past the controls' own setters, so the change arrives the way a user's edit
// does.
TEST(ControlContract, UserEditsRaiseTheirHandlerAsTheUsers) {
    DateControl d;
    TimeControl t;
    d.setDateValue(dv(2020, 1, 2, 3, 4, 5));
    std::vector<bool> byUser;
    d.ValueChanged = [&](bool user) { byUser.push_back(user); };
    t.ValueChanged = [&](bool user) { byUser.push_back(user); };
    static_cast<QDateEdit&>(d).setDate(QDate(2020, 1, 9));  // what an edit in the widget does
    static_cast<QTimeEdit&>(t).setTime(QTime(1, 2, 3));
    EXPECT_EQ(byUser, (std::vector<bool>{true, true}));
    EXPECT_EQ(d.DateValue(), dv(2020, 1, 9, 3, 4, 5));  // the time of day it held stays
    EXPECT_EQ(t.Hours(), 1);
    EXPECT_EQ(t.Seconds(), 3);
}

TEST(ControlContract, PopupSelectionIsOnlyChangedByAPickOrByCode) {
    PopupMenu p;
    int raised = 0;
    p.SelectionChanged = [&] { ++raised; };
    p.AddRows({"a", "-", "b"});
    EXPECT_EQ(p.SelectedRowIndex(), -1);  // adding rows selects none
    EXPECT_EQ(p.SelectedRowValue(), "");
    // An unknown text and an index past the last row, 2, both throw, and neither may touch the
    // selection or raise a change first.
    EXPECT_THROW(p.SelectRowWithValue("zz"), std::invalid_argument);
    EXPECT_THROW(p.RemoveRowAt(3), std::out_of_range);
    EXPECT_EQ(raised, 0);
    // Qt moves the current index before it emits activated for a pick, so both steps are played
    // here. Together they must raise one change.
    p.setCurrentIndex(2);
    emit p.activated(2);  // the user picks row 2
    EXPECT_EQ(p.SelectedRowValue(), "b");
    EXPECT_EQ(raised, 1);
    // Row 2 was selected, so emptying the popup is a change of selection too.
    p.RemoveAllRows();
    EXPECT_EQ(raised, 2);
    EXPECT_EQ(p.SelectedRowIndex(), -1);
    // The separator row keeps its text and cannot be picked.
    p.AddRows({"x", "-"});
    EXPECT_EQ(p.RowTextAt(1), "-");
    // Qt's combo box recognises a separator by this text in the accessible description role, which
    // lets the row keep its own text "-".
    EXPECT_EQ(p.itemData(1, Qt::AccessibleDescriptionRole).toString(), "separator");
}

// The label passes on the position within itself, so a press at x = 12 must arrive as 12.
TEST(ControlContract, LabelsReportAPressAndButtonsTheirPress) {
    Label label;
    label.resize(100, 20);
    int pressedAt = -1;
    label.MouseDown = [&](int x, int) {
        pressedAt = x;
        return true;
    };
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(12, 5), QPointF(12, 5), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&label, &press);
    EXPECT_EQ(pressedAt, 12);

    PushButton button;
    int pressed = 0;
    button.Pressed = [&] { ++pressed; };
    button.click();
    EXPECT_EQ(pressed, 1);
}

// The smaller of the two side ratios is used, with 1 as its upper limit: 800x400 in 396x222 scales
// by 0.495 to 396x198, while 400x800 is limited by its height and becomes 111x222.
TEST(Widgets, PicturesAreScaledDownToFitNeverUp) {
    struct Case {
        QSize picture, frame, shown;
    } cases[] = {
        {{800, 400}, {396, 222}, {396, 198}},
        {{400, 800}, {396, 222}, {111, 222}},
        {{100, 50}, {396, 222}, {100, 50}},  // smaller: its own size
        {{396, 222}, {396, 222}, {396, 222}},
        {{0, 0}, {396, 222}, {0, 0}},
    };
    for (const Case& c : cases) EXPECT_EQ(fittedSize(c.picture, c.frame), c.shown) << c.picture.width() << "x" << c.picture.height();
}

// The caption is that of the present state, not of what a click would do.
TEST(Widgets, SwitchShowsTheCaptionOfItsState) {
    CustomSwitch s;
    s.OnCaption = "Enable Thumbnails";
    s.OffCaption = "Disable Thumbnails";
    EXPECT_EQ(s.caption(), "Disable Thumbnails");
    s.setValue(true);
    EXPECT_EQ(s.caption(), "Enable Thumbnails");
    s.click();  // a click by the user turns it off again
    EXPECT_FALSE(s.Value());
}

// Each Start is joined before the next, so the two runs never overlap. The counter is atomic
// because Run increments it on another thread.
TEST(Widgets, ThreadRunsItsRunOnceAndMayStartAgain) {
    Thread t(8);
    std::atomic<int> runs{0};
    t.Run = [&] { ++runs; };
    t.Start();
    t.join();
    t.Start();
    t.join();
    EXPECT_EQ(runs.load(), 2);
    EXPECT_EQ(t.Priority, 8);
    EXPECT_FALSE(t.running());
}

// Shrinks from the designed 12 pixels down to 9 at the least. The three labels cover text that
// fits as designed, text that fits after shrinking, and text that doesn't fit even at 9.
TEST(Widgets, SeveralLineLabelsShrinkTheirFaceToFitTheirBox) {
    QFont designed;
    designed.setPixelSize(12);
    Label fits, overflows, floor;
    for (Label* l : {&fits, &overflows, &floor}) {
        l->setWordWrap(true);
        l->setFitsTextToBox(designed);
    }
    fits.resize(300, 60);
    fits.setText("Click \"Change Now\" to proceed\n");  // the closing line end takes no room
    overflows.resize(150, 109);
    overflows.setText("Update the Date will now automatically update the list.\n\nAfter setting the date here,  "
                      "click \"Change Now\" to begin the Batch Date Changing Process.");
    floor.resize(20, 10);
    floor.setText(overflows.text());
    EXPECT_EQ(fits.fittedFont().pixelSize(), 12);
    const QFont shrunk = overflows.fittedFont();
    EXPECT_LT(shrunk.pixelSize(), 12);
    EXPECT_GT(shrunk.pixelSize(), 9);
    // Measures the wrapped text at the box's width with practically unlimited height, so the
    // result is the height it really needs, and that must be within the box's 109.
    EXPECT_LE(QFontMetrics(shrunk).boundingRect(QRect(0, 0, 150, 1 << 20), Qt::TextWordWrap, overflows.text()).height(), 109);
    // A 20x10 box can't hold this text, so the size stops at the lower limit instead of shrinking
    // until it is unreadable.
    EXPECT_EQ(floor.fittedFont().pixelSize(), 9);
}
