/*
 * Compares live widgets with the rows of a layout table and reports differences as gtest failures.
 * expectLayoutMatches finds each row's widget through the caller's byName, checks what all kinds
 * share (kind, parent, place, size, hidden and enabled state), then picks a branch by the widget's
 * class to read the row's text and flags in that kind's own way. The expected values are those of
 * a freshly built window, such as first page selected and no image loaded.
 */
#include "support/layoutcheck.h"

#include "platform/controls.h"
#include "platform/datetimecontrols.h"
#include "platform/widgets.h"

#include <QAbstractItemView>
#include <QProgressBar>
#include <gtest/gtest.h>

// An empty parent name means root itself. Paged containers are tried first because their controls
// are children of a page widget, not of the container. A name that byName does not know gives
// null, which passes through both casts and is returned as null.
QWidget* expectedParent(const ControlRow& entry, QWidget* root, const std::function<QWidget*(const QString&)>& byName) {
    const QString parent = QString::fromUtf8(entry.parent);
    if (parent.isEmpty()) return root;
    QWidget* container = byName(parent);
    if (auto* pages = qobject_cast<PagePanel*>(container)) return pages->page(entry.page);
    if (auto* tabs = qobject_cast<TabPanel*>(container)) return tabs->page(entry.page);
    return container;
}

namespace {
// A failed cast gives null and so false, and a null widget is of no kind. Subclasses of the named
// class pass too. There is no default case: a kind value outside the list falls through to the
// final false.
bool isOfKind(QWidget* w, ControlKind kind) {
    switch (kind) {
    case ControlKind::ListBox: return qobject_cast<ListBox*>(w);
    case ControlKind::Label: return qobject_cast<Label*>(w);
    case ControlKind::ProgressWheel: return qobject_cast<ProgressWheel*>(w);
    case ControlKind::CheckBox: return qobject_cast<CheckBox*>(w);
    case ControlKind::PagePanel: return qobject_cast<PagePanel*>(w);
    case ControlKind::TabPanel: return qobject_cast<TabPanel*>(w);
    case ControlKind::PopupMenu: return qobject_cast<PopupMenu*>(w);
    case ControlKind::GroupBox: return qobject_cast<GroupBox*>(w);
    case ControlKind::Canvas: return qobject_cast<Canvas*>(w);
    case ControlKind::PushButton: return qobject_cast<PushButton*>(w);
    case ControlKind::DateControl: return qobject_cast<DateControl*>(w);
    case ControlKind::TimeControl: return qobject_cast<TimeControl*>(w);
    case ControlKind::TextField: return qobject_cast<TextField*>(w);
    case ControlKind::ImageViewer: return qobject_cast<ImageViewer*>(w);
    case ControlKind::CustomSwitch: return qobject_cast<CustomSwitch*>(w);
    case ControlKind::ProgressBar: return qobject_cast<QProgressBar*>(w);
    }
    return false;
}

QStringList rowsOf(PopupMenu* p) {
    QStringList rows;
    for (int i = 0; i < p->RowCount(); ++i) rows << p->RowTextAt(i);
    return rows;
}
}  // namespace

