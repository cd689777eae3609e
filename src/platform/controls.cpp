/*
 * Wraps Qt widgets in controls that report through optional std::function members and are
 * addressed by row or page index. User input and program calls meet in the same setters, which
 * throw on an index out of range and then raise the change handler. The popup and the list hold
 * back or correct what Qt reports while rows are inserted or removed, so that handlers run after
 * the control has reached its final state. Column widths and fitted fonts are derived again from
 * stored settings when the size or text calls for it.
 */
#include "platform/controls.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QStandardItemModel>
#include <QWheelEvent>
#include <stdexcept>

QString withLineBreaks(QString text) {
    // Pairs must go first: replacing lone carriage returns earlier would turn one "\r\n" into two
    // line breaks.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QChar('\r'), QChar('\n'));
    return text;
}

namespace {
void call(const std::function<void()>& handler) {
    // Calling an empty std::function throws, so a control without a handler needs this test.
    if (handler) handler();
}
}  // namespace

Label::Label(QWidget* parent) : QLabel(parent) {
    // Otherwise QLabel would guess the format and could read text with angle brackets as markup.
    setTextFormat(Qt::PlainText);
}

void Label::setFitsTextToBox(const QFont& font) {
    fitting = true;
    // Kept apart from the current font, so that a later, shorter text can grow back to the
    // designed size.
    designed = font;
    setFont(font);
}

QFont Label::fittedFont() const {
    // A font set in points reports a pixel size of -1 and is left unfitted.
    if (!fitting || designed.pixelSize() <= 0) return font();
    QString shown = text();
    while (shown.endsWith(QChar('\n'))) shown.chop(1);  // a closing line end takes no room
    const QRect box = contentsRect();
    QFont f = designed;
    constexpr int floor = 9;
    // Shrinks one pixel at a time until the wrapped text is no taller than the box. Text still too
    // tall at 9 pixels stays at 9, and a design already at or below 9 is not changed.
    while (f.pixelSize() > floor &&
           QFontMetrics(f).boundingRect(QRect(0, 0, box.width(), 1 << 20), Qt::TextWordWrap, shown).height() > box.height())
        f.setPixelSize(f.pixelSize() - 1);
    return f;
}

void Label::paintEvent(QPaintEvent* event) {
    if (fitting) {
        const QFont f = fittedFont();
        // Setting a font requests another repaint, so doing it only on a difference keeps painting
        // from triggering itself without end.
        if (f != font()) setFont(f);
    }
    QLabel::paintEvent(event);
}

void Label::mousePressEvent(QMouseEvent* event) {
    // A handler that returns true consumes the press; with false or no handler the label treats it
    // as usual.
    if (MouseDown && MouseDown(int(event->position().x()), int(event->position().y()))) {
        event->accept();
        return;
    }
    QLabel::mousePressEvent(event);
}

PushButton::PushButton(QWidget* parent) : QPushButton(parent) {
    // In a dialog, a focused button would otherwise become the default one and react to Enter.
    setAutoDefault(false);
    connect(this, &QPushButton::clicked, this, [this] { call(Pressed); });
}

CheckBox::CheckBox(QWidget* parent) : QCheckBox(parent) {
    // The toggled signal also comes from setChecked in code, so the handler runs for program
    // changes as well as clicks.
    connect(this, &QCheckBox::toggled, this, [this] { call(ValueChanged); });
}

TextField::TextField(QWidget* parent) : QLineEdit(parent) {}

Canvas::Canvas(QWidget* parent) : QWidget(parent) {
    setFocusPolicy(Qt::NoFocus);
}

GroupBox::GroupBox(QWidget* parent) : QGroupBox(parent) {}

PagePanel::PagePanel(int pageCount, QWidget* parent) : QStackedWidget(parent) {
    for (int i = 0; i < pageCount; ++i) addWidget(new QWidget);
    // Connected after the pages are added, so the first page becoming current during filling is
    // not reported. Selecting the current page again raises nothing.
    connect(this, &QStackedWidget::currentChanged, this, [this] { call(PanelChanged); });
}

