#include "mainwindow/resizing.h"

#include "mainwindow/mainmodule.h"

#include <QEvent>
#include <algorithm>

namespace {

// A product with 0.5, as a floating-point number truncated toward zero.
int half(int value) {
    return static_cast<int>(value * 0.5);
}

// The layout keeps every control at its anchored place whenever a container changes size, which
// happens after the window's own resize and, for a page not shown, only when it is shown. The
// rule is applied again after each such placement of the controls it moves.
class ResizingFollower : public QObject {
public:
    explicit ResizingFollower(mainmodule* window) : QObject(window), window(window) {}

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if ((event->type() == QEvent::Move || event->type() == QEvent::Resize) && !placing) {
            placing = true;
            window->Event_Resizing();
            placing = false;
        }
        return false;
    }

private:
    mainmodule* window;
    bool placing = false;
};

}  // namespace

int keptInside(int left, int width, Span container) {
    // Held at the nearest edge, so the control moves steadily as the window grows.
    const int last = container.left + std::max(0, container.width - width);
    return std::clamp(left, container.left, last);
}

ResizingLefts resizingLefts(const ResizingInput& in) {
    ResizingLefts out;
    out.settomodificationdateall =
        keptInside(half(in.butrec.width + 38 - in.settomodificationdateallWidth), in.settomodificationdateallWidth,
                   in.butrec);
    out.TabPanel2 = keptInside(half(in.propertytab.width - in.TabPanel2Width), in.TabPanel2Width, in.propertytab);
    out.thisphotopanel = keptInside(out.TabPanel2 + 8, in.thisphotopanelWidth, in.thisphotopanelContainer);
    return out;
}

void mainmodule::followResizing() {
    auto* follower = new ResizingFollower(this);
    for (QWidget* w : std::initializer_list<QWidget*>{butrec, settomodificationdateall, propertytab, TabPanel2,
                                                      thisphotopanel})
        w->installEventFilter(follower);
}

void mainmodule::Event_Resizing() {
    const auto span = [this](const QWidget* w) {
        return Span{w->mapTo(content(), QPoint(0, 0)).x(), w->width()};
    };
    ResizingInput in;
    in.butrec = span(butrec);
    in.settomodificationdateallWidth = settomodificationdateall->width();
    in.propertytab = span(propertytab);
    in.TabPanel2Width = TabPanel2->width();
    in.thisphotopanelContainer = span(thisphotopanel->parentWidget());
    in.thisphotopanelWidth = thisphotopanel->width();
    const ResizingLefts lefts = resizingLefts(in);

    const auto place = [this](QWidget* w, int left) {
        w->move(w->parentWidget()->mapFrom(content(), QPoint(left, 0)).x(), w->y());
    };
    place(settomodificationdateall, lefts.settomodificationdateall);
    place(TabPanel2, lefts.TabPanel2);
    place(thisphotopanel, lefts.thisphotopanel);
}
