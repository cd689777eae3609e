#include "support/craftedpictures.h"

#include "platform/heifboxes.h"

#include <QFile>
#include <QTransform>
#include <libheif/heif.h>
#include <cstring>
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

QByteArray box(const char* type, const QByteArray& content) {
    QByteArray b(4, '\0');
    putBigEndian(b, 0, quint32(8 + content.size()), 4);
    return b + type + content;
}

QByteArray fullBox(const char* type, const QByteArray& content) { return box(type, QByteArray(4, '\0') + content); }

QByteArray bigEndianBytes(quint32 value, int size) {
    QByteArray b(size, '\0');
    putBigEndian(b, 0, value, size);
    return b;
}

const Box* childOf(const std::vector<Box>& boxes, const char* type) {
    for (const Box& b : boxes)
        if (std::strcmp(b.type, type) == 0) return &b;
    return nullptr;
}

}  // namespace

bool makeHeicGridOfOneTile(const QString& path, const QString& tilePath, int columns, int rows) {
    QFile in(tilePath);
    if (!in.open(QIODevice::ReadOnly)) return false;
    const QByteArray source = in.readAll();
    const std::vector<unsigned char> d(source.begin(), source.end());
    const std::vector<Box> top = boxesIn(d, 0, d.size());
    const Box* meta = childOf(top, "meta");
    if (!meta) return false;
    const std::vector<Box> inMeta = boxesIn(d, meta->contentStart + 4, meta->end);
    const Box *iloc = childOf(inMeta, "iloc"), *iprp = childOf(inMeta, "iprp");
    if (!iloc || !iprp) return false;
    const std::vector<Box> inIprp = boxesIn(d, iprp->contentStart, iprp->end);
    const Box* ipco = childOf(inIprp, "ipco");
    if (!ipco) return false;
    const std::vector<Box> properties = boxesIn(d, ipco->contentStart, ipco->end);
    const Box *hvcC = childOf(properties, "hvcC"), *ispe = childOf(properties, "ispe");
    if (!hvcC || !ispe) return false;
    const QSize tile(int(bigEndian(&d[ispe->contentStart + 4], 4)), int(bigEndian(&d[ispe->contentStart + 8], 4)));
    // heif-enc's iloc: version 0, 4-byte offsets and lengths, one item, one extent.
    const std::size_t at = iloc->contentStart;
    const int baseSize = d[at + 5] >> 4;
    const std::size_t extent = at + 12 + std::size_t(baseSize);
    if (d[at] != 0 || d[at + 4] != 0x44 || bigEndian(&d[at + 6], 2) != 1 || bigEndian(&d[extent], 2) != 1) return false;
    const std::uint64_t base = bigEndian(&d[at + 12], baseSize);
    const QByteArray data =
        source.mid(qsizetype(base + bigEndian(&d[extent + 2], 4)), qsizetype(bigEndian(&d[extent + 6], 4)));
    const QByteArray hvcCBox = source.mid(qsizetype(hvcC->contentStart - 8), qsizetype(hvcC->end - hvcC->contentStart + 8));

    const QByteArray gridDescriptor = QByteArray(2, '\0') + char(rows - 1) + char(columns - 1) +
                                      bigEndianBytes(quint32(tile.width() * columns), 2) +
                                      bigEndianBytes(quint32(tile.height() * rows), 2);
    auto infe = [](quint32 id, const char* type) {
        QByteArray version(4, '\0');
        version[0] = 2;
        return box("infe", version + bigEndianBytes(id, 2) + bigEndianBytes(0, 2) + type + QByteArray(1, '\0'));
    };
    QByteArray dimg = bigEndianBytes(1, 2) + bigEndianBytes(quint32(columns * rows), 2);
    for (int i = 0; i < columns * rows; ++i) dimg += bigEndianBytes(2, 2);
    const QByteArray ipcoBox = box("ipco", hvcCBox +
                                               fullBox("ispe", bigEndianBytes(quint32(tile.width()), 4) +
                                                                   bigEndianBytes(quint32(tile.height()), 4)) +
                                               fullBox("ispe", bigEndianBytes(quint32(tile.width() * columns), 4) +
                                                                   bigEndianBytes(quint32(tile.height() * rows), 4)));
    const QByteArray ipma = fullBox("ipma", bigEndianBytes(2, 4) + bigEndianBytes(1, 2) + char(1) + char(3) +
                                                bigEndianBytes(2, 2) + char(2) + char(0x81) + char(2));
    const QByteArray ftyp = box("ftyp", QByteArray("heic") + bigEndianBytes(0, 4) + "mif1heic");
    // iloc version 1: item 1 in idat (construction method 1), item 2 in the file.
    auto metaWith = [&](quint32 dataOffset) {
        const QByteArray ilocBox = fullBox("iloc", QByteArray("\x44\x00", 2) + bigEndianBytes(2, 2) +
                                                       bigEndianBytes(1, 2) + bigEndianBytes(1, 2) + bigEndianBytes(0, 2) +
                                                       bigEndianBytes(1, 2) + bigEndianBytes(0, 4) +
                                                       bigEndianBytes(quint32(gridDescriptor.size()), 4) +
                                                       bigEndianBytes(2, 2) + bigEndianBytes(0, 2) + bigEndianBytes(0, 2) +
                                                       bigEndianBytes(1, 2) + bigEndianBytes(dataOffset, 4) +
                                                       bigEndianBytes(quint32(data.size()), 4));
        QByteArray versioned = ilocBox;
        versioned[8] = 1;
        return fullBox("meta", fullBox("hdlr", bigEndianBytes(0, 4) + "pict" + QByteArray(13, '\0')) +
                                   fullBox("pitm", bigEndianBytes(1, 2)) +
                                   fullBox("iinf", bigEndianBytes(2, 2) + infe(1, "grid") + infe(2, "hvc1")) +
                                   versioned + fullBox("iref", box("dimg", dimg)) + box("idat", gridDescriptor) +
                                   box("iprp", ipcoBox + ipma));
    };
    const qsizetype head = ftyp.size() + metaWith(0).size();
    const QByteArray file = ftyp + metaWith(quint32(head + 8)) + box("mdat", data);
    QFile out(path);
    return out.open(QIODevice::WriteOnly | QIODevice::Truncate) && out.write(file) == file.size();
}

