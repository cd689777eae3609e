/*
 * Builds the menus and keeps the Edit items in step with the focused text field. The constructor
 * creates the menus first, because everything after that finds items by object name. From then on
 * each focus change moves the field's signals to the new widget through watchField, and those
 * signals, the clipboard and the opening of the Edit menu all lead to updateEditItems. A chosen
 * Edit item acts on whichever widget has the focus at that moment.
 */
#include "app/menubar.h"

#include "app/editcommands.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QKeySequence>
#include <QMenu>
#include <QWidget>

namespace {

// The names must match those given in Untitled1: the constructor connects each item without
// testing that it was found.
const std::pair<const char*, EditCommand> editItems[] = {
    {"EditUndo", EditCommand::Undo},   {"EditCut", EditCommand::Cut},     {"EditCopy", EditCommand::Copy},
    {"EditPaste", EditCommand::Paste}, {"EditClear", EditCommand::Delete}, {"EditSelectAll", EditCommand::SelectAll}};

// Shortcuts are written with Cmd, the platform's command modifier (Ctrl here).
QKeySequence shortcutFor(const char* text) {
    QString s = QString::fromLatin1(text);
    // "Cmd+Z" becomes "Ctrl+Z"; Qt itself maps Ctrl to the Command key on macOS.
    s.replace("Cmd+", "Ctrl+");
    return QKeySequence(s);
}

}  // namespace

MenuBar1::MenuBar1() {
    setObjectName("MenuBar1");
    Untitled0();
    Untitled1();
    Untitled2();
    Untitled3();

    connect(item("FileQuit"), &QAction::triggered, this, [this] {
        // Read when the item is triggered, so the handler can be set after construction; until
        // then quitting from the menu does nothing.
        if (quit) quit();
    });
    for (const auto& [name, command] : editItems) {
        // A plain copy, because a structured binding cannot be captured by a lambda before C++20.
        const EditCommand c = command;
        connect(item(QString::fromLatin1(name)), &QAction::triggered, this, [c] {
            runEditCommand(QApplication::focusWidget(), c);
        });
    }
    // The items follow the focused field, so that their shortcuts reach the list and the
    // buttons whenever no field could take them.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) { watchField(now); });
    // Whether Paste is possible can change while the field itself does not.
    connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, this, &MenuBar1::updateEditItems);
    // Catches what the watched signals do not report, such as a field that has turned read-only.
    connect(menu("EditMenu"), &QMenu::aboutToShow, this, &MenuBar1::updateEditItems);
    // focusChanged reports later changes only, so the starting state is set here.
    watchField(QApplication::focusWidget());
}

void MenuBar1::watchField(QWidget* focus) {
    // Drops the previous field's connections, so they do not pile up as the focus moves back and
    // forth. Connections of a destroyed field are already gone, and disconnecting them again does
    // no harm.
    for (const QMetaObject::Connection& c : fieldWatch) disconnect(c);
    fieldWatch.clear();
    if (QLineEdit* line = editableLine(focus)) {
        fieldWatch << connect(line, &QLineEdit::selectionChanged, this, &MenuBar1::updateEditItems)
                   << connect(line, &QLineEdit::textChanged, this, &MenuBar1::updateEditItems);
    } else if (auto* text = qobject_cast<QTextEdit*>(focus)) {
        fieldWatch << connect(text, &QTextEdit::selectionChanged, this, &MenuBar1::updateEditItems)
                   << connect(text, &QTextEdit::textChanged, this, &MenuBar1::updateEditItems);
    } else if (auto* plain = qobject_cast<QPlainTextEdit*>(focus)) {
        fieldWatch << connect(plain, &QPlainTextEdit::selectionChanged, this, &MenuBar1::updateEditItems)
                   << connect(plain, &QPlainTextEdit::textChanged, this, &MenuBar1::updateEditItems);
    }
    updateEditItems();
}

void MenuBar1::updateEditItems() {
    const EditAbilities can = editAbilities(QApplication::focusWidget());
    for (const auto& [name, command] : editItems)
        if (QAction* a = item(QString::fromLatin1(name))) a->setEnabled(can.allows(command));
}

QMenu* MenuBar1::addMenuNamed(const char* name, const char* text) {
    QMenu* m = addMenu(QString::fromLatin1(text));
    m->setObjectName(name);
    // The menu and its action share one name; item() and menu() tell them apart by type.
    m->menuAction()->setObjectName(name);
    return m;
}

void MenuBar1::addItems(const char* menuName, std::initializer_list<ItemEntry> items) {
    // The menu must already have been made by addMenuNamed under this name, as the result is used
    // untested.
    QMenu* m = menu(menuName);
    for (const ItemEntry& entry : items) {
        // nullptr marks a separator, whose text is ignored, while "" marks an ordinary item
        // without a shortcut.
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
    // On macOS the role moves the item into the application menu.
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
    // Searches through the submenus too, since each action is a child of its menu. An unknown name
    // gives nullptr, and a repeated one gives a single match, so names should stay unique across
    // the menus.
    return findChild<QAction*>(name);
}

QMenu* MenuBar1::menu(const QString& name) const {
    return findChild<QMenu*>(name);
}
