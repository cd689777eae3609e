// The list-date operations between the photo list and the single-photo page.

#include "dateengine/datetext.h"
#include "editing/listdates.h"
#include "mainwindow/mainmodule.h"
#include "photolist/dialogs.h"
#include "photolist/listtable.h"

namespace {

struct PageControls {
    DateControl* date;
    TimeControl* time;
};

// The single-photo controls of one layout, creation, modification, EXIF.
std::array<PageControls, 3> pageControls(mainmodule& w, bool newStyle) {
    if (newStyle)
        return {{{w.dCreationDate, w.dCreationTime}, {w.dmodificationdate, w.dmodificationtime}, {w.dexifdate, w.dexiftime}}};
    return {{{w.dCreationDate1, w.dCreationTime1},
             {w.dmodificationdate1, w.dmodificationtime1},
             {w.dexifdate1, w.dexiftime1}}};
}

}  // namespace

void mainmodule::setupdates(std::int64_t row) {
    reacttochange = false;
    const auto fresh = pageControls(*this, true), old = pageControls(*this, false);
    std::optional<DateValue>* remembered[] = {&bcreationdate, &bmodificationdate, &bexifdate};
    for (size_t k = 0; k < kDateKinds.size(); ++k) {
        const DateValue d = sqldatetodate(filelisting->CellTextAt(int(row), kDateKinds[k].stored));
        fresh[k].date->setDateValue(d);
        fresh[k].time->setTimeValue(d);
        old[k].date->setDateValue(d);
        old[k].time->setTimeValue(d);
        *remembered[k] = d;
    }
    reacttochange = true;
}

void mainmodule::updatelistdate(std::int64_t row, bool newStyle) {
    isdirty = false;
    if (currentrow < 0 || row < 0 || row >= filelisting->RowCount()) return;
    ListBoxTable table(*filelisting);
    const auto controls = pageControls(*this, newStyle);
    for (size_t k = 0; k < kDateKinds.size(); ++k) {
        DateValue d = controls[k].date->DateValue();
        const DateValue t = controls[k].time->TimeValue();
        d.hour = t.hour;
        d.minute = t.minute;
        d.second = t.second;
        writeDateCells(table, int(row), int(k), d);
    }
    updateFullDate(table, int(row));
}

void mainmodule::revertdate(std::int64_t row, bool newStyle) {
    if (row < 0) return;
    const auto controls = pageControls(*this, newStyle);
    const std::optional<DateValue>* remembered[] = {&bcreationdate, &bmodificationdate, &bexifdate};
    for (size_t k = 0; k < kDateKinds.size(); ++k) {
        if (!*remembered[k]) continue;  // nothing was put on the page yet
        controls[k].date->setDateValue(**remembered[k]);
        controls[k].time->setTimeValue(**remembered[k]);
    }
}

void mainmodule::setalltodate(const QString& kind) {
    ListBoxTable table(*filelisting);
    setAllToDate(table, dateKindIndex(kind));
}

void mainmodule::updatefulldate(std::int64_t row) {
    ListBoxTable table(*filelisting);
    updateFullDate(table, int(row));
}

void mainmodule::confirmdoupdate(std::int64_t row) {
    if (photoListDialogs().askYesNo(this, QStringLiteral("Update The Dates for this Photo"),
                                    QStringLiteral("Do You Want to Update the Date of this Photo on the List ?")))
        updatelistdate(row, newoldpanel->SelectedPanelIndex() == 0);
    isdirty = false;
}

void mainmodule::dorevertalldates() {
    if (filelisting->RowCount() < 1) {
        processinfo->setText(QStringLiteral("Status : OK"));
        return;
    }
    processinfo->setText(QStringLiteral("Reverting Dates"));
    ListBoxTable table(*filelisting);
    revertAllDates(table);
    processinfo->setText(QStringLiteral("Status : OK"));
}
