/*
 * Serves thumbnails from a size-limited cache and fills it from a pool of decoder threads. A miss
 * records its key as being decoded, queues the work and returns null; the worker posts its result
 * to the GUI thread, which stores it and calls the requester back. Cache, pending keys and
 * generation are changed only there, so they need no lock, and callers must be on that thread too.
 */
#include "photolist/thumbnailcache.h"

#include "photolist/pictures.h"
#include "platform/decodebudget.h"

#include <QCache>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFileInfo>
#include <QSet>
#include <QThread>
#include <QThreadPool>

namespace {

constexpr qsizetype kCacheBytes = 96 * 1024 * 1024;

// Touched on the GUI thread only: the workers hand their pictures back through its event loop.
struct Thumbnails {
    // The cost of an entry is its byte count, so large thumbnails push out more of the others.
    QCache<QString, QImage> kept{kCacheBytes};
    QSet<QString> decoding;
    // A result that carries an older number than this is discarded on arrival.
    int generation = 0;
};

Thumbnails& thumbnails() {
    static Thumbnails t;
    return t;
}

QThreadPool& decoders() {
    // The pool is never deleted, so no static destructor waits for running decodes at exit.
    static QThreadPool* pool = [] {
        auto* p = new QThreadPool;
        p->setMaxThreadCount(thumbnailDecoderCount());
        return p;
    }();
    return *pool;
}

QString keyOf(const QFileInfo& info) {
    // Size and time are part of the key, so a changed file simply misses; its old entry stays
    // until the cache evicts it.
    return info.absoluteFilePath() + u'\n' + QString::number(info.size()) + u'\n' +
           QString::number(info.lastModified().toMSecsSinceEpoch());
}

void keep(const QString& key, const QImage& thumbnail) {
    // A failed read is kept too: the photo is not decoded again until its file changes.
    thumbnails().kept.insert(key, new QImage(thumbnail), std::max<qsizetype>(1, thumbnail.sizeInBytes()));
}

}  // namespace

QImage cachedThumbnail(const QString& path, std::function<void()> ready, StillShown shown) {
    const QFileInfo info(path);
    if (!info.exists()) return {};
    Thumbnails& t = thumbnails();
    const QString key = keyOf(info);
    // The cache owns the pointed-to image and may delete it on a later insert, so a QImage copy is
    // returned, which shares the pixels.
    if (const QImage* hit = t.kept.object(key)) return *hit;
    // One decode per key: a second request meanwhile gets null, and its own ready callback is not
    // stored.
    if (t.decoding.contains(key)) return {};
    t.decoding.insert(key);
    const int generation = t.generation;
    // The rows asked for last (those on screen after a scroll) are decoded first.
    static int asked = 0;
    decoders().start([path, key, generation, ready = std::move(ready), shown = std::move(shown)] {
        bool dropped = shown && !shown();
        QImage thumbnail;
        if (!dropped) {
            const DecodeWanted wanted(shown);
            thumbnail = thumbnailDecoder()(path);
            dropped = wanted.dropped();
        }
        QCoreApplication* app = QCoreApplication::instance();
        if (!app) return;
        QMetaObject::invokeMethod(app, [key, generation, thumbnail, ready, shown, dropped] {
            Thumbnails& t = thumbnails();
            if (generation != t.generation) return;
            // Released before ready runs, so that a repaint it causes can request the same key
            // again if nothing was kept.
            t.decoding.remove(key);
            if (!dropped) keep(key, thumbnail);
            if (ready && (!dropped || shown())) ready();
        }, Qt::QueuedConnection);
    }, ++asked);
    return {};
}

void clearThumbnailCache() {
    Thumbnails& t = thumbnails();
    t.kept.clear();
    decoders().clear();
    // Queued jobs removed from the pool never report back, so their keys must go here, or those
    // photos would count as pending for ever.
    t.decoding.clear();
    ++t.generation;
}

std::function<QImage(const QString& path)>& thumbnailDecoder() {
    static std::function<QImage(const QString& path)> decoder = loadpicturefast;
    return decoder;
}

bool waitForThumbnails(int milliseconds) {
    const QDeadlineTimer deadline(milliseconds);
    while (!thumbnails().decoding.isEmpty()) {
        if (deadline.hasExpired()) return false;
        decoders().waitForDone(10);
        // Results arrive as posted events, so finished workers alone would not empty the pending
        // set.
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}
