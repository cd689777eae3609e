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
        // so TabPanel2 is centred in it instead, and thisphotopanel follows 8 further right.
        {0, {335, 15, 23}},
        // A wider window: (1279 + 38 - 246) * 0.5 = 535.5; (1300 - 900) * 0.5 = 200.
        {400, {535, 200, 208}},
        // An odd growth truncates toward zero: (880 + 38 - 246) * 0.5 = 336; (901 - 900) * 0.5 = 0.5.
        {1, {336, 15, 23}},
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

TEST(Resizing, KeptInsideCentresOnlyWhatWouldLeaveItsContainer) {
    const Span container{100, 200};
    EXPECT_EQ(keptInside(100, 50, container), 100);
    EXPECT_EQ(keptInside(250, 50, container), 250);
    EXPECT_EQ(keptInside(99, 50, container), 175);   // past the left edge
    EXPECT_EQ(keptInside(251, 50, container), 175);  // past the right edge
    EXPECT_EQ(keptInside(100, 210, container), 95);  // wider than the container: centred
}
