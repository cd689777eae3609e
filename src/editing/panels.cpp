// The actions popup, the set-all buttons and the fixed, variable and incremental date changes:
// thin glue that reads a layout's controls into the plain operations of changes.h.

#include "dateengine/datetext.h"
#include "editing/batchchanges.h"
#include "editing/menus.h"
#include "editing/pagecontrols.h"
#include "mainwindow/userdialogs.h"

namespace {

// The filter holds the list pointer itself and asks for each row's selection when the operation
// reaches that row, not when the button is pressed.
RowFilter selectedRows(const mainmodule& w) {
    return [list = w.filelisting](int row) { return list->RowSelectedAt(row); };
}

KindChoice ticked(mainmodule& w, const std::array<CaptionedBox, 3>& kinds, bool newStyle) {
    KindChoice choice{};
    for (size_t k = 0; k < kinds.size(); ++k) choice[k] = kinds[k].box.of(w, newStyle)->Value();
    return choice;
}

// Reads all three kinds, ticked or not, because fixedChangeRefused compares both file dates even
// when only one of them is to change.
FixedChange fixedChange(mainmodule& w, bool newStyle) {
    FixedChange change;
    for (size_t k = 0; k < change.size(); ++k) {
        const FixedPageKind& kind = kFixedPage.kinds[k];
        change[k].changeDate = kind.dateBox.box.of(w, newStyle)->Value();
        change[k].changeTime = kind.timeBox.box.of(w, newStyle)->Value();
        change[k].date = kind.date.of(w, newStyle)->DateValue();
        change[k].time = kind.time.of(w, newStyle)->TimeValue();
    }
    return change;
}

Shift shift(mainmodule& w, bool newStyle) {
    const VariablePage& p = kVariablePage;
    // A row text that is no number counts as 0, which leaves that unit out of the shift.
    const auto amount = [&](const Twin<PopupMenu>& popup) { return popupNumber(popup.of(w, newStyle)->SelectedRowValue()); };
    Shift s;
    s.direction = shiftDirection(p.direction.of(w, newStyle)->SelectedRowIndex());
    // Filled by position, so the order must stay that of CalendarInterval's members, years down to
    // seconds.
    s.interval = {amount(p.years), amount(p.months), amount(p.days), amount(p.hours), amount(p.minutes), amount(p.seconds)};
    s.kinds = ticked(w, p.kinds, newStyle);
    return s;
}

Sequence sequence(mainmodule& w, bool newStyle) {
    const IncrementalPage& p = kIncrementalPage;
    Sequence s;
    s.start = shownDate(w, p.startDate, p.startTime, newStyle);
    s.step = popupNumber(p.step.of(w, newStyle)->SelectedRowValue());
    // Compared with the popup's exact text; any other text means seconds.
    s.minutes = p.unit.of(w, newStyle)->SelectedRowValue() == QLatin1String("Minutes");
    s.kinds = ticked(w, p.kinds, newStyle);
    return s;
}

// A press on a caption label toggles the box it captions, in the label's own layout.
void bindCaptions(mainmodule& w, const CaptionedBox& captioned) {
    for (bool newStyle : {true, false}) {
        // The box is looked up once, at binding, so the controls must exist by then, and the
        // label's handler goes on using this same box.
        CheckBox* box = captioned.box.of(w, newStyle);
        captioned.label.of(w, newStyle)->MouseDown = [box](int, int) {
            box->setValue(!box->Value());
            return true;
        };
    }
}

}  // namespace

// ---- Actions popup and set-all buttons ----

void mainmodule::actionmenu_SelectionChanged() {
    // Trimmed because actionChoice compares the whole text; text it does not know gives page 0
    // with no kind to set.
    const ActionChoice choice = actionChoice(actionmenu->SelectedRowValue().trimmed());
    thepanel->setSelectedPanelIndex(choice.page);
    // The three "Set All" rows change the list at once; rows that only open a page carry -1 and
    // skip this.
    if (choice.setAllKind >= 0) setalltodate(QLatin1String(kDateKinds[size_t(choice.setAllKind)].word));
    // Comes last, after the popup's text has been read and used, so a change to its rows can no
    // longer affect this choice.
    if (!choice.keepsThisPhotoRow) removeThisPhotoRow();
}

