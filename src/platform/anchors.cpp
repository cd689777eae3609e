/*
 * Places child widgets by comparing the container's current size with its design size.
 * AnchorKeeper filters the container's events and recomputes each child's geometry on a resize,
 * starting from the stored design rectangle, so repeated resizes add up no rounding or clamping
 * errors.
 */
#include "platform/anchors.h"

#include <QEvent>

QRect anchoredRect(const QRect& design, const QSize& designContainer, const QSize& container, Anchors anchors) {
    const int dw = container.width() - designContainer.width();
    const int dh = container.height() - designContainer.height();
    int left = design.left(), top = design.top(), width = design.width(), height = design.height();
    const bool l = anchors & AnchorLeft, r = anchors & AnchorRight;
    const bool t = anchors & AnchorTop, b = anchors & AnchorBottom;
    // With the container 100 wider than designed, a child at left 10 and width 50 becomes 150 wide
    // if anchored at both sides, or moves to left 110 if only at the right.
    if (l && r) width += dw;
    else if (r) left += dw;
    if (t && b) height += dh;
    else if (b) top += dh;
    return QRect(left, top, std::max(0, width), std::max(0, height));
}

AnchorKeeper::AnchorKeeper(QWidget* container, QSize designSize)
    : QObject(container), container(container), design(designSize) {
    container->installEventFilter(this);
}

void AnchorKeeper::add(QWidget* child, QRect designRect, Anchors anchors) {
    entries.push_back({child, designRect, anchors});
    child->setGeometry(anchoredRect(designRect, design, container->size(), anchors));
}

void AnchorKeeper::apply() {
    for (const Entry& e : entries) e.child->setGeometry(anchoredRect(e.design, design, container->size(), e.anchors));
}

bool AnchorKeeper::eventFilter(QObject* watched, QEvent* event) {
    if (watched == container && event->type() == QEvent::Resize) apply();
    // Not consumed, so the container still handles its own resize.
    return false;
}
