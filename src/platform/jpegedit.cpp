#include "platform/jpegedit.h"

#include "platform/exiv2support.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr qsizetype kExifHeaderSize = 6;
constexpr qsizetype kXmpHeaderSize = sizeof(kJpegXmpHeader);  // with its NUL
constexpr qsizetype kMaxSegmentPayload = 0xffff - 2;

bool payloadStartsWith(const QByteArray& jpeg, qsizetype payload, qsizetype end, const char* header, qsizetype size) {
    return end - payload >= size && std::memcmp(jpeg.constData() + payload, header, std::size_t(size)) == 0;
}

// The TIFF block's numbers in its own byte order.
class Tiff {
public:
    explicit Tiff(QByteArray& bytes) : b_(bytes), little_(bytes.startsWith("II")) {}
    qsizetype size() const { return b_.size(); }
    bool fits(qint64 at, qint64 length) const { return at >= 0 && length >= 0 && at + length <= b_.size(); }
    unsigned u16(qsizetype at) const {
        const unsigned a = uchar(b_[at]), c = uchar(b_[at + 1]);
        return little_ ? a | (c << 8) : (a << 8) | c;
    }
    quint32 u32(qsizetype at) const {
        return little_ ? quint32(u16(at)) | (quint32(u16(at + 2)) << 16) : (quint32(u16(at)) << 16) | u16(at + 2);
    }
    void put16(qsizetype at, unsigned v) {
        b_[at] = char(little_ ? v & 0xff : v >> 8);
        b_[at + 1] = char(little_ ? v >> 8 : v & 0xff);
    }
    void put32(qsizetype at, quint32 v) {
        put16(at + (little_ ? 0 : 2), v & 0xffff);
        put16(at + (little_ ? 2 : 0), v >> 16);
    }
    QByteArray& bytes() { return b_; }

private:
    QByteArray& b_;
    bool little_;
};

struct IfdEntry {
    unsigned tag, type;
    quint32 count, value;
    bool fresh = false;  // a date written anew: its value goes after the directory
};

struct Ifd {
    qsizetype at = -1;
    std::vector<IfdEntry> entries;
    quint32 next = 0;
};

std::optional<Ifd> readIfd(const Tiff& t, qsizetype at) {
    if (!t.fits(at, 2)) return std::nullopt;
    Ifd ifd;
    ifd.at = at;
    const unsigned count = t.u16(at);
    if (!t.fits(at, 2 + 12 * qint64(count) + 4)) return std::nullopt;
    for (unsigned i = 0; i < count; ++i) {
        const qsizetype e = at + 2 + 12 * qsizetype(i);
        ifd.entries.push_back({t.u16(e), t.u16(e + 2), t.u32(e + 4), t.u32(e + 8)});
    }
    ifd.next = t.u32(at + 2 + 12 * qsizetype(count));
    return ifd;
}

constexpr unsigned kExifIfdPointer = 0x8769;
constexpr unsigned kAscii = 2, kLong = 4;
constexpr quint32 kDateCount = 20;

// Overwrites the date where its tag stands; false when the tag is missing or has no room.
bool patchDate(Tiff& t, const Ifd& ifd, const ExifDateValue& date) {
    for (const IfdEntry& e : ifd.entries) {
        if (e.tag != date.tag) continue;
        if (e.type != kAscii || e.count < kDateCount || !t.fits(e.value, e.count)) return false;
        QByteArray value = date.text.left(19);
        value.resize(qsizetype(e.count), '\0');
        t.bytes().replace(qsizetype(e.value), value.size(), value);
        return true;
    }
    return false;
}

void setFreshDate(Ifd& ifd, unsigned tag) {
    auto it = std::find_if(ifd.entries.begin(), ifd.entries.end(), [&](const IfdEntry& e) { return e.tag == tag; });
    if (it == ifd.entries.end()) it = ifd.entries.insert(ifd.entries.end(), IfdEntry{tag, kAscii, kDateCount, 0});
    *it = IfdEntry{tag, kAscii, kDateCount, 0, true};
}

