/*
 * Checks how a control's design rectangle follows its window from one size to another, depending
 * on the edges it is anchored to.
 */
#include "platform/anchors.h"

#include <gtest/gtest.h>

TEST(Anchors, RectForEachEdgeCombination) {
    const QRect design(10, 20, 100, 30);
    const QSize from(400, 300), to(500, 350);
    struct Case {
        Anchors anchors;
        QRect expected;
    } cases[] = {
        {AnchorLeft | AnchorTop, {10, 20, 100, 30}},
        {AnchorLeft | AnchorRight | AnchorTop, {10, 20, 200, 30}},
        {AnchorRight | AnchorBottom, {110, 70, 100, 30}},
        {AnchorLeft | AnchorTop | AnchorRight | AnchorBottom, {10, 20, 200, 80}},
        {AnchorBottom, {10, 70, 100, 30}},
        {0, {10, 20, 100, 30}},
    };
    for (const Case& c : cases) EXPECT_EQ(anchoredRect(design, from, to, c.anchors), c.expected) << c.anchors;
    // Back at the design size, every control is back at its design place.
    EXPECT_EQ(anchoredRect(design, from, from, AnchorRight | AnchorBottom), design);
}
