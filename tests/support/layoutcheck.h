#pragma once
// Checks one layout table against the controls a factory made from it.

#include "mainwindow/layout.h"

#include <QWidget>
#include <functional>

// The widget a row's control should sit in: its parent container, or the page or tab of it.
QWidget* expectedParent(const ControlRow& entry, QWidget* root, const std::function<QWidget*(const QString&)>& byName);

// Every row: the control exists, is of its kind, sits in its parent, lies at its place and size
// measured in root's coordinates and holds its design text or value.
void expectLayoutMatches(const std::vector<ControlRow>& table, QWidget* root,
                         const std::function<QWidget*(const QString&)>& byName);