// Writes a copy of the directory after the block's end, fresh dates after it; gives its offset.
quint32 appendIfd(Tiff& t, Ifd ifd, const std::vector<ExifDateValue>& dates) {
    std::sort(ifd.entries.begin(), ifd.entries.end(), [](const IfdEntry& a, const IfdEntry& b) { return a.tag < b.tag; });
    QByteArray& b = t.bytes();
    if (b.size() % 2) b.append('\0');
    const qsizetype at = b.size();
    qsizetype values = at + 2 + 12 * qsizetype(ifd.entries.size()) + 4;
    b.resize(values, '\0');
    t.put16(at, unsigned(ifd.entries.size()));
    for (std::size_t i = 0; i < ifd.entries.size(); ++i) {
        IfdEntry e = ifd.entries[i];
        if (e.fresh) {
            const auto d = std::find_if(dates.begin(), dates.end(), [&](const ExifDateValue& v) { return v.tag == e.tag; });
            QByteArray text = d->text.left(19);
            text.resize(kDateCount, '\0');
            e.value = quint32(b.size());
            b.append(text);
        }
        const qsizetype p = at + 2 + 12 * qsizetype(i);
        t.put16(p, e.tag);
        t.put16(p + 2, e.type);
        t.put32(p + 4, e.count);
        t.put32(p + 8, e.value);
    }
    t.put32(at + 2 + 12 * qsizetype(ifd.entries.size()), ifd.next);
    return quint32(at);
}

// The dates, and the pointer to their directory, which moves when it is copied.
bool isDateKey(const std::string& key) {
    return key == "Exif.Image.DateTime" || key == "Exif.Photo.DateTimeOriginal" ||
           key == "Exif.Photo.DateTimeDigitized" || key == "Exif.Image.ExifTag";
}

// Every tag but the dates reads the same in both blocks, and the dates read as set.
bool readsTheSameButTheDates(const QByteArray& before, const QByteArray& after, const std::vector<ExifDateValue>& dates) {
    try {
        Exiv2::ExifData a, b;
        Exiv2::ExifParser::decode(a, reinterpret_cast<const Exiv2::byte*>(before.constData()), uint32_t(before.size()));
        Exiv2::ExifParser::decode(b, reinterpret_cast<const Exiv2::byte*>(after.constData()), uint32_t(after.size()));
        std::size_t others = 0;
        for (const Exiv2::Exifdatum& d : a) {
            if (isDateKey(d.key())) continue;
            ++others;
            const auto it = b.findKey(Exiv2::ExifKey(d.key()));
            if (it == b.end() || it->toString() != d.toString() || it->typeId() != d.typeId()) return false;
        }
        std::size_t othersAfter = 0;
        for (const Exiv2::Exifdatum& d : b) othersAfter += !isDateKey(d.key());
        if (others != othersAfter) return false;
        for (const ExifDateValue& v : dates) {
            const char* key = v.tag == 0x0132   ? "Exif.Image.DateTime"
                              : v.tag == 0x9003 ? "Exif.Photo.DateTimeOriginal"
                                                : "Exif.Photo.DateTimeDigitized";
            const auto it = b.findKey(Exiv2::ExifKey(key));
            if (it == b.end() || QByteArray::fromStdString(it->toString()).left(19) != v.text.left(19)) return false;
        }
        return true;
    } catch (const Exiv2::AnyError&) {
        return false;
    }
}

}  // namespace

