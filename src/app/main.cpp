#include "app/app.h"
#include "app/filetypes.h"
#include "mainwindow/mainmodule.h"
#include "platform/paths.h"

#include <QApplication>
#include <QIcon>

int main(int argc, char** argv) {
    // Early start-up: the file types exist before the application object does.
    FileTypes1::build();
    QApplication application(argc, argv);

    App app;
    app.setIdentity();
    // The desktop entry and the windows share the application's icon.
    QApplication::setWindowIcon(QIcon(resourcesFolder() + QStringLiteral("/App.png")));
    app.installEvents();

    // The main window is the default window: made (and opened) here, with the menu bar, before
    // the application's own opening refers to it.
    mainmodule::instance();

    app.Event_Opening();
    return application.exec();
}
