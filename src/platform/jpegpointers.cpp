/*
 * Collects the offsets in a JPEG's EXIF block and MPF index that land outside their own segment,
 * and tells whether bytes inserted at a position would break one of them. The EXIF block is
 * scanned recursively, from its first directory through sub-directories and linked directories
 * into the maker note, while the MPF index is found by a walk over the marker segments. Both give
 * pairs of file positions, base and target, which the insertion test compares with the place of
 * the insertion. A maker note that cannot be read gets the file's last byte as its target, so
 * doubt counts against an insertion.
 */
#include "platform/jpegpointers.h"

#include <algorithm>
#include <cstring>
#include <set>

namespace {

constexpr qsizetype kTiffInSegment = 10;  // marker, length and "Exif\0\0" come first
constexpr unsigned kLong = 4, kIfd = 13;

// Bytes per value of a TIFF type code, 0 for an unknown one. That 0 makes plausible() reject a
// directory, and makes an entry's size 0, so its value is not taken for an offset.
unsigned typeSize(unsigned type) {
    static constexpr unsigned sizes[] = {0, 1, 1, 2, 4, 8, 1, 1, 2, 4, 8, 4, 8, 4};
    return type < std::size(sizes) ? sizes[type] : 0;
}

// Tags of the standard directories whose LONG values are offsets: strips, tiles, the
// thumbnail, sub-directories.
constexpr unsigned kOffsetTags[] = {0x0111, 0x0144, 0x0201, 0x014a, 0x8769, 0x8825, 0xa005};
constexpr unsigned kSubDirectoryTags[] = {0x014a, 0x8769, 0x8825, 0xa005};
constexpr unsigned kMakerNoteTag = 0x927c;
// The same in maker notes: previews and thumbnails (Minolta, Olympus, Pentax, Nikon's preview
// directory), and the directories some makers nest.
constexpr unsigned kMakerNoteOffsetTags[] = {0x0004, 0x0081, 0x0088, 0x0101, 0x0111, 0x0201};
constexpr unsigned kMakerNoteDirectoryTags[] = {0x0011, 0x2010, 0x2020, 0x2030, 0x2031, 0x2040, 0x2050, 0x3000};

// Maker notes of a fixed binary layout, which address nothing: a text that stands at a place.
struct PlainMakerNote {
    qsizetype at;
    const char* text;
};
constexpr PlainMakerNote kPlainMakerNotes[] = {{8, "Eastman Kodak Company"}};

// Where a maker's header puts the maker note's first directory, and what its offsets count from.
enum class Base { Tiff, MakerNote, Either };
struct MakerHeader {
    const char* text;
    // Length is the number of bytes compared, NULs included, which keeps "OLYMP\0" from matching a
    // note that begins "OLYMPUS". Directory counts from the maker note's start.
    qsizetype length, directory;
    Base base;
};
constexpr MakerHeader kMakerHeaders[] = {
    {"OLYMPUS\0", 8, 12, Base::MakerNote},    {"OM SYSTEM\0", 10, 16, Base::MakerNote},
    {"OLYMP\0", 6, 8, Base::Tiff},            {"FUJIFILM", 8, 12, Base::MakerNote},
    {"SONY DSC \0", 10, 12, Base::Tiff},      {"SONY CAM \0", 10, 12, Base::Tiff},
    {"Panasonic\0", 10, 12, Base::Tiff},      {"AOC\0", 4, 6, Base::Either},
    {"Apple iOS\0", 10, 14, Base::MakerNote}, {"SANYO\0", 6, 8, Base::Tiff},
    {"EPSON\0", 6, 8, Base::Tiff},            {"Nikon\0\1", 7, 8, Base::Tiff},
    {"QVC\0", 4, 6, Base::Tiff},
};

bool among(unsigned tag, const auto& tags) {
    return std::find(std::begin(tags), std::end(tags), tag) != std::end(tags);
}

// The EXIF block's directories, read for the offsets that land beyond it.
class TiffScan {
public:
    // Positions inside the scan count from the TIFF header, as the block's own offsets do; tiffAt_
    // is added back for a file position. The JPEG's bytes are borrowed and must outlive the scan.
    TiffScan(const QByteArray& jpeg, qsizetype tiffAt, qsizetype tiffSize)
        : d_(reinterpret_cast<const uchar*>(jpeg.constData()) + tiffAt), size_(tiffSize), tiffAt_(tiffAt),
          fileSize_(jpeg.size()), little_(tiffSize >= 2 && d_[0] == 'I') {}

    std::vector<qsizetype> targets;  // file positions beyond the block

    void run() {
        if (fits(0, 8)) directory(qsizetype(u32(4, little_)), {0}, little_, false, 0);
    }

private:
    const uchar* d_;
    qsizetype size_, tiffAt_, fileSize_;
    bool little_;
    // Directories already entered, by position in the block, so that directories linking to each
    // other in a loop end the recursion.
    std::set<qsizetype> seen_;

