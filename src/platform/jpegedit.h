#pragma once
// Date writes into a JPEG that change the dates and nothing else: the EXIF date values are
// replaced where they stand, the XMP packet is replaced in its own segment, and every other
// byte of the photo is copied as it was. Re-encoding the EXIF block would move a camera's maker
// note, whose offsets some cameras write relative to another base.

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

// Where the metadata segments of a JPEG stand, from its start to its first scan.
struct JpegLayout {
    qsizetype exifStart = -1, exifEnd = -1;  // the APP1 Exif segment, marker included
    qsizetype xmpStart = -1, xmpEnd = -1;    // the APP1 segment of the main XMP packet
    qsizetype insertAt = 2;                  // where a new XMP segment goes: after SOI, JFIF and EXIF
    bool whole = false;                      // an image scan follows and ends with its end marker
    bool asExiv2Reads = true;                // false: Exiv2's walk could not be followed to its end
};

// Nothing when the segments before the scan do not hold together.
std::optional<JpegLayout> jpegLayout(const QByteArray& jpeg);

// One marker segment before a JPEG's first scan, from its 0xff to the end of its payload; a
// standalone marker (TEM, RSTn) ends two bytes after its start.
struct JpegSegment {
    unsigned marker;
    qsizetype start, end;
    bool standalone() const { return end == start + 2; }
};

// How a walk over the segments ended: at the first scan's header (visited last), at an SOI or
// EOI before any scan, at bytes that do not hold together or run out, or when told to stop.
enum class JpegWalk { Scan, NoScan, Broken, Stopped };

// Visits the segments after SOI in file order, fill and stray bytes skipped, until visit gives
// false.
template <class Visit>
JpegWalk walkJpegSegments(const char* data, qsizetype n, Visit&& visit) {
    auto at = [data](qsizetype i) { return unsigned(static_cast<unsigned char>(data[i])); };
    if (n < 4 || at(0) != 0xff || at(1) != 0xd8) return JpegWalk::Broken;
    qsizetype pos = 2;
    for (;;) {
        while (pos < n && at(pos) != 0xff) ++pos;  // stray bytes between segments, skipped as readers do
        while (pos + 1 < n && at(pos) == 0xff && at(pos + 1) == 0xff) ++pos;
        if (pos + 4 > n) return JpegWalk::Broken;
        const unsigned marker = at(pos + 1);
        if (marker == 0x01 || (marker >= 0xd0 && marker <= 0xd7)) {
            if (!visit(JpegSegment{marker, pos, pos + 2})) return JpegWalk::Stopped;
            pos += 2;
            continue;
        }
        if (marker == 0xd9 || marker == 0xd8) return JpegWalk::NoScan;
        const qsizetype length = (qsizetype(at(pos + 2)) << 8) | at(pos + 3);
        const qsizetype end = pos + 2 + length;
        if (length < 2 || end > n) return JpegWalk::Broken;
        if (!visit(JpegSegment{marker, pos, end})) return JpegWalk::Stopped;
        if (marker == 0xda) return JpegWalk::Scan;
        pos = end;
    }
}

// The segments of the head of a JPEG as Exiv2's full reading walks them, without decoding the
// XMP, IPTC or ICC blocks it would decode: the first APP1 Exif block and XMP packet, the first
// frame size. Where that reading would stop early or fail in a way not followed here, the walk
// says so, so that what is read and written stays what Exiv2 reads.
class JpegHead {
public:
    enum Result { Read, NeedsMore, NeedsExiv2 };

    // head: the file's first bytes (all of them, or more are asked for).
    JpegHead(const QByteArray& head, std::int64_t fileSize) : d_(head), fileSize_(fileSize) {}

    Result walk();

    qsizetype exifStart = -1, exifSize = 0;  // the TIFF block
    JpegSegment exif{0, -1, -1}, xmp{0, -1, -1};  // their segments
    int width = 0, height = 0;

private:
    unsigned look(const JpegSegment& s, int i) const;
    bool lookMatches(const JpegSegment& s, int from, const char* text, int size) const;
    bool stop(Result r) {
        result_ = r;
        return false;
    }
    bool visit(const JpegSegment& s);

    const QByteArray& d_;
    std::int64_t fileSize_;
    Result result_ = Read;
    int search_ = 6;  // Exiv2 stops once it has met six kinds of segment
    bool exif_ = false, xmp_ = false, photoshop_ = false, photoshopSeen_ = false, comment_ = false, icc_ = false;
};

// The JPEG's main XMP packet (empty when there is none).
QByteArray jpegXmpPacket(const QByteArray& jpeg, const JpegLayout& layout);

// An EXIF date tag and its new text "YYYY:MM:DD HH:MM:SS".
struct ExifDateValue {
    unsigned short tag;  // 0x0132 in IFD0; 0x9003, 0x9004 in the EXIF IFD
    QByteArray text;
};

// The TIFF block of an APP1 Exif segment with the dates set. A date tag that has room for the
// text is overwritten where it stands; one that is missing (or too short) goes into a copy of
// its directory written after the block's end, so that no byte of the block moves. Nothing
// when the block cannot be read, would outgrow its segment, or when any other tag would read
// differently afterwards.
std::optional<QByteArray> exifWithDates(const QByteArray& tiff, const std::vector<ExifDateValue>& dates);

// A TIFF block for a JPEG that has none: the dates and the tags a valid EXIF block holds, each
// taken from the photo (its frame size and components, its JFIF resolution, whether it carries
// an ICC profile). Nothing when the photo has no frame header.
std::optional<QByteArray> newExifBlock(const QByteArray& jpeg, const std::vector<ExifDateValue>& dates);

// The tags a date read takes from an EXIF (TIFF) block: DateTime and Orientation in IFD0,
// DateTimeOriginal and DateTimeDigitized in the EXIF IFD, each text up to its first NUL, and
// nothing else decoded (a camera's maker note costs a full decode most of its time).
struct ExifDateTags {
    std::optional<QByteArray> dateTime, original, digitized;
    std::optional<unsigned> orientation;
};

// Nothing when the block is not plain enough to be read this way (a directory out of the block,
// a date not ASCII, an orientation not SHORT, a second EXIF IFD): read it the long way then.
std::optional<ExifDateTags> readExifDateTags(const QByteArray& tiff);

// The JPEG with the EXIF segment's TIFF block and the XMP packet replaced, or inserted where it
// has none (an empty one keeps the segment as it is), every other segment copied byte for byte. Nothing when a segment would
// outgrow the format.
std::optional<QByteArray> jpegWithSegments(const QByteArray& jpeg, const JpegLayout& layout, const QByteArray& tiff,
                                           const QByteArray& xmpPacket);

inline constexpr char kJpegExifHeader[] = "Exif\0\0";  // 6 bytes
inline constexpr char kJpegXmpHeader[] = "http://ns.adobe.com/xap/1.0/";  // and its NUL