void mainmodule::settodateall_Pressed(int kind) {
    setalltodate(QLatin1String(kDateKinds.at(size_t(kind)).word));
}

// ---- Fixed date change ----

void mainmodule::updateall_Pressed(bool newStyle) {
    const FixedChange change = fixedChange(*this, newStyle);
    // Decided before runBatch, so a refused change leaves every cell as it was.
    if (fixedChangeRefused(change)) {
        userDialogs().message(this, QStringLiteral("The Modification Date cannot be set earlier than the Creation Date"));
        return;
    }
    // The empty filter lets every row take part, selected or not.
    runBatch(*this, [&](CellTable& table) { applyFixedChange(table, change, {}); });
}

void mainmodule::updateselected_Pressed(bool newStyle) {
    // The order check belongs to the whole-list button only; here the controls' values go straight
    // to the selected rows.
    const FixedChange change = fixedChange(*this, newStyle);
    runBatch(*this, [&](CellTable& table) { applyFixedChange(table, change, selectedRows(*this)); });
}

void mainmodule::dateall_ValueChanged(bool newStyle, int kind, bool invokedByUser) {
    const FixedPageKind& k = kFixedPage.kinds.at(size_t(kind));
    // Only a user's entry is corrected. The correction sets the control and so runs this handler
    // again, before the box below is ticked; a date set by the program is kept as it is but still
    // ticks the box.
    if (invokedByUser) holdUserEntry(*k.date.of(*this, newStyle));
    k.dateBox.box.of(*this, newStyle)->setValue(true);
}

// Any change of the time ticks its box, so the next update uses it. A time has no year to hold
// within limits, so nothing is corrected here.
void mainmodule::timeall_ValueChanged(bool newStyle, int kind) {
    kFixedPage.kinds.at(size_t(kind)).timeBox.box.of(*this, newStyle)->setValue(true);
}

// ---- Variable date change ----

void mainmodule::updatealladdsubtract_Pressed(bool newStyle) {
    const Shift s = shift(*this, newStyle);
    // Stops before runBatch, so "Do Nothing" neither reads nor writes the list.
    if (s.direction == ShiftDirection::doNothing) return;
    runBatch(*this, [&](CellTable& table) { applyShift(table, s, {}); });
}

void mainmodule::updateselectedaddsubtract_Pressed(bool newStyle) {
    const Shift s = shift(*this, newStyle);
    if (s.direction == ShiftDirection::doNothing) return;
    runBatch(*this, [&](CellTable& table) { applyShift(table, s, selectedRows(*this)); });
}

// Builds the rows from the current year each time it runs, clearing the old ones first so that
// they do not pile up. Row 0 is the text "0", so the year part starts out as no shift.
void mainmodule::allyear_Opening(bool newStyle) {
    PopupMenu* years = kVariablePage.years.of(*this, newStyle);
    years->RemoveAllRows();
    years->AddRows(yearRows(DateValue::now().year));
    years->setSelectedRowIndex(0);
}

// ---- Incremental date change ----

void mainmodule::updateallinc_Pressed(bool newStyle) {
    // Every control is read before the batch starts, so all rows follow one start, step and unit.
    const Sequence s = sequence(*this, newStyle);
    runBatch(*this, [&](CellTable& table) { applySequence(table, s, {}); });
}

void mainmodule::updateselectedinc_Pressed(bool newStyle) {
    const Sequence s = sequence(*this, newStyle);
    // Dates are handed out by place among the selected rows, not by row number: with rows 2 and 5
    // selected, a start of 10:00:00 and a step of one second, row 2 gets 10:00:00 and row 5 gets
    // 10:00:01.
    runBatch(*this, [&](CellTable& table) { applySequence(table, s, selectedRows(*this)); });
}

void mainmodule::selectdatebtn_Pressed(bool newStyle) {
    if (filelisting->RowCount() < 1) return;
    const int item = editingMenus().choose(this, startMenuItems());
    // The row count is tested again because events are still handled while the menu is open, so
    // the list may have been emptied meanwhile. The item's index doubles as the date kind.
    if (item < 0 || item >= int(kDateKinds.size()) || filelisting->RowCount() < 1) return;
    // Takes the first row of the list whatever is selected, and its staged date rather than one
    // read from the file.
    const DateValue d = sqldatetodate(filelisting->CellTextAt(0, kDateKinds[size_t(item)].stored));
    showDate(*this, kIncrementalPage.startDate, kIncrementalPage.startTime, newStyle, d);
}

