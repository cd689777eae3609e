#include <QApplication>
#include <QMainWindow>

// Placeholder until the start-up sequence lands.
int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QMainWindow w;
    w.setWindowTitle("Tarvolen");
    w.resize(930, 650);
    w.show();
    return app.exec();
}
