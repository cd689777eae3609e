/*
 * Builds the window's controls from a table of rows. buildLayout registers the content widget as
 * the nameless root, then takes the rows in order: it looks up the parent page, has makeControl
 * create the widget, hands the widget's box to that page's AnchorKeeper and records it in the
 * registry. Containers are registered as they are made, one entry per page, so a parent's row has
 * to come before its children's. makeControl also collects pointers to the widgets' open handlers
 * as it goes.
 */
#include "mainwindow/layout.h"

#include "platform/controls.h"
#include "platform/datetimecontrols.h"
#include "platform/widgets.h"

#include <QApplication>
#include <QHeaderView>
#include <QPalette>
#include <QProgressBar>
#include <QScreen>
#include <stdexcept>

// "#0-31" gives the 32 rows "0" to "31", both ends included. A missing bound reads as 0, and a
// range that runs backwards gives no rows. Other text is cut at each bar and empty pieces are
// kept, so empty text gives one empty row.
QStringList popupRows(const QString& text) {
    if (text.startsWith(QChar('#'))) {
        const QStringList bounds = text.mid(1).split(QChar('-'));
        QStringList rows;
        for (int n = bounds.value(0).toInt(); n <= bounds.value(1).toInt(); ++n) rows << QString::number(n);
        return rows;
    }
    return text.split(QChar('|'));
}

// Qt tries the families in order, with the application's own family last. The size is in pixels,
// like the boxes of the table, so text and boxes keep their proportion; 0 or less means the
// standard size.
QFont designFont(bool bold, int size) {
    QFont font = QApplication::font();
    font.setFamilies({QStringLiteral("SF Pro"), QStringLiteral("Helvetica"), QStringLiteral("Nimbus Sans"),
                      QStringLiteral("Liberation Sans"), QStringLiteral("Arial"), font.family()});
    font.setBold(bold);
    font.setPixelSize(size > 0 ? size : standardFontSize);
    return font;
}