void PagePanel::setSelectedPanelIndex(int index) {
    if (index < 0 || index >= count()) throw std::out_of_range("page panel index");
    setCurrentIndex(index);
}

void PagePanel::resizeEvent(QResizeEvent* event) {
    QStackedWidget::resizeEvent(event);
    // The stack's own layout sizes the current page; this gives the hidden ones the same geometry.
    for (int i = 0; i < count(); ++i) widget(i)->setGeometry(contentsRect());
}

TabPanel::TabPanel(const QStringList& captions, QWidget* parent)
    : QWidget(parent), bar(new QTabBar(this)), pages(new QStackedWidget(this)) {
    bar->setDrawBase(false);
    bar->setExpanding(false);
    bar->setUsesScrollButtons(true);
    // A fixed tab height keeps the pages where the layout puts them, whatever the font.
    bar->setStyleSheet(QStringLiteral("QTabBar::tab { height: %1px; padding: 0 12px; margin-right: 2px;"
                                      " border: 1px solid #a8a8a8; border-bottom: none;"
                                      " border-top-left-radius: 4px; border-top-right-radius: 4px;"
                                      " background: #e2e2e2; }"
                                      " QTabBar::tab:selected { background: #fafafa; }")
                           .arg(tabBarHeight - 2));
    pages->setFrameShape(QFrame::StyledPanel);
    for (const QString& caption : captions) {
        bar->addTab(caption);
        pages->addWidget(new QWidget);
    }
    // Control runs one way: the bar switches the pages, and the pages raise PanelChanged. The
    // connections follow the filling loop, when both already stand at their first entry.
    connect(bar, &QTabBar::currentChanged, pages, &QStackedWidget::setCurrentIndex);
    connect(pages, &QStackedWidget::currentChanged, this, [this] { call(PanelChanged); });
}

QPoint TabPanel::pageOffset() const {
    // Where a page starts inside the panel: below the tabs and inside the frame.
    return QPoint(0, tabBarHeight) + pages->contentsRect().topLeft();
}

QSize TabPanel::pageSize(QSize panelSize) const {
    // The left frame width stands for all four sides; with a frame of 1, a panel 300 wide has
    // pages 298 wide. The size is passed in, so it can be asked before the panel is resized.
    const int frame = pages->contentsRect().left();
    return QSize(panelSize.width() - 2 * frame, panelSize.height() - tabBarHeight - 2 * frame);
}

void TabPanel::setSelectedPanelIndex(int index) {
    if (index < 0 || index >= pages->count()) throw std::out_of_range("tab panel index");
    // Goes through the bar, not the pages, so that the highlighted tab and the page shown stay in
    // step.
    bar->setCurrentIndex(index);
}

void TabPanel::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layoutParts();
}

void TabPanel::layoutParts() {
    bar->setGeometry(0, 0, width(), tabBarHeight);
    pages->setGeometry(0, tabBarHeight, width(), height() - tabBarHeight);
    const QRect inside = pages->contentsRect();
    for (int i = 0; i < pages->count(); ++i) pages->widget(i)->setGeometry(inside);
}

PopupMenu::PopupMenu(QWidget* parent) : QComboBox(parent) {
    // Only a pick by the user changes the selection here; Qt's own index moves (on inserting
    // or removing rows) are put back by showSelected().
    // Choosing the row already selected raises the change too: what it shows may have been
    // replaced since (the actions popup's page after Unselect All).
    connect(this, &QComboBox::activated, this, [this](int row) {
        if (row == selected) return call(SelectionChanged);
        setSelectedRowIndex(row);
    });
}

QString PopupMenu::RowTextAt(int row) const {
    if (row < 0 || row >= count()) throw std::out_of_range("popup row");
    return itemText(row);
}

