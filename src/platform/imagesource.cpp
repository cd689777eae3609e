#include "platform/imagesource.h"
#include "platform/heifapi.h"

#include "platform/exiv2support.h"
#include "platform/heifboxes.h"
#include "platform/jpegedit.h"
#include "platform/photofile.h"

#include <QFile>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <set>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>
#include <vector>

namespace {

// ---- HEIF: the boxes that say where each item's data lies -------------------------------

// A coded picture's extent in the file, and where 'iloc' gives its length.
struct PictureExtent {
    std::int64_t start, end;
    std::int64_t lengthField;
    int lengthSize;
};

// Item IDs of coded pictures.
std::set<std::uint32_t> pictureItems(const std::vector<unsigned char>& d, const Box& iinf) {
    std::set<std::uint32_t> ids;
    // Only coded pictures: a grid's or an overlay's few bytes describe the image.
    for (const auto& [id, type] : itemTypes(d, iinf))
        if (type == "hvc1" || type == "av01" || type == "jpeg") ids.insert(id);
    return ids;
}

// The file extents of the given items, from 'iloc' read from the file at metaOffset.
std::vector<PictureExtent> itemExtents(const std::vector<unsigned char>& d, std::int64_t metaOffset, const Box& iloc,
                                       const std::set<std::uint32_t>& items) {
    std::vector<PictureExtent> ranges;
    for (const auto& [id, location] : itemLocations(d, iloc)) {
        if (location.method != 0 || !items.count(id)) continue;
        for (const ItemExtent& e : location.extents)
            if (e.length > 1)
                ranges.push_back({std::int64_t(e.offset), std::int64_t(e.offset + e.length),
                                  metaOffset + std::int64_t(e.lengthAt), e.lengthSize});
    }
    return ranges;
}

// Serves libheif the ranges it asks for. libheif 1.15 reads every coded picture whole while it
// interprets the file, though the properties need none of it. This context is never decoded
// from, so it is told each picture extent is one byte long, and that byte is not read: a HEIC's
// dates cost what its boxes cost.
class HeifReader {
public:
    explicit HeifReader(PhotoFile& file) : file_(file) {
        file_.readAhead();
        findPictureData();
    }

    // libheif 1.15 copies its whole item list for each coded picture while it interprets the
    // file, which takes seconds for a few thousand grid tiles. No camera's grid comes near this
    // (a 200-megapixel picture is 763 tiles of 512 x 512), so such a file is no photo.
    static constexpr std::size_t kMaxPictures = 2048;
    bool tooManyPictures() const { return tooManyPictures_; }

    static heif_reader callbacks() {
        heif_reader r{};
        r.reader_api_version = 1;
        r.get_position = [](void* self) -> std::int64_t { return static_cast<HeifReader*>(self)->position_; };
        r.read = [](void* data, size_t size, void* self) { return static_cast<HeifReader*>(self)->read(data, size); };
        r.seek = [](std::int64_t position, void* self) {
            static_cast<HeifReader*>(self)->position_ = position;
            return 0;
        };
        r.wait_for_file_size = [](std::int64_t target, void* self) {
            return target > static_cast<HeifReader*>(self)->file_.size() ? heif_reader_grow_status_size_beyond_eof
                                                                         : heif_reader_grow_status_size_reached;
        };
        return r;
    }

private:
    int read(void* data, std::size_t size) {
        const std::int64_t end = position_ + std::int64_t(size);
        // A picture's byte is not read: libheif's buffer is left as it gave it (zeroed).
        if (!insidePicture(position_, end)) {
            if (!file_.readAt(position_, data, size)) return 1;
            auto* bytes = static_cast<unsigned char*>(data);
            // A length field's size is a 4-bit number.
            auto field = std::lower_bound(lengthFields_.begin(), lengthFields_.end(), position_ - 15,
                                          [](const LengthField& f, std::int64_t at) { return f.at < at; });
            for (; field != lengthFields_.end() && field->at < end; ++field)
                for (int k = 0; k < field->size; ++k)
                    if (const std::int64_t at = field->at + k; at >= position_ && at < end)
                        bytes[at - position_] = k == field->size - 1 ? 1 : 0;
        }
        position_ = end;
        return 0;
    }

