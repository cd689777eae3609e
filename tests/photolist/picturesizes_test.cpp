/*
 * Checks the size arithmetic for thumbnails and previews against tables of worked cases. A
 * thumbnail is fitted to a box chosen by its orientation, its sides are swapped if that
 * orientation turns it, and the result is placed in its column. The preview fit is a separate
 * calculation that works from the picture and the viewer's size.
 */
#include "photolist/picturesizes.h"

#include <gtest/gtest.h>

// Orientation 1 fits a 160x120 box, the other values here a 120x160 one. So 160x120 at 6 becomes
// 120x89, and turnedSize swaps that to 89x120; at 3 it stays 120x89.
TEST(PictureSizes, ThumbnailTargetAndTurn) {
    struct Case { QSize thumb; int orientation; QSize scaled; QSize returned; };
    const Case cases[] = {
        {{160, 120}, 1, {160, 119}, {160, 119}},
        {{160, 107}, 1, {160, 106}, {160, 106}},
        {{120, 160}, 1, {89, 120}, {89, 120}},
        {{160, 160}, 1, {120, 120}, {120, 120}},
        {{160, 120}, 6, {120, 89}, {89, 120}},
        {{160, 120}, 8, {120, 89}, {89, 120}},
        {{160, 120}, 3, {120, 89}, {120, 89}},
        {{160, 120}, 0, {120, 89}, {120, 89}},
        {{120, 160}, 6, {119, 160}, {160, 119}},
        {{160, 120}, 2, {120, 89}, {120, 89}},  // mirrored values are neither mirrored nor turned
        {{160, 120}, 5, {120, 89}, {120, 89}},
        {{64, 48}, 1, {160, 119}, {160, 119}},  // a small thumbnail is fitted to the box too
    };
    for (const Case& c : cases) {
        const QSize scaled = thumbnailTargetSize(c.thumb, c.orientation);
        EXPECT_EQ(scaled, c.scaled) << c.thumb.width() << "x" << c.thumb.height() << " o" << c.orientation;
        EXPECT_EQ(turnedSize(scaled, c.orientation), c.returned) << c.orientation;
    }
    EXPECT_TRUE(thumbnailTargetSize({0, 10}, 1).isEmpty());
}

// The rect has half the thumbnail's size and is centred in a width of 80, but never starts left of
// 0: 121 gives 60.5 wide, and (80 - 60.5) / 2 = 9.75 rounds to 10.
TEST(PictureSizes, ThumbnailPlacementInItsColumn) {
    struct Case { QSize thumb; QRectF rect; };
    const Case cases[] = {
        {{160, 119}, {0, 0, 80, 59.5}},
        {{120, 89}, {10, 0, 60, 44.5}},
        {{121, 90}, {10, 0, 60.5, 45}},
        {{89, 120}, {18, 0, 44.5, 60}},
        {{200, 100}, {0, 0, 100, 50}},
    };
    for (const Case& c : cases) EXPECT_EQ(thumbnailRect(c.thumb), c.rect) << c.thumb.width();
}

// The tighter side sets the scale and fractions are dropped: 8000x100 scales by 396/8000, and the
// height 4.95 becomes 4.
TEST(PictureSizes, PreviewFitNeverEnlarges) {
    struct Case { QSize picture; QSize viewer; QSize fitted; };
    const Case cases[] = {
        {{4000, 3000}, {396, 222}, {296, 222}},
        {{3000, 4000}, {396, 222}, {166, 222}},
        {{6000, 4000}, {396, 222}, {333, 222}},
        {{300, 200}, {396, 222}, {300, 200}},
        {{396, 222}, {396, 222}, {396, 222}},
        {{8000, 100}, {396, 222}, {396, 4}},
        {{100, 8000}, {396, 222}, {2, 222}},
        {{4000, 3000}, {0, 0}, {0, 0}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(previewFitSize(c.picture, c.viewer), c.fitted) << c.picture.width() << "x" << c.picture.height();
    EXPECT_TRUE(previewFitSize({0, 0}, {396, 222}).isEmpty());
}