    // Computed in 64 bits, so a 32-bit offset plus a large length cannot wrap round and seem to
    // fit.
    bool fits(qint64 at, qint64 length) const { return at >= 0 && length >= 0 && at + length <= size_; }
    unsigned u16(qsizetype at, bool little) const {
        return little ? d_[at] | (d_[at + 1] << 8) : (d_[at] << 8) | d_[at + 1];
    }
    quint32 u32(qsizetype at, bool little) const {
        const quint32 a = u16(at, little), b = u16(at + 2, little);
        return little ? a | (b << 16) : (a << 16) | b;
    }
    // Records where an offset lands for each base it may count from, dropping places inside the
    // block or past the file's end. With a block of 1000 bytes at file position 30, offset 5000
    // from base 0 gives target 5030.
    void note(const std::vector<qsizetype>& bases, quint32 offset) {
        for (const qsizetype base : bases) {
            const qint64 at = qint64(base) + offset;
            if (at >= size_ && tiffAt_ + at < fileSize_) targets.push_back(tiffAt_ + qsizetype(at));
        }
    }
    // A directory a maker note may hold: a sane count of entries of known types, all in the block.
    bool plausible(qsizetype at, bool little) const {
        if (!fits(at, 2)) return false;
        const unsigned count = u16(at, little);
        // The limit also exposes a wrong byte order: a count of 10 read the other way round is
        // 2560.
        if (count == 0 || count > 1024 || !fits(at, 2 + 12 * qint64(count) + 4)) return false;
        for (unsigned i = 0; i < count; ++i)
            if (typeSize(u16(at + 2 + 12 * qsizetype(i) + 2, little)) == 0) return false;
        return true;
    }

    void directory(qsizetype at, const std::vector<qsizetype>& bases, bool little, bool inMakerNote, int depth) {
        if (depth > 8 || !seen_.insert(at).second) return;
        if (!fits(at, 2) || !fits(at, 2 + 12 * qint64(u16(at, little)) + 4)) {
            if (inMakerNote) targets.push_back(fileSize_ - 1);  // unreadable: it may point anywhere
            return;
        }
        const unsigned count = u16(at, little);
        for (unsigned i = 0; i < count; ++i) {
            const qsizetype e = at + 2 + 12 * qsizetype(i);
            const unsigned tag = u16(e, little), type = u16(e + 2, little);
            const quint32 n = u32(e + 4, little), value = u32(e + 8, little);
            // Up to four bytes stand in the entry itself; a larger value stands elsewhere and the
            // field holds its offset. Two SHORTs stay inline, a 20-byte text does not.
            const quint64 size = quint64(typeSize(type)) * n;
            if (size > 4) note(bases, value);
            const bool offsets = inMakerNote ? among(tag, kMakerNoteOffsetTags) : among(tag, kOffsetTags);
            if (offsets && size <= 4 && (type == kLong || type == kIfd)) note(bases, value);
            // Several offsets make a list of their own: three LONGs take 12 bytes, so the field
            // locates the list and each element is an offset to note. The fits() test bounds n
            // before the loop reads.
            if (offsets && size > 4 && type == kLong && fits(qint64(bases.front()) + value, qint64(size)))
                for (quint32 k = 0; k < n; ++k) note(bases, u32(bases.front() + value + 4 * k, little));
            if (inMakerNote) {
                // The field may be an ordinary number or count from another base, so each
                // candidate place must look like a directory before it is entered.
                if (among(tag, kMakerNoteDirectoryTags) || type == kIfd)
                    for (const qsizetype base : bases)
                        if (plausible(base + value, little)) directory(base + value, bases, little, true, depth + 1);
            } else if (among(tag, kSubDirectoryTags) && size == 4) {
                directory(value, bases, little, false, depth + 1);
            } else if (tag == kMakerNoteTag && fits(value, qint64(size))) {
                makerNote(value, qsizetype(size), depth);
            }
        }
        const quint32 next = u32(at + 2 + 12 * qsizetype(count), little);
        if (next != 0) {
            // The link to the next directory is an offset too. In a maker note it is noted but not
            // followed.
            note(bases, next);
            if (!inMakerNote) directory(next, bases, little, false, depth + 1);
        }
    }

