/*
 * Maps each role on the editing pages to a pair of window members, one per layout, and moves dates
 * between those controls and the list. shownDate and showDate read and fill one date and time
 * pair, and putRowOnPage fills both layouts from a row's stored cells. runBatch wraps an operation
 * on the list: it compares the current row's stored dates before and after, and refills the page
 * only when they differ.
 */
#include "editing/pagecontrols.h"

#include "dateengine/datetext.h"
#include "editing/batchchanges.h"
#include "mainwindow/listtable.h"

using M = mainmodule;

// The entries are pointers to members, not to controls, so the tables need no window until of() is
// called with one. In each pair the new-style member comes first; swapped, a handler would read
// and write the other layout's control.
const FixedPage kFixedPage{
    {{
        {{&M::dCreationDateall, &M::dCreationDateall1},
         {&M::dCreationTimeall, &M::dCreationTimeall1},
         {{&M::changecreationdate, &M::changecreationdate1}, {&M::Label7, &M::Label27}},
         {{&M::changecreationtime, &M::changecreationtime1}, {&M::Label10, &M::Label55}}},
        {{&M::dmodificationdateall, &M::dmodificationdateall1},
         {&M::dmodificationtimeall, &M::dmodificationtimeall1},
         {{&M::changemodificationdate, &M::changemodificationdate1}, {&M::Label8, &M::Label56}},
         {{&M::changemodificationtime, &M::changemodificationtime1}, {&M::Label11, &M::Label54}}},
        {{&M::dexifdateall, &M::dexifdateall1},
         {&M::dexiftimeall, &M::dexiftimeall1},
         {{&M::changeexifdate, &M::changeexifdate1}, {&M::Label9, &M::Label57}},
         {{&M::changeexiftime, &M::changeexiftime1}, {&M::Label12, &M::Label53}}},
    }},
    {&M::updateall, &M::updateall1},
    {&M::updateselected, &M::updateselected1},
};

// The kinds must stay in the order creation, modification, EXIF, since ticked() carries their
// index straight into the choice that applyShift reads.
const VariablePage kVariablePage{
    {&M::allbatchaddsubtract, &M::allbatchaddsubtract1},
    {&M::allyear, &M::allyear1},
    {&M::allmonth, &M::allmonth1},
    {&M::allday, &M::allday1},
    {&M::allhour, &M::allhour1},
    {&M::allminutes, &M::allminutes1},
    {&M::allseconds, &M::allseconds1},
    {{
        {{&M::allcreationtime, &M::allcreationtime1}, {&M::Label15, &M::Label63}},
        {{&M::allmodificationtime, &M::allmodificationtime1}, {&M::Label16, &M::Label62}},
        {{&M::allexiftime, &M::allexiftime1}, {&M::Label17, &M::Label70}},
    }},
    {&M::updatealladdsubtract, &M::updatealladdsubtract1},
    {&M::updateselectedaddsubtract, &M::updateselectedaddsubtract1},
};

const IncrementalPage kIncrementalPage{
    {&M::incdate, &M::incdate1},
    {&M::inctime, &M::inctime1},
    {&M::incvalue, &M::incvalue1},
    {&M::inctype, &M::inctype1},
    {{
        {{&M::inccreationdate, &M::inccreationdate1}, {&M::Label30, &M::Label74}},
        {{&M::incmodificationdate, &M::incmodificationdate1}, {&M::Label31, &M::Label75}},
        {{&M::incexifdate, &M::incexifdate1}, {&M::Label32, &M::Label76}},
    }},
    {&M::selectdatebtn, &M::selectdatebtn1},
    {&M::updateallinc, &M::updateallinc1},
    {&M::updateselectedinc, &M::updateselectedinc1},
};

const PhotoPage kPhotoPage{
    {{
        {{&M::dCreationDate, &M::dCreationDate1},
         {&M::dCreationTime, &M::dCreationTime1},
         {&M::settocreationdate, &M::settocreationdate1}},
        {{&M::dmodificationdate, &M::dmodificationdate1},
         {&M::dmodificationtime, &M::dmodificationtime1},
         {&M::settomodificationdate, &M::settomodificationdate1}},
        {{&M::dexifdate, &M::dexifdate1}, {&M::dexiftime, &M::dexiftime1}, {&M::settoexifdate, &M::settoexifdate1}},
    }},
    {&M::revert, &M::revert1},
};

DateValue shownDate(mainmodule& w, const Twin<DateControl>& date, const Twin<TimeControl>& time, bool newStyle) {
    // The date control supplies only the day; its own time of day is overwritten.
    return withTimeOf(date.of(w, newStyle)->DateValue(), time.of(w, newStyle)->TimeValue());
}

void showDate(mainmodule& w, const Twin<DateControl>& date, const Twin<TimeControl>& time, bool newStyle,
              const DateValue& value) {
    date.of(w, newStyle)->setDateValue(value);
    time.of(w, newStyle)->setTimeValue(value);
}

void putRowOnPage(mainmodule& w, int row) {
    for (size_t k = 0; k < kDateKinds.size(); ++k) {
        const DateValue d = sqldatetodate(w.filelisting->CellTextAt(row, kDateKinds[k].stored));
        const PhotoPageKind& kind = kPhotoPage.kinds[k];
        // Both layouts are filled, so they hold the same dates whichever one is in use.
        for (bool newStyle : {true, false}) showDate(w, kind.date, kind.time, newStyle, d);
    }
}

void runBatch(mainmodule& w, const std::function<void(CellTable&)>& operation) {
    ListBoxTable table(*w.filelisting);
    const int row = int(w.currentrow);
    // Reads the current row's three stored cells, or three empty texts when no valid row is
    // current, so the comparison below works in either case.
    const auto staged = [&] {
        std::array<QString, 3> cells;
        if (row >= 0 && row < table.rowCount())
            for (size_t k = 0; k < kDateKinds.size(); ++k) cells[k] = table.cell(row, kDateKinds[k].stored);
        return cells;
    };
    const auto before = staged();
    operation(table);
    // A batch that left this row's stored dates as they were, for example one on other selected
    // rows, must not refill the page: that would overwrite an edit still waiting there and clear
    // its flag.
    if (row < 0 || row >= table.rowCount() || staged() == before) return;
    // The earlier value is put back rather than true, so a caller that had reactions switched off
    // keeps them off.
    const bool react = w.reacttochange;
    w.reacttochange = false;  // the page takes the row's dates; nothing goes back into the row
    putRowOnPage(w, row);
    w.reacttochange = react;
    w.isdirty = false;
}

void holdUserEntry(DateControl& control) {
    // Writes only when a correction is needed. The handler that this write runs again finds, for a
    // date moved to 1970, a year above the limit, so the correction does not repeat itself.
    if (const auto corrected = correctedEntry(control.DateValue(), DateValue::now())) control.setDateValue(*corrected);
}