std::optional<JpegLayout> jpegLayout(const QByteArray& jpeg) {
    JpegLayout layout;
    bool leading = true;
    const JpegWalk walk = walkJpegSegments(jpeg.constData(), jpeg.size(), [&](const JpegSegment& s) {
        if (s.standalone()) return true;
        const qsizetype payload = s.start + 4;
        bool leadingKind = s.marker == 0xe0;
        if (s.marker == 0xe1 && layout.exifStart < 0 &&
            payloadStartsWith(jpeg, payload, s.end, kJpegExifHeader, kExifHeaderSize)) {
            layout.exifStart = s.start;
            layout.exifEnd = s.end;
            leadingKind = true;
        } else if (s.marker == 0xe1 && layout.xmpStart < 0 &&
                   payloadStartsWith(jpeg, payload, s.end, kJpegXmpHeader, kXmpHeaderSize)) {
            layout.xmpStart = s.start;
            layout.xmpEnd = s.end;
        }
        leading = leading && leadingKind;
        if (leading) layout.insertAt = s.end;
        if (s.marker == 0xda) layout.whole = jpeg.indexOf("\xff\xd9", s.end) >= 0;
        return true;
    });
    if (walk == JpegWalk::Broken) return std::nullopt;
    return layout;
}

QByteArray jpegXmpPacket(const QByteArray& jpeg, const JpegLayout& layout) {
    if (layout.xmpStart < 0) return {};
    const qsizetype from = layout.xmpStart + 4 + kXmpHeaderSize;
    return jpeg.mid(from, layout.xmpEnd - from);
}

bool isTiffBlock(const QByteArray& block) {
    return block.size() >= 8 && (block.startsWith("II*\0") || block.startsWith(QByteArray("MM\0*", 4)));
}

std::optional<ExifDateTags> readExifDateTags(const QByteArray& tiff) {
    if (!isTiffBlock(tiff)) return std::nullopt;
    QByteArray view = QByteArray::fromRawData(tiff.constData(), tiff.size());  // read only: never detached
    const Tiff t(view);
    const auto ifd0 = readIfd(t, qsizetype(t.u32(4)));
    if (!ifd0) return std::nullopt;
    ExifDateTags tags;
    // The first of a tag counts, as in a full decode.
    const auto text = [&](const Ifd& ifd, std::size_t i, std::optional<QByteArray>& into) {
        const IfdEntry& e = ifd.entries[i];
        if (e.type != kAscii) return false;
        if (into) return true;
        const qsizetype at = e.count <= 4 ? ifd.at + 2 + 12 * qsizetype(i) + 8 : qsizetype(e.value);
        if (!t.fits(at, e.count)) return false;
        const QByteArray bytes(tiff.constData() + at, qsizetype(e.count));
        into = bytes.left(bytes.indexOf('\0') < 0 ? bytes.size() : bytes.indexOf('\0'));
        return true;
    };
    std::optional<Ifd> exif;
    for (std::size_t i = 0; i < ifd0->entries.size(); ++i) {
        const IfdEntry& e = ifd0->entries[i];
        if (e.tag == 0x0132 && !text(*ifd0, i, tags.dateTime)) return std::nullopt;
        if (e.tag == 0x0112 && !tags.orientation) {
            if (e.type != 3 || e.count < 1) return std::nullopt;
            tags.orientation = t.u16(ifd0->at + 2 + 12 * qsizetype(i) + 8);
        }
        if (e.tag == kExifIfdPointer) {
            if (exif || (e.type != kLong && e.type != 13) || e.count != 1) return std::nullopt;
            if (!(exif = readIfd(t, qsizetype(e.value)))) return std::nullopt;
        }
    }
    if (exif)
        for (std::size_t i = 0; i < exif->entries.size(); ++i) {
            const unsigned tag = exif->entries[i].tag;
            if ((tag == 0x9003 && !text(*exif, i, tags.original)) || (tag == 0x9004 && !text(*exif, i, tags.digitized)))
                return std::nullopt;
        }
    return tags;
}

