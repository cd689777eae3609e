/*
 * Turns picture dimensions into display dimensions with pure arithmetic that holds no state.
 * Ratios pass through float and results are truncated, so the rounding is part of the outcome, and
 * empty pictures give an invalid size when fitted.
 */
#include "photolist/picturesizes.h"

#include <cmath>

namespace {
constexpr int kThumbnailColumnWidth = 80;
}

int quarterTurnsClockwise(int orientation) {
    switch (orientation) {
        case 6: return 1;
        case 3: return 2;
        case 8: return 3;
        default: return 0;
    }
}

QSize turnedSize(QSize size, int orientation) {
    // Only an odd number of quarter turns swaps the sides; a half turn keeps them.
    return quarterTurnsClockwise(orientation) % 2 ? size.transposed() : size;
}

QSize thumbnailBox(int orientation) { return orientation == 1 ? QSize(160, 120) : QSize(120, 160); }

QSize thumbnailTargetSize(QSize thumbnail, int orientation) {
    const int w = thumbnail.width(), h = thumbnail.height();
    if (w <= 0 || h <= 0) return {};
    const QSize box = thumbnailBox(orientation);
    if (h < w) {
        // For 160x120 with orientation 1 the float ratio is slightly above 4/3, so 160 / r is just
        // under 120 and truncates to 119.
        const float r = float(double(w) / h);
        return QSize(box.width(), int(std::trunc(box.width() / double(r))));
    }
    const float r = float(double(h) / w);
    return QSize(int(std::trunc(box.height() / double(r))), box.height());
}

QRectF thumbnailRect(QSize thumbnail) {
    const double width = thumbnail.width() * 0.5, height = thumbnail.height() * 0.5;
    // A thumbnail 119 wide is drawn 59.5 wide and starts at trunc((80 - 59) * 0.5) = 10; one wider
    // than the column starts at 0.
    const double x = std::max(0.0, std::trunc((kThumbnailColumnWidth - std::trunc(width)) * 0.5));
    return QRectF(x, 0, width, height);
}

QSize previewFitSize(QSize picture, QSize viewer) {
    const int W = picture.width(), H = picture.height();
    if (W <= 0 || H <= 0) return {};
    const int vw = std::max(0, viewer.width()), vh = std::max(0, viewer.height());
    const float r1 = float(double(H) / W), r2 = float(double(W) / H);
    int w = W, h = H;
    // Each pass can only shrink the size, so this ends; the bound is a guard only.
    for (int pass = 0; pass < 64 && (w > vw || h > vh); ++pass) {
        // 4000x3000 in 800x500 first becomes 800x600, then the height check makes it 666x500.
        if (w > vw) {
            w = vw;
            h = int(std::trunc(w * double(r1)));
        }
        if (h > vh) {
            h = vh;
            w = int(std::trunc(h * double(r2)));
        }
    }
    return QSize(std::min(w, vw), std::min(h, vh));
}