    // Whether [from, to) lies within one picture extent: among the extents that start at or
    // before it, the one that reaches furthest.
    bool insidePicture(std::int64_t from, std::int64_t to) const {
        const auto after = std::upper_bound(starts_.begin(), starts_.end(), from);
        return after != starts_.begin() && furthestEnds_[std::size_t(after - starts_.begin()) - 1] >= to;
    }

    // Many grid tiles make many extents, and libheif reads a box a few bytes at a time: the
    // extents are looked up, never scanned.
    void index(std::vector<PictureExtent> pictures) {
        std::sort(pictures.begin(), pictures.end(),
                  [](const PictureExtent& a, const PictureExtent& b) { return a.start < b.start; });
        std::int64_t furthest = 0;
        for (const PictureExtent& p : pictures) {
            starts_.push_back(p.start);
            furthestEnds_.push_back(furthest = std::max(furthest, p.end));
            lengthFields_.push_back({p.lengthField, p.lengthSize});
        }
        std::sort(lengthFields_.begin(), lengthFields_.end(),
                  [](const LengthField& a, const LengthField& b) { return a.at < b.at; });
    }

    void findPictureData() {
        // The 'meta' box among the top-level boxes; nothing is skipped when it cannot be read.
        std::int64_t at = 0;
        unsigned char header[16];
        while (at + 8 <= file_.size() && file_.readAt(at, header, 8)) {
            std::uint64_t size = bigEndian(header, 4);
            if (size == 1 && file_.readAt(at + 8, header + 8, 8)) size = bigEndian(header + 8, 8);
            if (size == 0) size = std::uint64_t(file_.size() - at);
            if (size < 8 || size > std::uint64_t(file_.size() - at)) return;
            if (std::memcmp(header + 4, "meta", 4) == 0) {
                if (size > (64u << 20)) return;
                std::vector<unsigned char> meta(size);
                if (!file_.readAt(at, meta.data(), size)) return;
                readMeta(meta, at);
                return;
            }
            at += std::int64_t(size);
        }
    }

    void readMeta(const std::vector<unsigned char>& meta, std::int64_t offset) {
        const std::vector<Box> top = boxesIn(meta, 0, meta.size());
        if (top.empty()) return;
        const std::vector<Box> children = boxesIn(meta, top[0].contentStart + 4, top[0].end);
        const Box *iinf = nullptr, *iloc = nullptr;
        for (const Box& b : children) {
            if (std::strcmp(b.type, "iinf") == 0) iinf = &b;
            if (std::strcmp(b.type, "iloc") == 0) iloc = &b;
        }
        if (!iinf || !iloc) return;
        const std::set<std::uint32_t> pictures = pictureItems(meta, *iinf);
        tooManyPictures_ = pictures.size() > kMaxPictures;
        index(itemExtents(meta, offset, *iloc, pictures));
    }

    struct LengthField {
        std::int64_t at;
        int size;
    };

