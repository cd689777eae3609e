#include "app/menubar.h"

#include <QApplication>
#include <QKeySequence>
#include <QMenu>
#include <QWidget>

namespace {

// Shortcuts are written with Cmd, the platform's command modifier (Ctrl here).
QKeySequence shortcutFor(const char* text) {
    QString s = QString::fromLatin1(text);
    s.replace("Cmd+", "Ctrl+");
    return QKeySequence(s);
}

// Runs a standard editing command on the focused text field, when it has that command.
void editFocused(const char* slot) {
    QWidget* w = QApplication::focusWidget();
    if (!w || w->metaObject()->indexOfSlot((QByteArray(slot) + "()").constData()) < 0) return;
    QMetaObject::invokeMethod(w, slot);
}

}  // namespace

MenuBar1::MenuBar1() {
    setObjectName("MenuBar1");
    Untitled0();
    Untitled1();
    Untitled2();
    Untitled3();

    connect(item("FileQuit"), &QAction::triggered, this, [this] {
        if (quit) quit();
    });
    const std::pair<const char*, const char*> edits[] = {
        {"EditUndo", "undo"}, {"EditCut", "cut"},     {"EditCopy", "copy"},
        {"EditPaste", "paste"}, {"EditClear", "del"}, {"EditSelectAll", "selectAll"}};
    for (const auto& [name, slot] : edits) {
        const char* command = slot;
        connect(item(name), &QAction::triggered, this, [command] { editFocused(command); });
    }
}

QMenu* MenuBar1::addMenuNamed(const char* name, const char* text) {
    QMenu* m = addMenu(QString::fromLatin1(text));
    m->setObjectName(name);
    m->menuAction()->setObjectName(name);
    return m;
}

void MenuBar1::addItems(const char* menuName, std::initializer_list<ItemEntry> items) {
    QMenu* m = menu(menuName);
    for (const ItemEntry& entry : items) {
        if (!entry.shortcut) {
            m->addSeparator()->setObjectName(entry.name);
            continue;
        }
        QAction* a = m->addAction(QString::fromLatin1(entry.text));
        a->setObjectName(entry.name);
        a->setVisible(true);
        if (*entry.shortcut) a->setShortcut(shortcutFor(entry.shortcut));
    }
}

void MenuBar1::Untitled0() {
    addMenuNamed("FileMenu", "&File");
    addItems("FileMenu", {{"FileQuit", "&Quit", "Cmd+Q"},
                          {"LoadFilesItem", "Load Files", ""},
                          {"LoadFoldersItem", "Load Folders", ""},
                          {"UntitledSeparator", "-", nullptr},
                          {"ClearListItem", "Clear List", ""},
                          {"RevertChangesItem", "Revert Changes", ""}});
    item("FileQuit")->setMenuRole(QAction::QuitRole);
}

void MenuBar1::Untitled1() {
    addMenuNamed("EditMenu", "&Edit");
    addItems("EditMenu", {{"EditUndo", "&Undo", "Cmd+Z"},
                          {"EditSeparator1", "-", nullptr},
                          {"EditCut", "Cu&t", "Cmd+X"},
                          {"EditCopy", "&Copy", "Cmd+C"},
                          {"EditPaste", "&Paste", "Cmd+V"},
                          {"EditClear", "&Delete", ""},
                          {"EditSeparator2", "-", nullptr},
                          {"EditSelectAll", "Select &All", "Cmd+A"}});
}

void MenuBar1::Untitled2() {
    addMenuNamed("WindowMenu", "Window");
}

void MenuBar1::Untitled3() {
    addMenuNamed("HelpMenu", "Help ");
    addItems("HelpMenu", {{"AboutItem", "About Tarvolen", ""},
                          {"HelpMenuItem", "Help Manual", ""},
                          {"ContactUsItem", "Contact Us", ""},
                          {"UntitledSeparator0", "-", nullptr},
                          {"HelpCheckforUpdates", "Check for Updates", ""}});
    item("AboutItem")->setMenuRole(QAction::AboutRole);
}

QAction* MenuBar1::item(const QString& name) const {
    return findChild<QAction*>(name);
}

QMenu* MenuBar1::menu(const QString& name) const {
    return findChild<QMenu*>(name);
}
