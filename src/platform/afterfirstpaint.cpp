#include "platform/afterfirstpaint.h"

#include <QEvent>
#include <QTimer>
#include <QWidget>
#include <vector>

namespace {

std::vector<std::function<void()>>& queued() {
    static std::vector<std::function<void()>> work;
    return work;
}

bool held = false;

void release() {
    if (!held) return;
    held = false;
    // Work queued by work that runs now runs at once.
    std::vector<std::function<void()>> work = std::move(queued());
    queued().clear();
    for (const auto& w : work) w();
}

class FirstPaintWatch : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            watched->removeEventFilter(this);
            // Queued, so that the whole paint has been drawn first.
            QTimer::singleShot(0, this, [this] {
                release();
                deleteLater();
            });
        }
        return QObject::eventFilter(watched, event);
    }
};

}  // namespace

void holdUntilFirstPaint(QWidget& window, std::chrono::milliseconds longest) {
    held = true;
    auto* watch = new FirstPaintWatch(&window);
    window.installEventFilter(watch);
    // Also when the window goes before it is ever painted.
    QTimer::singleShot(longest, [] { release(); });
}

void afterFirstPaint(std::function<void()> work) {
    if (held) queued().push_back(std::move(work));
    else work();
}
