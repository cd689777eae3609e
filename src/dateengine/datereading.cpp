#include "dateengine/datereading.h"

#include "dateengine/datetext.h"
#include "dateengine/datewriting.h"
#include "platform/filetimes.h"
#include "platform/imagesource.h"

FileDates filedates;

std::optional<FileDates> readfiledates(const QString& path, const QString& kind) {
    if (!fileExists(path)) return std::nullopt;
    finishInterruptedWrite(path);
    FileDates dates;
    dates.creationdate = fileCreationDate(path);
    dates.modificationdate = fileModificationDate(path);
    if (!dates.creationdate || !dates.modificationdate) return std::nullopt;  // vanished meanwhile

    if (kind == QLatin1String("pic")) {
        const ImageSource image(path);
        if (const auto text = image.exifDateTimeDigitized()) {
            // A text that spells no date (all zeros, blanks) counts as no EXIF date.
            if (const auto date = readableDateText(*text)) {
                dates.exifdate = *date;
                dates.exiftest = QStringLiteral("good");
                return dates;
            }
        }
    }
    dates.exifdate = dates.creationdate;
    dates.exiftest = QStringLiteral("bad");
    return dates;
}

bool getfiledate(const QString& path, const QString& kind) {
    auto dates = readfiledates(path, kind);
    if (!dates) return false;
    filedates = std::move(*dates);
    return true;
}
