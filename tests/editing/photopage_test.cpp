#include "editwindow.h"

#include <QAction>
#include <QMenu>

namespace {

class PhotoPage : public EditWindow {
protected:
    void SetUp() override {
        EditWindow::SetUp();
        addPhotos(3);
        w->filelisting->setSelectedRowIndex(1);
        ASSERT_EQ(w->currentrow, 1);
        ASSERT_TRUE(w->reacttochange);
        ASSERT_FALSE(w->isdirty);
    }
    struct Page {
        DateControl* date[3];
        TimeControl* time[3];
    };
    Page page(bool newStyle) const {
        if (newStyle) return {{w->dCreationDate, w->dmodificationdate, w->dexifdate}, {w->dCreationTime, w->dmodificationtime, w->dexiftime}};
        return {{w->dCreationDate1, w->dmodificationdate1, w->dexifdate1},
                {w->dCreationTime1, w->dmodificationtime1, w->dexiftime1}};
    }
    std::vector<DateValue> values(bool newStyle) const {
        const Page p = page(newStyle);
        std::vector<DateValue> v;
        for (int k = 0; k < 3; ++k) v.insert(v.end(), {p.date[k]->DateValue(), p.time[k]->TimeValue()});
        return v;
    }
};

}  // namespace

TEST_F(PhotoPage, EachControlsChangeByReactToChange) {
    // isdirty after a change that was written (reacttochange True); unwritten changes leave it
    // set for every control.
    struct Case {
        const char* control;
        bool isDate;
        int kind;
        bool dirtyAfterWrite;
    } cases[] = {
        {"dCreationDate", true, 0, false},      {"dCreationDate1", true, 0, false},
        {"dmodificationdate", true, 1, true},   {"dmodificationdate1", true, 1, true},
        {"dexifdate", true, 2, false},          {"dexifdate1", true, 2, false},
        {"dCreationTime", false, 0, true},      {"dCreationTime1", false, 0, true},
        {"dmodificationtime", false, 1, true},  {"dmodificationtime1", false, 1, true},
        {"dexiftime", false, 2, false},         {"dexiftime1", false, 2, false},
    };
    for (bool react : {true, false}) {
        for (const Case& c : cases) {
            w->dorevertalldates();
            w->setupdates(1);
            w->reacttochange = react;
            w->isdirty = false;
            const auto before = rows();
            const DateValue d{2001, 2, 3, 4, 5, 6};
            if (c.isDate) control<DateControl>(c.control)->setDateValue(d);
            else control<TimeControl>(c.control)->setTimeValue(d);
            SCOPED_TRACE(testing::Message() << c.control << " reacttochange " << react);
            EXPECT_EQ(w->isdirty, react ? c.dirtyAfterWrite : true);
            if (react) {
                const QString expected = c.isDate ? "2001-02-03 " + before[1][5 + c.kind].mid(11)
                                                  : before[1][5 + c.kind].left(11) + "04:05:06";
                EXPECT_EQ(staged(1, c.kind), expected);
                EXPECT_EQ(cell(1, 15), summaryCell(cell(1, 1), cell(1, 2), cell(1, 3)));
            } else {
                EXPECT_EQ(rows(), before);
            }
            for (int r : {0, 2}) EXPECT_EQ(rows()[size_t(r)], before[size_t(r)]);
        }
    }
}

TEST_F(PhotoPage, AKeyPressSwitchesImmediateWritingOn) {
    const char* controls[] = {"dCreationDate",  "dCreationTime",  "dmodificationdate",  "dmodificationtime",
                              "dexifdate",      "dexiftime",      "dCreationDate1",     "dCreationTime1",
                              "dmodificationdate1", "dmodificationtime1", "dexifdate1", "dexiftime1"};
    const auto before = rows();
    for (const char* name : controls) {
        w->reacttochange = false;
        w->isdirty = false;
        QWidget* c = w->control(name);
        pressKey(c);
        EXPECT_TRUE(w->reacttochange) << name;
        EXPECT_EQ(w->isdirty, QString(name).startsWith("dmodificationdate")) << name;
    }
    EXPECT_EQ(rows(), before);
    auto* date = w->dexifdate;
    ASSERT_TRUE(date->KeyDown);
    EXPECT_FALSE(date->KeyDown("a"));  // the control goes on to handle the key

    // With writing off, a change stays on the page until a key press turns writing on again.
    w->filelisting->setSelectedRowIndex(-1);
    EXPECT_EQ(w->currentrow, 1);
    userSetsTime(w->dCreationTime1, QTime(3, 3, 3));
    EXPECT_EQ(rows(), before);
    EXPECT_TRUE(w->isdirty);
    pressKey(w->dexiftime);
    userSetsTime(w->dCreationTime1, QTime(4, 4, 4));
    EXPECT_EQ(staged(1, 0), "2020-05-17 04:04:04");
}

