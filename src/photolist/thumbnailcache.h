#pragma once
// Thumbnails kept between repaints, so that scrolling does not decode photos again. A photo
// is read anew once its file changes (size or modification time) or moves.

#include <QImage>
#include <QString>

// The thumbnail of loadpicturefast for the photo at the path; null when none can be made.
QImage cachedThumbnail(const QString& path);

void clearThumbnailCache();
