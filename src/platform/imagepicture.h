#pragma once
// Decoding a photo's pictures beside the image adapter: the thumbnail the photo stores (or one
// made from its picture) and the full first image. Neither is turned by its orientation here;
// the caller turns it.

#include <QImage>
#include <QString>

// The photo's own thumbnail when it stores one, else one made from the picture; at most
// maxPixelSize on its longer side, never enlarged. Null when the file cannot be decoded.
QImage readThumbnailImage(const QString& path, int maxPixelSize = 160);

// The full first image, as stored. A HEIC whose EXIF gives no orientation (0) is shown as its
// own transformations say; otherwise they are left to the caller's turn by the EXIF value.
// Null when the file cannot be decoded.
QImage readFirstImage(const QString& path, int orientation);

// The picture turned by an EXIF orientation value: 6 a quarter clockwise, 8 a quarter
// counter-clockwise, 3 a half turn; other values leave it as it is.
QImage turnedImage(const QImage& image, int orientation);