bool dropThumbnailTransforms(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return false;
    QByteArray bytes = file.readAll();
    file.close();
    const std::vector<unsigned char> d(bytes.begin(), bytes.end());
    const Box* meta = nullptr;
    const std::vector<Box> top = boxesIn(d, 0, d.size());
    if (!(meta = childOf(top, "meta"))) return false;
    const std::vector<Box> inMeta = boxesIn(d, meta->contentStart + 4, meta->end);
    const Box *pitm = childOf(inMeta, "pitm"), *iprp = childOf(inMeta, "iprp");
    if (!pitm || !iprp) return false;
    const auto primary = std::uint32_t(bigEndian(&d[pitm->contentStart + 4], 2));
    const std::vector<Box> inIprp = boxesIn(d, iprp->contentStart, iprp->end);
    const Box *ipco = childOf(inIprp, "ipco"), *ipma = childOf(inIprp, "ipma");
    if (!ipco || !ipma || d[ipma->contentStart] != 0 || (d[ipma->contentStart + 3] & 1)) return false;
    const std::vector<Box> properties = boxesIn(d, ipco->contentStart, ipco->end);
    auto typeOf = [&](int index) { return index >= 1 && index <= int(properties.size()) ? properties[index - 1].type : ""; };
    bool dropped = false;
    std::size_t p = ipma->contentStart + 8;
    for (std::uint64_t n = bigEndian(&d[ipma->contentStart + 4], 4); n > 0; --n) {
        const auto item = std::uint32_t(bigEndian(&d[p], 2));
        const int count = d[p + 2];
        p += 3;
        int ispe = 0;
        for (int i = 0; i < count; ++i)
            if (std::strcmp(typeOf(d[p + i] & 0x7f), "ispe") == 0) ispe = d[p + i] & 0x7f;
        for (int i = 0; i < count; ++i) {
            const char* type = typeOf(d[p + i] & 0x7f);
            if (item != primary && ispe && (std::strcmp(type, "irot") == 0 || std::strcmp(type, "imir") == 0)) {
                bytes[qsizetype(p) + i] = char(ispe);
                dropped = true;
            }
        }
        p += std::size_t(count);
    }
    return dropped && file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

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
