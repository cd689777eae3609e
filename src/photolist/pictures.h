#pragma once
// The photo check and the pictures the list shows: a file's validity test, its thumbnail and
// its picture, both turned upright by the EXIF orientation. Only a regular file is opened.

#include <QImage>
#include <QSize>
#include <QString>

// True when the file exists and the image adapter can open it and read its first image.
bool isvaslidjpg(const QString& path);

// The thumbnail fitted into its box and turned; null when none can be made.
QImage loadpicturefast(const QString& path);

// The first image, turned; null for a path without a photo ending or when none can be read.
// With a viewer size it is decoded at the size the preview shows it (fitted, never enlarged);
// otherwise at full size.
QImage loadpicture(const QString& path, QSize viewer = {});
