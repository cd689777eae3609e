/*
 * Makes HEIC and JPEG files for tests and alters finished ones, so that their structure or claimed
 * sizes are what a test needs. The makers either let libheif encode the picture or build boxes and
 * segments from the inside out, because each of these states its length ahead of its content. The
 * editors read the whole file, patch a copy in memory and write it back. A patch of equal length
 * leaves the file offsets valid, while an insertion must also correct the offsets and box sizes it
 * affects. The public functions report failure as false.
 */
#include "support/craftedpictures.h"

#include "platform/heifboxes.h"

#include <QColor>
#include <QFile>
#include <QTransform>
#include <libheif/heif.h>
#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <utility>
#include <vector>

namespace fixtures {

namespace {

void putBigEndian(QByteArray& bytes, qsizetype at, quint32 value, int size) {
    for (int i = 0; i < size; ++i) bytes[at + i] = char((value >> (8 * (size - 1 - i))) & 0xff);
}

// Every SOF0..SOF15 marker but DHT (C4), JPG (C8) and DAC (CC): height then width after the precision byte.
bool claimJpegSize(QByteArray& bytes, QSize claimed) {
    bool found = false;
    // The scan steps through bytes, not segments, and goes on after a match, so the header of an
    // embedded thumbnail gets the claimed size as well. The bound keeps the last byte written, i +
    // 8, inside the array.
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

// Counts the ispe boxes in file order from 0 and changes just number `only`, or all of them when
// it is negative. The name and four version and flag bytes come first, which puts the width at +8
// and the height at +12.
bool claimHeifSize(QByteArray& bytes, QSize claimed, int only) {
    bool found = false;
    int n = 0;
    for (qsizetype at = bytes.indexOf("ispe"); at >= 0; at = bytes.indexOf("ispe", at + 4), ++n) {
        if (at + 16 > bytes.size()) break;
        if (only >= 0 && n != only) continue;
        putBigEndian(bytes, at + 8, quint32(claimed.width()), 4);
        putBigEndian(bytes, at + 12, quint32(claimed.height()), 4);
        found = true;
    }
    return found;
}

// The caller owns the result and must release it; it is null when libheif cannot create the image.
heif_image* heifImageOf(const QImage& picture) {
    const QImage rgb = picture.convertToFormat(QImage::Format_RGB888);
    heif_image* image = nullptr;
    if (heif_image_create(rgb.width(), rgb.height(), heif_colorspace_RGB, heif_chroma_interleaved_RGB, &image).code !=
        heif_error_Ok)
        return nullptr;
    heif_image_add_plane(image, heif_channel_interleaved, rgb.width(), rgb.height(), 8);
    int stride = 0;
    uint8_t* data = heif_image_get_plane(image, heif_channel_interleaved, &stride);
    // Rows are copied one by one because the two sides may pad them differently: a 5-pixel row has
    // 15 bytes of colour but takes 16 in the QImage.
    for (int y = 0; y < rgb.height(); ++y) memcpy(data + y * stride, rgb.constScanLine(y), size_t(rgb.width()) * 3);
    return image;
}

// ---- HEIF boxes written by hand ----

QByteArray& appendBig(QByteArray& bytes, quint32 value, int size) {
    for (int i = size - 1; i >= 0; --i) bytes.append(char((value >> (8 * i)) & 0xff));
    return bytes;
}

// The size field counts the eight header bytes too: four bytes of content give a box of size 12.
QByteArray box(const char* type, const QByteArray& content) {
    QByteArray b;
    appendBig(b, quint32(8 + content.size()), 4).append(type, 4).append(content);
    return b;
}

QByteArray fullBox(const char* type, int version, int flags, const QByteArray& content) {
    QByteArray head;
    appendBig(head, quint32(version << 24 | flags), 4);
    return box(type, head + content);
}

// The content of the first top-level box of that type.
QByteArray topLevelBox(const QByteArray& file, const char* type) {
    // Hops from box to box by their sizes, so the same name deeper inside a box is not taken. A
    // size below 8, which includes the special values 0 and 1, or one past the end stops the
    // search with an empty result.
    for (qsizetype at = 0; at + 8 <= file.size();) {
        const quint32 size = quint32(uchar(file[at])) << 24 | quint32(uchar(file[at + 1])) << 16 |
                             quint32(uchar(file[at + 2])) << 8 | uchar(file[at + 3]);
        if (size < 8 || at + size > file.size()) break;
        if (file.mid(at + 4, 4) == type) return file.mid(at + 8, size - 8);
        at += size;
    }
    return {};
}

// The whole first box of that type inside the bytes, found by its name (a property in 'meta').
QByteArray boxNamed(const QByteArray& bytes, const char* type) {
    // The four bytes before a name are the box's size. A missing name gives -1 - 4 = -5 and so an
    // empty result. The header is kept, so the box can go into another container unchanged.
    const qsizetype at = bytes.indexOf(type) - 4;
    if (at < 0) return {};
    const quint32 size = quint32(uchar(bytes[at])) << 24 | quint32(uchar(bytes[at + 1])) << 16 |
                         quint32(uchar(bytes[at + 2])) << 8 | uchar(bytes[at + 3]);
    return bytes.mid(at, size);
}

// One small coded tile: its whole file as libheif writes it.
QByteArray encodedTile(QSize size) {
    QImage tile(size, QImage::Format_RGB32);
    tile.fill(QColor(30, 140, 90));
    std::unique_ptr<heif_context, decltype(&heif_context_free)> ctx(heif_context_alloc(), &heif_context_free);
    heif_encoder* encoder = nullptr;
    if (heif_context_get_encoder_for_format(ctx.get(), heif_compression_HEVC, &encoder).code != heif_error_Ok)
        return {};
    heif_encoder_set_lossy_quality(encoder, 50);
    heif_image* image = heifImageOf(tile);
    const bool ok = image && heif_context_encode_image(ctx.get(), image, encoder, nullptr, nullptr).code == heif_error_Ok;
    if (image) heif_image_release(image);
    heif_encoder_release(encoder);
    QByteArray file;
    heif_writer writer{};
    writer.writer_api_version = 1;
    writer.write = [](heif_context*, const void* data, size_t size, void* out) {
        static_cast<QByteArray*>(out)->append(static_cast<const char*>(data), qsizetype(size));
        return heif_error{heif_error_Ok, heif_suberror_Unspecified, ""};
    };
    return ok && heif_context_write(ctx.get(), &writer, &file).code == heif_error_Ok ? file : QByteArray();
}

// A big-endian TIFF block with an EXIF IFD holding only DateTimeDigitized, behind the 4-byte
// offset HEIF puts in front of it.
QByteArray exifBlock(const QString& dateTimeDigitized) {
    QByteArray b;
    // TIFF offsets count from the MM, not from the four bytes before it. IFD0 starts at 8 and
    // takes 2 + 12 + 4 = 18 bytes, which puts the EXIF IFD at 26 and its text at 26 + 18 = 44.
    appendBig(b, 0, 4).append("MM\0\x2a", 4);
    appendBig(b, 8, 4);
    appendBig(b, 1, 2);  // IFD0: the EXIF IFD's place
    appendBig(appendBig(appendBig(appendBig(b, 0x8769, 2), 4, 2), 1, 4), 26, 4);
    appendBig(b, 0, 4);
    appendBig(b, 1, 2);  // EXIF IFD at 26
    appendBig(appendBig(appendBig(appendBig(b, 0x9004, 2), 2, 2), 20, 4), 44, 4);
    appendBig(b, 0, 4);
    // Comes to 19 characters and a zero, to match the count of 20 in the entry: shorter text is
    // filled up with spaces, longer text is cut.
    b.append(dateTimeDigitized.toLatin1().left(19).leftJustified(19, ' ')).append('\0');
    return b;
}

QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeAll(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    // Emptiness is tested before the open, which truncates: bytes left empty by a failed read
    // cannot wipe the file.
    return !bytes.isEmpty() && file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// The pointer leads into the given vector, which must outlive it.
const Box* childOf(const std::vector<Box>& boxes, const char* type) {
    for (const Box& b : boxes)
        if (std::strcmp(b.type, type) == 0) return &b;
    return nullptr;
}

}  // namespace

// Encodes one tile and points every tile item at those same bytes, so a large grid still makes a
// small file. An empty date leaves out the EXIF item, an empty outputSize means the tiles' full
// area, and gridInIdat puts the grid record into the 'meta' box instead of mdat.
bool makeTiledHeic(const QString& path, QSize tiles, const QString& dateTimeDigitized, QSize tileSize,
                   QSize outputSize, bool gridInIdat) {
    const int count = tiles.width() * tiles.height();
    const bool withExif = !dateTimeDigitized.isEmpty();
    // The grid record stores rows - 1 and columns - 1 in one byte each, hence 256. Item ids have
    // two bytes and can reach count + 2, so 256 by 256 tiles (65538) are refused.
    if (tiles.width() < 1 || tiles.height() < 1 || tiles.width() > 256 || tiles.height() > 256 || count + 2 > 0xffff)
        return false;
    const QByteArray tileFile = encodedTile(tileSize);
    const QByteArray hvcC = boxNamed(topLevelBox(tileFile, "meta"), "hvcC");
    const QByteArray coded = topLevelBox(tileFile, "mdat");
    if (hvcC.isEmpty() || coded.isEmpty()) return false;
    const QByteArray exif = withExif ? exifBlock(dateTimeDigitized) : QByteArray();
    const QSize output = outputSize.isEmpty() ? QSize(tiles.width() * tileSize.width(), tiles.height() * tileSize.height())
                                              : outputSize;
    // Two-byte fields end at 65535; a larger side switches both to four bytes, which the flag byte
    // below announces. 256 tiles of 512 pixels make 131072 and need it.
    const int sizeBytes = std::max(output.width(), output.height()) > 0xffff ? 4 : 2;
    QByteArray grid;
    grid.append('\0').append(char(sizeBytes == 4 ? 1 : 0)).append(char(tiles.height() - 1)).append(char(tiles.width() - 1));
    appendBig(appendBig(grid, quint32(output.width()), sizeBytes), quint32(output.height()), sizeBytes);

    // Items: the grid 1, the tiles 2..count+1, the EXIF block count+2.
    const quint32 exifId = quint32(count + 2);
    // Runs twice: first with 0 to learn the box's length, then with the real start of the data.
    // This works because offsets take four bytes whatever their value, so the length stays the
    // same.
    auto meta = [&](quint32 dataStart) {
        QByteArray hdlr;
        appendBig(hdlr, 0, 4).append("pict", 4);
        appendBig(appendBig(appendBig(hdlr, 0, 4), 0, 4), 0, 4).append('\0');
        QByteArray pitm;
        appendBig(pitm, 1, 2);
        QByteArray infos, dimg, associations, locations;
        auto info = [&](quint32 id, const char* type, int flags) {
            QByteArray e;
            appendBig(appendBig(e, id, 2), 0, 2).append(type, 4).append('\0');
            infos += fullBox("infe", 2, flags, e);
        };
        auto location = [&](quint32 id, quint32 offset, quint32 length, int method = 0) {
            // An iloc version 1 entry: id, construction method, data reference 0 (this file) and
            // one extent. Method 0 counts the offset from the file's start, method 1 from the
            // start of the idat content.
            appendBig(appendBig(appendBig(appendBig(locations, id, 2), quint32(method), 2), 0, 2), 1, 2);
            appendBig(appendBig(locations, offset, 4), length, 4);
        };
        const quint32 codedAt = dataStart + quint32(gridInIdat ? 0 : grid.size());
        const quint32 exifAt = codedAt + quint32(coded.size());
        info(1, "grid", 0);
        location(1, gridInIdat ? 0 : dataStart, quint32(grid.size()), gridInIdat ? 1 : 0);
        appendBig(appendBig(dimg, 1, 2), quint32(count), 2);
        // One property, number 3. The numbers are 1-based places in the ipco below: hvcC, the
        // tiles' ispe, the grid's ispe.
        appendBig(associations, 1, 2).append(char(1)).append(char(3));
        for (int i = 0; i < count; ++i) {
            const quint32 id = quint32(i + 2);
            info(id, "hvc1", 1);
            location(id, codedAt, quint32(coded.size()));
            appendBig(dimg, id, 2);
            // 0x81 is property 1, the decoder configuration, with the top bit marking it
            // essential; 2 is the tiles' ispe.
            appendBig(associations, id, 2).append(char(2)).append(char(0x81)).append(char(2));
        }
        QByteArray references = box("dimg", dimg);
        if (withExif) {
            info(exifId, "Exif", 0);
            location(exifId, exifAt, quint32(exif.size()));
            QByteArray cdsc;
            appendBig(appendBig(appendBig(cdsc, exifId, 2), 1, 2), 1, 2);
            references += box("cdsc", cdsc);
        }
        QByteArray iinf, ipma, iloc, ispeTile, ispeGrid;
        appendBig(iinf, quint32(count + 1 + (withExif ? 1 : 0)), 2).append(infos);
        appendBig(ipma, quint32(count + 1), 4).append(associations);
        // 0x44 gives offsets and lengths four bytes each, as location writes them; the zero byte
        // means no base offset and no extent index.
        iloc.append(char(0x44)).append(char(0));
        appendBig(iloc, quint32(count + 1 + (withExif ? 1 : 0)), 2).append(locations);
        appendBig(appendBig(ispeTile, quint32(tileSize.width()), 4), quint32(tileSize.height()), 4);
        appendBig(appendBig(ispeGrid, quint32(tiles.width() * tileSize.width()), 4),
                  quint32(tiles.height() * tileSize.height()), 4);
        const QByteArray ipco = box("ipco", hvcC + fullBox("ispe", 0, 0, ispeTile) + fullBox("ispe", 0, 0, ispeGrid));
        return fullBox("meta", 0, 0,
                       fullBox("hdlr", 0, 0, hdlr) + fullBox("pitm", 0, 0, pitm) + fullBox("iinf", 0, 0, iinf) +
                           fullBox("iref", 0, 0, references) + box("iprp", ipco + fullBox("ipma", 0, 0, ipma)) +
                           fullBox("iloc", 1, 0, iloc) + (gridInIdat ? box("idat", grid) : QByteArray()));
    };
    QByteArray ftyp("heic", 4);
    appendBig(ftyp, 0, 4).append("mif1heic", 8);
    const QByteArray head = box("ftyp", ftyp);
    const quint32 dataStart = quint32(head.size() + meta(0).size() + 8);
    const QByteArray file = head + meta(dataStart) + box("mdat", (gridInIdat ? QByteArray() : grid) + coded + exif);
    QFile out(path);
    return out.open(QIODevice::WriteOnly | QIODevice::Truncate) && out.write(file) == file.size();
}

// Points the irot and imir associations of the non-primary items at those items' ispe property.
// One byte replaces another, so no box size or file offset changes. With nothing to replace it
// returns false and leaves the file as it was.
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
    // The loop below reads two-byte item ids and one-byte associations, the layout of version 0
    // with flag bit 0 clear; other layouts are refused.
    if (!ipco || !ipma || d[ipma->contentStart] != 0 || (d[ipma->contentStart + 3] & 1)) return false;
    const std::vector<Box> properties = boxesIn(d, ipco->contentStart, ipco->end);
    auto typeOf = [&](int index) { return index >= 1 && index <= int(properties.size()) ? properties[index - 1].type : ""; };
    bool dropped = false;
    std::size_t p = ipma->contentStart + 8;
    for (std::uint64_t n = bigEndian(&d[ipma->contentStart + 4], 4); n > 0; --n) {
        const auto item = std::uint32_t(bigEndian(&d[p], 2));
        const int count = d[p + 2];
        p += 3;
        // Looked up in a pass of its own, since ispe may stand after the transform in the list. 0
        // means none, and the item is then left alone.
        int ispe = 0;
        for (int i = 0; i < count; ++i)
            if (std::strcmp(typeOf(d[p + i] & 0x7f), "ispe") == 0) ispe = d[p + i] & 0x7f;
        for (int i = 0; i < count; ++i) {
            const char* type = typeOf(d[p + i] & 0x7f);
            if (item != primary && ispe && (std::strcmp(type, "irot") == 0 || std::strcmp(type, "imir") == 0)) {
                // With ispe as property 2 and irot as property 4, the list 81 02 84 becomes 81 02
                // 02; the essential bit goes too.
                bytes[qsizetype(p) + i] = char(ispe);
                dropped = true;
            }
        }
        p += std::size_t(count);
    }
    return dropped && file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

namespace {

// The bits of an RBSP, read and written most significant first.
struct Bits {
    std::vector<bool> bits;
    std::size_t at = 0;

    std::uint32_t read(int n) {
        std::uint32_t v = 0;
        for (int i = 0; i < n && at < bits.size(); ++i) v = (v << 1) | std::uint32_t(bits[at++]);
        return v;
    }
    // An Exp-Golomb number: n zeros, a one, then n more bits. 00101 has two zeros and ends in 01,
    // so it is 3 + 1 = 4; putUe writes 4 back as the same bits.
    std::uint32_t ue() {
        int zeros = 0;
        while (at < bits.size() && !bits[at++]) ++zeros;
        return (1u << zeros) - 1 + read(zeros);
    }
    void put(std::uint32_t v, int n) {
        for (int i = n - 1; i >= 0; --i) bits.push_back((v >> i) & 1);
    }
    void putUe(std::uint32_t v) {
        int n = 0;
        while ((v + 1) >> (n + 1)) ++n;
        put(0, n);
        put(v + 1, n + 1);
    }
};

// An HEVC SPS unit (header included) coding another picture size: its size fields rewritten,
// everything else as it was. Empty when it is not one this reads (sub-layers).
QByteArray spsCoding(const QByteArray& sps, QSize coded) {
    Bits in;
    // Leaves out the two header bytes and any 3 stuffed in after two zeros, which would put the
    // bit positions off.
    for (qsizetype i = 2, zeros = 0; i < sps.size(); ++i) {
        const auto byte = uchar(sps[i]);
        if (byte == 3 && zeros >= 2) {
            zeros = 0;
            continue;
        }
        zeros = byte == 0 ? zeros + 1 : 0;
        in.put(byte, 8);
    }
    in.read(4);
    // With sub-layers the part before the size varies in length, so the fixed 96 bits below would
    // miss it.
    if (in.read(3) != 0) return {};
    in.read(1 + 96);
    in.ue();
    if (in.ue() == 3) in.read(1);
    const std::size_t sizeAt = in.at;
    in.ue();
    in.ue();
    Bits out;
    // The new size codes may be longer or shorter than the old ones, so the bits behind them are
    // appended anew, not patched in place.
    out.bits.assign(in.bits.begin(), in.bits.begin() + std::ptrdiff_t(sizeAt));
    out.putUe(quint32(coded.width()));
    out.putUe(quint32(coded.height()));
    std::size_t end = in.bits.size();
    while (end > in.at && !in.bits[end - 1]) --end;  // the alignment after the stop bit
    out.bits.insert(out.bits.end(), in.bits.begin() + std::ptrdiff_t(in.at), in.bits.begin() + std::ptrdiff_t(end));
    while (out.bits.size() % 8) out.bits.push_back(false);
    QByteArray nal = sps.left(2);
    int zeros = 0;
    for (std::size_t i = 0; i < out.bits.size(); i += 8) {
        out.at = i;
        const auto byte = uchar(out.read(8));
        // Stuffs again: 00 00 01 becomes 00 00 03 01, so that no start code appears inside the
        // unit.
        if (zeros >= 2 && byte <= 3) {
            nal.append('\3');
            zeros = 0;
        }
        nal.append(char(byte));
        zeros = byte == 0 ? zeros + 1 : 0;
    }
    return nal;
}

void addBigEndian(QByteArray& bytes, qsizetype at, int size, quint64 add) {
    quint64 v = 0;
    for (int i = 0; i < size; ++i) v = (v << 8) | uchar(bytes[at + i]);
    putBigEndian(bytes, at, quint32(v + add), size);
}

}  // namespace

// Adds a copy of the file's first SPS that states another size, either in the hvcC or, with
// inStream, ahead of the primary picture's coded data. Positions come from `d`, the file as it
// was, while fields are patched in `bytes`; the insert has to come last, since those positions no
// longer fit after it.
bool hideLargerSps(const QString& path, QSize coded, bool inStream) {
    QByteArray bytes = readAll(path);
    const std::vector<unsigned char> d(bytes.begin(), bytes.end());
    const std::vector<Box> top = boxesIn(d, 0, d.size());
    const Box* meta = childOf(top, "meta");
    if (!meta) return false;
    const Box metaBox = *meta;
    const std::vector<Box> inMeta = boxesIn(d, metaBox.contentStart + 4, metaBox.end);
    const Box *iprp = childOf(inMeta, "iprp"), *iloc = childOf(inMeta, "iloc");
    if (!iprp || !iloc) return false;
    const std::vector<Box> inIprp = boxesIn(d, iprp->contentStart, iprp->end);
    const Box* ipco = childOf(inIprp, "ipco");
    if (!ipco) return false;
    const std::vector<Box> properties = boxesIn(d, ipco->contentStart, ipco->end);
    const Box* hvcC = childOf(properties, "hvcC");
    if (!hvcC || hvcC->end - hvcC->contentStart < 23) return false;
    // The arrays: the SPS to copy, the PPS, and where the first PPS array starts.
    QByteArray sps, pps;
    std::size_t ppsAt = hvcC->end;
    std::size_t p = hvcC->contentStart + 23;
    for (int arrays = d[hvcC->contentStart + 22]; arrays > 0 && p + 3 <= hvcC->end; --arrays) {
        // The low six bits are the unit type, 33 for an SPS and 34 for a PPS. Two count bytes
        // follow, then each unit behind its own two-byte length.
        const int type = d[p] & 0x3f;
        if (type == 34 && ppsAt == hvcC->end) ppsAt = p;
        std::size_t units = bigEndian(&d[p + 1], 2);
        p += 3;
        for (; units > 0 && p + 2 <= hvcC->end; --units) {
            const std::size_t length = bigEndian(&d[p], 2);
            if (type == 33 && sps.isEmpty()) sps = bytes.mid(qsizetype(p + 2), qsizetype(length));
            if (type == 34 && pps.isEmpty()) pps = bytes.mid(qsizetype(p + 2), qsizetype(length));
            p += 2 + length;
        }
    }
    const QByteArray hidden = spsCoding(sps, coded);
    if (hidden.isEmpty() || pps.isEmpty()) return false;
    const std::map<std::uint32_t, ItemLocation> locations = itemLocations(d, *iloc);
    // Moves the data from `at` on by `grow` bytes, and the extents that lie there with it.
    const auto moveData = [&](std::uint64_t at, quint64 grow) {
        for (const auto& [id, location] : locations) {
            // Only method 0 counts from the file's start, so the other items' offsets need no
            // change.
            if (location.method != 0 || location.extents.empty()) continue;
            // Raising the base moves all of the item's extents at once; raising them singly as
            // well would move them twice.
            if (location.baseSize && location.extents.front().offset >= at) {
                addBigEndian(bytes, qsizetype(location.baseAt), location.baseSize, grow);
                continue;
            }
            for (const ItemExtent& e : location.extents)
                if (e.offset >= at && e.offsetSize) addBigEndian(bytes, qsizetype(e.offsetAt), e.offsetSize, grow);
        }
    };
    if (inStream) {
        // At the head of the primary picture's data (a grid's first tile's, and so of every tile
        // that shares it), each unit after its length, with the PPS again so that the picture
        // refers to the new SPS.
        const Box* pitm = childOf(inMeta, "pitm");
        const Box* mdat = childOf(top, "mdat");
        if (!pitm || !mdat) return false;
        const std::map<std::uint32_t, HeifItem> items = readHeifItems(path);
        auto picture = std::uint32_t(bigEndian(&d[pitm->contentStart + 4], 2));
        if (const auto grid = items.find(picture); grid != items.end() && !grid->second.tiles.empty())
            picture = grid->second.tiles.front();
        const auto where = locations.find(picture);
        if (where == locations.end() || where->second.extents.empty()) return false;
        const ItemExtent first = where->second.extents.front();
        if (first.offset < mdat->contentStart || first.offset > d.size()) return false;
        QByteArray units;
        appendBig(units, quint32(hidden.size()), 4).append(hidden);
        appendBig(units, quint32(pps.size()), 4).append(pps);
        // The + 1 leaves extents that begin exactly here in place, so that they take in the new
        // units, and moves the later ones. With 80 bytes inserted at 1000, an extent of 500 there
        // keeps its offset and grows to 580, while one at 1500 moves to 1580.
        moveData(first.offset + 1, quint64(units.size()));
        for (const auto& [id, location] : locations)
            for (const ItemExtent& e : location.extents)
                if (location.method == 0 && e.offset == first.offset && e.lengthSize)
                    addBigEndian(bytes, qsizetype(e.lengthAt), e.lengthSize, quint64(units.size()));
        addBigEndian(bytes, qsizetype(mdat->contentStart - 8), 4, quint64(units.size()));
        bytes.insert(qsizetype(first.offset), units);
        return writeAll(path, bytes);
    }
    QByteArray array;
    // The array is labelled 34, PPS, with the completeness bit on top, though its unit is an SPS:
    // a reader that goes by array types alone does not see it.
    array.append(char(0x80 | 34));
    appendBig(appendBig(array, 1, 2), quint32(hidden.size()), 2).append(hidden);
    // The data behind the 'meta' box moves by as much as it grows.
    moveData(metaBox.end, quint64(array.size()));
    bytes[qsizetype(hvcC->contentStart + 22)] = char(d[hvcC->contentStart + 22] + 1);
    // The array sits inside all four nested boxes, so each size grows by its length; a 40-byte
    // unit makes that 1 + 2 + 2 + 40 = 45.
    for (const Box* b : {&metaBox, iprp, ipco, hvcC})
        addBigEndian(bytes, qsizetype(b->contentStart - 8), 4, quint64(array.size()));
    // Ahead of the first PPS array, so that the SPS is met before that PPS.
    bytes.insert(qsizetype(ppsAt), array);
    return writeAll(path, bytes);
}

namespace {

// Entropy-coded bits, a 0xFF byte followed by a stuffed zero; the last byte padded with ones.
struct ScanWriter {
    QByteArray bytes;
    quint32 acc = 0;
    int count = 0;
    void put(quint32 v, int n) {
        for (int i = n - 1; i >= 0; --i) {
            acc = (acc << 1) | ((v >> i) & 1);
            if (++count == 8) flushByte();
        }
    }
    void flushByte() {
        bytes.append(char(acc & 0xff));
        if ((acc & 0xff) == 0xff) bytes.append('\0');
        acc = 0;
        count = 0;
    }
    QByteArray finish() {
        while (count) put(1, 1);
        return std::exchange(bytes, {});
    }
};

QByteArray segment(int marker, const QByteArray& content) {
    QByteArray s;
    s.append(char(0xff)).append(char(marker));
    return appendBig(s, quint32(content.size() + 2), 2).append(content);
}

}  // namespace

// Writes a progressive grey JPEG of 1 + 63 * 14 = 883 scans: one for the DC values, then for each
// AC coefficient a first scan and 13 refinements. The coefficients are all zero, so end-of-band
// runs cover an AC scan in few bytes.
bool makeManyScanJpeg(const QString& path, QSize size) {
    const quint32 blocks = quint32((size.width() + 7) / 8) * quint32((size.height() + 7) / 8);
    // The single AC code cannot state a run below 16384 blocks, which is 128 * 128 or a picture of
    // 1024 by 1024 pixels.
    if (blocks < 16384 || size.width() > 0xffff || size.height() > 0xffff) return false;
    QByteArray file("\xff\xd8", 2);
    file += segment(0xdb, QByteArray(1, '\0') + QByteArray(64, '\1'));
    QByteArray frame(1, '\x08');
    appendBig(appendBig(frame, quint32(size.height()), 2), quint32(size.width()), 2);
    frame.append("\x01\x01\x11\x00", 4);
    file += segment(0xc2, frame);
    // One code each, "0": DC difference 0, and an end-of-band run of 2^14 and more blocks.
    const QByteArray oneCode = QByteArray(1, '\1') + QByteArray(15, '\0');
    file += segment(0xc4, QByteArray(1, '\x00') + oneCode + QByteArray(1, '\x00'));
    // Symbol 0xe0 is an end-of-band run of 16384 blocks plus the number in the next 14 bits.
    file += segment(0xc4, QByteArray(1, '\x10') + oneCode + QByteArray(1, '\xe0'));
    const auto scan = [&](int first, int last, int high, int low) {
        QByteArray header("\x01\x01\x00", 3);
        header.append(char(first)).append(char(last)).append(char(high << 4 | low));
        file += segment(0xda, header);
        ScanWriter data;
        if (last == 0) {
            for (quint32 b = 0; b < blocks; ++b) data.put(0, 1);
        } else {
            // Runs of 16384 to 32767 blocks, the last one too.
            for (quint32 left = blocks; left > 0;) {
                // Keeps the rest from falling below 16384, which has no code. From 40000 a full
                // run would leave 7233, so 23616 is taken and then 16384.
                const quint32 run = left <= 32767 ? left : left - 32767 < 16384 ? left - 16384 : 32767;
                data.put(0, 1);
                data.put(run - 16384, 14);
                left -= run;
            }
        }
        file += data.finish();
    };
    scan(0, 0, 0, 0);
    for (int k = 1; k < 64; ++k) {
        // The first scan leaves out the low 13 bits; each refinement then adds one, down to bit 0.
        scan(k, k, 0, 13);
        for (int bit = 13; bit > 0; --bit) scan(k, k, bit, bit - 1);
    }
    file.append("\xff\xd9", 2);
    return writeAll(path, file);
}

// Orientation uses the EXIF numbers; 3, 6 and 8 are turned back before encoding, while another
// value is stored unturned. A thumbnailSize of 0 or less adds no thumbnail.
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

// Tells HEIF from JPEG by the ftyp at byte 4; `only` has no effect on a JPEG. Just the size fields
// change, the coded picture stays.
bool claimPixelSize(const QString& path, QSize claimed, int only) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return false;
    QByteArray bytes = file.readAll();
    file.close();
    const bool heif = bytes.mid(4, 4) == "ftyp";
    // Returns before the truncating open, so a file without size fields stays as it was.
    if (!(heif ? claimHeifSize(bytes, claimed, only) : claimJpegSize(bytes, claimed))) return false;
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

bool setItemLength(const QString& path, std::uint32_t item, quint64 length) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return false;
    QByteArray bytes = file.readAll();
    file.close();
    const std::vector<unsigned char> d(bytes.begin(), bytes.end());
    const std::vector<Box> top = boxesIn(d, 0, d.size());
    const Box* meta = childOf(top, "meta");
    if (!meta) return false;
    const std::vector<Box> inMeta = boxesIn(d, meta->contentStart + 4, meta->end);
    const Box* iloc = childOf(inMeta, "iloc");
    if (!iloc) return false;
    const auto locations = itemLocations(d, *iloc);
    const auto it = locations.find(item);
    if (it == locations.end() || it->second.extents.empty()) return false;
    const ItemExtent& e = it->second.extents.front();
    // A length too large for the field is refused: 70000 >> 16 is 1, so it does not fit two bytes.
    // Eight-byte fields skip the test because a shift by 64 is undefined.
    if (e.lengthSize < 8 && length >> (8 * e.lengthSize)) return false;
    for (int i = 0; i < e.lengthSize; ++i)
        bytes[qsizetype(e.lengthAt) + i] = char((length >> (8 * (e.lengthSize - 1 - i))) & 0xff);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

}  // namespace fixtures
