#pragma once
// The list-date operations over rows of cells: they rewrite a photo's displayed and stored
// date cells and its summary, never a loaded cell and never a file.

#include "mainwindow/celltable.h"
#include "platform/datevalue.h"

#include <QLocale>

// The kind's index in kDateKinds for its word; -1 for another word.
int dateKindIndex(const QString& word);

// Writes one kind's displayed cell, then its stored cell, from the date; a date the local clock
// skips (the spring change) is written moved on by the gap's length.
void writeDateCells(CellTable& table, int row, int kind, const DateValue& date,
                    const QLocale& locale = QLocale());

// Rebuilds the row's summary cell from its three displayed cells.
void refreshRowFullDate(CellTable& table, int row);

// Every row's three dates become that row's staged date of the given kind.
void copyDateKindToAllRows(CellTable& table, int kind, const QLocale& locale = QLocale());

// Every row's staged and displayed dates go back to its loaded dates.
void restoreAllRowDates(CellTable& table, const QLocale& locale = QLocale());