    PhotoFile& file_;
    std::int64_t position_ = 0;
    bool tooManyPictures_ = false;
    std::vector<std::int64_t> starts_, furthestEnds_;  // by start
    std::vector<LengthField> lengthFields_;            // by place
};

// ---- the kept values --------------------------------------------------------------------

void keepExif(const ExifDateTags& tags, ImageSource::Values& v) {
    const auto text = [](const std::optional<QByteArray>& t) { return t ? std::optional(QString::fromUtf8(*t)) : std::nullopt; };
    v.digitized = text(tags.digitized);
    v.original = text(tags.original);
    v.dateTime = text(tags.dateTime);
    if (tags.orientation && *tags.orientation >= 1 && *tags.orientation <= 8) v.orientation = int(*tags.orientation);
}

void keepExif(const Exiv2::ExifData& exif, ImageSource::Values& v) {
    ExifDateTags tags;
    const auto text = [&](const char* key, std::optional<QByteArray>& into) {
        try {
            const auto it = exif.findKey(Exiv2::ExifKey(key));
            if (it == exif.end()) return;
            std::string s = it->toString();
            if (const auto nul = s.find('\0'); nul != std::string::npos) s.resize(nul);
            into = QByteArray::fromStdString(s);
        } catch (const std::exception&) {
        }
    };
    text("Exif.Photo.DateTimeDigitized", tags.digitized);
    text("Exif.Photo.DateTimeOriginal", tags.original);
    text("Exif.Image.DateTime", tags.dateTime);
    try {
        const auto it = exif.findKey(Exiv2::ExifKey("Exif.Image.Orientation"));
        if (it != exif.end() && it->count() > 0) {
            const long value = it->toLong();
            if (value >= 1 && value <= 8) tags.orientation = unsigned(value);
        }
    } catch (const std::exception&) {
    }
    keepExif(tags, v);
}

// The EXIF block's dates read straight from its directories, else through a full decode; false
// when the full decode gives up on it.
bool keepExifBlock(const char* tiff, qsizetype size, ImageSource::Values& v) {
    if (const auto tags = readExifDateTags(QByteArray::fromRawData(tiff, size))) {
        keepExif(*tags, v);
        return true;
    }
    Exiv2::ExifData exif;
    try {
        const Exiv2::ByteOrder order = Exiv2::ExifParser::decode(exif, reinterpret_cast<const Exiv2::byte*>(tiff), uint32_t(size));
        if (size > 0 && order == Exiv2::invalidByteOrder) exif.clear();
    } catch (const std::exception&) {
        return false;
    }
    keepExif(exif, v);
    return true;
}

// libheif hands the EXIF block with a 4-byte offset to the TIFF header in front.
void readHeifExif(heif_image_handle* handle, ImageSource::Values& v) {
    heif_item_id id = 0;
    if (heifApi()->heif_image_handle_get_list_of_metadata_block_IDs(handle, "Exif", &id, 1) < 1) return;
    const size_t size = heifApi()->heif_image_handle_get_metadata_size(handle, id);
    if (size <= 4) return;
    std::string block(size, '\0');
    if (heifApi()->heif_image_handle_get_metadata(handle, id, block.data()).code != heif_error_Ok) return;
    const auto* bytes = reinterpret_cast<const unsigned char*>(block.data());
    const size_t offset = (size_t(bytes[0]) << 24) | (size_t(bytes[1]) << 16) | (size_t(bytes[2]) << 8) | bytes[3];
    if (offset > size - 4) return;
    keepExifBlock(block.data() + 4 + offset, qsizetype(size - 4 - offset), v);  // a damaged one counts as none
}

void readHeif(PhotoFile& file, ImageSource::Values& v) {
    v.heic = true;
    HeifReader reader(file);
    if (reader.tooManyPictures()) return;
    const heif_reader callbacks = HeifReader::callbacks();
    heif_context* ctx = heifApi()->heif_context_alloc();
    heif_image_handle* handle = nullptr;
    if (heifApi()->heif_context_read_from_reader(ctx, &callbacks, &reader, nullptr).code == heif_error_Ok &&
        heifApi()->heif_context_get_primary_image_handle(ctx, &handle).code == heif_error_Ok) {
        v.size = QSize(heifApi()->heif_image_handle_get_width(handle), heifApi()->heif_image_handle_get_height(handle));
        readHeifExif(handle, v);
        v.readable = !v.size.isEmpty();
    }
    if (handle) heifApi()->heif_image_handle_release(handle);
    heifApi()->heif_context_free(ctx);
}

void readStill(const QString& path, ImageSource::Values& v) {
    try {
        auto image = openStillImage(path);
        if (!image) return;
        image->readMetadata();
        v.size = QSize(image->pixelWidth(), image->pixelHeight());
        v.readable = !v.size.isEmpty();
        keepExif(image->exifData(), v);
    } catch (const std::exception&) {
        // Not an image Exiv2 can read; the properties stay empty.
    }
}

// ---- JPEG: the first EXIF block and the frame size, read from the head of the file -------

// False when the file is to go to Exiv2's full reading.
bool readJpegHead(PhotoFile& file, ImageSource::Values& v) {
    constexpr qsizetype kFirstRead = 64 * 1024, kMostRead = 16 * 1024 * 1024;
    thread_local QByteArray head;  // kept: no buffer per photo
    head.resize(qsizetype(std::min<std::int64_t>(file.size(), kFirstRead)));
    if (!file.readAt(0, head.data(), std::size_t(head.size()))) return false;
    for (;;) {
        JpegHead jpeg(head, file.size());
        const JpegHead::Result r = jpeg.walk();
        if (r == JpegHead::NeedsExiv2) return false;
        if (r == JpegHead::NeedsMore) {
            const qsizetype had = head.size();
            if (had >= kMostRead) return false;
            head.resize(qsizetype(std::min<std::int64_t>(file.size(), std::min(had * 4, kMostRead))));
            if (!file.readAt(had, head.data() + had, std::size_t(head.size() - had))) return false;
            continue;
        }
        // Where the full decode gives up on the block, it gives up on the whole photo: its
        // reading says so.
        if (jpeg.exifStart >= 0 && !keepExifBlock(head.constData() + jpeg.exifStart, jpeg.exifSize, v)) return false;
        v.size = QSize(jpeg.width, jpeg.height);
        v.readable = !v.size.isEmpty();
        if (head.capacity() > 4 * kFirstRead) head = QByteArray();
        return true;
    }
}

std::shared_ptr<const ImageSource::Values> readValues(const QString& path, PhotoFile& file) {
    auto v = std::make_shared<ImageSource::Values>();
    unsigned char head[12] = {};
    if (file.size() < 3 || !file.readAt(0, head, std::size_t(std::min<std::int64_t>(file.size(), 12)))) return v;
    const auto format = stillFormatOf(reinterpret_cast<const char*>(head), std::size_t(std::min<std::int64_t>(file.size(), 12)));
    if (file.size() >= 12 && heifApi() && heifApi()->heif_check_filetype(head, 12) != heif_filetype_no)
        readHeif(file, *v);
    else if (format == StillFormat::Jpeg && readJpegHead(file, *v))
        ;
    else if (format != StillFormat::None)
        readStill(path, *v);
    v->bytesRead += file.bytesRead;
    return v;
}

// What tells one state of a file from another.
struct FileIdentity {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    struct timespec modified {}, changed {};
    bool operator==(const FileIdentity& o) const {
        return device == o.device && inode == o.inode && size == o.size && modified.tv_sec == o.modified.tv_sec &&
               modified.tv_nsec == o.modified.tv_nsec && changed.tv_sec == o.changed.tv_sec &&
               changed.tv_nsec == o.changed.tv_nsec;
    }
};

struct Remembered {
    QString path;
    FileIdentity identity;
    std::shared_ptr<const ImageSource::Values> values;
};
thread_local Remembered lastOpened;

}  // namespace

