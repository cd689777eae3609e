#include "editing/rowdates.h"

#include "dateengine/datetext.h"
#include "platform/filetimes.h"

int dateKindIndex(const QString& word) {
    for (size_t k = 0; k < kDateKinds.size(); ++k)
        if (word == QLatin1String(kDateKinds[k].word)) return int(k);
    return -1;
}

void writeDateCells(CellTable& table, int row, int kind, const DateValue& staged, const QLocale& locale) {
    // A time the local clock skips is staged moved on by the gap's length, so the list shows
    // what the file dates will get and the EXIF date agrees with them.
    const DateValue date = existingLocalTime(staged);
    const DateKindCells& cells = kDateKinds.at(size_t(kind));
    table.setCell(row, cells.displayed, displayedDateText(date, locale));
    table.setCell(row, cells.stored, storedDateText(date));
}

void refreshRowFullDate(CellTable& table, int row) {
    table.setCell(row, photocolumn::summary,
                  summaryCell(table.cell(row, photocolumn::creation), table.cell(row, photocolumn::modification),
                              table.cell(row, photocolumn::exif)));
}

void copyDateKindToAllRows(CellTable& table, int kind, const QLocale& locale) {
    if (kind < 0 || kind >= int(kDateKinds.size())) return;
    for (int r = 0; r < table.rowCount(); ++r) {
        const DateValue d = sqldatetodate(table.cell(r, kDateKinds[size_t(kind)].stored));
        for (int k = 0; k < int(kDateKinds.size()); ++k) writeDateCells(table, r, k, d, locale);
        refreshRowFullDate(table, r);
    }
}

void restoreAllRowDates(CellTable& table, const QLocale& locale) {
    for (int r = 0; r < table.rowCount(); ++r) {
        for (const DateKindCells& cells : kDateKinds) {
            const QString loaded = table.cell(r, cells.loaded);
            table.setCell(r, cells.displayed, displayedDateText(sqldatetodate(loaded), locale));
            table.setCell(r, cells.stored, loaded);  // the loaded text as it stands
        }
        refreshRowFullDate(table, r);
    }
}