void PopupMenu::AddRow(const QString& text) {
    AddRows({text});
}

// In one insertion: a popup of a few hundred years added row by row is a good part of a start.
void PopupMenu::AddRows(const QStringList& texts) {
    const int first = count();
    addItems(texts);
    for (int row = first; row < count(); ++row) {
        // A row with just "-" becomes a separator. It keeps its text and index, so it still counts
        // when rows are addressed by number.
        if (itemText(row) != QStringLiteral("-")) continue;
        // QComboBox recognises its separators by this role value and draws the row as a line.
        setItemData(row, QStringLiteral("separator"), Qt::AccessibleDescriptionRole);
        if (auto* model = qobject_cast<QStandardItemModel*>(this->model()))
            if (QStandardItem* item = model->item(row)) item->setFlags(item->flags() & ~(Qt::ItemIsSelectable | Qt::ItemIsEnabled));
    }
    // Qt selects a row by itself when an empty combo box gets its first rows; this puts back the
    // recorded selection, which may be none.
    showSelected();
}

void PopupMenu::RemoveRowAt(int row) {
    if (row < 0 || row >= count()) throw std::out_of_range("popup row");
    const bool wasSelected = row == selected;
    // The selection follows its row: with row 3 selected, removing row 1 makes it 2. No change is
    // raised, since the same entry stays selected.
    if (row < selected) --selected;
    if (wasSelected) selected = -1;
    removeItem(row);
    showSelected();
    // Called last, when the row is gone and the selection already reads -1, so a handler may query
    // or refill the popup.
    if (wasSelected) call(SelectionChanged);
}

void PopupMenu::RemoveAllRows() {
    const bool hadSelection = selected >= 0;
    selected = -1;
    clear();
    if (hadSelection) call(SelectionChanged);
}

void PopupMenu::setSelectedRowIndex(int row) {
    // -1 is valid and means no selection.
    if (row < -1 || row >= count()) throw std::out_of_range("popup row");
    if (row == selected) {
        showSelected();
        return;
    }
    // Recorded before the handler runs, so a nested call with the same row ends in the branch
    // above instead of recursing.
    selected = row;
    showSelected();
    call(SelectionChanged);
}

QString PopupMenu::SelectedRowValue() const {
    return selected >= 0 ? itemText(selected) : QString();
}

void PopupMenu::SelectRowWithValue(const QString& text) {
    for (int row = 0; row < count(); ++row)
        if (itemText(row) == text) {
            // The first of several equal texts wins, and the change handler runs if the row was
            // not selected yet.
            setSelectedRowIndex(row);
            return;
        }
    throw std::invalid_argument("no popup row has that value");
}

void PopupMenu::showSelected() {
    // setCurrentIndex does not emit activated, so this cannot come back through the user-pick
    // handler.
    if (currentIndex() != selected) setCurrentIndex(selected);
}

// Turns a list such as "50%,30,*,*" into pixels. At a list width of 201 that gives 100 and 30, and
// the remaining 71 is split into 36 and 35.
std::vector<int> listColumnWidths(const QString& text, int columnCount, int listWidth) {
    std::vector<int> widths(std::max(0, columnCount), 0);
    const QStringList parts = text.split(QChar(','));
    int used = 0;
    std::vector<int> stars;
    for (int c = 0; c < columnCount; ++c) {
        // Columns beyond the end of the text count as stars and share the remaining width.
        const QString part = c < parts.size() ? parts[c].trimmed() : QStringLiteral("*");
        if (part == QStringLiteral("*") || part.isEmpty()) {
            stars.push_back(c);
        } else if (part.endsWith(QChar('%'))) {
            widths[c] = int(listWidth * part.chopped(1).toDouble() / 100.0);
            used += widths[c];
        } else {
            // Text that is not a whole number converts to 0, which the list box treats as a hidden
            // column.
            widths[c] = part.toInt();
            used += widths[c];
        }
    }
    if (!stars.empty()) {
        // When the fixed parts already fill the list, stars get 0 instead of a negative width.
        const int rest = std::max(0, listWidth - used);
        for (std::size_t i = 0; i < stars.size(); ++i)
            widths[stars[i]] = rest / int(stars.size()) + (int(i) < rest % int(stars.size()) ? 1 : 0);
    }
    return widths;
}

