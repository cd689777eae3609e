#include "mainwindow/windowevents.h"

namespace {

// A product with 0.5, as a floating-point number truncated toward zero.
int half(int value) {
    return static_cast<int>(value * 0.5);
}

}  // namespace

int keptInside(int left, int width, Span container) {
    if (left >= container.left && left + width <= container.left + container.width) return left;
    return container.left + half(container.width - width);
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
