#include "platform/imagepicture.h"

#include "platform/exiv2support.h"
#include "platform/imagesource.h"

#include <QFile>
#include <QImageReader>
#include <QTransform>
#include <libheif/heif.h>
#include <memory>
#include <mutex>

namespace {

// Qt refuses pictures over 128 MB by default, which a 40-megapixel photo passes.
void raiseAllocationLimit() {
    static std::once_flag once;
    std::call_once(once, [] { QImageReader::setAllocationLimit(2048); });
}

QImage limited(QImage image, int maxPixelSize) {
    if (image.isNull() || std::max(image.width(), image.height()) <= maxPixelSize) return image;
    return image.scaled(maxPixelSize, maxPixelSize, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

QSize limitedSize(QSize size, int maxPixelSize) {
    if (std::max(size.width(), size.height()) <= maxPixelSize) return size;
    return size.scaled(maxPixelSize, maxPixelSize, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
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

QImage decodeHeif(heif_image_handle* handle, bool applyTransformations) {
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
    if (data && width > 0 && height > 0)
        image = QImage(data, width, height, stride, QImage::Format_RGBA8888).convertToFormat(QImage::Format_RGB32);
    heif_image_release(decoded);
    return image;
}

QImage heifThumbnail(const QString& path, int maxPixelSize) {
    HeifContext heif(path);
    if (!heif.primary) return {};
    heif_item_id id = 0;
    if (heif_image_handle_get_list_of_thumbnail_IDs(heif.primary, &id, 1) == 1) {
        heif_image_handle* thumb = nullptr;
        if (heif_image_handle_get_thumbnail(heif.primary, id, &thumb).code == heif_error_Ok) {
            QImage image = decodeHeif(thumb, false);
            heif_image_handle_release(thumb);
            if (!image.isNull()) return limited(image, maxPixelSize);
        }
    }
    return limited(decodeHeif(heif.primary, false), maxPixelSize);
}

// The EXIF thumbnail of a JPEG, when it stores a readable one.
QImage exifThumbnail(const QString& path) {
    initialiseExiv2();
    try {
        auto image = Exiv2::ImageFactory::open(QFile::encodeName(path).toStdString());
        image->readMetadata();
        const Exiv2::ExifThumbC thumb(image->exifData());
        const Exiv2::DataBuf data = thumb.copy();
        if (data.size_ <= 0) return {};
        return QImage::fromData(data.pData_, int(data.size_));
    } catch (const std::exception&) {
        return {};
    }
}

}  // namespace

QImage readThumbnailImage(const QString& path, int maxPixelSize) {
    raiseAllocationLimit();
    if (looksLikeHeif(path)) return heifThumbnail(path, maxPixelSize);
    if (QImage stored = exifThumbnail(path); !stored.isNull()) return limited(stored, maxPixelSize);
    QImageReader reader(path);
    reader.setAutoTransform(false);
    const QSize size = reader.size();
    if (size.isValid()) reader.setScaledSize(limitedSize(size, maxPixelSize));
    return limited(reader.read(), maxPixelSize);
}

QImage readFirstImage(const QString& path, int orientation) {
    raiseAllocationLimit();
    if (looksLikeHeif(path)) {
        HeifContext heif(path);
        return heif.primary ? decodeHeif(heif.primary, orientation == 0) : QImage();
    }
    QImageReader reader(path);
    reader.setAutoTransform(false);
    return reader.read();
}

QImage turnedImage(const QImage& image, int orientation) {
    switch (orientation) {
        case 6: return image.transformed(QTransform().rotate(90));
        case 8: return image.transformed(QTransform().rotate(270));
        case 3: return image.transformed(QTransform().rotate(180));
        default: return image;
    }
}