bool looksLikeHeif(const QString& path) {
    PhotoFile file(path);
    unsigned char head[12];
    if (!file.isOpen() || file.size() < 12 || !file.readAt(0, head, 12)) return false;
    return heifApi() && heifApi()->heif_check_filetype(head, 12) != heif_filetype_no;
}

ImageSource::ImageSource(const QString& path) {
    PhotoFile file(path);
    read(path, file);
}

ImageSource::ImageSource(const QString& path, PhotoFile& file) { read(path, file); }

void ImageSource::read(const QString& path, PhotoFile& file) {
    initialiseExiv2();
    if (!file.isOpen()) {
        values_ = std::make_shared<Values>();
        return;
    }
    const struct statx& st = file.status();
    const FileIdentity identity{makedev(st.stx_dev_major, st.stx_dev_minor), st.stx_ino, off_t(st.stx_size),
                                {st.stx_mtime.tv_sec, st.stx_mtime.tv_nsec}, {st.stx_ctime.tv_sec, st.stx_ctime.tv_nsec}};
    if (lastOpened.values && lastOpened.path == path && lastOpened.identity == identity) {
        auto again = std::make_shared<Values>(*lastOpened.values);
        again->bytesRead = 0;
        values_ = std::move(again);
        return;
    }
    values_ = readValues(path, file);
    lastOpened = {path, identity, values_};
}

std::optional<QString> ImageSource::exifText(const char* key) const {
    if (std::strcmp(key, "Exif.Photo.DateTimeDigitized") == 0) return values_->digitized;
    if (std::strcmp(key, "Exif.Photo.DateTimeOriginal") == 0) return values_->original;
    if (std::strcmp(key, "Exif.Image.DateTime") == 0) return values_->dateTime;
    return std::nullopt;
}