namespace {

// setColor without a colour group changes the active, inactive and disabled colours alike, so the
// text stays black in a dark theme and inside a disabled parent.
void blackText(QWidget* w) {
    QPalette p = w->palette();
    p.setColor(QPalette::WindowText, Qt::black);
    p.setColor(QPalette::Text, Qt::black);
    w->setPalette(p);
}

// A control takes a font of its own only where it differs from the one it inherits: setting
// one, even an equal one, makes the composite controls (popups, date fields) rebuild their parts.
void setDesignFont(QWidget* w, bool bold, int size = 0) {
    const QFont font = designFont(bold, size);
    if (w->font() != font) w->setFont(font);
}

// Length alone picks the branch: "2016-04-14" has ten characters and becomes that day at midnight,
// "00:00:00" has eight and becomes a time on a fixed day. Fields are cut at fixed positions, so
// single digits need a leading zero.
DateValue designValue(const QString& text) {
    // "YYYY-MM-DD" for a date control, "HH:MM:SS" for a time control.
    if (text.size() == 10)
        return DateValue::fromFields(text.mid(0, 4).toInt(), text.mid(5, 2).toInt(), text.mid(8, 2).toInt(), 0, 0, 0);
    return DateValue::fromFields(2016, 4, 14, text.mid(0, 2).toInt(), text.mid(3, 2).toInt(), text.mid(6, 2).toInt());
}

// The registry receives addresses of members inside the new widget, so they are good only while
// that widget lives.
QWidget* makeControl(const ControlRow& s, QWidget* parent, LayoutRegistry& reg) {
    const QString text = QString::fromUtf8(s.text);
    const unsigned f = s.flags;
    switch (s.kind) {
    case ControlKind::ListBox: {
        auto* w = new ListBox(16, parent);
        QStringList headings;
        for (int c = 0; c < 14; ++c) headings << QStringLiteral(" ");
        headings << QStringLiteral(" Filename ") << QStringLiteral("Dates");
        w->setHeadings(headings);
        w->setRowHeight(62);
        setDesignFont(w, true, 15);  // the list's bold face stands in for its own font
        // Sixteen widths for the sixteen columns: thirteen of zero, 80 for the last blank heading,
        // then the file name and the dates.
        w->setColumnWidths(QStringLiteral("0,0,0,0,0,0,0,0,0,0,0,0,0,80,*,45%"));
        reg.openHandlers.push_back(&w->Opening);
        return w;
    }
    case ControlKind::Label: {
        auto* w = new Label(parent);
        w->setText(withLineBreaks(text));
        setDesignFont(w, !(f & Plain), s.fontSize);
        w->setWordWrap(f & MultiLine);
        // Takes the font just set, so it has to follow setDesignFont.
        if (f & MultiLine) w->setFitsTextToBox(w->font());
        Qt::Alignment align = (f & Centred) ? Qt::AlignHCenter : Qt::AlignLeft;
        align |= (f & MultiLine) ? Qt::AlignTop : Qt::AlignVCenter;
        w->setAlignment(align);
        if (f & Selectable) w->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        w->setAutoFillBackground(f & Opaque);
        blackText(w);
        reg.openHandlers.push_back(&w->Opening);
        return w;
    }
    case ControlKind::ProgressWheel: {
        auto* w = new ProgressWheel(parent);
        reg.openHandlers.push_back(&w->Opening);
        return w;
    }
    case ControlKind::CheckBox: {
        auto* w = new CheckBox(parent);
        w->setText(text);
        setDesignFont(w, f & Bold, s.fontSize);
        w->setValue(f & On);
        reg.openHandlers.push_back(&w->Opening);
        return w;
    }
    case ControlKind::PagePanel: {
        auto* w = new PagePanel(text.toInt(), parent);
        w->setSelectedPanelIndex(0);
        reg.openHandlers.push_back(&w->Opening);
        return w;
    }
    case ControlKind::TabPanel: {
        auto* w = new TabPanel(text.split(QChar('|')), parent);
        // Set on the tab bar, not on the panel, so that controls on the pages don't inherit the
        // larger bold face.
        setDesignFont(w->tabBar(), true, 15);
        w->setSelectedPanelIndex(0);
        reg.openHandlers.push_back(&w->Opening);
        return w;
    }
    case ControlKind::PopupMenu: {
        auto* w = new PopupMenu(parent);
        setDesignFont(w, false, s.fontSize);
        w->AddRows(popupRows(text));
        w->setSelectedRowIndex(0);
        reg.openHandlers.push_back(&w->Opening);
        return w;
    }
    case ControlKind::GroupBox: {
        auto* w = new GroupBox(parent);
        reg.openHandlers.push_back(&w->Opening);
        return w;
    }
    case ControlKind::Canvas: {
        auto* w = new Canvas(parent);
        reg.openHandlers.push_back(&w->Opening);
        return w;
    }
    case ControlKind::PushButton: {
        auto* w = new PushButton(parent);
        w->setText(text);
        setDesignFont(w, true, s.fontSize);
        if (!(f & NoHelp)) w->setToolTip(text);
        reg.openHandlers.push_back(&w->Opening);
        return w;
    }
    case ControlKind::DateControl: {
        auto* w = new DateControl(parent);
        setDesignFont(w, false, s.fontSize);
        w->setDateValue(designValue(text));
        reg.openHandlers.push_back(&w->Open);
        return w;
    }
    case ControlKind::TimeControl: {
        auto* w = new TimeControl(parent);
        setDesignFont(w, false, s.fontSize);
        w->setTimeValue(designValue(text));
        reg.openHandlers.push_back(&w->Open);
        return w;
    }
    case ControlKind::TextField: {
        auto* w = new TextField(parent);
        w->setTextValue(text);
        QPalette p = w->palette();
        p.setColor(QPalette::Base, Qt::white);
        p.setColor(QPalette::Text, Qt::black);
        w->setPalette(p);
        reg.openHandlers.push_back(&w->Opening);
        return w;
    }
    case ControlKind::ImageViewer: {
        auto* w = new ImageViewer(parent);
        reg.openHandlers.push_back(&w->Opening);
        return w;
    }
    case ControlKind::CustomSwitch: {
        auto* w = new CustomSwitch(parent);
        const QStringList captions = text.split(QChar('|'));
        w->OnCaption = captions.value(0);
        w->OffCaption = captions.value(1);
        setDesignFont(w, true, s.fontSize);
        w->setValue(f & On);
        reg.openHandlers.push_back(&w->Open);
        return w;
    }
    case ControlKind::ProgressBar: {
        auto* w = new QProgressBar(parent);
        const QStringList values = text.split(QChar('|'));
        // The range goes first because QProgressBar ignores a value outside its present range:
        // with "200|150", 150 would be dropped against the default maximum of 100.
        w->setRange(0, values.value(0).toInt());
        w->setValue(values.value(1).toInt());
        w->setTextVisible(false);
        setDesignFont(w, true, s.fontSize);
        return w;
    }
    }
    throw std::logic_error("unknown control kind");
}

bool isContainer(ControlKind kind) {
    return kind == ControlKind::PagePanel || kind == ControlKind::TabPanel || kind == ControlKind::GroupBox ||
           kind == ControlKind::Canvas;
}

// Entries are appended, so pages have to be added in page order: the index in the vector is the
// page number that a row gives.
void addContainer(LayoutRegistry& reg, const QString& name, QWidget* widget, QPoint origin, QSize size) {
    widget->resize(size);
    reg.containers[name].push_back({widget, origin, size, new AnchorKeeper(widget, size)});
}

}  // namespace

