#include "platform/imagepicture.h"

#include "platform/decodebudget.h"
#include "platform/exiv2support.h"
#include "platform/filetimes.h"
#include "platform/heifboxes.h"
#include "platform/hevcdecoder.h"
#include "platform/imagesource.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QTransform>
#include "platform/heifapi.h"
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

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

// How a JPEG is coded, from its frame header and its scan headers.
struct JpegFrame {
    QSize size;
    bool coefficientsKept = false;  // progressive or one scan per component: decoded whole in memory
    qint64 coefficientBytes = 0;
    qint64 scanBlocks = 0;  // the blocks every scan covers, added up: the decoder walks them all
};

// The bytes of a device read through a buffer of its own.
class JpegBytes {
public:
    explicit JpegBytes(QIODevice& device) : device_(device) {}
    int get() { return at_ < buffer_.size() || fill() ? uchar(buffer_[at_++]) : -1; }
    bool skip(qint64 n) {
        while (n > 0) {
            if (at_ == buffer_.size() && !fill()) return false;
            const qint64 step = std::min<qint64>(n, buffer_.size() - at_);
            at_ += step;
            n -= step;
        }
        return true;
    }
    // The next marker as libjpeg finds it, past any bytes before it (entropy-coded data, or
    // garbage it warns about), its fill bytes, stuffed zeros and restart markers; -1 at the end.
    int nextMarker() {
        for (;;) {
            for (;;) {
                const auto* from = reinterpret_cast<const unsigned char*>(buffer_.constData()) + at_;
                if (const void* ff = std::memchr(from, 0xFF, std::size_t(buffer_.size() - at_))) {
                    at_ += static_cast<const unsigned char*>(ff) - from + 1;
                    break;
                }
                at_ = buffer_.size();
                if (!fill()) return -1;
            }
            int marker = get();
            while (marker == 0xFF) marker = get();
            if (marker != 0x00 && marker != 0x01 && !(marker >= 0xD0 && marker <= 0xD7)) return marker;
        }
    }

private:
    bool fill() {
        buffer_ = device_.read(1 << 16);
        at_ = 0;
        return !buffer_.isEmpty();
    }
    QIODevice& device_;
    QByteArray buffer_;
    qsizetype at_ = 0;
};

// Walks the file's markers as libjpeg reads them, to its end or its EOI. Only sequential
// and progressive Huffman or arithmetic frames with a scan are taken; anything else is no frame.
std::optional<JpegFrame> jpegFrameOf(QIODevice& device) {
    JpegBytes bytes(device);
    if (bytes.get() != 0xFF || bytes.get() != 0xD8) return std::nullopt;
    std::optional<JpegFrame> frame;
    bool scanned = false;
    std::vector<std::pair<int, qint64>> componentBlocks;  // by id
    // A Huffman-coded sequential scan spends two bits at least on each block it covers, so its
    // work is bound by the file's size; only progressive or arithmetic scans are walked to the end.
    bool walkAllScans = false;
    for (int marker; (marker = bytes.nextMarker()) >= 0 && marker != 0xD9 && marker != 0xD8;) {
        const int high = bytes.get(), low = bytes.get();
        if (low < 0 || (high << 8 | low) < 2) break;
        const qint64 length = high << 8 | low;
        if (marker != 0xDA && (marker < 0xC0 || marker > 0xCF)) {
            if (!bytes.skip(length - 2)) break;
            continue;
        }
        QByteArray segment(length - 2, '\0');
        for (char& c : segment) {
            const int b = bytes.get();
            if (b < 0) return scanned ? frame : std::nullopt;
            c = char(b);
        }
        const auto* c = reinterpret_cast<const unsigned char*>(segment.constData());
        if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC) {
            const int type = marker & 0x0F;
            if (frame || segment.size() < 6 || (type != 0 && type != 1 && type != 2 && type != 9 && type != 10))
                return std::nullopt;
            const int components = c[5];
            if (components < 1 || segment.size() < 6 + 3 * components) return std::nullopt;
            JpegFrame f;
            f.size = QSize(int(bigEndian(c + 3, 2)), int(bigEndian(c + 1, 2)));
            f.coefficientsKept = type == 2 || type == 10;
            walkAllScans = type != 0 && type != 1;
            int hMax = 1, vMax = 1;
            for (int i = 0; i < components; ++i) {
                hMax = std::max(hMax, c[7 + 3 * i] >> 4);
                vMax = std::max(vMax, c[7 + 3 * i] & 15);
            }
            const qint64 mcuColumns = (f.size.width() + 8 * hMax - 1) / (8 * hMax);
            const qint64 mcuRows = (f.size.height() + 8 * vMax - 1) / (8 * vMax);
            for (int i = 0; i < components; ++i) {
                const qint64 blocks = mcuColumns * (c[7 + 3 * i] >> 4) * mcuRows * (c[7 + 3 * i] & 15);
                componentBlocks.emplace_back(c[6 + 3 * i], blocks);
                f.coefficientBytes += blocks * 128;
            }
            frame = f;
        } else if (marker == 0xDA) {
            if (!frame || segment.isEmpty() || segment.size() < 1 + 2 * c[0]) return std::nullopt;
            if (!scanned && c[0] < int(componentBlocks.size())) frame->coefficientsKept = true;
            scanned = true;
            for (int i = 0; i < c[0]; ++i)
                for (const auto& [id, blocks] : componentBlocks)
                    if (id == c[1 + 2 * i]) frame->scanBlocks += blocks;
            if (!walkAllScans) return frame;
        }
    }
    return scanned ? frame : std::nullopt;
}

