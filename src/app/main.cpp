#include "app/app.h"
#include "app/filetypes.h"
#include "mainwindow/mainmodule.h"
#include "platform/afterfirstpaint.h"
#include "platform/heifapi.h"
#include "platform/paths.h"

#include <QApplication>
#include <QFontDatabase>
#include <QIcon>
#include <QIconEngine>
#include <QPainter>
#include <optional>
#include <thread>

namespace {

// The application's icon, read from its file only when a window system first asks for a
// picture of it: decoding the large PNG is a good part of a start-up otherwise.
class FileIconEngine : public QIconEngine {
public:
    explicit FileIconEngine(QString path) : path(std::move(path)) {}
    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override {
        loaded().paint(painter, rect, Qt::AlignCenter, mode, state);
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        return loaded().pixmap(size, mode, state);
    }
    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state, qreal scale) override {
        return loaded().pixmap(size, scale, mode, state);
    }
    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        return loaded().actualSize(size, mode, state);
    }
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override {
        return loaded().availableSizes(mode, state);
    }
    bool isNull() override { return loaded().isNull(); }
    QString key() const override { return QStringLiteral("FileIconEngine"); }
    QIconEngine* clone() const override { return new FileIconEngine(path); }

private:
    const QIcon& loaded() {
        if (!icon) icon = QIcon(path);
        return *icon;
    }
    QString path;
    std::optional<QIcon> icon;
};

}  // namespace

int main(int argc, char** argv) {
    // Early start-up: the file types exist before the application object does.
    FileTypes1::build();
    QApplication application(argc, argv);

    // The system's font list is read beside the rest of the start-up: the first control that
    // sets a font waits for it (the font database is shared between threads behind its lock).
    std::thread fonts([] { QFontDatabase::families(); });

    App app;
    app.setIdentity();
    // The desktop entry and the windows share the application's icon.
    QApplication::setWindowIcon(QIcon(new FileIconEngine(resourcesFolder() + QStringLiteral("/App.png"))));
    app.installEvents();

    // The main window is the default window: made (and opened) here, with the menu bar, before
    // the application's own opening refers to it.
    holdUntilFirstPaint(mainmodule::instance());
    fonts.join();

    // The HEIC library is opened beside the program once its window is up, so that the first
    // HEIC photo read does not wait for it.
    std::thread heifLoad;
    afterFirstPaint([&heifLoad] { heifLoad = std::thread([] { heifApi(); }); });

    app.Event_Opening();
    const int status = application.exec();
    if (heifLoad.joinable()) heifLoad.join();
    return status;
}
