#pragma once
// The size arithmetic of thumbnails, their place in the list and the single-photo preview.

#include <QRectF>
#include <QSize>

// Whether an EXIF orientation value turns the picture a quarter (6, 8) or a half (3); the
// mirrored values and 0 do nothing.
int quarterTurnsClockwise(int orientation);

// The picture's size after the turn of its orientation.
QSize turnedSize(QSize size, int orientation);

// The box a thumbnail is fitted into before it is turned: 160 x 120 for orientation 1, else 120 x 160.
QSize thumbnailBox(int orientation);

// The size a thumbnail of the given size is scaled to (before it is turned). The ratio is held
// in single precision, which puts 4:3 one pixel short of the box.
QSize thumbnailTargetSize(QSize thumbnail, int orientation);

// Where a thumbnail of the given pixel size is drawn in the 80-point thumbnail column.
QRectF thumbnailRect(QSize thumbnail);

// The preview size of a picture fitted into a viewer; never enlarged.
QSize previewFitSize(QSize picture, QSize viewer);