// The most blocks the scans of a JPEG may cover together: a progressive photo's scans cover
// its blocks about ten times, and every nearly empty scan costs the decoder a walk over them all.
constexpr qint64 kMaxScanBlocks = 48'000'000;

// The bytes a pixel of the format takes, and those of the copy smooth scaling makes of a
// picture it does not scale as it is.
qint64 bytesPerPixel(QImage::Format format) {
    return format == QImage::Format_Invalid ? 8 : std::max(1, QImage::toPixelFormat(format).bitsPerPixel() / 8);
}
qint64 scalingCopyBytesPerPixel(QImage::Format format) {
    switch (format) {
        case QImage::Format_RGB32:
        case QImage::Format_ARGB32_Premultiplied:
        case QImage::Format_RGBX8888:
        case QImage::Format_RGBA8888_Premultiplied:
        case QImage::Format_RGBX64:
        case QImage::Format_RGBA64_Premultiplied: return 0;
        case QImage::Format_RGBA64:
        case QImage::Format_Grayscale16:
        case QImage::Format_Invalid: return 8;
        default: return 4;
    }
}

// The bytes a decode through Qt's reader takes: the picture in the format the reader decodes
// to, at the size libjpeg scales to (an eighth at most) or whole (a PNG twice: its reader holds
// one more copy while it decodes), the copy smooth scaling makes of it where it is scaled
// afterwards, and the wanted size; the whole coefficient buffer when libjpeg keeps it. Nothing
// for a JPEG that cannot be taken.
qint64 qtDecodeBytes(const std::optional<JpegFrame>& jpeg, bool isJpeg, QImage::Format format, QSize stored,
                     QSize target) {
    const qint64 wantedBytes = qint64(target.width()) * target.height() * 4 * 2;
    if (isJpeg && !jpeg) return 0;
    int scale = 1;
    while (isJpeg && scale < 8 && stored.width() / (scale * 2) >= target.width() &&
           stored.height() / (scale * 2) >= target.height())
        scale *= 2;
    const QSize decoded = isJpeg ? QSize(stored.width() / scale + 1, stored.height() / scale + 1) : stored;
    const qint64 pixels = qint64(decoded.width()) * decoded.height();
    const qint64 copyBytes = decoded != target ? pixels * scalingCopyBytesPerPixel(format) : 0;
    return pixels * bytesPerPixel(format) * (isJpeg ? 1 : 2) + copyBytes + wantedBytes +
           (jpeg && jpeg->coefficientsKept ? jpeg->coefficientBytes : 0) + (1 << 20);
}

