#pragma once
// Decoding a photo's pictures beside the image adapter: the thumbnail the photo stores (or one
// made from its picture) and its first image, each decoded at the size it is wanted. Neither is
// turned by the EXIF orientation here; the caller turns it. A HEIC whose EXIF gives no
// orientation (0) is decoded as its container's own turn says. Only a regular file
// (isRegularFile) is ever opened: a pipe or a device named like a photo would block the reader.

#include <QImage>
#include <QString>
#include <functional>

// No camera makes pictures this large; a file that claims more is not decoded.
constexpr qint64 kMaxDecodedPixels = 200'000'000;
bool isDecodableSize(QSize declared);
// A progressive JPEG is held whole in memory while it decodes (two bytes a sample), so it may
// claim less. Decodes also reserve what they take from the process's budget (decodebudget.h).
constexpr qint64 kMaxProgressivePixels = 64'000'000;

// The size a picture of the given stored size is to be decoded at.
using DecodeSize = std::function<QSize(QSize stored)>;

// The thumbnail the photo stores, at most maxPixelSize on its longer side. Null when it stores
// none that can be read.
QImage readStoredThumbnail(const QString& path, int orientation, int maxPixelSize = 160);

// A thumbnail made from the photo's picture, decoded at most maxPixelSize on its longer side.
QImage readThumbnailFromPicture(const QString& path, int orientation, int maxPixelSize = 160);

// The stored thumbnail when there is one, else one made from the picture.
QImage readThumbnailImage(const QString& path, int orientation, int maxPixelSize = 160);

// The first image, decoded at the size `size` gives for its stored size (its own size when
// none is given). Null when the file cannot be decoded or claims a size beyond any camera's.
QImage readFirstImage(const QString& path, int orientation, const DecodeSize& size = {});

// The picture turned by an EXIF orientation value: 6 a quarter clockwise, 8 a quarter
// counter-clockwise, 3 a half turn; other values leave it as it is.
QImage turnedImage(const QImage& image, int orientation);
