#include "platform/imagesource.h"

#include "platform/exiv2support.h"

#include <QFile>
#include <cstring>
#include <libheif/heif.h>

namespace {

QByteArray native(const QString& path) { return QFile::encodeName(path); }

// libheif hands the EXIF block with a 4-byte offset to the TIFF header in front.
std::shared_ptr<Exiv2::ExifData> heifExif(heif_image_handle* handle) {
    heif_item_id id = 0;
    if (heif_image_handle_get_list_of_metadata_block_IDs(handle, "Exif", &id, 1) < 1) return nullptr;
    const size_t size = heif_image_handle_get_metadata_size(handle, id);
    if (size <= 4) return nullptr;
    std::string block(size, '\0');
    if (heif_image_handle_get_metadata(handle, id, block.data()).code != heif_error_Ok) return nullptr;
    const auto* bytes = reinterpret_cast<const unsigned char*>(block.data());
    const size_t offset = (size_t(bytes[0]) << 24) | (size_t(bytes[1]) << 16) | (size_t(bytes[2]) << 8) | bytes[3];
    if (offset > size - 4) return nullptr;
    auto exif = std::make_shared<Exiv2::ExifData>();
    try {
        Exiv2::ExifParser::decode(*exif, bytes + 4 + offset, long(size - 4 - offset));
    } catch (const std::exception&) {
        return nullptr;  // a damaged EXIF block counts as none
    }
    return exif;
}

}  // namespace

bool looksLikeHeif(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return false;
    const QByteArray head = file.read(12);
    if (head.size() < 12) return false;
    return heif_check_filetype(reinterpret_cast<const uint8_t*>(head.constData()), int(head.size())) !=
           heif_filetype_no;
}

ImageSource::ImageSource(const QString& path) {
    initialiseExiv2();
    try {
        if (looksLikeHeif(path)) {
            heic_ = true;
            heif_context* ctx = heif_context_alloc();
            heif_image_handle* handle = nullptr;
            if (heif_context_read_from_file(ctx, native(path).constData(), nullptr).code == heif_error_Ok &&
                heif_context_get_primary_image_handle(ctx, &handle).code == heif_error_Ok) {
                size_ = QSize(heif_image_handle_get_width(handle), heif_image_handle_get_height(handle));
                exif_ = heifExif(handle);
                readable_ = !size_.isEmpty();
            }
            if (handle) heif_image_handle_release(handle);
            heif_context_free(ctx);
        } else {
            auto image = Exiv2::ImageFactory::open(native(path).toStdString());
            image->readMetadata();
            size_ = QSize(image->pixelWidth(), image->pixelHeight());
            readable_ = !size_.isEmpty();
            exif_ = std::make_shared<Exiv2::ExifData>(image->exifData());
        }
    } catch (const std::exception&) {
        // Not an image Exiv2 can read; the properties stay empty.
    }
    if (exif_) {
        const auto it = exif_->findKey(Exiv2::ExifKey("Exif.Image.Orientation"));
        if (it != exif_->end() && it->count() > 0) {
            const long value = it->toLong();
            if (value >= 1 && value <= 8) orientation_ = int(value);
        }
    }
}

bool ImageSource::hasExif() const { return exif_ && !exif_->empty(); }

std::optional<QString> ImageSource::exifText(const char* key) const {
    if (!exif_) return std::nullopt;
    try {
        const auto it = exif_->findKey(Exiv2::ExifKey(key));
        if (it == exif_->end()) return std::nullopt;
        std::string text = it->toString();
        if (const auto nul = text.find('\0'); nul != std::string::npos) text.resize(nul);
        return QString::fromStdString(text);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}