// A photo file whose reads fail once its decode is no longer wanted (decodeWantedHere): libjpeg
// then takes the rest of its data as missing, which costs little more, and what it made is not
// the picture.
class WantedFile : public QIODevice {
public:
    explicit WantedFile(const QString& path) : file_(path), wanted_(decodeWantedHere()) {}
    bool openToRead() { return file_.open(QIODevice::ReadOnly) && QIODevice::open(QIODevice::ReadOnly | QIODevice::Unbuffered); }
    bool cut() const { return cut_; }
    qint64 size() const override { return file_.size(); }
    bool seek(qint64 pos) override { return QIODevice::seek(pos) && file_.seek(pos); }

protected:
    qint64 readData(char* data, qint64 max) override {
        cut_ = cut_ || (wanted_ && !wanted_());
        return cut_ ? -1 : file_.read(data, max);
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    QFile file_;
    std::function<bool()> wanted_;
    bool cut_ = false;
};

// Decodes through Qt's reader straight at the wanted size (JPEG scales while it decodes). The
// header is read apart from the reader, from `header`, which holds the same bytes.
QImage readScaled(QImageReader& reader, QIODevice& header, const DecodeSize& size, qint64 share) {
    raiseAllocationLimit();
    reader.setAutoTransform(false);
    const QSize stored = reader.size();
    if (!isDecodableSize(stored)) return {};
    const QSize target = wanted(size, stored);
    if (target.isEmpty()) return {};
    // Only what the photo check lets in; whatever the file is named.
    const bool isJpeg = reader.format() == "jpeg";
    if (!isJpeg && reader.format() != "png") return {};
    const std::optional<JpegFrame> jpeg = isJpeg ? jpegFrameOf(header) : std::nullopt;
    if (jpeg && ((jpeg->coefficientsKept && qint64(stored.width()) * stored.height() > kMaxProgressivePixels) ||
                 jpeg->scanBlocks > kMaxScanBlocks))
        return {};
    const DecodeReservation reservation(qtDecodeBytes(jpeg, isJpeg, reader.imageFormat(), stored, target), share);
    if (!reservation.granted()) return {};
    if (target != stored) reader.setScaledSize(target);
    QImage image = reader.read();
    if (!image.isNull() && image.size() != target)
        image = image.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return image;
}

struct HeifContext {
    heif_context* ctx = heifApi() ? heifApi()->heif_context_alloc() : nullptr;
    heif_image_handle* primary = nullptr;
    heif_item_id primaryId = 0;
    std::optional<OwnHevcDecoder> decoder;  // until the context is freed
    explicit HeifContext(const QString& path) {
        if (heifApi()->heif_context_read_from_file(ctx, QFile::encodeName(path).constData(), nullptr).code != heif_error_Ok ||
            heifApi()->heif_context_get_primary_image_ID(ctx, &primaryId).code != heif_error_Ok ||
            heifApi()->heif_context_get_primary_image_handle(ctx, &primary).code != heif_error_Ok)
            primary = nullptr;
    }
    ~HeifContext() {
        if (primary) heifApi()->heif_image_handle_release(primary);
        heifApi()->heif_context_free(ctx);
    }
    HeifContext(const HeifContext&) = delete;
    HeifContext& operator=(const HeifContext&) = delete;
};

// HEVC codes a picture in whole coding blocks, so its coded size may pass the declared one a little.
constexpr int kCodingSlack = 64;
// A phone's 48-megapixel photo is a grid of 192 tiles.
constexpr std::size_t kMaxGridTiles = 512;

bool codedWithin(QSize coded, QSize declared) {
    return coded.width() <= qint64(declared.width()) + kCodingSlack &&
           coded.height() <= qint64(declared.height()) + kCodingSlack;
}

// Some writers (libheif 1.15 among them) declare a turned picture's size turned.
bool codedAsDeclared(const HeifItem& item) {
    return !item.declared.isEmpty() && !item.coded.isEmpty() &&
           (codedWithin(item.coded, item.declared) || codedWithin(item.coded, item.declared.transposed()));
}

// The widest and tallest picture that decoding the item may code: libheif decodes each coded
// picture at the size its own stream says and each grid at the size its data says, whatever the
// file declares, so any HEVC picture or grid of the file that codes more than it declares
// refuses the file, and only HEVC pictures and grids of them are decoded. Empty when the item
// cannot be decoded safely.
QSize mostCodedOf(const std::map<std::uint32_t, HeifItem>& items, heif_item_id id) {
    for (const auto& [i, item] : items)
        if ((item.type == "hvc1" || item.type == "grid") && !codedAsDeclared(item)) return {};
    const auto it = items.find(id);
    if (it == items.end()) return {};
    if (it->second.type == "hvc1") return it->second.coded;
    if (it->second.type != "grid" || it->second.tiles.empty() || it->second.tiles.size() > kMaxGridTiles) return {};
    QSize most;
    for (std::uint32_t tile : it->second.tiles) {
        const auto t = items.find(tile);
        if (t == items.end() || t->second.type != "hvc1") return {};
        most = most.expandedTo(t->second.coded);
    }
    return most;
}

// The bytes decoding the item takes: its coded pictures (none larger than `mostCoded`), the
// picture they make (planar RGB when it is reduced from its planes, else planes and interleaved
// RGBA) and the picture handed on. A single picture's planar RGB is made once its coded picture
// is decoded, from one copy of it.
qint64 heifDecodeBytes(heif_image_handle* handle, QSize mostCoded, bool tiled, QSize target, bool fromPlanes) {
    // A grid's tiles are decoded on several threads at once.
    const qint64 codedPixels = qint64(mostCoded.width()) * mostCoded.height() * (tiled ? 8 : 1);
    const qint64 pixels = qint64(heifApi()->heif_image_handle_get_width(handle)) * heifApi()->heif_image_handle_get_height(handle);
    const qint64 sampleBytes = heifApi()->heif_image_handle_get_luma_bits_per_pixel(handle) > 8 ? 2 : 1;
    const qint64 planeBytes = 2 * sampleBytes, codedBytes = codedPixels * planeBytes;
    const qint64 rgbBytes = pixels * sampleBytes * 3;
    const qint64 decodeBytes = !fromPlanes ? 2 * codedBytes + pixels * (planeBytes + 4)
                               : tiled     ? 2 * codedBytes + rgbBytes
                                           : std::max(2 * codedBytes, codedBytes + rgbBytes);
    return decodeBytes + qint64(target.width()) * target.height() * 4 + (4 << 20);
}

// A plane averaged down to the target size: each target pixel is the mean of the samples under it.
// This costs a good part of a large picture's decode, so it stops (empty) once `stillWanted` says
// the picture is no longer wanted.
std::vector<float> boxAveraged(const heif_image* image, heif_channel channel, QSize target,
                               const std::function<bool()>& stillWanted) {
    const int width = heifApi()->heif_image_get_width(image, channel), height = heifApi()->heif_image_get_height(image, channel);
    const bool wide = heifApi()->heif_image_get_bits_per_pixel_range(image, channel) > 8;
    int stride = 0;
    const uint8_t* data = heifApi()->heif_image_get_plane_readonly(image, channel, &stride);
    if (!data || width < target.width() || height < target.height()) return {};
    std::vector<int> left(size_t(target.width()) + 1);
    for (int x = 0; x <= target.width(); ++x) left[size_t(x)] = int(qint64(x) * width / target.width());
    std::vector<float> out(size_t(target.width()) * size_t(target.height()));
    std::vector<double> sums(size_t(target.width()));
    for (int ty = 0; ty < target.height(); ++ty) {
        if (stillWanted && !stillWanted()) return {};
        const int top = int(qint64(ty) * height / target.height()), bottom = int(qint64(ty + 1) * height / target.height());
        std::fill(sums.begin(), sums.end(), 0.0);
        for (int y = top; y < bottom; ++y) {
            const uint8_t* row = data + qint64(y) * stride;
            for (int tx = 0; tx < target.width(); ++tx) {
                std::uint32_t sum = 0;
                for (int x = left[size_t(tx)]; x < left[size_t(tx) + 1]; ++x)
                    sum += wide ? reinterpret_cast<const uint16_t*>(row)[x] : row[x];
                sums[size_t(tx)] += sum;
            }
        }
        for (int tx = 0; tx < target.width(); ++tx)
            out[size_t(ty) * size_t(target.width()) + size_t(tx)] =
                float(sums[size_t(tx)] / (double(bottom - top) * (left[size_t(tx) + 1] - left[size_t(tx)])));
    }
    return out;
}

// A picture much smaller than the decoded one made straight from its planar RGB, so that the
// full picture is never interleaved. Null when its planes are not ones this reads.
QImage reducedFromPlanes(const heif_image* image, QSize target, const std::function<bool()>& stillWanted) {
    if (heifApi()->heif_image_get_colorspace(image) != heif_colorspace_RGB || heifApi()->heif_image_get_chroma_format(image) != heif_chroma_444)
        return {};
    const std::vector<float> red = boxAveraged(image, heif_channel_R, target, stillWanted);
    const std::vector<float> green = boxAveraged(image, heif_channel_G, target, stillWanted);
    const std::vector<float> blue = boxAveraged(image, heif_channel_B, target, stillWanted);
    if (red.empty() || green.empty() || blue.empty()) return {};
    const double scale = 255.0 / double((1 << std::max(8, heifApi()->heif_image_get_bits_per_pixel_range(image, heif_channel_R))) - 1);
    const auto byte = [scale](float v) { return std::clamp(int(v * scale + 0.5), 0, 255); };
    QImage out(target, QImage::Format_RGB32);
    for (int y = 0; y < target.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < target.width(); ++x) {
            const size_t i = size_t(y) * size_t(target.width()) + size_t(x);
            line[x] = qRgb(byte(red[i]), byte(green[i]), byte(blue[i]));
        }
    }
    return out;
}

