#include "photolist/thumbnailcache.h"

#include "photolist/pictures.h"
#include "platform/decodebudget.h"

#include <QCache>
#include <QFileInfo>
#include <QSet>
#include <atomic>

namespace {

constexpr qsizetype kCacheBytes = 96 * 1024 * 1024;

// Touched on the GUI thread only, but for the generation, which the decoders ask: the workers
// hand their pictures back through its event loop.
struct Thumbnails {
    QCache<QString, QImage> kept{kCacheBytes};
    QSet<QString> decoding;
    std::atomic<int> generation = 0;
};

Thumbnails& thumbnails() {
    static Thumbnails t;
    return t;
}

PictureWorkers& decoders() {
    static PictureWorkers workers(thumbnailDecoderCount());
    return workers;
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
    if (const QImage* hit = t.kept.object(key)) return *hit;
    if (t.decoding.contains(key)) return {};
    t.decoding.insert(key);
    const int generation = t.generation;
    // A cleared cache wants none of the decodes asked for before.
    StillShown wanted = [generation, shown] { return generation == thumbnails().generation && (!shown || shown()); };
    // The rows asked for last (those on screen after a scroll) are decoded first.
    static int asked = 0;
    decoders().start(
        [path] { return thumbnailDecoder()(path); }, wanted,
        [key, generation, ready = std::move(ready), shown](const QImage& thumbnail, bool dropped) {
            Thumbnails& t = thumbnails();
            if (generation != t.generation) return;
            t.decoding.remove(key);
            if (!dropped) keep(key, thumbnail);
            if (ready && (!dropped || !shown || shown())) ready();
        },
        ++asked);
    return {};
}

void clearThumbnailCache() {
    Thumbnails& t = thumbnails();
    t.kept.clear();
    t.decoding.clear();
    ++t.generation;
}

ThumbnailDecoder& thumbnailDecoder() {
    static ThumbnailDecoder decoder = loadpicturefast;
    return decoder;
}

bool waitForThumbnails(int milliseconds) { return decoders().waitForDone(milliseconds); }
