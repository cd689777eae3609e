/*
 * Turns the dates read from a photo into the row of cells for the list. Both read functions hand a
 * successful read to buildPhotoRow, which derives displayed text, stored text and the summary from
 * the same three dates; a failed read gives no row. The extension test and the counter wording
 * stand apart from that path.
 */
#include "mainwindow/photorow.h"

#include "dateengine/datetext.h"

namespace {
constexpr std::array<const char*, 5> kAcceptedEndings{".JPG", ".JPEG", ".JFIF", ".JPE", ".HEIC"};
}

bool hasAcceptedExtension(const QString& name) {
    // Only the end of the name counts, in either case: a.b.jpeg passes, photo.jpg.txt does not.
    for (const char* ending : kAcceptedEndings)
        if (name.endsWith(QLatin1String(ending), Qt::CaseInsensitive)) return true;
    return false;
}

QString summaryCell(const QString& creation, const QString& modification, const QString& exif) {
    return QStringLiteral("Creation Date : ") + creation + u'\n' + QStringLiteral("Modification Date : ") +
           modification + u'\n' + QStringLiteral("EXIF Date : ") + exif;
}

PhotoRow buildPhotoRow(const QString& name, const QString& path, const FileDates& dates, const QLocale& locale) {
    const DateValue c = dates.creationdate.value_or(DateValue{});
    const DateValue m = dates.modificationdate.value_or(DateValue{});
    // Without an EXIF date the creation date stands in, itself a default DateValue if missing; the
    // exifGood cell carries exiftest separately.
    const DateValue e = dates.exifdate.value_or(c);
    PhotoRow row;
    row[photocolumn::name] = name;
    row[photocolumn::creation] = displayedDateText(c, locale);
    row[photocolumn::modification] = displayedDateText(m, locale);
    row[photocolumn::exif] = displayedDateText(e, locale);
    row[photocolumn::fullPath] = path;
    // Stored and loaded columns start with the same text, so a fresh row shows no difference
    // between them.
    row[photocolumn::storedCreation] = row[photocolumn::loadedCreation] = storedDateText(c);
    row[photocolumn::storedModification] = row[photocolumn::loadedModification] = storedDateText(m);
    row[photocolumn::storedExif] = row[photocolumn::loadedExif] = storedDateText(e);
    row[photocolumn::exifGood] = dates.exiftest;
    row[photocolumn::visibleName] = name;
    // Reads the displayed cells back from the row, so they must be filled before this step.
    row[photocolumn::summary] =
        summaryCell(row[photocolumn::creation], row[photocolumn::modification], row[photocolumn::exif]);
    return row;
}

std::optional<PhotoRow> readPhotoRow(const QString& name, const QString& path, const QLocale& locale) {
    const auto dates = readfiledates(path, QStringLiteral("pic"));
    if (!dates) return std::nullopt;
    return buildPhotoRow(name, path, *dates, locale);
}

std::optional<PhotoRow> readCheckedPhotoRow(const QString& name, const QString& path, const QLocale& locale) {
    const auto dates = readcheckedfiledates(path);
    if (!dates) return std::nullopt;
    return buildPhotoRow(name, path, *dates, locale);
}

QString counterText(qsizetype rows) {
    // Only 1 takes the singular; 0 gives "0 Photos".
    return QString::number(rows) + (rows == 1 ? QStringLiteral(" Photo") : QStringLiteral(" Photos"));
}
