/*
 * Builds the main window's toolbar and turns clicks on its buttons into commands. A static table
 * ties each identifier to its text, symbol and button class; the toolbar makes an action and a
 * button from an entry and links them, so the action's state shows on the button. populate then
 * lays the buttons out in one row widget around a centred item. A click reaches the button's
 * Action, which runs the command on the main window with the toolbar as its source.
 */
#include "app/toolbar.h"

#include "app/commands.h"
#include "mainwindow/mainmodule.h"
#include "platform/paths.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QSizePolicy>
#include <QWidget>

namespace {

struct ItemEntry {
    const char* identifier;
    const char* text;
    const char* symbol;
    NSToolbarButton* (*makeButton)();
};

// Gives the different button classes one function type, so the table can hold them. The new button
// has no parent; itemForItemIdentifier gives it one.
template <class Button>
NSToolbarButton* make() {
    return new Button;
}

// The newer symbol names are taken where the item has two: this system has them all.
const ItemEntry itemEntries[] = {
    {"loadfiles", "Load Files", "photo", make<NSToolbarLoadFiles>},
    {"loadfolders", "Load Folders", "photo.on.rectangle.angled", make<NSToolbarLoadFolders>},
    {"changenow", "Change Now", "clock.badge.checkmark", make<NSToolbarChangeNow>},
    {"revertchanges", "Revert Changes", "arrow.uturn.backward.circle", make<NSToolbarrevertchange>},
    {"clearlist", "Clear List", "document", make<NSToolbarClearList>},
    {"unselectall", "Unselect All", "circle.square", make<NSToolbarUnSelectAll>},
};

struct SymbolIcon {
    const char* symbol;
    const char* themeName;  // freedesktop icon name, also the bundled file's name
};

const SymbolIcon symbolIcons[] = {
    {"photo", "image-x-generic"},
    {"photo.on.rectangle.angled", "folder-pictures"},
    {"clock.badge.checkmark", "media-playback-start"},
    {"play", "media-playback-start"},
    {"arrow.uturn.backward.circle", "edit-undo"},
    {"document", "document-new"},
    {"doc", "document-new"},
    {"circle.square", "edit-select-none"},
};

}  // namespace

NSToolbarItem::NSToolbarItem(const QString& identifier, QObject* parent) : QAction(parent) {
    setObjectName(identifier);
}

NSToolbarButton::NSToolbarButton(int width, int height) : frame(width, height) {
    setMinimumSize(frame);
    setAutoRaise(true);  // the border shows only while the pointer is over the button
    setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    // The lambda calls the virtual Action at click time, when the derived button is complete;
    // calling it from this constructor would reach the pure virtual.
    connect(this, &QToolButton::clicked, this, [this] { Action(); });
}

namespace {
void toolbarCommand(Command command) {
    runCommand(mainmodule::instance(), CommandSource::Toolbar, command);
}
}  // namespace

void NSToolbarLoadFiles::Action() { toolbarCommand(Command::LoadFiles); }
void NSToolbarLoadFolders::Action() { toolbarCommand(Command::LoadFolders); }
void NSToolbarChangeNow::Action() { toolbarCommand(Command::ChangeNow); }
void NSToolbarrevertchange::Action() { toolbarCommand(Command::RevertChanges); }
void NSToolbarClearList::Action() { toolbarCommand(Command::ClearList); }
void NSToolbarUnSelectAll::Action() { toolbarCommand(Command::UnselectAll); }

// Symbol names match exactly, and an unknown one gives a null icon. The bundled file is only the
// fallback for a theme without the name, and is tested first so that a missing file also leaves a
// null icon.
QIcon toolbarSymbolImage(const QString& symbolName) {
    for (const SymbolIcon& s : symbolIcons) {
        if (symbolName != QLatin1String(s.symbol)) continue;
        const QString name = QLatin1String(s.themeName);
        const QString bundled = resourcesFolder() + "/icons/" + name + ".xpm";
        return QIcon::fromTheme(name, QFileInfo::exists(bundled) ? QIcon(bundled) : QIcon());
    }
    return {};
}

