// The floor of a start-up: a bare Qt main window of the program's size, nothing in it. Given
// "--menu-and-text", it also has a menu bar with one menu and a line of text, the least a
// window with a menu and a word in it must load (its fonts, the menu bar's style).

#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QMenuBar>

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QMainWindow window;
    window.resize(930, 650);
    if (argc > 1 && QByteArray(argv[1]) == "--menu-and-text") {
        window.menuBar()->addMenu(QStringLiteral("File"));
        window.setCentralWidget(new QLabel(QStringLiteral("Photos")));
    }
    window.show();
    return application.exec();
}
