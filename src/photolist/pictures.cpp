#include "photolist/pictures.h"

#include "photolist/photorow.h"
#include "photolist/picturesizes.h"
#include "platform/filetimes.h"
#include "platform/imagepicture.h"
#include "platform/imagesource.h"

#include <QFileInfo>

bool isvaslidjpg(const QString& path) {
    // Only a regular file can be a photo; reading a pipe or a device named like one would hang.
    if (!fileExists(path) || !QFileInfo(path).isFile()) return false;
    return ImageSource(path).isReadable();
}

QImage loadpicturefast(const QString& path) {
    const int orientation = ImageSource(path).orientation();
    const QImage thumbnail = readThumbnailImage(path);
    if (thumbnail.isNull()) return {};
    const QSize target = thumbnailTargetSize(thumbnail.size(), orientation);
    if (target.isEmpty()) return {};
    return turnedImage(thumbnail.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation), orientation);
}

QImage loadpicture(const QString& path) {
    if (!hasAcceptedExtension(path)) return {};
    const int orientation = ImageSource(path).orientation();
    return turnedImage(readFirstImage(path, orientation), orientation);
}
