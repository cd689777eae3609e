#include "platform/imagepicture.h"

#include "platform/exiv2support.h"
#include "platform/filetimes.h"
#include "platform/imagesource.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QTransform>
#include <libheif/heif.h>
#include <memory>
#include <mutex>

namespace {

// Qt refuses pictures over 128 MB by default, which a 40-megapixel photo passes; the largest
// picture decoded (kMaxDecodedPixels) stays under this limit.
void raiseAllocationLimit() {
    static std::once_flag once;
    std::call_once(once, [] { QImageReader::setAllocationLimit(1024); });
}

QSize limitedSize(QSize size, int maxPixelSize) {
    if (std::max(size.width(), size.height()) <= maxPixelSize) return size;
    return size.scaled(maxPixelSize, maxPixelSize, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
}

DecodeSize limitedTo(int maxPixelSize) {
    return [maxPixelSize](QSize stored) { return limitedSize(stored, maxPixelSize); };
}

QSize wanted(const DecodeSize& size, QSize stored) {
    const QSize target = size ? size(stored) : stored;
    return target.isEmpty() ? QSize() : target;
}

// Decodes through Qt's reader straight at the wanted size (JPEG scales while it decodes).
QImage readScaled(QImageReader& reader, const DecodeSize& size) {
    raiseAllocationLimit();
    reader.setAutoTransform(false);
    const QSize stored = reader.size();
    if (!isDecodableSize(stored)) return {};
    const QSize target = wanted(size, stored);
    if (target.isEmpty()) return {};
    if (target != stored) reader.setScaledSize(target);
    QImage image = reader.read();
    if (!image.isNull() && image.size() != target)
        image = image.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return image;
}

struct HeifContext {
    heif_context* ctx = heif_context_alloc();
    heif_image_handle* primary = nullptr;
    explicit HeifContext(const QString& path) {
        if (heif_context_read_from_file(ctx, QFile::encodeName(path).constData(), nullptr).code != heif_error_Ok ||
            heif_context_get_primary_image_handle(ctx, &primary).code != heif_error_Ok)
            primary = nullptr;
    }
    ~HeifContext() {
        if (primary) heif_image_handle_release(primary);
        heif_context_free(ctx);
    }
    HeifContext(const HeifContext&) = delete;
    HeifContext& operator=(const HeifContext&) = delete;
};

// libheif cannot decode at a smaller size, so a picture that claims too much is refused before
// it is decoded.
QImage decodeHeif(heif_image_handle* handle, bool applyTransformations, const DecodeSize& size) {
    if (!isDecodableSize(QSize(heif_image_handle_get_ispe_width(handle), heif_image_handle_get_ispe_height(handle))) ||
        !isDecodableSize(QSize(heif_image_handle_get_width(handle), heif_image_handle_get_height(handle))))
        return {};
    std::unique_ptr<heif_decoding_options, decltype(&heif_decoding_options_free)> options(
        heif_decoding_options_alloc(), &heif_decoding_options_free);
    options->ignore_transformations = applyTransformations ? 0 : 1;
    heif_image* decoded = nullptr;
    if (heif_decode_image(handle, &decoded, heif_colorspace_RGB, heif_chroma_interleaved_RGBA, options.get()).code !=
        heif_error_Ok)
        return {};
    const int width = heif_image_get_width(decoded, heif_channel_interleaved);
    const int height = heif_image_get_height(decoded, heif_channel_interleaved);
    int stride = 0;
    const uint8_t* data = heif_image_get_plane_readonly(decoded, heif_channel_interleaved, &stride);
    QImage image;
    if (data && width > 0 && height > 0) {
        const QImage view(data, width, height, stride, QImage::Format_RGBA8888);
        const QSize target = wanted(size, view.size());
        if (!target.isEmpty())
            image = (target == view.size() ? view : view.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation))
                        .convertToFormat(QImage::Format_RGB32);
    }
    heif_image_release(decoded);
    return image;
}

QImage storedHeifThumbnail(const QString& path, int orientation, int maxPixelSize) {
    HeifContext heif(path);
    if (!heif.primary) return {};
    heif_item_id id = 0;
    if (heif_image_handle_get_list_of_thumbnail_IDs(heif.primary, &id, 1) != 1) return {};
    heif_image_handle* thumb = nullptr;
    if (heif_image_handle_get_thumbnail(heif.primary, id, &thumb).code != heif_error_Ok) return {};
    QImage image = decodeHeif(thumb, orientation == 0, limitedTo(maxPixelSize));
    heif_image_handle_release(thumb);
    return image;
}

// The EXIF thumbnail of a JPEG, when it stores a readable one. Only a file that begins as a
// JPEG is handed to Exiv2, and only as a JPEG.
QImage storedExifThumbnail(const QString& path, int maxPixelSize) {
    try {
        const auto image = openStillImage(path);
        if (!image || image->mimeType() != "image/jpeg") return {};
        image->readMetadata();
        const Exiv2::ExifThumbC thumb(image->exifData());
        const Exiv2::DataBuf data = thumb.copy();
        if (data.size_ <= 0) return {};
        QByteArray bytes(reinterpret_cast<const char*>(data.pData_), int(data.size_));
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer, "jpeg");
        return readScaled(reader, limitedTo(maxPixelSize));
    } catch (const std::exception&) {
        return {};
    }
}

}  // namespace

bool isDecodableSize(QSize declared) {
    return declared.width() > 0 && declared.height() > 0 &&
           qint64(declared.width()) * qint64(declared.height()) <= kMaxDecodedPixels;
}

QImage readStoredThumbnail(const QString& path, int orientation, int maxPixelSize) {
    if (!isRegularFile(path)) return {};
    if (looksLikeHeif(path)) return storedHeifThumbnail(path, orientation, maxPixelSize);
    return storedExifThumbnail(path, maxPixelSize);
}

QImage readThumbnailFromPicture(const QString& path, int orientation, int maxPixelSize) {
    return readFirstImage(path, orientation, limitedTo(maxPixelSize));
}

QImage readThumbnailImage(const QString& path, int orientation, int maxPixelSize) {
    if (QImage stored = readStoredThumbnail(path, orientation, maxPixelSize); !stored.isNull()) return stored;
    return readThumbnailFromPicture(path, orientation, maxPixelSize);
}

QImage readFirstImage(const QString& path, int orientation, const DecodeSize& size) {
    if (!isRegularFile(path)) return {};
    if (looksLikeHeif(path)) {
        HeifContext heif(path);
        return heif.primary ? decodeHeif(heif.primary, orientation == 0, size) : QImage();
    }
    QImageReader reader(path);
    return readScaled(reader, size);
}

QImage turnedImage(const QImage& image, int orientation) {
    switch (orientation) {
        case 6: return image.transformed(QTransform().rotate(90));
        case 8: return image.transformed(QTransform().rotate(270));
        case 3: return image.transformed(QTransform().rotate(180));
        default: return image;
    }
}
