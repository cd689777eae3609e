/*
 * Gathers a photo's three dates, first undoing a write that was cut off so that its content is
 * read whole. readfiledates works by path and readcheckedfiledates through one opened PhotoFile;
 * both fill in the file dates before takeExifDate, which falls back on the creation date. Only
 * getfiledate stores its result in the shared filedates.
 */
#include "dateengine/datereading.h"

#include "dateengine/datetext.h"
#include "dateengine/datewriting.h"
#include "platform/filetimes.h"
#include "platform/imagesource.h"
#include "platform/photofile.h"

FileDates filedates;

namespace {

// The image's DateTimeDigitized, else the creation date.
void takeExifDate(FileDates& dates, const std::optional<ImageSource>& image) {
    if (image) {
        if (const auto text = image->exifDateTimeDigitized()) {
            // A text that spells no date (all zeros, blanks) counts as no EXIF date.
            if (const auto date = readableDateText(*text)) {
                dates.exifdate = *date;
                dates.exiftest = QStringLiteral("good");
                return;
            }
        }
    }
    dates.exifdate = dates.creationdate;
    dates.exiftest = QStringLiteral("bad");
}

}  // namespace

std::optional<FileDates> readfiledates(const QString& path, const QString& kind) {
    if (!fileExists(path)) return std::nullopt;
    // The result is ignored: the dates are still read when the photo could not be put back,
    // whereas readcheckedfiledates gives nothing then.
    finishInterruptedWrite(path);
    FileDates dates;
    dates.creationdate = fileCreationDate(path);
    dates.modificationdate = fileModificationDate(path);
    if (!dates.creationdate || !dates.modificationdate) return std::nullopt;  // vanished meanwhile
    // For another kind no ImageSource is made, so exifdate equals the creation date and exiftest
    // is "bad".
    if (kind == QLatin1String("pic"))
        takeExifDate(dates, ImageSource(path));
    else
        takeExifDate(dates, std::nullopt);
    return dates;
}

std::optional<FileDates> readcheckedfiledates(const QString& path) {
    // Must come before the opening, so that the status read below is taken after a restore.
    if (!finishInterruptedWrite(path)) return std::nullopt;
    PhotoFile file(path);
    if (!file.isOpen()) return std::nullopt;
    const ImageSource image(path, file);
    if (!image.isReadable()) return std::nullopt;
    FileDates dates;
    dates.creationdate = fileCreationDate(file.descriptor(), file.status());
    dates.modificationdate = fileModificationDate(file.status());
    takeExifDate(dates, image);
    return dates;
}

bool getfiledate(const QString& path, const QString& kind) {
    auto dates = readfiledates(path, kind);
    if (!dates) return false;
    filedates = std::move(*dates);
    return true;
}
