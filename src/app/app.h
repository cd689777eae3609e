#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include "app/menubar.h"

class mainmodule;

// The application object: one instance for the life of the process.
class App : public QObject {
    Q_OBJECT
public:
    App();
    ~App() override;

    static App* current();

    bool forappstore = false;
    bool isactive = false;
    QString currentpath;
    QString justappname = "Tarvolen";
    QString updatepath;

    // Version data the application is made with.
    int MajorVersion = 2;
    int MinorVersion = 6;
    int BugVersion = 4;
    int NonReleaseVersion = 0;
    int StageCode = 3;
    QString ShortVersion = "2.6.4";
    QString Description = "2.6.4";
    QString Version = "2640";

    MenuBar1* menuBar() const { return menus; }
    // Makes the menu bar the main window's; its quit item asks the window to close.
    void installMenuBar();

    // Raises Closing when the application quits and AppearanceChanged when the palette
    // changes; done once at start-up.
    void installEvents();

    void Event_Opening();
    void Event_Activated() {}
    [[noreturn]] void Event_Closing();
    void Event_AppearanceChanged();

    void loadsettings();
    // The same for a window that is opening (the main window's opening passes itself).
    void loadsettings(mainmodule& window);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<MenuBar1> menus;
};
