#include "dateengine/datewriting.h"

#include "dateengine/datetext.h"
#include "dateengine/exiftool.h"
#include "platform/filetimes.h"
#include "platform/paths.h"
#include "platform/process.h"
#include "platform/xmpfiles.h"

#include <QFile>
#include <QFileInfo>
#include <chrono>
#include <thread>

namespace {

void pause(int milliseconds) {
    if (milliseconds > 0) std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

struct Ending {
    const char* text;
    ExifRoute route;
};
constexpr Ending kEndings[] = {
    {".JPG", ExifRoute::Xmp},  {".JPEG", ExifRoute::Xmp},      {".JFIF", ExifRoute::Xmp},
    {".JPE", ExifRoute::Xmp},  {".HEIC", ExifRoute::Exiftool},
};

// The four XMP dates, in the order they are set.
struct XmpDateProperty {
    const char* namespaceUri;
    const char* name;
};
constexpr XmpDateProperty kXmpDates[] = {
    {kXmpNsExif, "DateTimeOriginal"},
    {kXmpNsExif, "DateTimeDigitized"},
    {kXmpNsTiff, "DateTime"},
    {kXmpNsIptcCore, "DateCreated"},
};

// False when the XMP route could not write the photo and exiftool has to.
bool writeThroughXmp(const QString& path, const QString& date, WriteResult& result) {
    try {
        XmpFiles files(path, kXmpUnknownFormat, kXmpOpenForUpdate);
        XmpMeta meta;
        // A photo in which the toolkit finds no metadata gets the dates all the same.
        files.getXmp(meta);
        const DateValue value = sqldatetodate(date);
        XmpDateTime xmpDate{value.year, value.month, value.day, value.hour, value.minute, value.second, true};
        for (const XmpDateProperty& p : kXmpDates) meta.setProperty(p.namespaceUri, p.name, xmpDate.toString(), 0);
        if (!files.canPutXmp(meta)) {
            result = WriteResult::CannotPutXmp;
            return true;
        }
        files.putXmp(meta);
        files.closeFile(kXmpCloseSafeUpdate);
        result = WriteResult::Written;
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

WriteResult writeThroughExiftool(const QString& path, const QString& date) {
    const QString file = QFileInfo(path).absoluteFilePath();
    const auto status = launchAndWait(exiftoolLocation(), {file, QStringLiteral("-time:all="),
                                                           QStringLiteral("-alldates=") + date, QStringLiteral("-m"),
                                                           QStringLiteral("-overwrite_original_in_place")});
    const QString leftover = path + QStringLiteral("_original");
    if (fileExists(leftover)) QFile::remove(leftover);
    return status == 0 ? WriteResult::Written : WriteResult::ExiftoolFailed;
}

}  // namespace

QString writeResultText(WriteResult result) {
    switch (result) {
        case WriteResult::Written: return QStringLiteral("written");
        case WriteResult::NoFile: return QStringLiteral("file missing");
        case WriteResult::NotWritable: return QStringLiteral("file not writable");
        case WriteResult::NotAPhoto: return QStringLiteral("not a JPEG or HEIC photo");
        case WriteResult::NoDate: return QStringLiteral("no date");
        case WriteResult::ExiftoolMissing: return QStringLiteral("exiftool missing");
        case WriteResult::ExiftoolFailed: return QStringLiteral("exiftool ended with an error");
        case WriteResult::CannotPutXmp: return QStringLiteral("metadata cannot be written into this file");
        case WriteResult::DateNotTaken: return QStringLiteral("the file system did not take the date");
    }
    return {};
}

WriteResult updatefiledate(const QString& path, const DateValue& creation, const DateValue& modification,
                           int waittime) {
    if (!fileExists(path)) return WriteResult::NoFile;
    if (!fileWritable(path)) return WriteResult::NotWritable;
    const bool modificationTaken = setFileModificationDate(path, modification);
    pause(waittime);
    const bool creationTaken = setFileCreationDate(path, creation);
    pause(waittime);
    return modificationTaken && creationTaken ? WriteResult::Written : WriteResult::DateNotTaken;
}

void updatefiledatenew(const QString&, const QString&, const QString&) {}

ExifRoute exifRouteFor(const QString& path) {
    for (const Ending& e : kEndings)
        if (path.endsWith(QLatin1String(e.text), Qt::CaseInsensitive)) return e.route;
    return ExifRoute::None;
}

WriteResult updateexiftooldatenonstore(const QString& path, const QString& date, int) {
    applicationSupportFolder();
    if (!exiftoolPresent()) return WriteResult::ExiftoolMissing;
    const ExifRoute route = exifRouteFor(path);
    if (route == ExifRoute::None) return WriteResult::NotAPhoto;
    if (date.trimmed().isEmpty()) return WriteResult::NoDate;
    if (!fileExists(path)) return WriteResult::NoFile;
    if (!fileWritable(path)) return WriteResult::NotWritable;

    if (route == ExifRoute::Xmp) {
        WriteResult result = WriteResult::Written;
        if (writeThroughXmp(path, date, result)) return result;
    }
    return writeThroughExiftool(path, date);
}
