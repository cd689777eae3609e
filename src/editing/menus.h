#pragma once
// The contextual menus the editing pages show. By default Qt's, at the mouse pointer; tests put
// their own choice in place.

#include <QStringList>
#include <functional>

class QWidget;

struct EditingMenus {
    // Shows the items and returns the index of the one chosen, -1 when none was.
    std::function<int(QWidget* parent, const QStringList& items)> choose;
};

// The menus in use; members may be replaced.
EditingMenus& editingMenus();

// Qt's menu, shown at the mouse pointer.
EditingMenus qtEditingMenus();
