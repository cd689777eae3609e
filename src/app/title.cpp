/*
 * Sets the main window's title and manages its toolbar, which is made on the first attach and only
 * shown again on later ones.
 */
#include "app/app.h"
#include "app/toolbar.h"
#include "mainwindow/mainmodule.h"

void mainmodule::updateabout() {
    setWindowTitle(QStringLiteral("Tarvolen ") + " v" + App::current()->ShortVersion + " ");
}

void mainmodule::toggletoolbar(const QString& identifier, bool enabled) {
    NSToolbarMain* toolbar = MainToolbar;
    // Before attachToolbar has run there is nothing to switch, so the call has no effect.
    if (!toolbar) return;
    for (NSToolbarItem* item : toolbar->items()) {
        if (item->ItemIdentifier().compare(identifier, Qt::CaseInsensitive) == 0) item->setEnabled(enabled);
    }
    toolbar->validateVisibleItems();
}

void mainmodule::attachToolbar() {
    if (!MainToolbar) {
        MainToolbar = new NSToolbarMain;
        MainToolbar->populate();
        addToolBar(Qt::TopToolBarArea, MainToolbar);
    }
    MainToolbar->setVisible(true);
}
