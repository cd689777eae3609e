#include "mainwindow/mainmodule.h"

#include <QApplication>

// Temporary start: makes and shows the main window until the start-up sequence lands.
int main(int argc, char** argv) {
    QApplication app(argc, argv);
    mainmodule::instance();
    return app.exec();
}
