#pragma once
// The image adapter: opens a JPEG or HEIC photo and gives the properties of its first image.
// JPEG (and whatever else Exiv2 knows) is read with Exiv2; HEIC with libheif, whose EXIF block
// Exiv2 then decodes.

#include <QSize>
#include <QString>
#include <memory>
#include <optional>

namespace Exiv2 {
class ExifData;
}

class ImageSource {
public:
    explicit ImageSource(const QString& path);

    // The file was opened as an image and its first image answered.
    bool isReadable() const { return readable_; }
    bool isHeic() const { return heic_; }

    // Size of the first image in pixels; empty when unknown.
    QSize pixelSize() const { return size_; }

    // The EXIF Orientation value 1..8 of the first image; 0 when there is none.
    int orientation() const { return orientation_; }

    // The EXIF DateTimeDigitized text (tag 0x9004) as stored, when present.
    std::optional<QString> exifDateTimeDigitized() const { return exifText("Exif.Photo.DateTimeDigitized"); }

    // Any EXIF value as text by its Exiv2 key ("Exif.Photo.DateTimeOriginal"), when present.
    std::optional<QString> exifText(const char* key) const;
    bool hasExif() const;

private:
    bool readable_ = false;
    bool heic_ = false;
    QSize size_;
    int orientation_ = 0;
    std::shared_ptr<const Exiv2::ExifData> exif_;
};

// Whether the bytes at the path begin like a HEIF/HEIC file.
bool looksLikeHeif(const QString& path);
