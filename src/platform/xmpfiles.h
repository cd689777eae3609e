#pragma once
// The XMP toolkit's steps for updating a photo's metadata, over Exiv2: open for update, get
// the XMP, set properties, ask whether it can be put, put it, close safely.

#include <QByteArray>
#include <QString>
#include <memory>
#include <optional>
#include <stdexcept>
#include <utility>
#include <vector>

namespace Exiv2 {
class Image;
class XmpData;
class ExifData;
}

struct XmpError : std::runtime_error {
    using std::runtime_error::runtime_error;
};
// The disk has no room for the updated photo; the photo is as it was.
struct XmpNoRoom : XmpError {
    using XmpError::XmpError;
};
// No file can be made beside the photo, which a safe write needs; the photo is as it was.
struct XmpFolderNotWritable : XmpError {
    using XmpError::XmpError;
};
// The photo is cut short or its segments do not hold together: it is not written over.
struct XmpTornPhoto : XmpError {
    using XmpError::XmpError;
};

inline constexpr const char* kXmpNsExif = "http://ns.adobe.com/exif/1.0/";
inline constexpr const char* kXmpNsTiff = "http://ns.adobe.com/tiff/1.0/";
inline constexpr const char* kXmpNsIptcCore = "http://iptc.org/std/Iptc4xmpCore/1.0/xmlns/";

inline constexpr unsigned kXmpUnknownFormat = 0x20202020;  // the file's own format is found
inline constexpr unsigned kXmpOpenForUpdate = 0x00000002;
inline constexpr unsigned kXmpCloseSafeUpdate = 0x00000001;

// A date and time without zone or fractions; its text is "YYYY-MM-DDTHH:MM:SS".
struct XmpDateTime {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    bool hasDate = false;
    QString toString() const;
};

class XmpMeta {
public:
    XmpMeta();
    ~XmpMeta();
    XmpMeta(const XmpMeta&) = delete;
    XmpMeta& operator=(const XmpMeta&) = delete;

    // A simple property (options 0) in the schema of the namespace URI. Throws XmpError for a
    // namespace that is not known.
    void setProperty(const char* namespaceUri, const char* name, const QString& value, unsigned options = 0);
    std::optional<QString> property(const char* namespaceUri, const char* name) const;

    Exiv2::XmpData& data() { return *data_; }
    const Exiv2::XmpData& data() const { return *data_; }

private:
    std::unique_ptr<Exiv2::XmpData> data_;
};

class XmpFiles {
public:
    // Opens the file (links followed) and reads its metadata; throws XmpError when it cannot
    // be opened for update, is no JPEG (or PNG), or holds an XMP packet that cannot be read,
    // XmpTornPhoto when it is cut short.
    XmpFiles(const QString& path, unsigned format = kXmpUnknownFormat, unsigned openFlags = kXmpOpenForUpdate);
    ~XmpFiles();
    XmpFiles(const XmpFiles&) = delete;
    XmpFiles& operator=(const XmpFiles&) = delete;

    // Fills meta with the file's XMP. True when the file holds any metadata (XMP, EXIF or IPTC).
    bool getXmp(XmpMeta& meta) const;
    bool canPutXmp(const XmpMeta& meta) const;

    // Hands the XMP to the open file. Like a JPEG handler it also reconciles the native EXIF
    // dates (DateTimeOriginal, DateTimeDigitized, DateTime) with the XMP ones, where the photo
    // has an EXIF block.
    void putXmp(const XmpMeta& meta);

    // False after a close that left the EXIF dates as they were, because writing them would
    // have changed other tags of the EXIF block or moved data it points at.
    bool exifDatesWritten() const { return exifDatesWritten_; }
    // False after a close that left the XMP as it was, because its text could not take the
    // change alone, or a larger packet would have moved data the photo points at.
    bool xmpWritten() const { return xmpWritten_; }

    // Writes the updated photo into a new file beside it (unnamed until the swap where the file
    // system allows) and swaps it in, keeping the photo's permissions, owner, extended
    // attributes and creation date. Where a new file cannot keep all of them, or the photo has
    // other hard links, it is written into the same file instead. The caller holds the photo's
    // write lock: a leftover new file of an interrupted write is removed. A JPEG keeps every
    // byte but the date values and its XMP packet; one left as it was is not written again.
    // Throws XmpError on failure, XmpNoRoom when the disk is full, XmpFolderNotWritable when no
    // file can be made beside the photo; the photo is then as it was.
    void closeFile(unsigned closeFlags = kXmpCloseSafeUpdate);

private:
    QString path_;  // the resolved file
    QByteArray bytes_;  // the photo as read; the image works on them
    std::unique_ptr<Exiv2::Image> image_;
    std::unique_ptr<Exiv2::XmpData> originalXmp_;  // as read, to tell what the caller changed
    std::vector<std::pair<unsigned short, QByteArray>> exifDates_;  // EXIF tag, "YYYY:MM:DD HH:MM:SS"
    bool dirty_ = false;
    bool exifDatesWritten_ = true;
    bool xmpWritten_ = true;

    QByteArray updatedJpeg();
    std::optional<QByteArray> updatedXmpPacket(const QByteArray& packet) const;
};
