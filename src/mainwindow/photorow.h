#pragma once
// The photo row: sixteen text cells per listed photo, and the texts built from them.

#include "dateengine/datereading.h"

#include <QLocale>
#include <QString>
#include <array>
#include <optional>

inline constexpr int kPhotoRowCells = 16;
using PhotoRow = std::array<QString, kPhotoRowCells>;

// Cell positions; the window's column properties hold the same numbers.
namespace photocolumn {
inline constexpr int name = 0;
inline constexpr int creation = 1;  // displayed dates 1..3
inline constexpr int modification = 2;
inline constexpr int exif = 3;
inline constexpr int fullPath = 4;
inline constexpr int storedCreation = 5;  // dates to be written 5..7
inline constexpr int storedModification = 6;
inline constexpr int storedExif = 7;
inline constexpr int loadedCreation = 8;  // dates as loaded 8..10, never rewritten
inline constexpr int loadedModification = 9;
inline constexpr int loadedExif = 10;
inline constexpr int exifGood = 11;
inline constexpr int thumbnail = 13;
inline constexpr int visibleName = 14;
inline constexpr int summary = 15;
}  // namespace photocolumn

// The three date kinds in their fixed order, with their cells.
struct DateKindCells {
    const char* word;  // "creationdate", "modificationdate", "exifdate"
    int displayed;
    int stored;
    int loaded;
};
inline constexpr std::array<DateKindCells, 3> kDateKinds{{
    {"creationdate", photocolumn::creation, photocolumn::storedCreation, photocolumn::loadedCreation},
    {"modificationdate", photocolumn::modification, photocolumn::storedModification, photocolumn::loadedModification},
    {"exifdate", photocolumn::exif, photocolumn::storedExif, photocolumn::loadedExif},
}};

// Whether a file name (or path) ends in one of the photo endings, in any case.
bool hasAcceptedExtension(const QString& name);

// The three-line summary cell.
QString summaryCell(const QString& creation, const QString& modification, const QString& exif);

// The row of a photo whose dates were just read.
PhotoRow buildPhotoRow(const QString& name, const QString& path, const FileDates& dates,
                       const QLocale& locale = QLocale());

// Reads the photo's dates and builds its row; nothing when the file is gone. Any thread: the
// loader's worker reads here, so the shared filedates is left alone.
std::optional<PhotoRow> readPhotoRow(const QString& name, const QString& path,
                                     const QLocale& locale = QLocale::system());

// The photo check and the row together, the photo opened once: nothing when the check refuses
// the file (as isvaslidjpg does) or it is gone. Any thread.
std::optional<PhotoRow> readCheckedPhotoRow(const QString& name, const QString& path,
                                            const QLocale& locale = QLocale::system());

// "0 Photos", "1 Photo", "25 Photos".
QString counterText(qsizetype rows);
