#include "mainwindow/windowevents.h"

#include <gtest/gtest.h>

namespace {

// The designed old-style layout: butrec at 26 (879 wide), propertytab at 15 (900 wide),
// TabPanel2 900 wide, thisphotopanel 886 wide on a tab page inside propertytab.
ResizingInput designed(int extraWidth) {
    ResizingInput in;
    in.butrec = {26, 879 + extraWidth};
    in.settomodificationdateallWidth = 246;
    in.propertytab = {15, 900 + extraWidth};
    in.TabPanel2Width = 900;
    in.thisphotopanelContainer = {17, 896 + extraWidth};
    in.thisphotopanelWidth = 886;
    return in;
}

}  // namespace

TEST(Resizing, LeftEdgesFollowTheRuleWhileTheControlsStayInside) {
    struct Case {
        int extraWidth;
        ResizingLefts expected;
    };
    const Case cases[] = {
        // (879 + 38 - 246) * 0.5 = 335.5 -> 335; (900 - 900) * 0.5 = 0 lies left of propertytab,
        // so TabPanel2 is held at its left edge instead, and thisphotopanel follows 8 further right.
        {0, {335, 15, 23}},
        // A wider window: (1279 + 38 - 246) * 0.5 = 535.5; (1300 - 900) * 0.5 = 200.
        {400, {535, 200, 208}},
        // An odd growth truncates toward zero: (880 + 38 - 246) * 0.5 = 336; (901 - 900) * 0.5 = 0.5.
        {1, {336, 15, 23}},
        {29, {350, 15, 23}},  // 14 would leave propertytab: held at 15
        {30, {350, 15, 23}},
        {31, {351, 15, 23}},
        {32, {351, 16, 24}},
    };
    for (const Case& c : cases) {
        const ResizingLefts got = resizingLefts(designed(c.extraWidth));
        EXPECT_EQ(got.settomodificationdateall, c.expected.settomodificationdateall) << c.extraWidth;
        EXPECT_EQ(got.TabPanel2, c.expected.TabPanel2) << c.extraWidth;
        EXPECT_EQ(got.thisphotopanel, c.expected.thisphotopanel) << c.extraWidth;
    }
}

TEST(Resizing, KeptInsideHoldsWhatWouldLeaveItsContainerAtTheNearestEdge) {
    const Span container{100, 200};
    EXPECT_EQ(keptInside(100, 50, container), 100);
    EXPECT_EQ(keptInside(250, 50, container), 250);
    EXPECT_EQ(keptInside(99, 50, container), 100);   // past the left edge
    EXPECT_EQ(keptInside(251, 50, container), 250);  // past the right edge
    EXPECT_EQ(keptInside(90, 210, container), 100);  // wider than the container: its left edge
}

// As the window grows pixel by pixel the controls move steadily: never back, never by more
// than the rule's own step.
TEST(Resizing, ControlsMoveSteadilyAsTheWindowGrows) {
    ResizingLefts before = resizingLefts(designed(0));
    for (int extra = 1; extra <= 200; ++extra) {
        const ResizingLefts now = resizingLefts(designed(extra));
        for (auto [was, is] : {std::pair{before.TabPanel2, now.TabPanel2}, {before.thisphotopanel, now.thisphotopanel},
                               {before.settomodificationdateall, now.settomodificationdateall}}) {
            EXPECT_GE(is, was) << extra;
            EXPECT_LE(is - was, 1) << extra;
        }
        before = now;
    }
}