std::optional<QByteArray> exifWithDates(const QByteArray& original, const std::vector<ExifDateValue>& dates) {
    if (!isTiffBlock(original)) return std::nullopt;
    QByteArray bytes = original;
    Tiff t(bytes);
    auto ifd0 = readIfd(t, qsizetype(t.u32(4)));
    if (!ifd0) return std::nullopt;
    std::optional<Ifd> exif;
    qsizetype pointerAt = -1;
    for (std::size_t i = 0; i < ifd0->entries.size(); ++i) {
        if (ifd0->entries[i].tag != kExifIfdPointer) continue;
        exif = readIfd(t, qsizetype(ifd0->entries[i].value));
        if (!exif) return std::nullopt;
        pointerAt = ifd0->at + 2 + 12 * qsizetype(i) + 8;
    }
    bool moveIfd0 = false, moveExif = false;
    for (const ExifDateValue& d : dates) {
        const bool inIfd0 = d.tag == 0x0132;
        if (inIfd0 ? patchDate(t, *ifd0, d) : (exif && patchDate(t, *exif, d))) continue;
        if (inIfd0) {
            setFreshDate(*ifd0, d.tag);
            moveIfd0 = true;
        } else {
            if (!exif) exif = Ifd{};
            setFreshDate(*exif, d.tag);
            moveExif = true;
        }
    }
    if (moveExif) {
        const quint32 at = appendIfd(t, *exif, dates);
        if (pointerAt >= 0 && !moveIfd0) {
            t.put32(pointerAt, at);
        } else {
            const auto p = std::find_if(ifd0->entries.begin(), ifd0->entries.end(),
                                        [](const IfdEntry& e) { return e.tag == kExifIfdPointer; });
            if (p != ifd0->entries.end())
                p->value = at;
            else
                ifd0->entries.push_back({kExifIfdPointer, kLong, 1, at});
            moveIfd0 = true;
        }
    }
    if (moveIfd0) t.put32(4, appendIfd(t, *ifd0, dates));
    if (bytes.size() + kExifHeaderSize > kMaxSegmentPayload) return std::nullopt;
    if (!readsTheSameButTheDates(original, bytes, dates)) return std::nullopt;
    return bytes;
}

std::optional<QByteArray> jpegWithSegments(const QByteArray& jpeg, const JpegLayout& layout, const QByteArray& tiff,
                                           const QByteArray& xmpPacket) {
    auto segment = [](const char* header, qsizetype headerSize, const QByteArray& body) -> std::optional<QByteArray> {
        const qsizetype length = 2 + headerSize + body.size();
        if (length > 0xffff) return std::nullopt;
        QByteArray s("\xff\xe1", 2);
        s.append(char(length >> 8)).append(char(length & 0xff));
        s.append(header, headerSize).append(body);
        return s;
    };
    struct Edit {
        qsizetype from, to;
        QByteArray with;
    };
    std::vector<Edit> edits;
    QByteArray inserted;  // new segments, EXIF before XMP
    if (!tiff.isEmpty()) {
        const auto s = segment(kJpegExifHeader, kExifHeaderSize, tiff);
        if (!s) return std::nullopt;
        if (layout.exifStart >= 0)
            edits.push_back({layout.exifStart, layout.exifEnd, *s});
        else
            inserted += *s;
    }
    if (!xmpPacket.isEmpty()) {
        const auto s = segment(kJpegXmpHeader, kXmpHeaderSize, xmpPacket);
        if (!s) return std::nullopt;
        if (layout.xmpStart >= 0)
            edits.push_back({layout.xmpStart, layout.xmpEnd, *s});
        else
            inserted += *s;
    }
    if (!inserted.isEmpty()) edits.push_back({layout.insertAt, layout.insertAt, inserted});
    // From the end backwards; a segment replaced goes before one inserted where it starts.
    std::sort(edits.begin(), edits.end(),
              [](const Edit& a, const Edit& b) { return a.from != b.from ? a.from > b.from : a.to > b.to; });
    QByteArray out = jpeg;
    for (const Edit& e : edits) out.replace(e.from, e.to - e.from, e.with);
    return out;
}