TEST_F(PhotoPage, CopyButtonsGiveTheOtherKindsOneDate) {
    struct Case {
        const char* button;
        bool newStyle;
        int kind;
    } cases[] = {
        {"settocreationdate", true, 0},   {"settomodificationdate", true, 1},   {"settoexifdate", true, 2},
        {"settocreationdate1", false, 0}, {"settomodificationdate1", false, 1}, {"settoexifdate1", false, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        w->setupdates(1);
        const Page p = page(c.newStyle);
        // The source date control holds a time of day that is not its kind's time.
        p.date[c.kind]->setDateValue({2011, 11, 11, 23, 0, 0});
        p.time[c.kind]->setTimeValue({1999, 1, 1, 6, 7, 8});
        const auto otherLayout = values(!c.newStyle);
        control<PushButton>(c.button)->click();
        for (int k = 0; k < 3; ++k) {
            EXPECT_EQ(staged(1, k), "2011-11-11 06:07:08") << k;
            EXPECT_EQ(joined(p.date[k], p.time[k]), (DateValue{2011, 11, 11, 6, 7, 8})) << k;
        }
        EXPECT_EQ(values(!c.newStyle), otherLayout);
    }

    // With writing off only the controls change, and the page marks its edit.
    w->setupdates(1);
    const auto before = rows();
    w->reacttochange = false;
    w->isdirty = false;
    w->dexifdate->setDateValue({2012, 1, 1, 0, 0, 0});
    w->settoexifdate->click();
    EXPECT_EQ(rows(), before);
    EXPECT_TRUE(w->isdirty);
    EXPECT_EQ(w->dCreationDate->DateValue().qdate(), QDate(2012, 1, 1));
}

TEST_F(PhotoPage, RevertInEachLayoutRestoresTheRememberedDatesExactly) {
    const auto loaded = rows();
    for (bool newStyle : {false, true}) {
        w->newoldpanel->setSelectedPanelIndex(newStyle ? 0 : 1);
        const Page p = page(newStyle);
        w->reacttochange = true;
        userSetsDate(p.date[0], QDate(2003, 3, 3));
        userSetsTime(p.time[2], QTime(13, 13, 13));
        const auto otherLayout = values(!newStyle);
        ASSERT_NE(staged(1, 0), loaded[1][5]);
        w->isdirty = true;
        w->reacttochange = newStyle;  // Revert writes the row whether writing is on or not
        control<PushButton>(newStyle ? "revert" : "revert1")->click();
        EXPECT_FALSE(w->isdirty);
        EXPECT_EQ(rows()[1], loaded[1]);
        EXPECT_EQ(values(!newStyle), otherLayout);
        for (int k = 0; k < 3; ++k) EXPECT_EQ(joined(p.date[k], p.time[k]), sqldatetodate(loaded[1][5 + k]));
    }
}

// A date the program put on the page (the row's own, a remembered one, a copy of one) is never
// corrected: only what the user enters is held to 1970 .. now.
TEST_F(PhotoPage, AnOldScanKeepsItsDateThroughEditsRevertAndCopies) {
    w->clearlist();
    addPhoto("scan.jpg", {2024, 1, 2, 3, 4, 5}, {2024, 1, 2, 3, 4, 6}, {1965, 3, 4, 5, 6, 7});
    addPhoto("later.jpg", {2024, 1, 2, 3, 4, 5}, {2024, 1, 2, 3, 4, 6}, {2099, 1, 1, 0, 0, 0});
    w->filelisting->setSelectedRowIndex(0);
    for (bool newStyle : {true, false}) EXPECT_EQ(joined(page(newStyle).date[2], page(newStyle).time[2]),
                                                 (DateValue{1965, 3, 4, 5, 6, 7}));
    EXPECT_FALSE(w->isdirty);

    // An edit of the modification time keeps the 1965 EXIF date in the row.
    userSetsTime(w->dmodificationtime, QTime(9, 9, 9));
    EXPECT_EQ(staged(0, 1), "2024-01-02 09:09:09");
    EXPECT_EQ(staged(0, 2), "1965-03-04 05:06:07");
    // Revert gives back every remembered date exactly.
    w->revert1->click();
    EXPECT_EQ(staged(0, 1), "2024-01-02 03:04:06");
    EXPECT_EQ(staged(0, 2), "1965-03-04 05:06:07");
    // A copy of the program-filled date is the date itself.
    w->settoexifdate1->click();
    for (int k = 0; k < 3; ++k) EXPECT_EQ(staged(0, k), "1965-03-04 05:06:07");

    // A future date of the row is kept too.
    w->filelisting->setSelectedRowIndex(1);
    EXPECT_EQ(w->dexifdate->Year(), 2099);
    userSetsTime(w->dCreationTime, QTime(8, 8, 8));
    EXPECT_EQ(staged(1, 2), "2099-01-01 00:00:00");

    // What the user enters is held: a year up to 1969 becomes 1970, a later day becomes now.
    userSetsDate(w->dexifdate, QDate(1969, 6, 6));
    EXPECT_EQ(w->dexifdate->DateValue().qdate(), QDate(1970, 6, 6));
    EXPECT_EQ(staged(1, 2), "1970-06-06 00:00:00");
    EXPECT_FALSE(w->isdirty);
    const DateValue before = DateValue::now();
    userSetsDate(w->dmodificationdate1, QDate::currentDate().addDays(2));
    EXPECT_LE(before.qdate(), w->dmodificationdate1->DateValue().qdate());
    EXPECT_LE(w->dmodificationdate1->DateValue(), DateValue::now());
    EXPECT_EQ(sqldatetodate(staged(1, 1)).qdate(), w->dmodificationdate1->DateValue().qdate());
    EXPECT_TRUE(w->isdirty);
    // 1970 itself and a time later today stand as entered.
    userSetsDate(w->dCreationDate, QDate(1970, 1, 1));
    EXPECT_EQ(staged(1, 0), "1970-01-01 08:08:08");
}

TEST_F(PhotoPage, ClearingAndDeleteWriteNothingIntoTheList) {
    // "Delete" puts the current moment on the new-style page; no row takes it.
    QMenu menu;
    w->filelisting_ConstructContextualMenu(menu, 0, 0);
    const auto before = rows();
    w->filelisting_ContextualMenuItemSelected(menu.actions().at(0));
    ASSERT_EQ(w->filelisting->RowCount(), 2);
    EXPECT_EQ(w->currentrow, -1);
    EXPECT_EQ(rows()[0], before[0]);
    EXPECT_EQ(rows()[1], before[2]);
    // Nor does any later change on the page, whatever key is pressed.
    pressKey(w->dCreationDate1);
    userSetsDate(w->dCreationDate1, QDate(2001, 1, 1));
    userSetsTime(w->dexiftime, QTime(2, 2, 2));
    EXPECT_EQ(rows()[0], before[0]);
    EXPECT_EQ(rows()[1], before[2]);

    // After clearing, photos loaded anew are not written by the page either.
    w->clearlist();
    addPhotos(2);
    const auto fresh = rows();
    pressKey(w->dexifdate);
    userSetsDate(w->dexifdate, QDate(2002, 2, 2));
    w->settoexifdate->click();
    w->revert->click();
    EXPECT_EQ(rows(), fresh);
}

// A time the clock skips, entered on the page, reaches the row moved on by the gap's length.
TEST_F(PhotoPage, ATimeTheClockSkipsIsStagedAnHourOn) {
    struct Zone {
        const char* tz;
        QDate day;
    } zones[] = {{"Europe/Berlin", QDate(2024, 3, 31)}, {"America/New_York", QDate(2024, 3, 10)}};
    for (const Zone& z : zones) {
        fixtures::ScopedTimeZone scope(z.tz);
        for (bool newStyle : {true, false}) {
            SCOPED_TRACE(std::string(z.tz) + (newStyle ? " new style" : " old style"));
            w->dorevertalldates();
            w->setupdates(1);
            const Page p = page(newStyle);
            userSetsDate(p.date[1], z.day);
            userSetsTime(p.time[1], QTime(2, 30, 0));
            const QString want = z.day.toString(Qt::ISODate) + " 03:30:00";
            EXPECT_EQ(staged(1, 1), want);
            EXPECT_EQ(cell(1, 2), displayedDateText(sqldatetodate(want)));
        }
    }
}
