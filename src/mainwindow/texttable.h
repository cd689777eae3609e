#pragma once

#include <QString>
#include <cstdint>
#include <vector>

// A two-dimensional text array with inclusive bounds 0..lastRow and 0..lastColumn; a bound of
// -1 leaves it empty.
class TextTable {
public:
    TextTable() { redim(0, 0); }
    void redim(std::int64_t lastRow, std::int64_t lastColumn);
    std::int64_t lastRow() const { return rows - 1; }
    std::int64_t lastColumn() const { return columns - 1; }
    std::int64_t cellCount() const { return std::int64_t(cells.size()); }
    QString& at(std::int64_t row, std::int64_t column);              // throws std::out_of_range
    const QString& at(std::int64_t row, std::int64_t column) const;  // throws std::out_of_range

private:
    std::int64_t rows = 0, columns = 0;
    std::vector<QString> cells;
};