ListBox::ListBox(int columnCount, QWidget* parent) : QTreeWidget(parent) {
    setColumnCount(columnCount);
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setUniformRowHeights(true);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setDragDropMode(QAbstractItemView::NoDragDrop);
    setDropIndicatorShown(false);
    setSortingEnabled(false);
    header()->setSectionsMovable(false);
    header()->setSectionResizeMode(QHeaderView::Fixed);
    header()->setStretchLastSection(false);
    connect(this, &QTreeWidget::itemSelectionChanged, this, [this] {
        // Deleting selected items makes Qt emit this signal midway; the removing methods mute it
        // and report once themselves.
        if (!removing) call(SelectionChanged);
    });
}

QTreeWidgetItem* ListBox::itemAt(int row) const {
    if (row < 0 || row >= topLevelItemCount()) throw std::out_of_range("list row");
    return topLevelItem(row);
}

QString ListBox::CellTextAt(int row, int column) const {
    if (column < 0 || column >= columnCount()) throw std::out_of_range("list column");
    return itemAt(row)->text(column);
}

void ListBox::setCellTextAt(int row, int column, const QString& text) {
    if (column < 0 || column >= columnCount()) throw std::out_of_range("list column");
    itemAt(row)->setText(column, text);
}

void ListBox::AddRow(const QStringList& cells) {
    auto* item = new QTreeWidgetItem;
    for (int c = 0; c < columnCount(); ++c) {
        // Missing cells are filled with empty text, and surplus ones are ignored.
        item->setText(c, c < cells.size() ? cells[c] : QString());
        item->setSizeHint(c, QSize(0, rowHeight));
    }
    addTopLevelItem(item);
    lastAdded = topLevelItemCount() - 1;
}

void ListBox::RemoveRowAt(int row) {
    // Throws for a bad row before anything is changed.
    QTreeWidgetItem* item = itemAt(row);
    // The change is reported once, after the row has gone, whatever the model reports meanwhile.
    const bool wasSelected = item->isSelected();
    removing = true;
    // Deleting an item also takes it out of the tree, which is why its selected state had to be
    // read beforehand.
    delete item;
    removing = false;
    if (wasSelected) call(SelectionChanged);
}

void ListBox::RemoveAllRows() {
    const bool hadSelection = !selectedItems().isEmpty();
    removing = true;
    clear();
    removing = false;
    lastAdded = -1;
    if (hadSelection) call(SelectionChanged);
}

bool ListBox::RowSelectedAt(int row) const {
    return itemAt(row)->isSelected();
}

void ListBox::setRowSelectedAt(int row, bool on) {
    QTreeWidgetItem* item = itemAt(row);
    if (item->isSelected() != on) item->setSelected(on);
}

int ListBox::SelectedRowCount() const {
    return int(selectedItems().size());
}

int ListBox::SelectedRowIndex() const {
    // With several rows selected this is the topmost one, not the one clicked last.
    for (int row = 0; row < topLevelItemCount(); ++row)
        if (topLevelItem(row)->isSelected()) return row;
    return -1;
}