    // Maker notes begin with a maker's header or none; their offsets count from the TIFF header,
    // from the maker note's start, or (Nikon's) from a TIFF header of their own.
    void makerNote(qsizetype at, qsizetype size, int depth) {
        // This form carries a TIFF header ten bytes in, with its own byte order, and its offsets
        // count from there. The 18 bytes are those ten and the eight of that header.
        if (size >= 18 && std::memcmp(d_ + at, "Nikon\0\2", 7) == 0) {
            const qsizetype inner = at + 10;
            const bool little = d_[inner] == 'I';
            const qsizetype first = inner + qsizetype(u32(inner + 4, little));
            if (plausible(first, little)) return directory(first, {inner}, little, true, depth + 1);
            return targets.push_back(fileSize_ - 1);
        }
        for (const PlainMakerNote& m : kPlainMakerNotes)
            if (m.at + qsizetype(qstrlen(m.text)) <= size && std::memcmp(d_ + at + m.at, m.text, qstrlen(m.text)) == 0)
                return;
        qsizetype first = at;  // no header: a directory at once, counted from the TIFF header
        Base base = Base::Tiff;
        for (const MakerHeader& h : kMakerHeaders)
            if (size >= h.directory + 2 && std::memcmp(d_ + at, h.text, std::size_t(h.length)) == 0) {
                first = at + h.directory;
                base = h.base;
                break;
            }
        const std::vector<qsizetype> bases = base == Base::Tiff        ? std::vector<qsizetype>{0}
                                             : base == Base::MakerNote ? std::vector<qsizetype>{at}
                                                                       : std::vector<qsizetype>{0, at};
        // A maker note may differ from the block in byte order, so the block's order is tried
        // first, then the other.
        for (const bool little : {little_, !little_})
            if (plausible(first, little)) return directory(first, bases, little, true, depth + 1);
        targets.push_back(fileSize_ - 1);  // unreadable: it may point anywhere
    }
};

// The MPF index's pictures, counted from the TIFF header that follows "MPF\0".
void mpfPointers(const QByteArray& jpeg, const JpegSegment& s, std::vector<JpegPointer>& out) {
    // Marker, length and "MPF\0" take the first eight bytes.
    const qsizetype header = s.start + 8;
    const auto* d = reinterpret_cast<const uchar*>(jpeg.constData());
    if (s.end - header < 8) return;
    const bool little = d[header] == 'I';
    const auto u16 = [&](qsizetype at) { return little ? d[at] | (d[at + 1] << 8) : (d[at] << 8) | d[at + 1]; };
    const auto u32 = [&](qsizetype at) {
        const quint32 a = u16(at), b = u16(at + 2);
        return little ? a | (b << 16) : (a << 16) | b;
    };
    const auto inside = [&](qint64 at, qint64 length) { return at >= header && at + length <= s.end; };
    const qsizetype ifd = header + qsizetype(u32(header + 4));
    if (!inside(ifd, 2)) return;
    const unsigned count = u16(ifd);
    for (unsigned i = 0; i < count && inside(ifd + 2 + 12 * qint64(i), 12); ++i) {
        const qsizetype e = ifd + 2 + 12 * qsizetype(i);
        if (u16(e) != 0xb002) continue;
        const quint32 n = u32(e + 4), entries = u32(e + 8);
        // k counts bytes: each picture has a 16-byte record with its offset at byte 8, so n = 32
        // describes two pictures.
        for (quint32 k = 0; k + 16 <= n && inside(header + qint64(entries) + k, 16); k += 16) {
            const quint32 offset = u32(header + entries + k + 8);
            const qint64 target = qint64(header) + offset;
            // An offset of 0 is no pointer to a further picture and is passed over.
            if (offset != 0 && target >= s.end && target < jpeg.size()) out.push_back({header, qsizetype(target)});
        }
    }
}

}  // namespace

std::vector<JpegPointer> jpegPointers(const QByteArray& jpeg, const JpegLayout& layout) {
    std::vector<JpegPointer> pointers;
    if (layout.exifStart >= 0) {
        const qsizetype tiffAt = layout.exifStart + kTiffInSegment;
        TiffScan scan(jpeg, tiffAt, layout.exifEnd - tiffAt);
        scan.run();
        // A maker note's own base lies in the same segment, so for an insertion outside that
        // segment the TIFF header can stand for it.
        for (const qsizetype target : scan.targets) pointers.push_back({tiffAt, target});
    }
    walkJpegSegments(jpeg.constData(), jpeg.size(), [&](const JpegSegment& s) {
        if (s.marker == 0xe2 && s.end - s.start >= 8 && std::memcmp(jpeg.constData() + s.start + 4, "MPF\0", 4) == 0)
            mpfPointers(jpeg, s, pointers);
        return true;
    });
    return pointers;
}

// A pointer survives when its base and target both move or both stay. With base 30 and target
// 5030, inserting at 30 moves both and at 5031 neither, but anywhere from 31 to 5030 moves the
// target alone.
bool insertionKeepsPointers(const std::vector<JpegPointer>& pointers, qsizetype at) {
    return std::none_of(pointers.begin(), pointers.end(),
                        [at](const JpegPointer& p) { return (p.base < at) != (p.target < at); });
}