// ---- Binding ----

void mainmodule::bindEditingHandlers() {
    actionmenu->SelectionChanged = [this] { actionmenu_SelectionChanged(); };
    const std::array<PushButton*, 3> setAll{settocreationdateall, settomodificationdateall, settoexifdateall};
    for (int k = 0; k < 3; ++k) setAll[size_t(k)]->Pressed = [this, k] { settodateall_Pressed(k); };

    // One pass per layout. The handlers copy newStyle and k, since the loop variables are gone by
    // the time a control calls them, and the copy is what keeps each handler on the layout that
    // raised it.
    for (bool newStyle : {true, false}) {
        kFixedPage.updateAll.of(*this, newStyle)->Pressed = [this, newStyle] { updateall_Pressed(newStyle); };
        kFixedPage.updateSelected.of(*this, newStyle)->Pressed = [this, newStyle] { updateselected_Pressed(newStyle); };
        for (int k = 0; k < 3; ++k) {
            const FixedPageKind& kind = kFixedPage.kinds[size_t(k)];
            kind.date.of(*this, newStyle)->ValueChanged = [this, newStyle, k](bool byUser) {
                dateall_ValueChanged(newStyle, k, byUser);
            };
            // Whether the user made the change is dropped here, as the time handler treats both
            // cases alike.
            kind.time.of(*this, newStyle)->ValueChanged = [this, newStyle, k](bool) { timeall_ValueChanged(newStyle, k); };
        }

        const VariablePage& v = kVariablePage;
        v.updateAll.of(*this, newStyle)->Pressed = [this, newStyle] { updatealladdsubtract_Pressed(newStyle); };
        v.updateSelected.of(*this, newStyle)->Pressed = [this, newStyle] { updateselectedaddsubtract_Pressed(newStyle); };
        v.years.of(*this, newStyle)->Opening = [this, newStyle] { allyear_Opening(newStyle); };

        const IncrementalPage& inc = kIncrementalPage;
        inc.updateAll.of(*this, newStyle)->Pressed = [this, newStyle] { updateallinc_Pressed(newStyle); };
        inc.updateSelected.of(*this, newStyle)->Pressed = [this, newStyle] { updateselectedinc_Pressed(newStyle); };
        inc.startMenu.of(*this, newStyle)->Pressed = [this, newStyle] { selectdatebtn_Pressed(newStyle); };

        for (int k = 0; k < 3; ++k) {
            const PhotoPageKind& kind = kPhotoPage.kinds[size_t(k)];
            DateControl* date = kind.date.of(*this, newStyle);
            TimeControl* time = kind.time.of(*this, newStyle);
            date->ValueChanged = [this, newStyle, k](bool byUser) { pagedate_ValueChanged(newStyle, k, byUser); };
            time->ValueChanged = [this, newStyle, k](bool) { pagetime_ValueChanged(newStyle, k); };
            // The key handlers are given the kind but not the layout, so both twins of a control
            // share one behaviour.
            date->KeyDown = [this, k](const QString&) { return pagedate_KeyDown(k); };
            time->KeyDown = [this, k](const QString&) { return pagetime_KeyDown(k); };
            kind.copy.of(*this, newStyle)->Pressed = [this, newStyle, k] { settodate_Pressed(newStyle, k); };
        }
        kPhotoPage.revert.of(*this, newStyle)->Pressed = [this, newStyle] { revert_Pressed(newStyle); };
    }

    // Labels belong to a box rather than to a page, so they are bound table by table; the
    // single-photo page has no captioned boxes and is left out.
    for (const FixedPageKind& kind : kFixedPage.kinds) {
        bindCaptions(*this, kind.dateBox);
        bindCaptions(*this, kind.timeBox);
    }
    for (const CaptionedBox& captioned : kVariablePage.kinds) bindCaptions(*this, captioned);
    for (const CaptionedBox& captioned : kIncrementalPage.kinds) bindCaptions(*this, captioned);
}
