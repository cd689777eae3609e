/*
 * Shows a list of texts as a Qt menu and reports the chosen index, through one shared object made
 * on the first editingMenus() call.
 */
#include "editing/menus.h"

#include <QCursor>
#include <QMenu>

EditingMenus qtEditingMenus() {
    EditingMenus m;
    m.choose = [](QWidget* parent, const QStringList& items) {
        QMenu menu(parent);
        for (const QString& item : items) menu.addAction(item);
        QAction* chosen = menu.exec(QCursor::pos());
        // exec gives null when the menu is closed without a choice.
        return chosen ? int(menu.actions().indexOf(chosen)) : -1;
    };
    return m;
}

EditingMenus& editingMenus() {
    static EditingMenus menus = qtEditingMenus();
    return menus;
}
