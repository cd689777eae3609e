#pragma once
// Thumbnails kept between repaints, so that scrolling does not decode photos again. A photo
// is read anew once its file changes (size or modification time) or moves. Painting never
// waits for a decode: a thumbnail not yet kept is decoded off the GUI thread, and the caller
// hears when it is ready.

#include <QImage>
#include <QString>
#include <functional>

// The kept thumbnail of loadpicturefast for the photo at the path. Null when there is none
// (yet): the photo is then decoded on a worker and `ready` is called on the GUI thread once
// its thumbnail (or the failure to make one) is kept.
QImage cachedThumbnail(const QString& path, std::function<void()> ready = {});

// Forgets every kept thumbnail; decodes under way are dropped when they end.
void clearThumbnailCache();

// Waits (handling events) until no decode is under way; false when the time ran out.
bool waitForThumbnails(int milliseconds = 30000);