NSToolbarMain::NSToolbarMain() {
    setObjectName("my_application_mainToolbar");
    setWindowTitle("Toolbar");
    // No customisation: the items can be neither moved nor hidden by the user.
    setMovable(false);
    setFloatable(false);
    // Disabled so that the toolbar's own show/hide action cannot be used to hide it.
    toggleViewAction()->setEnabled(false);
    setContextMenuPolicy(Qt::PreventContextMenu);
    setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    setIconSize(QSize(24, 24));
    // Must equal one of the identifiers below, or populate finds no centre and puts everything on
    // the left side.
    centered = "unselectall";

    const QString entries[] = {"loadfiles", "loadfolders", NSToolbarFlexibleSpaceItemIdentifier,
                               "changenow", "revertchanges", NSToolbarFlexibleSpaceItemIdentifier,
                               "clearlist", "unselectall"};
    for (const QString& id : entries) {
        AllowEdit << id;
        ItemIdentifiers << id;
    }
}

// Each call makes a new action and button, both children of the toolbar. The flexible space is not
// in the table and would give null, so populate handles it before calling here.
NSToolbarItem* NSToolbarMain::itemForItemIdentifier(const QString& itemIdentifier, bool) {
    for (const ItemEntry& entry : itemEntries) {
        if (itemIdentifier != QLatin1String(entry.identifier)) continue;
        NSToolbarButton* button = entry.makeButton();
        button->setParent(this);
        auto* item = new NSToolbarItem(itemIdentifier, this);
        item->setLabel(entry.text);
        item->setPaletteLabel(entry.text);
        item->setView(button);
        item->setImage(toolbarSymbolImage(entry.symbol));
        item->setToolTip(entry.text);
        // Makes the button take its text, icon, tooltip and enabled state from the item and follow
        // later changes; this is how toggletoolbar greys a button by disabling its item.
        button->setDefaultAction(item);
        myItems.push_back(item);
        myItems.push_back(button);
        return item;
    }
    return nullptr;
}

void NSToolbarMain::populate() {
    // A second call would otherwise add another row of buttons.
    if (!shown.isEmpty()) return;
    // The centred item stands in the middle of the bar: the items before it share the left
    // half, those after it the right half, each half as wide as the other.
    auto* row = new QWidget(this);
    row->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto* rowLayout = new QHBoxLayout(row);
    rowLayout->setContentsMargins(0, 0, 0, 0);
    rowLayout->setSpacing(0);
    const auto makeSide = [&] {
        auto* side = new QWidget(row);
        side->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        auto* sideLayout = new QHBoxLayout(side);
        sideLayout->setContentsMargins(0, 0, 0, 0);
        return sideLayout;
    };
    QHBoxLayout* before = makeSide();
    QHBoxLayout* after = makeSide();
    QWidget* centre = nullptr;
    for (const QString& id : toolbarDefaultItemIdentifiers()) {
        // Items go left until the centre is found, then right. With the default list,
        // "unselectall" comes last, so the other five buttons and both spaces go left and the
        // right side stays empty.
        QHBoxLayout* side = centre ? after : before;
        if (id == NSToolbarFlexibleSpaceItemIdentifier) {
            auto* space = new QWidget(this);
            space->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
            auto* item = new NSToolbarItem(id, this);
            item->setView(space);
            // Stretch 1 against the buttons' 0 lets the spaces share the side's spare width
            // equally.
            side->addWidget(space, 1);
            shown << item;
            continue;
        }
        NSToolbarItem* item = itemForItemIdentifier(id, true);
        if (!item) continue;
        // Only the first match becomes the centre; a repeat would be placed on the right side.
        if (id == centered && !centre) {
            centre = item->View();
        } else {
            side->addWidget(item->View());
        }
        shown << item;
    }
    // A side with no flexible space keeps its items at the centre's side.
    if (after->count() > 0) after->addStretch(1);
    // Equal stretch keeps the centre in the middle even when one side is empty: in a row 660 wide
    // with a centre of 60, each side gets 300, provided its contents fit.
    rowLayout->addWidget(before->parentWidget(), 1);
    if (centre) rowLayout->addWidget(centre);
    rowLayout->addWidget(after->parentWidget(), 1);
    // The toolbar itself holds only this one widget, so the separate items must be reached through
    // items(), not actions().
    addWidget(row);
}

// Only schedules a repaint; enabled states are left as they were set.
void NSToolbarMain::validateVisibleItems() {
    update();
}