// The decoded picture at the wanted size: reduced from its planes, or through interleaved RGBA;
// null once `stillWanted` says it is no longer wanted.
QImage pictureOf(const heif_image* decoded, bool fromPlanes, const DecodeSize& size,
                 const std::function<bool()>& stillWanted) {
    if (stillWanted && !stillWanted()) return {};
    if (fromPlanes) {
        const QSize reduced = wanted(size, QSize(heifApi()->heif_image_get_primary_width(decoded), heifApi()->heif_image_get_primary_height(decoded)));
        return reduced.isEmpty() ? QImage() : reducedFromPlanes(decoded, reduced, stillWanted);
    }
    const int width = heifApi()->heif_image_get_width(decoded, heif_channel_interleaved);
    const int height = heifApi()->heif_image_get_height(decoded, heif_channel_interleaved);
    int stride = 0;
    const uint8_t* data = heifApi()->heif_image_get_plane_readonly(decoded, heif_channel_interleaved, &stride);
    if (!data || width <= 0 || height <= 0) return {};
    const QImage view(data, width, height, stride, QImage::Format_RGBA8888);
    const QSize fitted = wanted(size, view.size());
    if (fitted.isEmpty()) return {};
    return (fitted == view.size() ? view : view.scaled(fitted, Qt::IgnoreAspectRatio, Qt::SmoothTransformation))
        .convertToFormat(QImage::Format_RGB32);
}