void buildLayout(const std::vector<ControlRow>& table, QWidget* content, QSize designSize, LayoutRegistry& reg) {
    addContainer(reg, QString(), content, QPoint(0, 0), designSize);
    for (const ControlRow& s : table) {
        const QString name = QString::fromUtf8(s.name);
        const auto found = reg.containers.constFind(QString::fromUtf8(s.parent));
        if (found == reg.containers.cend()) throw std::logic_error("layout: unknown parent of " + name.toStdString());
        // -1 becomes page 0, the single entry that a group box, a canvas or the content area has.
        const int page = std::max(0, s.page);
        if (page >= int(found->size())) throw std::logic_error("layout: no such page for " + name.toStdString());
        // A copy, since addContainer below may insert into the same hash and invalidate the
        // iterator.
        const LayoutRegistry::Container parent = (*found)[page];

        QWidget* w = makeControl(s, parent.widget, reg);
        w->setObjectName(name);
        if (s.flags & Disabled) w->setEnabled(false);
        if (s.flags & Hidden) w->setVisible(false);
        // Content coordinates become the parent's own: Label47 at (28, 310) in newoldpanel, whose
        // origin is (8, 305), gets (20, 5).
        const QRect design(s.left - parent.origin.x(), s.top - parent.origin.y(), s.width, s.height);
        parent.keeper->add(w, design, s.anchors);
        reg.controls.insert(name, w);
        reg.order.push_back(name);

        if (!isContainer(s.kind)) continue;
        const QPoint origin(s.left, s.top);
        const QSize size(s.width, s.height);
        if (auto* panel = qobject_cast<PagePanel*>(w)) {
            for (int i = 0; i < panel->PanelCount(); ++i) addContainer(reg, name, panel->page(i), origin, size);
        } else if (auto* tabs = qobject_cast<TabPanel*>(w)) {
            tabs->layoutParts();
            // A tab page's origin is the panel's corner moved by pageOffset. With an offset of (0,
            // 24), a child at top 337 in a panel at top 310 would get 3.
            for (int i = 0; i < tabs->PanelCount(); ++i)
                addContainer(reg, name, tabs->page(i), origin + tabs->pageOffset(), tabs->pageSize(size));
        } else {
            // Containers lie under the controls they overlap, so those stay visible and usable.
            w->lower();
            addContainer(reg, name, w, origin, size);
        }
    }
}

// The centre is taken in desktop coordinates, so a second screen works too. A 930 by 650 window on
// an available area of 1920 by 1040 at (0, 0) moves to (495, 195).
void centreOnScreen(QWidget& window, const QScreen* screen) {
    if (!screen) return;
    QRect frame(QPoint(0, 0), window.size());
    frame.moveCenter(screen->availableGeometry().center());
    window.move(frame.topLeft());
}
