#pragma once
// The image adapter: opens a JPEG or HEIC photo and gives the properties of its first image.
// JPEG (and PNG) is read with Exiv2; HEIC with libheif, whose EXIF block Exiv2 then decodes.
// Only the values below are kept. The last photo a thread opened is remembered while its file
// is unchanged, so the photo check and the date read that follows share one reading.

#include <QSize>
#include <QString>
#include <memory>
#include <optional>

class PhotoFile;

class ImageSource {
public:
    explicit ImageSource(const QString& path);
    // Reads the photo already opened at the path.
    ImageSource(const QString& path, PhotoFile& file);

    // The file was opened as an image and its first image answered.
    bool isReadable() const { return values_->readable; }
    bool isHeic() const { return values_->heic; }

    // Size of the first image in pixels; empty when unknown.
    QSize pixelSize() const { return values_->size; }

    // The EXIF Orientation value 1..8 of the first image; 0 when there is none.
    int orientation() const { return values_->orientation; }

    // The EXIF DateTimeDigitized text (tag 0x9004) as stored, when present.
    std::optional<QString> exifDateTimeDigitized() const { return values_->digitized; }

    // One of the EXIF date tags kept ("Exif.Photo.DateTimeDigitized", "Exif.Photo.DateTimeOriginal",
    // "Exif.Image.DateTime") as text, when present; nothing for any other key.
    std::optional<QString> exifText(const char* key) const;

    // Bytes read from the file to find these, for a HEIC or a JPEG (0 when they were remembered).
    qint64 bytesRead() const { return values_->bytesRead; }

    struct Values {
        bool readable = false;
        bool heic = false;
        QSize size;
        int orientation = 0;
        std::optional<QString> digitized, original, dateTime;
        qint64 bytesRead = 0;
    };

private:
    void read(const QString& path, PhotoFile& file);
    std::shared_ptr<const Values> values_;
};

// Whether the bytes at the path begin like a HEIF/HEIC file. False for anything but a regular file.
bool looksLikeHeif(const QString& path);
