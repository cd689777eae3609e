/*
 * Both loaders reject unsuitable paths with a null picture, read the orientation first because
 * reading and sizing depend on it, and turn the pixels last. Sizes handed to scaling or decoding
 * therefore refer to the picture before its turn.
 */
#include "photolist/pictures.h"

#include "mainwindow/photorow.h"
#include "photolist/picturesizes.h"
#include "dateengine/datewriting.h"
#include "platform/filetimes.h"
#include "platform/imagepicture.h"
#include "platform/imagesource.h"

namespace {

int orientationOf(const QString& path) { return ImageSource(path).orientation(); }

QImage fittedThumbnail(const QImage& thumbnail, int orientation) {
    if (thumbnail.isNull()) return {};
    const QSize target = thumbnailTargetSize(thumbnail.size(), orientation);
    if (target.isEmpty()) return {};
    return turnedImage(thumbnail.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation), orientation);
}

}  // namespace

bool isvaslidjpg(const QString& path) {
    // Evaluated left to right: the image is opened only after finishInterruptedWrite has succeeded
    // on a regular file.
    return isRegularFile(path) && finishInterruptedWrite(path) && ImageSource(path).isReadable();
}

QImage loadpicturefast(const QString& path) {
    if (!isRegularFile(path)) return {};
    const int orientation = orientationOf(path);
    return fittedThumbnail(readThumbnailImage(path, orientation), orientation);
}

QImage loadpicture(const QString& path, QSize viewer) {
    if (!hasAcceptedExtension(path) || !isRegularFile(path)) return {};
    const int orientation = orientationOf(path);
    DecodeSize size;
    if (viewer.isValid())
        size = [=](QSize stored) {
            // Fitted as seen, then turned back to stored axes: 4000x3000 with orientation 6 in a
            // 600x600 viewer becomes 3000x4000, fits as 450x600 and is decoded at 600x450.
            return turnedSize(previewFitSize(turnedSize(stored, orientation), viewer), orientation);
        };
    return turnedImage(readFirstImage(path, orientation, size), orientation);
}
