/*
 * Finds the EXIF block, the XMP packet and the frame size among a JPEG's segments, reads the date
 * tags of a TIFF block, and builds a JPEG with new dates or a new XMP packet. An edit runs in
 * three steps: jpegLayout gives the places, exifWithDates changes an existing block or
 * newExifBlock makes one, and jpegWithSegments puts the result in. The layout's offsets count from
 * the start of the array it was made from, so the last step needs that same array. All work is
 * done on bytes in memory, and an edit that cannot be made gives an empty optional instead of a
 * partial result.
 */
#include "platform/jpegedit.h"

#include "platform/exiv2support.h"

#include <algorithm>
#include <cstring>
#include <tuple>

namespace {

constexpr qsizetype kExifHeaderSize = 6;
constexpr qsizetype kXmpHeaderSize = sizeof(kJpegXmpHeader);  // with its NUL
// A segment's 16-bit length counts its own two bytes, which leaves 65533 for header and body. With
// the 6-byte EXIF header, a TIFF block may take 65527.
constexpr qsizetype kMaxSegmentPayload = 0xffff - 2;

// The TIFF block's numbers in its own byte order.
class Tiff {
public:
    // Keeps a reference, so the array must outlive this object, and bytes appended through bytes()
    // are in reach at once. Anything that does not begin with "II" is taken as big-endian; the
    // header itself is checked by isTiffBlock, not here.
    explicit Tiff(QByteArray& bytes) : b_(bytes), little_(bytes.startsWith("II")) {}
    qsizetype size() const { return b_.size(); }
    // The accessors below check nothing, so offsets taken from the block must pass here first. The
    // sum is made in 64 bits because both parts may be 32-bit numbers from the file: 4294967295 +
    // 20 must not wrap round to 19.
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
    // The low half goes first in little-endian order and second in big-endian order: 0x8769
    // becomes 69 87 00 00 or 00 00 87 69.
    void put32(qsizetype at, quint32 v) {
        put16(at + (little_ ? 0 : 2), v & 0xffff);
        put16(at + (little_ ? 2 : 0), v >> 16);
    }
    QByteArray& bytes() { return b_; }

private:
    QByteArray& b_;
    bool little_;
};

// `value` is the entry's last four bytes read as one number: an offset into the block when the
// value is longer than four bytes, else the value itself. Writing it back in the same byte order
// restores the same bytes, so an entry can be copied without knowing its type.
struct IfdEntry {
    unsigned tag, type;
    quint32 count, value;
    bool fresh = false;  // a date written anew: its value goes after the directory
};

struct Ifd {
    // Stays -1 for a directory made in memory that has no place in the block yet.
    qsizetype at = -1;
    std::vector<IfdEntry> entries;
    quint32 next = 0;
};

std::optional<Ifd> readIfd(const Tiff& t, qsizetype at) {
    if (!t.fits(at, 2)) return std::nullopt;
    Ifd ifd;
    ifd.at = at;
    const unsigned count = t.u16(at);
    // The entries and the 4-byte link to the next directory must all lie in the block: 3 entries
    // at offset 8 take 2 + 36 + 4 = 42 bytes and end at 50. The offsets inside the entries are not
    // checked here; whoever follows one has to.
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
// "YYYY:MM:DD HH:MM:SS" is 19 characters, and the closing NUL counts too.
constexpr quint32 kDateCount = 20;

// Overwrites every copy of the date the directory holds where it stands: 0 when it has none, -1
// when one has no room for it.
int patchDate(Tiff& t, const Ifd& ifd, const ExifDateValue& date) {
    int patched = 0;
    for (const IfdEntry& e : ifd.entries) {
        if (e.tag != date.tag) continue;
        // A count of at least 20 also means that `value` is an offset, since text of up to four
        // bytes would stand in the entry itself.
        if (e.type != kAscii || e.count < kDateCount || !t.fits(e.value, e.count)) return -1;
        QByteArray value = date.text.left(19);
        // Filled with NULs to the old count, so the entry stays true, nothing of a longer old text
        // is left and no other offset moves. A count of 25 gets 19 characters and 6 NULs.
        value.resize(qsizetype(e.count), '\0');
        t.bytes().replace(qsizetype(e.value), value.size(), value);
        ++patched;
    }
    return patched;
}

// Changes the directory in memory alone. The value 0 is a placeholder until appendIfd stores the
// text and sets its offset; an entry of the same tag, such as one too short for a date, is
// replaced where it stands.
void setFreshDate(Ifd& ifd, unsigned tag) {
    auto it = std::find_if(ifd.entries.begin(), ifd.entries.end(), [&](const IfdEntry& e) { return e.tag == tag; });
    // A new tag goes where the order of tags puts it; the others keep their order.
    if (it == ifd.entries.end())
        it = ifd.entries.insert(std::find_if(ifd.entries.begin(), ifd.entries.end(), [&](const IfdEntry& e) { return e.tag > tag; }),
                                IfdEntry{tag, kAscii, kDateCount, 0});
    *it = IfdEntry{tag, kAscii, kDateCount, 0, true};
}

// Writes a copy of the directory after the block's end, fresh dates after it; gives its offset.
quint32 appendIfd(Tiff& t, Ifd ifd, const std::vector<ExifDateValue>& dates) {
    QByteArray& b = t.bytes();
    // TIFF wants directories to begin at an even offset.
    if (b.size() % 2) b.append('\0');
    const qsizetype at = b.size();
    qsizetype values = at + 2 + 12 * qsizetype(ifd.entries.size()) + 4;
    // The directory's room is taken before any text is appended, so the texts land behind it. A
    // block of 101 bytes is padded to 102; a directory of 5 entries takes 66 bytes, so the first
    // fresh date stands at 168 and the second at 188.
    b.resize(values, '\0');
    t.put16(at, unsigned(ifd.entries.size()));
    for (std::size_t i = 0; i < ifd.entries.size(); ++i) {
        IfdEntry e = ifd.entries[i];
        if (e.fresh) {
            // The search finds its date because an entry becomes fresh only through setFreshDate,
            // called with a tag from this same list.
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
        // Entries that are not fresh keep their old offsets, which still hold because nothing
        // already in the block has moved.
        t.put32(p + 8, e.value);
    }
    // The link is carried over, or the directories chained behind this one, such as the
    // thumbnail's, would be lost.
    t.put32(at + 2 + 12 * qsizetype(ifd.entries.size()), ifd.next);
    return quint32(at);
}

// The dates, wherever the block holds them, and the pointer to their directory, which moves
// when it is copied.
bool isDateOrItsPointer(const std::string& key) {
    // Matching the end of the key covers the dates in whatever group they are found. The size test
    // comes first because the subtraction would wrap on a shorter key.
    for (const char* end : {".DateTime", ".DateTimeOriginal", ".DateTimeDigitized"})
        if (key.size() > std::strlen(end) && key.compare(key.size() - std::strlen(end), std::string::npos, end) == 0)
            return true;
    return key == "Exif.Image.ExifTag";
}

// Every tag but the dates reads the same in both blocks, in the same order and as often, and the
// dates read as set.
bool readsTheSameButTheDates(const QByteArray& before, const QByteArray& after, const std::vector<ExifDateValue>& dates) {
    try {
        Exiv2::ExifData a, b;
        Exiv2::ExifParser::decode(a, reinterpret_cast<const Exiv2::byte*>(before.constData()), uint32_t(before.size()));
        Exiv2::ExifParser::decode(b, reinterpret_cast<const Exiv2::byte*>(after.constData()), uint32_t(after.size()));
        auto i = a.begin(), j = b.begin();
        for (;;) {
            while (i != a.end() && isDateOrItsPointer(i->key())) ++i;
            while (j != b.end() && isDateOrItsPointer(j->key())) ++j;
            // Ends when either side runs out; the test after the loop then demands that both have,
            // so a lost or an added tag counts as a difference.
            if (i == a.end() || j == b.end()) break;
            if (i->key() != j->key() || i->typeId() != j->typeId() || i->toString() != j->toString()) return false;
            ++i, ++j;
        }
        if (i != a.end() || j != b.end()) return false;
        for (const ExifDateValue& v : dates) {
            const char* key = v.tag == 0x0132   ? "Exif.Image.DateTime"
                              : v.tag == 0x9003 ? "Exif.Photo.DateTimeOriginal"
                                                : "Exif.Photo.DateTimeDigitized";
            const auto it = b.findKey(Exiv2::ExifKey(key));
            if (it == b.end() || QByteArray::fromStdString(it->toString()).left(19) != v.text.left(19)) return false;
        }
        return true;
    } catch (const Exiv2::AnyError&) {
        // A block that cannot be decoded counts as changed, so the edit is given up.
        return false;
    }
}

}  // namespace

// The 36 bytes Exiv2 looks at after a marker, zero beyond the end of the file.
unsigned JpegHead::look(const JpegSegment& s, int i) const {
    // `i` counts from the segment's length field, just after the marker: 0 and 1 are the length
    // and 2 is the first payload byte. Hence the 2 passed for header texts.
    const qsizetype at = s.start + 2 + i;
    return at < d_.size() ? unsigned(uchar(d_[at])) : 0;
}

bool JpegHead::lookMatches(const JpegSegment& s, int from, const char* text, int size) const {
    for (int i = 0; i < size; ++i)
        if (look(s, from + i) != uchar(text[i])) return false;
    return true;
}

JpegHead::Result JpegHead::walk() {
    const JpegWalk end = walkJpegSegments(d_.constData(), d_.size(), [this](const JpegSegment& s) { return visit(s); });
    if (result_ != Read) return result_;
    if (end == JpegWalk::Scan || end == JpegWalk::Stopped) return Read;
    // In a partial head a broken walk may just mean that the bytes end too soon, so more are asked
    // for. With the whole file at hand it is a real break.
    return end == JpegWalk::Broken && d_.size() < fileSize_ ? NeedsMore : NeedsExiv2;
}

// `search_` counts what is still to be found; the walk goes on while it is above zero. The order
// of the branches matters, as the first that fits takes the segment.
bool JpegHead::visit(const JpegSegment& s) {
    if (s.standalone()) return stop(NeedsExiv2);  // a marker without a length: left to Exiv2 itself
    if (s.marker == 0xda) return false;
    // Past the end of the head, look() gives zeros that are not the file's own bytes, so a header
    // could be missed. Zeros are right only where the file itself ends.
    if (s.start + 2 + 36 > d_.size() && d_.size() < fileSize_) return stop(NeedsMore);
    // This size includes the two length bytes, as the limits below do: 8 is the length and the
    // 6-byte EXIF header with an empty block.
    const qsizetype size = s.end - s.start - 2;
    const qsizetype payload = s.start + 4;
    if (!exif_ && s.marker == 0xe1 && lookMatches(s, 2, kJpegExifHeader, 6)) {
        if (size < 8) return stop(NeedsExiv2);
        exifStart = payload + 6;
        exifSize = s.end - exifStart;
        exif = s;
        exif_ = true;
        --search_;
    } else if (!xmp_ && s.marker == 0xe1 && lookMatches(s, 2, kJpegXmpHeader, sizeof kJpegXmpHeader)) {
        if (size < 31) return stop(NeedsExiv2);
        xmp = s;
        xmp_ = true;
        --search_;
    } else if (!photoshop_ && s.marker == 0xed && lookMatches(s, 2, "Photoshop 3.0", 14)) {
        // Only one block: more are joined before they are judged complete.
        if (size < 16 || photoshopSeen_) return stop(NeedsExiv2);
        // Set even when the block proves invalid, so a second Photoshop segment is left to Exiv2.
        photoshopSeen_ = true;
        if (Exiv2::Photoshop::valid(reinterpret_cast<const Exiv2::byte*>(d_.constData() + s.start + 18), long(size - 16))) {
            photoshop_ = true;
            --search_;
        }
    } else if (s.marker == 0xfe && !comment_) {
        // A comment of nothing but NULs leaves `comment_` unset, so the next comment segment is
        // looked at too and lowers the count again.
        for (qsizetype i = payload; i < s.end; ++i) comment_ = comment_ || d_[i] != '\0';
        --search_;
    } else if (s.marker == 0xe2 && lookMatches(s, 2, "ICC_PROFILE", 11)) {
        // One whole profile in one segment, its size as its header says, is taken as it is.
        if (size < 16 || icc_ || look(s, 14) != 1 || look(s, 15) != 1) return stop(NeedsExiv2);
        // Bytes 2 to 13 hold the name, 14 and 15 the segment's number and the total, and 16 to 19
        // the profile's own size. A profile of 3144 bytes therefore needs a segment size of at
        // least 3160.
        const quint32 profile = (quint32(look(s, 16)) << 24) | (look(s, 17) << 16) | (look(s, 18) << 8) | look(s, 19);
        if (profile < 8 || profile > quint32(size - 16)) return stop(NeedsExiv2);
        icc_ = true;
        --search_;
    } else if (height == 0 && ((s.marker >= 0xc0 && s.marker <= 0xc3) || (s.marker >= 0xc5 && s.marker <= 0xcf))) {
        if (size < 8) return stop(NeedsExiv2);
        // Byte 2 is the sample precision; height and width follow, high byte first. 0B D0 0F C0
        // gives a height of 3024 and a width of 4032.
        height = int((look(s, 3) << 8) | look(s, 4));
        width = int((look(s, 5) << 8) | look(s, 6));
        // With a height of 0 the size is still sought, and a later frame header may give it.
        if (height != 0) --search_;
    }
    return search_ > 0;
}

// Walks the segments twice: JpegHead first decides which EXIF and XMP segments count, then the
// second walk finds where new segments go and whether the picture is complete. Empty when the
// second walk breaks off.
std::optional<JpegLayout> jpegLayout(const QByteArray& jpeg) {
    JpegLayout layout;
    // The EXIF block and the XMP packet are those the read takes.
    JpegHead head(jpeg, jpeg.size());
    // The array is given as the whole file, so NeedsMore cannot come back: the result is Read or
    // NeedsExiv2.
    layout.asExiv2Reads = head.walk() == JpegHead::Read;
    if (layout.asExiv2Reads) {
        if (head.exif.start >= 0) std::tie(layout.exifStart, layout.exifEnd) = std::pair(head.exif.start, head.exif.end);
        if (head.xmp.start >= 0) std::tie(layout.xmpStart, layout.xmpEnd) = std::pair(head.xmp.start, head.xmp.end);
    }
    // Where Exiv2's walk is not followed, the first of each; the writer checks what Exiv2 reads.
    const auto firstOf = [&](const JpegSegment& s, const char* header, qsizetype size, qsizetype& start, qsizetype& end) {
        // When Exiv2's walk was followed its answer stands, even where it found no block, so
        // nothing is searched for here. The size is compared before the bytes, which keeps memcmp
        // inside the segment.
        if (layout.asExiv2Reads || start >= 0 || s.marker != 0xe1 || s.end - s.start - 4 < size ||
            std::memcmp(jpeg.constData() + s.start + 4, header, std::size_t(size)) != 0)
            return false;
        std::tie(start, end) = std::pair(s.start, s.end);
        return true;
    };
    bool leading = true;
    const JpegWalk walk = walkJpegSegments(jpeg.constData(), jpeg.size(), [&](const JpegSegment& s) {
        if (s.standalone()) return true;
        if (!firstOf(s, kJpegExifHeader, kExifHeaderSize, layout.exifStart, layout.exifEnd))
            firstOf(s, kJpegXmpHeader, kXmpHeaderSize, layout.xmpStart, layout.xmpEnd);
        // Must follow the search above, which may just have set exifStart to this segment. The
        // insert place moves past the unbroken run of APP0 and EXIF segments at the front: with
        // APP0 at 2 to 20, EXIF at 20 to 5000 and then a table, it is 5000.
        leading = leading && (s.marker == 0xe0 || s.start == layout.exifStart);
        if (leading) layout.insertAt = s.end;
        // Searched from the scan on, because a thumbnail inside the EXIF block has an end marker
        // of its own.
        if (s.marker == 0xda) layout.whole = jpeg.indexOf("\xff\xd9", s.end) >= 0;
        return true;
    });
    if (walk == JpegWalk::Broken) return std::nullopt;
    return layout;
}

QByteArray jpegXmpPacket(const QByteArray& jpeg, const JpegLayout& layout) {
    if (layout.xmpStart < 0) return {};
    // Skips the marker and the length, two bytes each, and then the header with its NUL.
    const qsizetype from = layout.xmpStart + 4 + kXmpHeaderSize;
    return jpeg.mid(from, layout.xmpEnd - from);
}

bool isTiffBlock(const QByteArray& block) {
    // Eight bytes are needed because the offset of the first directory is read at 4. The
    // big-endian mark has a NUL inside, so it is given with its length.
    return block.size() >= 8 && (block.startsWith("II*\0") || block.startsWith(QByteArray("MM\0*", 4)));
}

// Empty means that the block is not plain enough for this reading, and keepExifBlock then turns to
// the full decode. A tag that is merely absent is no failure; its field stays empty.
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
        // Text of up to four bytes stands in the entry's own value field, 8 bytes into the entry.
        // For the third entry of a directory at 8 that is 8 + 2 + 24 + 8 = 42.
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
            // A 16-bit value fills the first two bytes of the field, so it is read in place. Taken
            // from `value`, orientation 6 in a big-endian block would be 0x00060000.
            tags.orientation = t.u16(ifd0->at + 2 + 12 * qsizetype(i) + 8);
        }
        if (e.tag == kExifIfdPointer) {
            // Type 13 is TIFF's own type for a directory offset. A second pointer is left to the
            // full decode.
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

// Works on a copy in two stages: dates with room are overwritten in place, then a directory that
// lacks one is copied to the end with the date added. Old bytes are not moved, so offsets that
// other tags hold, even ones unknown here, stay true.
std::optional<QByteArray> exifWithDates(const QByteArray& original, const std::vector<ExifDateValue>& dates) {
    if (!isTiffBlock(original)) return std::nullopt;
    QByteArray bytes = original;
    Tiff t(bytes);
    // IFD0 and the directories chained to it (IFD1 holds the dates again in some cameras, and
    // even an EXIF IFD of its own), each with the EXIF IFDs it points to.
    std::vector<Ifd> chain;
    std::vector<std::vector<Ifd>> exifIfds;
    qsizetype pointerAt = -1;  // IFD0's pointer to its EXIF IFD
    for (qsizetype at = qsizetype(t.u32(4)); at != 0 && chain.size() < 8;) {
        const auto ifd = readIfd(t, at);
        if (!ifd) {
            if (chain.empty()) return std::nullopt;
            break;  // a next pointer to nowhere: the dates already found are all there are
        }
        // A directory met before means that the links form a loop.
        if (std::any_of(chain.begin(), chain.end(), [&](const Ifd& seen) { return seen.at == at; })) break;
        std::vector<Ifd> subs;
        for (std::size_t i = 0; i < ifd->entries.size(); ++i) {
            if (ifd->entries[i].tag != kExifIfdPointer) continue;
            const auto exif = readIfd(t, qsizetype(ifd->entries[i].value));
            if (!exif) return std::nullopt;
            // The chain is still empty while IFD0 is read, since it is added after this loop, so
            // this takes the first EXIF pointer of IFD0 and no other.
            if (chain.empty() && subs.empty()) pointerAt = ifd->at + 2 + 12 * qsizetype(i) + 8;
            subs.push_back(*exif);
        }
        chain.push_back(*ifd);
        exifIfds.push_back(std::move(subs));
        at = qsizetype(ifd->next);
    }
    Ifd& ifd0 = chain.front();
    std::optional<Ifd> exif;
    if (!exifIfds.front().empty()) exif = exifIfds.front().front();
    bool moveIfd0 = false, moveExif = false;
    for (const ExifDateValue& d : dates) {
        const bool inIfd0 = d.tag == 0x0132;
        int found = 0;
        for (std::size_t n = 0; n < chain.size(); ++n) {
            if (inIfd0) {
                const int r = patchDate(t, chain[n], d);
                if (r < 0 && n > 0) return std::nullopt;  // a copy left with the old date
                // The result from IFD0 alone decides whether the date must be added; a copy in a
                // later directory is updated but does not stand in for it.
                if (n == 0) found = r;
                continue;
            }
            for (std::size_t k = 0; k < exifIfds[n].size(); ++k) {
                const int r = patchDate(t, exifIfds[n][k], d);
                if (r < 0 && (n > 0 || k > 0)) return std::nullopt;
                if (n == 0 && k == 0) found = r;
            }
        }
        if (found > 0) continue;
        // Missing from the main directories (or too short there): a copy of the directory takes it.
        if (inIfd0) {
            setFreshDate(ifd0, d.tag);
            moveIfd0 = true;
        } else {
            // Without an EXIF directory a new one is begun, which will hold just the dates set
            // here.
            if (!exif) exif = Ifd{};
            setFreshDate(*exif, d.tag);
            moveExif = true;
        }
    }
    if (!moveIfd0 && !moveExif) return bytes;  // only date values changed: nothing else can read differently
    // The EXIF directory is written before IFD0, whose copy has to carry its new offset.
    if (moveExif) {
        const quint32 at = appendIfd(t, *exif, dates);
        if (pointerAt >= 0 && !moveIfd0) {
            // IFD0 stays where it is, so its pointer can be changed in place. If IFD0 moves as
            // well, or has no pointer yet, the entry is changed in memory and goes out with the
            // copy.
            t.put32(pointerAt, at);
        } else {
            const auto p = std::find_if(ifd0.entries.begin(), ifd0.entries.end(),
                                        [](const IfdEntry& e) { return e.tag == kExifIfdPointer; });
            if (p != ifd0.entries.end())
                p->value = at;
            else
                ifd0.entries.insert(std::find_if(ifd0.entries.begin(), ifd0.entries.end(),
                                                 [](const IfdEntry& e) { return e.tag > kExifIfdPointer; }),
                                    IfdEntry{kExifIfdPointer, kLong, 1, at});
            moveIfd0 = true;
        }
    }
    if (moveIfd0) {
        const quint32 at = appendIfd(t, ifd0, dates);
        // The header now leads to the new IFD0; the old directory stays behind as bytes nothing
        // points to.
        t.put32(4, at);
        // Readers bound the directories after IFD0 by the room IFD0 has to the block's end.
        qsizetype room = 0;
        // If the new IFD0 has 5 entries and no fresh date it takes 66 bytes; an IFD1 of 8 entries
        // asks for 2 + 96 = 98, so 32 NULs are added.
        for (std::size_t n = 1; n < chain.size(); ++n) room = std::max(room, 2 + 12 * qsizetype(chain[n].entries.size()));
        if (bytes.size() - qsizetype(at) < room) bytes.resize(qsizetype(at) + room, '\0');
    }
    if (bytes.size() + kExifHeaderSize > kMaxSegmentPayload) return std::nullopt;
    // The last gate: if Exiv2 reads any other tag differently, or a date not as set, the edit is
    // dropped.
    if (!readsTheSameButTheDates(original, bytes, dates)) return std::nullopt;
    return bytes;
}

// Builds a little-endian block for a JPEG from its frame header, its JFIF density and the given
// dates. Empty when no frame size is found, as the block has to state it.
std::optional<QByteArray> newExifBlock(const QByteArray& jpeg, const std::vector<ExifDateValue>& dates) {
    auto at = [&](qsizetype i) { return unsigned(uchar(jpeg[i])); };
    auto be16 = [&](qsizetype i) { return (at(i) << 8) | at(i + 1); };
    unsigned width = 0, height = 0, components = 0, unit = 0, xDensity = 0, yDensity = 0;
    bool icc = false;
    walkJpegSegments(jpeg.constData(), jpeg.size(), [&](const JpegSegment& s) {
        const qsizetype payload = s.start + 4, size = s.end - payload;
        if (s.marker == 0xe0 && size >= 12 && jpeg.mid(payload, 5) == QByteArray("JFIF\0", 5)) {
            unit = at(payload + 7);
            xDensity = be16(payload + 8);
            yDensity = be16(payload + 10);
        } else if (s.marker == 0xe2 && jpeg.mid(payload, 12) == QByteArray("ICC_PROFILE\0", 12)) {
            icc = true;
        } else if (height == 0 && size >= 6 &&
                   ((s.marker >= 0xc0 && s.marker <= 0xc3) || (s.marker >= 0xc5 && s.marker <= 0xcf))) {
            height = be16(payload + 1);
            width = be16(payload + 3);
            components = at(payload + 5);
        }
        return true;
    });
    if (width == 0 || height == 0) return std::nullopt;
    // JFIF gives dots per inch (1) or per centimetre (2); without either, EXIF's 72 dpi.
    if ((unit != 1 && unit != 2) || xDensity == 0 || yDensity == 0) unit = 1, xDensity = yDensity = 72;

    struct Tag {
        unsigned tag, type;
        quint32 count;
        QByteArray value;  // little-endian
    };
    auto le = [](quint32 v, int size) {
        QByteArray b;
        for (int i = 0; i < size; ++i) b.append(char((v >> (8 * i)) & 0xff));
        return b;
    };
    auto rational = [&](quint32 n) { return le(n, 4) + le(1, 4); };
    auto date = [&](unsigned tag) -> std::optional<Tag> {
        for (const ExifDateValue& d : dates) {
            if (d.tag != tag) continue;
            QByteArray text = d.text.left(19);
            text.resize(kDateCount, '\0');
            return Tag{tag, kAscii, kDateCount, text};
        }
        return std::nullopt;
    };
    // Entries must stand in rising order of tag, so the optional date is added between these and
    // the rest. JFIF's unit 1 (inch) is 2 in EXIF and its 2 (centimetre) is 3, hence the added 1.
    std::vector<Tag> ifd0{{0x011a, 5, 1, rational(xDensity)}, {0x011b, 5, 1, rational(yDensity)},
                          {0x0128, 3, 1, le(unit + 1, 2)}};
    if (auto d = date(0x0132)) ifd0.push_back(*d);
    ifd0.push_back({0x0213, 3, 1, le(1, 2)});  // centred chroma, as JFIF has it
    // The offset is not known yet and is filled in at the end. The entry has to stay last, because
    // its place is worked out from the size of the list.
    ifd0.push_back({kExifIfdPointer, kLong, 1, le(0, 4)});
    std::vector<Tag> exif{{0x9000, 7, 4, "0232"}};
    for (unsigned tag : {0x9003u, 0x9004u})
        if (auto d = date(tag)) exif.push_back(*d);
    // One component is luminance alone (1); otherwise the order is Y, Cb, Cr (1, 2, 3).
    exif.push_back({0x9101, 7, 4, components == 1 ? QByteArray("\1\0\0\0", 4) : QByteArray("\1\2\3\0", 4)});
    exif.push_back({0xa000, 7, 4, "0100"});
    exif.push_back({0xa001, 3, 1, le(icc ? 0xffff : 1, 2)});  // a profile of its own: not plain sRGB
    exif.push_back({0xa002, kLong, 1, le(width, 4)});
    exif.push_back({0xa003, kLong, 1, le(height, 4)});

    QByteArray block("II*\0\x08\0\0\0", 8);
    // Each directory, then the values that do not fit in its entries; gives where it stands.
    auto put = [&](const std::vector<Tag>& tags) {
        const qsizetype start = block.size();
        qsizetype values = start + 2 + 12 * qsizetype(tags.size()) + 4;
        QByteArray entries = le(quint32(tags.size()), 2), data;
        for (const Tag& t : tags) {
            entries += le(t.tag, 2) + le(t.type, 2) + le(t.count, 4);
            if (t.value.size() <= 4) {
                entries += t.value + QByteArray(4 - t.value.size(), '\0');
            } else {
                // `values` is where the data will begin once the directory is written, so the
                // offset is right before either is in the block. With a DateTime, IFD0 has 6
                // entries and ends at 8 + 78 = 86: the densities stand at 86 and 94, the date at
                // 102, and the EXIF directory at 122.
                entries += le(quint32(values + data.size()), 4);
                data += t.value;
            }
        }
        block += entries + le(0, 4) + data;
        return start;
    };
    put(ifd0);
    const qsizetype exifAt = put(exif);
    Tiff t(block);
    // Header, entry count, the entries before the last one, then 8 bytes into it: with 6 entries
    // the pointer's value is at 8 + 2 + 60 + 8 = 78.
    t.put32(8 + 2 + 12 * qsizetype(ifd0.size() - 1) + 8, quint32(exifAt));
    return block;
}

// An empty block or packet means that its segment is left as it is, not that it is removed.
std::optional<QByteArray> jpegWithSegments(const QByteArray& jpeg, const JpegLayout& layout, const QByteArray& tiff,
                                           const QByteArray& xmpPacket) {
    auto segment = [](const char* header, qsizetype headerSize, const QByteArray& body) -> std::optional<QByteArray> {
        // The length counts itself but not the marker: a body of 1000 bytes under the EXIF header
        // gives 1008, written as 03 F0.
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
    // An insertion is an edit of an empty range, so the loop below treats it like a replacement.
    if (!inserted.isEmpty()) edits.push_back({layout.insertAt, layout.insertAt, inserted});
    // From the end backwards; a segment replaced goes before one inserted where it starts.
    std::sort(edits.begin(), edits.end(),
              [](const Edit& a, const Edit& b) { return a.from != b.from ? a.from > b.from : a.to > b.to; });
    QByteArray out = jpeg;
    // The places all refer to the original bytes. Working from the end, a change in length shifts
    // only what is already done.
    for (const Edit& e : edits) out.replace(e.from, e.to - e.from, e.with);
    return out;
}
