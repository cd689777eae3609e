#include "photolist/thumbnailcache.h"

#include "photolist/pictures.h"

#include <QCache>
#include <QFileInfo>

namespace {

constexpr qsizetype kCacheBytes = 96 * 1024 * 1024;

// Painting runs on the main thread only, so the cache needs no lock.
QCache<QString, QImage>& cache() {
    static QCache<QString, QImage> thumbnails(kCacheBytes);
    return thumbnails;
}

}  // namespace

QImage cachedThumbnail(const QString& path) {
    const QFileInfo info(path);
    if (!info.exists()) return {};
    const QString key = path + u'\n' + QString::number(info.size()) + u'\n' +
                        QString::number(info.lastModified().toMSecsSinceEpoch());
    if (const QImage* hit = cache().object(key)) return *hit;
    QImage thumbnail = loadpicturefast(path);
    // A failed read is kept too: the photo is not decoded again until its file changes.
    cache().insert(key, new QImage(thumbnail), std::max<qsizetype>(1, thumbnail.sizeInBytes()));
    return thumbnail;
}

void clearThumbnailCache() { cache().clear(); }
