#pragma once
// The photo list as rows of text cells, apart from the widget that shows them.

#include "mainwindow/photorow.h"

#include <QString>
#include <vector>

class CellTable {
public:
    virtual ~CellTable() = default;
    virtual int rowCount() const = 0;
    virtual QString cell(int row, int column) const = 0;
    virtual void setCell(int row, int column, const QString& text) = 0;
};

// Rows held in memory.
class RowsTable : public CellTable {
public:
    std::vector<PhotoRow> rows;

    int rowCount() const override { return int(rows.size()); }
    QString cell(int row, int column) const override { return rows.at(size_t(row)).at(size_t(column)); }
    void setCell(int row, int column, const QString& text) override { rows.at(size_t(row)).at(size_t(column)) = text; }
};
