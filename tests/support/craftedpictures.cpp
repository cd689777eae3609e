#include "support/craftedpictures.h"

#include <QFile>
#include <QTransform>
#include <libheif/heif.h>
#include <memory>

namespace fixtures {

namespace {

void putBigEndian(QByteArray& bytes, qsizetype at, quint32 value, int size) {
    for (int i = 0; i < size; ++i) bytes[at + i] = char((value >> (8 * (size - 1 - i))) & 0xff);
}

// Every SOF0..SOF15 marker but DHT (C4), JPG (C8) and DAC (CC): height then width after the precision byte.
bool claimJpegSize(QByteArray& bytes, QSize claimed) {
    bool found = false;
    for (qsizetype i = 2; i + 9 < bytes.size(); ++i) {
        const auto marker = uchar(bytes[i + 1]);
        if (uchar(bytes[i]) != 0xFF || marker < 0xC0 || marker > 0xCF || marker == 0xC4 || marker == 0xC8 ||
            marker == 0xCC)
            continue;
        putBigEndian(bytes, i + 5, quint32(claimed.height()), 2);
        putBigEndian(bytes, i + 7, quint32(claimed.width()), 2);
        found = true;
    }
    return found;
}

bool claimHeifSize(QByteArray& bytes, QSize claimed) {
    bool found = false;
    for (qsizetype at = bytes.indexOf("ispe"); at >= 0; at = bytes.indexOf("ispe", at + 4)) {
        if (at + 16 > bytes.size()) break;
        putBigEndian(bytes, at + 8, quint32(claimed.width()), 4);
        putBigEndian(bytes, at + 12, quint32(claimed.height()), 4);
        found = true;
    }
    return found;
}

heif_image* heifImageOf(const QImage& picture) {
    const QImage rgb = picture.convertToFormat(QImage::Format_RGB888);
    heif_image* image = nullptr;
    if (heif_image_create(rgb.width(), rgb.height(), heif_colorspace_RGB, heif_chroma_interleaved_RGB, &image).code !=
        heif_error_Ok)
        return nullptr;
    heif_image_add_plane(image, heif_channel_interleaved, rgb.width(), rgb.height(), 8);
    int stride = 0;
    uint8_t* data = heif_image_get_plane(image, heif_channel_interleaved, &stride);
    for (int y = 0; y < rgb.height(); ++y) memcpy(data + y * stride, rgb.constScanLine(y), size_t(rgb.width()) * 3);
    return image;
}

}  // namespace

bool makeHeicTurnedByContainer(const QString& path, const QImage& upright, int orientation, int thumbnailSize) {
    // Stored as the camera held it: turned back against the container's turn.
    QTransform back;
    if (orientation == 6) back.rotate(-90);
    else if (orientation == 8) back.rotate(90);
    else if (orientation == 3) back.rotate(180);
    const QImage stored = upright.transformed(back);

    std::unique_ptr<heif_context, decltype(&heif_context_free)> ctx(heif_context_alloc(), &heif_context_free);
    heif_encoder* encoder = nullptr;
    if (heif_context_get_encoder_for_format(ctx.get(), heif_compression_HEVC, &encoder).code != heif_error_Ok)
        return false;
    heif_encoder_set_lossy_quality(encoder, 80);
    heif_image* image = heifImageOf(stored);
    std::unique_ptr<heif_encoding_options, decltype(&heif_encoding_options_free)> options(
        heif_encoding_options_alloc(), &heif_encoding_options_free);
    options->image_orientation = heif_orientation(orientation);
    heif_image_handle* handle = nullptr;
    bool ok = image && heif_context_encode_image(ctx.get(), image, encoder, options.get(), &handle).code == heif_error_Ok;
    if (ok && thumbnailSize > 0) {
        heif_image_handle* thumb = nullptr;
        ok = heif_context_encode_thumbnail(ctx.get(), image, handle, encoder, options.get(), thumbnailSize, &thumb)
                 .code == heif_error_Ok;
        if (thumb) heif_image_handle_release(thumb);
    }
    if (handle) heif_image_handle_release(handle);
    if (image) heif_image_release(image);
    heif_encoder_release(encoder);
    return ok && heif_context_write_to_file(ctx.get(), QFile::encodeName(path).constData()).code == heif_error_Ok;
}

bool claimPixelSize(const QString& path, QSize claimed) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return false;
    QByteArray bytes = file.readAll();
    file.close();
    const bool heif = bytes.mid(4, 4) == "ftyp";
    if (!(heif ? claimHeifSize(bytes, claimed) : claimJpegSize(bytes, claimed))) return false;
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

}  // namespace fixtures
