/*
 * Keeps the grid row by row in one flat vector, so a cell's position depends on the column count,
 * and at() checks the bounds before computing it.
 */
#include "mainwindow/texttable.h"

#include <algorithm>
#include <stdexcept>

void TextTable::redim(std::int64_t lastRow, std::int64_t lastColumn) {
    const std::int64_t newRows = std::max<std::int64_t>(0, lastRow + 1);
    const std::int64_t newColumns = std::max<std::int64_t>(0, lastColumn + 1);
    // Changing the column count shifts cells, so the overlap is moved to a new vector: going from
    // 2 to 3 columns, cell (1, 0) moves from index 2 to 3. Cells outside the old bounds start
    // empty.
    std::vector<QString> next(std::size_t(newRows * newColumns));
    for (std::int64_t r = 0; r < std::min(rows, newRows); ++r)
        for (std::int64_t c = 0; c < std::min(columns, newColumns); ++c)
            next[std::size_t(r * newColumns + c)] = std::move(cells[std::size_t(r * columns + c)]);
    cells = std::move(next);
    rows = newRows;
    columns = newColumns;
}

QString& TextTable::at(std::int64_t row, std::int64_t column) {
    if (row < 0 || row >= rows || column < 0 || column >= columns) throw std::out_of_range("text table cell");
    return cells[std::size_t(row * columns + column)];
}

const QString& TextTable::at(std::int64_t row, std::int64_t column) const {
    return const_cast<TextTable*>(this)->at(row, column);
}