void expectLayoutMatches(const std::vector<ControlRow>& table, QWidget* root,
                         const std::function<QWidget*(const QString&)>& byName) {
    for (const ControlRow& s : table) {
        // Adds the row's name to every failure below, since the checks themselves look the same
        // for each row.
        SCOPED_TRACE(s.name);
        QWidget* w = byName(QString::fromUtf8(s.name));
        // The checks below dereference the widget, so a missing one ends the whole function here
        // and later rows go unchecked; the EXPECT lines let the run go on.
        ASSERT_NE(w, nullptr);
        EXPECT_TRUE(isOfKind(w, s.kind));
        EXPECT_EQ(w->parentWidget(), expectedParent(s, root, byName));
        // Table positions count from root, not from the parent: a control at (10, 20) in a
        // container at (100, 50) is listed as (110, 70). mapTo needs root to be an ancestor of the
        // widget.
        EXPECT_EQ(w->mapTo(root, QPoint(0, 0)), QPoint(s.left, s.top));
        EXPECT_EQ(w->size(), QSize(s.width, s.height));
        // isHidden() tells whether the control itself was hidden. isVisible() would also be false
        // for controls on a page not shown, or before the window opens.
        EXPECT_EQ(w->isHidden(), bool(s.flags & Hidden));
        // Qt reports children of a disabled parent as disabled, so the control's own state shows
        // only under an enabled parent; under a disabled one the row counts as enabled.
        EXPECT_EQ(w->isEnabled() || !w->parentWidget()->isEnabled(), !(s.flags & Disabled));

        const QString text = QString::fromUtf8(s.text);
        // Chosen by the widget's class, not by s.kind. A widget that matches no branch gets only
        // the checks above, and its text is not looked at.
        if (auto* l = qobject_cast<Label*>(w)) {
            EXPECT_EQ(l->text(), text);
            EXPECT_EQ(l->font().bold(), !(s.flags & Plain));
            EXPECT_EQ(l->wordWrap(), bool(s.flags & MultiLine));
            EXPECT_EQ(l->palette().color(QPalette::WindowText), QColor(Qt::black));
        } else if (auto* b = qobject_cast<PushButton*>(w)) {
            EXPECT_EQ(b->text(), text);
            // A button's tool tip repeats its caption unless the row carries NoHelp.
            EXPECT_EQ(b->toolTip(), (s.flags & NoHelp) ? QString() : text);
            EXPECT_TRUE(b->font().bold());
        } else if (auto* c = qobject_cast<CheckBox*>(w)) {
            EXPECT_EQ(c->text(), text);
            EXPECT_EQ(c->Value(), bool(s.flags & On));
        } else if (auto* p = qobject_cast<PopupMenu*>(w)) {
            EXPECT_EQ(rowsOf(p), popupRows(text));
            EXPECT_EQ(p->SelectedRowIndex(), 0);
            // The list it opens is a window of its own: it shows the popup's font all the same.
            EXPECT_EQ(p->font(), designFont(false, s.fontSize));
            EXPECT_EQ(p->view()->font(), designFont(false, s.fontSize));
        } else if (auto* d = qobject_cast<DateControl*>(w)) {
            // The row holds an ISO date alone, and the control's value adds midnight: "2019-07-04"
            // must read "2019-07-04 00:00:00". The Qt side of the control is checked as well, so
            // both views of the value must agree.
            EXPECT_EQ(d->DateValue().sqlDateTime(), text + " 00:00:00");
            EXPECT_EQ(d->date(), QDate::fromString(text, Qt::ISODate));
            EXPECT_EQ(d->font(), designFont(false, s.fontSize));
        } else if (auto* t = qobject_cast<TimeControl*>(w)) {
            EXPECT_EQ(t->TimeValue().qtime().toString("HH:mm:ss"), text);
            EXPECT_EQ(t->time().toString("HH:mm:ss"), text);
            EXPECT_EQ(t->font(), designFont(false, s.fontSize));
        } else if (auto* tabs = qobject_cast<TabPanel*>(w)) {
            QStringList captions;
            for (int i = 0; i < tabs->PanelCount(); ++i) captions << tabs->TabCaptionAt(i);
            // Captions in tab order joined by a bar: tabs A and B are written "A|B".
            EXPECT_EQ(captions.join('|'), text);
            EXPECT_EQ(tabs->SelectedPanelIndex(), 0);
        } else if (auto* pages = qobject_cast<PagePanel*>(w)) {
            // For a page panel the text is the number of pages, so "3" asks for three.
            EXPECT_EQ(pages->PanelCount(), text.toInt());
            EXPECT_EQ(pages->SelectedPanelIndex(), 0);
        } else if (auto* sw = qobject_cast<CustomSwitch*>(w)) {
            // The on caption comes before the bar, the off caption after it.
            EXPECT_EQ(sw->OnCaption + "|" + sw->OffCaption, text);
            EXPECT_EQ(sw->Value(), bool(s.flags & On));
            EXPECT_EQ(sw->focusPolicy(), Qt::NoFocus);
        } else if (auto* f = qobject_cast<TextField*>(w)) {
            EXPECT_EQ(f->Text(), text);
        } else if (auto* bar = qobject_cast<QProgressBar*>(w)) {
            // Maximum first, then value: "100|0" is an empty bar of a hundred steps.
            EXPECT_EQ(QString("%1|%2").arg(bar->maximum()).arg(bar->value()), text);
        } else if (auto* v = qobject_cast<ImageViewer*>(w)) {
            EXPECT_FALSE(v->hasImage());
        }
    }
}
