#pragma once

#include <QAction>
#include <QMenuBar>
#include <QString>
#include <functional>

// The application's menu bar: File, Edit, Window and Help, each item named by its Name.
class MenuBar1 : public QMenuBar {
    Q_OBJECT
public:
    MenuBar1();

    QAction* item(const QString& name) const;
    QMenu* menu(const QString& name) const;

    // What the quit item does: on this system the main window's close request, so that a quit
    // saves and asks exactly as the close button does.
    void setQuitHandler(std::function<void()> handler) { quit = std::move(handler); }

private:
    void Untitled0();
    void Untitled1();
    void Untitled2();
    void Untitled3();

    struct ItemEntry {
        const char* name;
        const char* text;
        const char* shortcut;  // nullptr for separators
    };
    QMenu* addMenuNamed(const char* name, const char* text);
    void addItems(const char* menuName, std::initializer_list<ItemEntry> items);

    // Enables each Edit item as the focused text field allows it.
    void updateEditItems();
    void watchField(QWidget* focus);

    std::function<void()> quit;
    QList<QMetaObject::Connection> fieldWatch;
};
