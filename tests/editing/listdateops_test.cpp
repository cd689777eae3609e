#include "photolist/listwindow.h"
#include "support/qtprint.h"

#include "dateengine/datetext.h"

TEST_F(ListWindow, SinglePhotoPageAndTheListDates) {
    const QString a = photo("d/a.jpg", "2015:05:05 05:05:05"), b = photo("d/b.jpg", "2016:06:06 06:06:06");
    w->filelisting_DropObject({a, b});
    ASSERT_TRUE(fixtures::waitForLoad(*w));
    ListBox& list = *w->filelisting;

    // setupdates fills both layouts from the stored cells and remembers the dates.
    w->setupdates(1);
    EXPECT_TRUE(w->reacttochange);
    EXPECT_EQ(w->dexifdate1->DateValue().qdate(), QDate(2016, 6, 6));
    EXPECT_EQ(w->dexiftime->TimeValue().qtime(), QTime(6, 6, 6));
    EXPECT_EQ(*w->bexifdate, (DateValue{2016, 6, 6, 6, 6, 6}));
    w->currentrow = 1;

    // updatelistdate joins the date control's day with the time control's time.
    w->reacttochange = false;
    w->dexifdate1->setDateValue(DateValue{2001, 2, 3, 23, 59, 59});
    w->dexiftime1->setTimeValue(DateValue{1999, 12, 31, 7, 8, 9});
    w->isdirty = true;
    w->updatelistdate(1, false);
    EXPECT_FALSE(w->isdirty);
    EXPECT_EQ(list.CellTextAt(1, 7), "2001-02-03 07:08:09");
    EXPECT_EQ(list.CellTextAt(1, 3), displayedDateText(DateValue{2001, 2, 3, 7, 8, 9}));
    EXPECT_EQ(list.CellTextAt(1, 10), "2016-06-06 06:06:06");
    EXPECT_TRUE(list.CellTextAt(1, 15).endsWith("EXIF Date : " + list.CellTextAt(1, 3)));

    // revertdate brings back what setupdates remembered, in the named layout only.
    w->revertdate(1, false);
    EXPECT_EQ(w->dexiftime1->TimeValue().qtime(), QTime(6, 6, 6));
    // For no row it puts nothing back: the new-style page keeps what it shows.
    w->dexiftime->setTimeValue(DateValue{2016, 6, 6, 1, 2, 3});
    w->revertdate(-1, true);
    EXPECT_EQ(w->dexiftime->TimeValue().qtime(), QTime(1, 2, 3));
    EXPECT_EQ(list.CellTextAt(1, 7), "2001-02-03 07:08:09");

    // confirmdoupdate: "No" leaves the row, "Yes" writes the shown layout's page.
    bool answer = false;
    photoListDialogs().askYesNo = [&](QWidget*, const QString& title, const QString& text) {
        EXPECT_EQ(title, "Update The Dates for this Photo");
        EXPECT_EQ(text, "Do You Want to Update the Date of this Photo on the List ?");
        return answer;
    };
    w->newoldpanel->setSelectedPanelIndex(1);
    w->isdirty = true;
    w->confirmdoupdate(1);
    EXPECT_FALSE(w->isdirty);
    EXPECT_EQ(list.CellTextAt(1, 7), "2001-02-03 07:08:09");
    answer = true;
    w->confirmdoupdate(1);
    EXPECT_EQ(list.CellTextAt(1, 7), "2016-06-06 06:06:06");

    // With no photo shown nothing is written.
    w->currentrow = -1;
    w->dexifdate->setDateValue(DateValue{1990, 1, 1, 0, 0, 0});
    w->updatelistdate(1, true);
    EXPECT_EQ(list.CellTextAt(1, 7), "2016-06-06 06:06:06");

    // Set all to EXIF, then revert all.
    w->setalltodate("exifdate");
    EXPECT_EQ(list.CellTextAt(0, 5), "2015-05-05 05:05:05");
    EXPECT_EQ(list.CellTextAt(0, 6), "2015-05-05 05:05:05");
    w->dorevertalldates();
    EXPECT_EQ(w->processinfo->text(), "Status : OK");
    EXPECT_EQ(list.CellTextAt(0, 5), list.CellTextAt(0, 8));
    EXPECT_EQ(list.CellTextAt(0, 6), list.CellTextAt(0, 9));
}
