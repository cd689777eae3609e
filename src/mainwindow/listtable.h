/*
 * Forwards each CellTable call straight to a ListBox held by reference, so the adapter stores no
 * cells itself and must not outlive the list.
 */
#pragma once
// The photo list control seen as rows of cells.

#include "mainwindow/celltable.h"
#include "platform/controls.h"

class ListBoxTable : public CellTable {
public:
    explicit ListBoxTable(ListBox& list) : list(list) {}
    int rowCount() const override { return list.RowCount(); }
    QString cell(int row, int column) const override { return list.CellTextAt(row, column); }
    void setCell(int row, int column, const QString& text) override { list.setCellTextAt(row, column, text); }

private:
    ListBox& list;
};