// A thumbnail this many times smaller than its picture (each way) shows nothing of the in-loop
// filters, so its picture is decoded without them.
constexpr int kUnfilteredReduction = 4;

// libheif cannot decode at a smaller size, so a picture that claims too much is refused before
// it is decoded. One wanted at half its size or less is reduced from its planes (where they are
// ones reducedFromPlanes reads). The context decodes with our own HEVC decoder, or not at all.
QImage decodeHeif(HeifContext& heif, const std::map<std::uint32_t, HeifItem>& items, heif_item_id id,
                  heif_image_handle* handle, bool applyTransformations, const DecodeSize& size, qint64 share,
                  HevcDecode kind, bool mayReduce = true) {
    const QSize shown(heifApi()->heif_image_handle_get_width(handle), heifApi()->heif_image_handle_get_height(handle));
    if (!isDecodableSize(QSize(heifApi()->heif_image_handle_get_ispe_width(handle), heifApi()->heif_image_handle_get_ispe_height(handle))) ||
        !isDecodableSize(shown))
        return {};
    const QSize target = wanted(size, shown);
    const bool fromPlanes =
        mayReduce && !target.isEmpty() && 2 * target.width() <= shown.width() && 2 * target.height() <= shown.height();
    const QSize mostCoded = mostCodedOf(items, id);
    if (mostCoded.isEmpty()) return {};
    const bool tiled = items.at(id).type == "grid";
    const qint64 bytes = heifDecodeBytes(handle, mostCoded, tiled, target, fromPlanes);
    if (mayReduce) {
        const bool unfiltered = kind == HevcDecode::Thumbnail && fromPlanes &&
                                kUnfilteredReduction * target.width() <= shown.width() &&
                                kUnfilteredReduction * target.height() <= shown.height();
        // The budget's share says how many such decodes run at once.
        const int sideBySide = int(std::clamp<qint64>(share / bytes, 1, thumbnailDecoderCount()));
        heif.decoder.emplace(heif.ctx, handle, unfiltered ? HevcDecode::Thumbnail : HevcDecode::Full, tiled, sideBySide,
                             mostCoded);
    }
    if (!heif.decoder || !heif.decoder->registered()) return {};
    QImage image;
    {
        const DecodeReservation reservation(bytes, share);
        if (!reservation.granted()) return {};
        std::unique_ptr<heif_decoding_options, decltype(heifApi()->heif_decoding_options_free)> options(
            heifApi()->heif_decoding_options_alloc(), heifApi()->heif_decoding_options_free);
        options->ignore_transformations = applyTransformations ? 0 : 1;
        heif_image* decoded = nullptr;
        if (heifApi()->heif_decode_image(handle, &decoded, heif_colorspace_RGB,
                              fromPlanes ? heif_chroma_444 : heif_chroma_interleaved_RGBA, options.get())
                .code != heif_error_Ok)
            return {};
        image = pictureOf(decoded, fromPlanes, size, decodeWantedHere());
        heifApi()->heif_image_release(decoded);
    }
    if (image.isNull() && fromPlanes)
        return decodeHeif(heif, items, id, handle, applyTransformations, size, share, kind, false);
    return image;
}

