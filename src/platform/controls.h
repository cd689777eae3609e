#pragma once
// The window's controls under the member names the rest of the program uses. Each event is one
// handler (empty until something binds it). Writing a value from code raises the change handler
// at once, inside the write, when the value changes, and nothing when it is equal.

#include "platform/thread.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabBar>
#include <QTimer>
#include <QTreeWidget>
#include <atomic>
#include <functional>
#include <thread>
#include <vector>

// Design line ends are carriage returns; on screen they are line breaks.
QString withLineBreaks(QString text);

class Label : public QLabel {
    Q_OBJECT
public:
    explicit Label(QWidget* parent = nullptr);
    std::function<bool(int x, int y)> MouseDown;  // True: the press was handled
    std::function<void()> Opening;

    // A several-line label whose text would overflow its box is drawn in a smaller face (down
    // to a floor), as the designed faces are narrower than the ones that stand in for them.
    void setFitsTextToBox(const QFont& designed);
    QFont fittedFont() const;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    bool fitting = false;
    QFont designed;
};

class PushButton : public QPushButton {
    Q_OBJECT
public:
    explicit PushButton(QWidget* parent = nullptr);
    std::function<void()> Pressed;
    std::function<void()> Opening;
};

class CheckBox : public QCheckBox {
    Q_OBJECT
public:
    explicit CheckBox(QWidget* parent = nullptr);
    bool Value() const { return isChecked(); }
    void setValue(bool value) { setChecked(value); }
    std::function<void()> ValueChanged;
    std::function<void()> Opening;
};

class TextField : public QLineEdit {
    Q_OBJECT
public:
    explicit TextField(QWidget* parent = nullptr);
    QString Text() const { return text(); }
    void setTextValue(const QString& value) { setText(value); }
    std::function<void()> Opening;
};

// A plain container: draws nothing of its own.
class Canvas : public QWidget {
    Q_OBJECT
public:
    explicit Canvas(QWidget* parent = nullptr);
    std::function<void()> Opening;
};

class GroupBox : public QGroupBox {
    Q_OBJECT
public:
    explicit GroupBox(QWidget* parent = nullptr);
    std::function<void()> Opening;
};

// Pages without tabs; one page shown at a time.
class PagePanel : public QStackedWidget {
    Q_OBJECT
public:
    PagePanel(int pageCount, QWidget* parent = nullptr);
    int PanelCount() const { return count(); }
    QWidget* page(int index) const { return widget(index); }
    int SelectedPanelIndex() const { return currentIndex(); }
    void setSelectedPanelIndex(int index);
    std::function<void()> PanelChanged;
    std::function<void()> Opening;

protected:
    // Every page keeps the panel's size, shown or not, so the controls on it stay anchored.
    void resizeEvent(QResizeEvent* event) override;
};

// Pages chosen by a row of tabs along the top; the pages lie at a fixed offset under the tabs.
class TabPanel : public QWidget {
    Q_OBJECT
public:
    TabPanel(const QStringList& captions, QWidget* parent = nullptr);
    static constexpr int tabBarHeight = 24;
    int PanelCount() const { return pages->count(); }
    QWidget* page(int index) const { return pages->widget(index); }
    // Where a page's origin lies in the panel, and a page's size for a panel of the given size.
    QPoint pageOffset() const;
    QSize pageSize(QSize panelSize) const;
    int SelectedPanelIndex() const { return pages->currentIndex(); }
    void setSelectedPanelIndex(int index);
    QString TabCaptionAt(int index) const { return bar->tabText(index); }
    QTabBar* tabBar() const { return bar; }
    void layoutParts();  // places the tabs and the pages for the panel's current size
    std::function<void()> PanelChanged;
    std::function<void()> Opening;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QTabBar* bar;
    QStackedWidget* pages;
};

// A popup menu of text rows; a row "-" is drawn as a separator. Its selection is its own: only
// a pick by the user or a write from code changes it.
class PopupMenu : public QComboBox {
    Q_OBJECT
public:
    explicit PopupMenu(QWidget* parent = nullptr);
    int RowCount() const { return count(); }
    QString RowTextAt(int row) const;  // throws std::out_of_range
    void AddRow(const QString& text);
    void AddRows(const QStringList& texts);
    // Removing the selected row leaves no row selected (a change); rows after it move up.
    void RemoveRowAt(int row);  // throws std::out_of_range
    void RemoveAllRows();
    int SelectedRowIndex() const { return selected; }
    void setSelectedRowIndex(int row);  // -1: none; throws std::out_of_range
    QString SelectedRowValue() const;   // "" when no row is selected
    void SelectRowWithValue(const QString& text);  // throws std::invalid_argument when no row has it
    std::function<void()> SelectionChanged;
    std::function<void()> Opening;

private:
    void showSelected();
    int selected = -1;
};

// Column widths of a list from a width list such as "0,0,80,*,45%": points, percentages of the
// list's width, and "*" sharing what remains.
std::vector<int> listColumnWidths(const QString& text, int columnCount, int listWidth);

// A multi-column list of text rows.
class ListBox : public QTreeWidget {
    Q_OBJECT
public:
    ListBox(int columnCount, QWidget* parent = nullptr);
    int RowCount() const { return topLevelItemCount(); }
    int ColumnCount() const { return columnCount(); }
    QString CellTextAt(int row, int column) const;                  // throws std::out_of_range
    void setCellTextAt(int row, int column, const QString& text);  // throws std::out_of_range
    void AddRow(const QStringList& cells);  // missing cells are ""
    int LastAddedRowIndex() const { return lastAdded; }
    // Removing selected rows reports the selection change once, inside the call.
    void RemoveRowAt(int row);  // throws std::out_of_range
    void RemoveAllRows();
    bool RowSelectedAt(int row) const;  // throws std::out_of_range
    void setRowSelectedAt(int row, bool selected);
    int SelectedRowCount() const;
    int SelectedRowIndex() const;          // the first selected row, -1 when none
    void setSelectedRowIndex(int row);     // selects that row alone; -1 clears the selection
    void setColumnWidths(const QString& widths);
    QString ColumnWidths() const { return widthText; }
    void setHeadings(const QStringList& headings);
    int RowHeight() const { return rowHeight; }
    void setRowHeight(int height);

    std::function<void()> SelectionChanged;
    std::function<bool(const QString& key)> KeyDown;  // True: the key was handled
    std::function<bool(int row, int column, int x, int y)> CellPressed;
    std::function<bool(int x, int y, int deltaX, int deltaY)> MouseWheel;
    std::function<void()> FocusReceived;
    std::function<void()> Opening;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;

private:
    QTreeWidgetItem* itemAt(int row) const;
    void applyColumnWidths();
    QString widthText;
    bool removing = false;
    int rowHeight = 20;
    int lastAdded = -1;
};

class Timer : public QObject {
    Q_OBJECT
public:
    explicit Timer(QObject* parent = nullptr);
    bool Enabled() const { return timer.isActive(); }
    void setEnabled(bool on);
    int Period() const { return timer.interval(); }
    void setPeriod(int milliseconds);
    bool repeating() const { return !timer.isSingleShot(); }
    std::function<void()> Action;

private:
    QTimer timer;
};
