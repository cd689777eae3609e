// The list-date operations between the photo list and the single-photo page.

#include "dateengine/datetext.h"
#include "editing/rowdates.h"
#include "editing/pagecontrols.h"
#include "mainwindow/userdialogs.h"
#include "mainwindow/listtable.h"

namespace {

// In the order of kDateKinds, so one index serves the stored cells, the page's controls and these
// members.
std::array<std::optional<DateValue>*, 3> rememberedDates(mainmodule& w) {
    return {&w.bcreationdate, &w.bmodificationdate, &w.bexifdate};
}

}  // namespace

// Puts a row on the single-photo page and remembers the same three stored dates, which revertdate
// later shows again. The reaction flag is down while the controls are filled, so that filling them
// is not taken for an edit; it is left true at the end, whatever it was before.
void mainmodule::setupdates(std::int64_t row) {
    reacttochange = false;
    putRowOnPage(*this, int(row));
    const auto remembered = rememberedDates(*this);
    for (size_t k = 0; k < kDateKinds.size(); ++k)
        *remembered[k] = sqldatetodate(filelisting->CellTextAt(int(row), kDateKinds[k].stored));
    reacttochange = true;
}

void mainmodule::updatelistdate(std::int64_t row, bool newStyle) {
    // Cleared ahead of the checks, so a call that returns early for a row outside the list clears
    // it too.
    isdirty = false;
    if (currentrow < 0 || row < 0 || row >= filelisting->RowCount()) return;
    ListBoxTable table(*filelisting);
    for (size_t k = 0; k < kDateKinds.size(); ++k) {
        const PhotoPageKind& kind = kPhotoPage.kinds[k];
        writeDateCells(table, int(row), int(k), shownDate(*this, kind.date, kind.time, newStyle));
    }
    refreshRowFullDate(table, int(row));
}

// The row number serves only as a guard here: the dates come from what setupdates remembered, not
// from the list's present cells.
void mainmodule::revertdate(std::int64_t row, bool newStyle) {
    if (row < 0) return;
    const auto remembered = rememberedDates(*this);
    for (size_t k = 0; k < kDateKinds.size(); ++k) {
        if (!*remembered[k]) continue;  // nothing was put on the page yet
        showDate(*this, kPhotoPage.kinds[k].date, kPhotoPage.kinds[k].time, newStyle, **remembered[k]);
    }
}

void mainmodule::setalltodate(const QString& kind) {
    // Goes through runBatch so that the photo on the page follows when its own row is rewritten.
    runBatch(*this, [&](CellTable& table) { copyDateKindToAllRows(table, dateKindIndex(kind)); });
}

void mainmodule::updatefulldate(std::int64_t row) {
    ListBoxTable table(*filelisting);
    refreshRowFullDate(table, int(row));
}

void mainmodule::confirmdoupdate(std::int64_t row) {
    if (userDialogs().askYesNo(this, QStringLiteral("Update The Dates for this Photo"),
                                    QStringLiteral("Do You Want to Update the Date of this Photo on the List ?")))
        updatelistdate(row, newoldpanel->SelectedPanelIndex() == 0);
    // Cleared on either answer: after a "no" the row keeps its dates and the page's edit no longer
    // counts as pending.
    isdirty = false;
}

void mainmodule::dorevertalldates() {
    if (filelisting->RowCount() < 1) {
        processinfo->setText(QStringLiteral("Status : OK"));
        return;
    }
    processinfo->setText(QStringLiteral("Reverting Dates"));
    runBatch(*this, [](CellTable& table) { restoreAllRowDates(table); });
    processinfo->setText(QStringLiteral("Status : OK"));
}