// The turns and mirrors of an item, in the order its properties list them.
QImage transformedBy(const QImage& image, const HeifItem& item) {
    QImage out = image;
    for (const std::string& t : item.transforms) {
        if (t == "irot" && item.rotation) out = out.transformed(QTransform().rotate(-90.0 * item.rotation));
        if (t == "imir" && item.mirrorAxis >= 0)
            out = out.mirrored(item.mirrorAxis == 0, item.mirrorAxis == 1);
    }
    return out;
}

QImage storedHeifThumbnail(const QString& path, int orientation, int maxPixelSize) {
    HeifContext heif(path);
    if (!heif.primary) return {};
    heif_item_id id = 0;
    if (heifApi()->heif_image_handle_get_list_of_thumbnail_IDs(heif.primary, &id, 1) != 1) return {};
    heif_image_handle* thumb = nullptr;
    if (heifApi()->heif_image_handle_get_thumbnail(heif.primary, id, &thumb).code != heif_error_Ok) return {};
    const std::map<std::uint32_t, HeifItem> items = readHeifItems(path);
    const bool turned = orientation == 0;
    QImage image =
        decodeHeif(heif, items, id, thumb, turned, limitedTo(maxPixelSize), kThumbnailShareBytes, HevcDecode::Thumbnail);
    heifApi()->heif_image_handle_release(thumb);
    // libheif turns a thumbnail by its own boxes only; one that has none shows as its master does.
    const auto master = items.find(heif.primaryId);
    const auto own = items.find(id);
    if (turned && !image.isNull() && master != items.end() && own != items.end() && own->second.transforms.empty())
        image = transformedBy(image, master->second);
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
        QBuffer buffer(&bytes), header(&bytes);
        buffer.open(QIODevice::ReadOnly);
        header.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer, "jpeg");
        return readScaled(reader, header, limitedTo(maxPixelSize), kThumbnailShareBytes);
    } catch (const std::exception&) {
        return {};
    }
}

QImage readPicture(const QString& path, int orientation, const DecodeSize& size, qint64 share, HevcDecode kind) {
    if (!isRegularFile(path)) return {};
    if (looksLikeHeif(path)) {
        HeifContext heif(path);
        return heif.primary ? decodeHeif(heif, readHeifItems(path), heif.primaryId, heif.primary, orientation == 0,
                                         size, share, kind)
                            : QImage();
    }
    WantedFile header(path), picture(path);
    if (!header.openToRead() || !picture.openToRead()) return {};
    QImageReader reader(&picture);
    const QImage image = readScaled(reader, header, size, share);
    return header.cut() || picture.cut() ? QImage() : image;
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
    return readPicture(path, orientation, limitedTo(maxPixelSize), kThumbnailShareBytes, HevcDecode::Thumbnail);
}

QImage readThumbnailImage(const QString& path, int orientation, int maxPixelSize) {
    if (QImage stored = readStoredThumbnail(path, orientation, maxPixelSize); !stored.isNull()) return stored;
    return readThumbnailFromPicture(path, orientation, maxPixelSize);
}

QImage readFirstImage(const QString& path, int orientation, const DecodeSize& size) {
    return readPicture(path, orientation, size, kDecodeBudgetBytes, HevcDecode::Full);
}

QImage turnedImage(const QImage& image, int orientation) {
    switch (orientation) {
        case 6: return image.transformed(QTransform().rotate(90));
        case 8: return image.transformed(QTransform().rotate(270));
        case 3: return image.transformed(QTransform().rotate(180));
        default: return image;
    }
}
