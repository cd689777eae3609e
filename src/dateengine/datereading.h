#pragma once
// Reading one photo's three dates.

#include "platform/datevalue.h"

#include <QString>
#include <optional>

// The result of the last date read of an existing file.
struct FileDates {
    std::optional<DateValue> creationdate;      // the file's creation date, local time
    std::optional<DateValue> modificationdate;  // the file's modification date, local time
    std::optional<DateValue> exifdate;          // EXIF DateTimeDigitized, else the creation date
    QString exiftest;                           // "good": exifdate came from the image; "bad": it did not
};

// Written only by getfiledate, read by the loaders right after each call (main thread only).
extern FileDates filedates;

// Reads the dates of the file at the path without touching filedates; nothing when no file
// is there. The kind "pic" reads the EXIF date from the image.
std::optional<FileDates> readfiledates(const QString& path, const QString& kind = QStringLiteral("pic"));

// The photo check and the date read (kind "pic") of one photo, with one opening of the file:
// nothing when no regular file is there, an interrupted write of it could not be put back, or
// it is no readable image. Any thread; filedates is left alone.
std::optional<FileDates> readcheckedfiledates(const QString& path);

// Reads the dates of the file at the path into filedates. Gives false, and leaves filedates
// as it was, when no file is there.
bool getfiledate(const QString& path, const QString& kind = QStringLiteral("pic"));