void ListBox::setSelectedRowIndex(int row) {
    if (row < -1 || row >= topLevelItemCount()) throw std::out_of_range("list row");
    if (row == -1) {
        if (!selectedItems().isEmpty()) clearSelection();
        return;
    }
    // Already the sole selection, so neither the selection nor the current item is touched and no
    // change is raised.
    if (SelectedRowCount() == 1 && topLevelItem(row)->isSelected()) return;
    const QModelIndex index = indexFromItem(topLevelItem(row));
    // Clearing and selecting in one step avoids a moment with nothing selected, which would reach
    // the handler as a separate change.
    selectionModel()->select(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    // Moves the keyboard position to the row; NoUpdate leaves the selection just made alone.
    selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
}

void ListBox::setColumnWidths(const QString& widths) {
    // The text is kept because percentages and stars must be worked out again on each resize.
    widthText = widths;
    applyColumnWidths();
}

void ListBox::setHeadings(const QStringList& headings) {
    setHeaderLabels(headings);
}

void ListBox::setRowHeight(int height) {
    rowHeight = height;
    // Rows already present carry their own size hints and must be updated; later ones take the
    // height in AddRow.
    for (int row = 0; row < topLevelItemCount(); ++row)
        for (int c = 0; c < columnCount(); ++c) topLevelItem(row)->setSizeHint(c, QSize(0, height));
}

void ListBox::applyColumnWidths() {
    // The viewport's width excludes a visible vertical scroll bar, so the columns fit beside it.
    const std::vector<int> widths = listColumnWidths(widthText, columnCount(), viewport()->width());
    for (int c = 0; c < columnCount(); ++c) {
        // A width of 0 hides the column, and a later positive width shows it again.
        setColumnHidden(c, widths[c] == 0);
        if (widths[c] > 0) setColumnWidth(c, widths[c]);
    }
}

void ListBox::resizeEvent(QResizeEvent* event) {
    QTreeWidget::resizeEvent(event);
    applyColumnWidths();
}

void ListBox::keyPressEvent(QKeyEvent* event) {
    // The handler gets the typed text, which is empty for keys such as the arrows; returning true
    // keeps the key from the tree's own navigation.
    if (KeyDown && KeyDown(event->text())) {
        event->accept();
        return;
    }
    QTreeWidget::keyPressEvent(event);
}

void ListBox::mousePressEvent(QMouseEvent* event) {
    if (CellPressed) {
        const QPoint p = event->position().toPoint();
        // Qualified because the row-based itemAt of this class hides the base overloads. A press
        // below the last row finds no item and goes to Qt.
        if (QTreeWidgetItem* item = QTreeWidget::itemAt(p)) {
            const int row = indexOfTopLevelItem(item);
            const int column = columnAt(p.x());
            const QRect cell = visualItemRect(item);
            // The handler gets coordinates relative to the cell's top left corner, not to the
            // viewport.
            const int x = p.x() - columnViewportPosition(column), y = p.y() - cell.top();
            // Returning true skips Qt's handling, so such a press does not select the row.
            if (CellPressed(row, column, x, y)) {
                event->accept();
                return;
            }
        }
    }
    QTreeWidget::mousePressEvent(event);
}

void ListBox::wheelEvent(QWheelEvent* event) {
    const QPoint p = event->position().toPoint();
    // The deltas are passed on as wheel angles, not as rows or pixels.
    if (MouseWheel && MouseWheel(p.x(), p.y(), event->angleDelta().x(), event->angleDelta().y())) {
        event->accept();
        return;
    }
    QTreeWidget::wheelEvent(event);
}

void ListBox::focusInEvent(QFocusEvent* event) {
    QTreeWidget::focusInEvent(event);
    call(FocusReceived);
}

Timer::Timer(QObject* parent) : QObject(parent) {
    connect(&timer, &QTimer::timeout, this, [this] { call(Action); });
}

void Timer::setEnabled(bool on) {
    // Starting an active QTimer would restart its current interval, so enabling it twice must do
    // nothing.
    if (on == timer.isActive()) return;
    if (on) timer.start();
    else timer.stop();
}

void Timer::setPeriod(int milliseconds) {
    // On a running timer this begins a new interval with the new length.
    timer.setInterval(milliseconds);
}
