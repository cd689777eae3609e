#pragma once
// The photo check and the pictures the list shows: a file's validity test, its thumbnail and
// its full picture, both turned upright by the EXIF orientation.

#include <QImage>
#include <QString>

// True when the file exists and the image adapter can open it and read its first image.
bool isvaslidjpg(const QString& path);

// The thumbnail fitted into its box and turned; null when none can be made.
QImage loadpicturefast(const QString& path);

// The full first image, turned; null for a path without a photo ending or when none can be read.
QImage loadpicture(const QString& path);
