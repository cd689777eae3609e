#pragma once
// Thumbnails kept between repaints, so that scrolling does not decode photos again. A photo
// is read anew once its file changes (size or modification time) or moves. Painting never
// waits for a decode: a thumbnail not yet kept is decoded off the GUI thread, and the caller
// hears when it is ready.

#include "photolist/picturejobs.h"

#include <QImage>
#include <QString>
#include <functional>

// Whether the row that asked for a thumbnail is still on screen. Asked on a decoder thread
// before its decode starts, once the decode budget has room for it and as the decode asks,
// and on the GUI thread when it was dropped.
using StillShown = StillWanted;

// The kept thumbnail of loadpicturefast for the photo at the path. Null when there is none
// (yet): the photo is then decoded on a worker and `ready` is called on the GUI thread once
// its thumbnail (or the failure to make one) is kept. A decode whose row has left the screen
// before it starts, while it waits for room in the decode budget or while it runs (where the
// decoder asks), is dropped and nothing is kept; when the row is back by then, `ready` is
// called all the same, so that it is painted and asked for again.
QImage cachedThumbnail(const QString& path, std::function<void()> ready = {}, StillShown shown = {});

// Forgets every kept thumbnail; decodes not yet started are dropped, those under way are
// dropped when they end.
void clearThumbnailCache();

// Waits (handling events) until no decode is under way or queued; false when the time ran out.
bool waitForThumbnails(int milliseconds = 30000);

// What makes a thumbnail on a decoder thread: loadpicturefast, unless a test stands in for it.
// It may ask decodeWantedHere() as it goes and give up once the row has left the screen.
using ThumbnailDecoder = std::function<QImage(const QString& path)>;
ThumbnailDecoder& thumbnailDecoder();
