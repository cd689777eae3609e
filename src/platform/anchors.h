#pragma once
// Edges of a control that keep their distance to the same edges of its container when the
// container changes size.

#include <QObject>
#include <QRect>
#include <QSize>
#include <QWidget>
#include <vector>

enum Anchor : unsigned {
    AnchorLeft = 1,
    AnchorTop = 2,
    AnchorRight = 4,
    AnchorBottom = 8,
};
using Anchors = unsigned;

// Where a control designed at `design` inside a container of `designContainer` size lies when
// the container has `container` size. Anchored at both edges of an axis it stretches, at the far
// edge only it moves, otherwise it stays.
QRect anchoredRect(const QRect& design, const QSize& designContainer, const QSize& container, Anchors anchors);

// Keeps the anchored children of one container in place as it changes size.
class AnchorKeeper : public QObject {
public:
    AnchorKeeper(QWidget* container, QSize designSize);
    void add(QWidget* child, QRect design, Anchors anchors);
    QSize designSize() const { return design; }
    void apply();  // places every child for the container's current size

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Entry {
        QWidget* child;
        QRect design;
        Anchors anchors;
    };
    QWidget* container;
    QSize design;
    std::vector<Entry> entries;
};
