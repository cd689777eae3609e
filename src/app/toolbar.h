#pragma once

#include <QAction>
#include <QIcon>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSize>
#include <QStringList>
#include <QToolBar>
#include <QToolButton>
#include <memory>
#include <vector>

// A toolbar item: an action named by its identifier, shown through its view.
class NSToolbarItem : public QAction {
    Q_OBJECT
public:
    NSToolbarItem(const QString& identifier, QObject* parent = nullptr);

    QString ItemIdentifier() const { return objectName(); }

    QString Label() const { return text(); }
    void setLabel(const QString& label) { setText(label); }
    QString PaletteLabel() const { return paletteLabel; }
    void setPaletteLabel(const QString& label) { paletteLabel = label; }
    QString ToolTip() const { return toolTip(); }
    void setToolTip(const QString& tip) { QAction::setToolTip(tip); }
    QIcon Image() const { return icon(); }
    void setImage(const QIcon& image) { setIcon(image); }
    bool Enabled() const { return isEnabled(); }
    void setEnabled(bool on) { QAction::setEnabled(on); }

    QWidget* View() const { return view; }
    void setView(QWidget* widget) { view = widget; }

private:
    QString paletteLabel;
    QPointer<QWidget> view;
};

// The native toolbar button that serves as an item's view; a click raises Action.
class NSToolbarButton : public QToolButton {
    Q_OBJECT
public:
    // The frame's width and height; the button never gets smaller.
    NSToolbarButton(int width, int height);
    virtual void Action() = 0;

    QSize frameSize() const { return frame; }

private:
    QSize frame;
};

class NSToolbarLoadFiles : public NSToolbarButton {
    Q_OBJECT
public:
    NSToolbarLoadFiles() : NSToolbarButton(52, 33) {}
    void Action() override;
};

class NSToolbarLoadFolders : public NSToolbarButton {
    Q_OBJECT
public:
    NSToolbarLoadFolders() : NSToolbarButton(52, 23) {}
    void Action() override;
};

class NSToolbarChangeNow : public NSToolbarButton {
    Q_OBJECT
public:
    NSToolbarChangeNow() : NSToolbarButton(52, 23) {}
    void Action() override;
};

class NSToolbarrevertchange : public NSToolbarButton {
    Q_OBJECT
public:
    NSToolbarrevertchange() : NSToolbarButton(52, 23) {}
    void Action() override;
};

class NSToolbarClearList : public NSToolbarButton {
    Q_OBJECT
public:
    NSToolbarClearList() : NSToolbarButton(52, 23) {}
    void Action() override;
};

class NSToolbarUnSelectAll : public NSToolbarButton {
    Q_OBJECT
public:
    NSToolbarUnSelectAll() : NSToolbarButton(52, 23) {}
    void Action() override;
};

// The identifier of the system's flexible space between items.
inline const QString NSToolbarFlexibleSpaceItemIdentifier = QStringLiteral("NSToolbarFlexibleSpaceItem");

// The main window's toolbar: six command items and two flexible spaces, not customisable.
class NSToolbarMain : public QToolBar {
    Q_OBJECT
public:
    NSToolbarMain();

    // Settings made at construction.
    QString identifier() const { return objectName(); }
    bool allowsUserCustomization() const { return false; }
    int displayMode() const { return 1; }  // icon and label
    int sizeMode() const { return 2; }     // small
    QString centeredItemIdentifier() const { return centered; }

    QStringList AllowEdit;
    QStringList ItemIdentifiers;
    // Every item and button made for this toolbar; they live as long as it does.
    std::vector<QObject*> myItems;

    // The item for one of the six command identifiers, or none.
    NSToolbarItem* itemForItemIdentifier(const QString& itemIdentifier, bool willBeInserted);
    QStringList& toolbarAllowedItemIdentifiers() { return AllowEdit; }
    QStringList& toolbarDefaultItemIdentifiers() { return ItemIdentifiers; }

    // Fills the toolbar from its default identifiers; done once, when it is first attached.
    void populate();
    // The toolbar's current items in their order, the flexible spaces among them.
    QList<NSToolbarItem*> items() const { return shown; }
    void validateVisibleItems();

private:
    QString centered;
    QList<NSToolbarItem*> shown;
};

// The icon of a toolbar symbol: the desktop theme's icon when it has one, else the bundled one.
QIcon toolbarSymbolImage(const QString& symbolName);
