#pragma once
// The XMP toolkit's steps for updating a photo's metadata, over Exiv2: open for update, get
// the XMP, set properties, ask whether it can be put, put it, close safely.

#include <QByteArray>
#include <QString>
#include <memory>
#include <optional>
#include <stdexcept>

namespace Exiv2 {
class Image;
class XmpData;
}

struct XmpError : std::runtime_error {
    using std::runtime_error::runtime_error;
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
    // be opened for update, is no JPEG (or PNG), or holds an XMP packet that cannot be read.
    XmpFiles(const QString& path, unsigned format = kXmpUnknownFormat, unsigned openFlags = kXmpOpenForUpdate);
    ~XmpFiles();
    XmpFiles(const XmpFiles&) = delete;
    XmpFiles& operator=(const XmpFiles&) = delete;

    // Fills meta with the file's XMP. True when the file holds any metadata (XMP, EXIF or IPTC).
    bool getXmp(XmpMeta& meta) const;
    bool canPutXmp(const XmpMeta& meta) const;

    // Hands the XMP to the open file. Like a JPEG handler it also reconciles the native EXIF
    // dates (DateTimeOriginal, DateTimeDigitized, DateTime) with the XMP ones.
    void putXmp(const XmpMeta& meta);

    // Writes the updated photo into a new file beside it (unnamed until the swap where the file
    // system allows) and swaps it in, keeping the photo's permissions, owner, extended
    // attributes and creation date. Where a new file cannot keep all of them, or the photo has
    // other hard links, it is written into the same file instead. The caller holds the photo's
    // write lock: a leftover new file of an interrupted write is removed. Throws XmpError on
    // failure.
    void closeFile(unsigned closeFlags = kXmpCloseSafeUpdate);

private:
    QString path_;  // the resolved file
    QByteArray bytes_;  // the photo as read; the image works on them
    std::unique_ptr<Exiv2::Image> image_;
    bool dirty_ = false;
};
