#include "dateengine/datewriting.h"

#include "dateengine/datetext.h"
#include "dateengine/exiftool.h"
#include "dateengine/photolock.h"
#include "platform/filetimes.h"
#include "platform/paths.h"
#include "platform/photorecovery.h"
#include "platform/process.h"
#include "platform/xmpfiles.h"

#include <QFile>
#include <QFileInfo>
#include <chrono>
#include <thread>

namespace {

// Counted from `since`: what the thread did since then is part of the wait.
void pause(int milliseconds, std::chrono::steady_clock::time_point since = std::chrono::steady_clock::now()) {
    if (milliseconds > 0) std::this_thread::sleep_until(since + std::chrono::milliseconds(milliseconds));
}

// A tool date text the writers accept: the six fields all digits and a real date and time.
bool isCompleteDateText(const QString& text) {
    if (text.size() != 19) return false;
    for (int i : {0, 1, 2, 3, 5, 6, 8, 9, 11, 12, 14, 15, 17, 18})
        if (!text[i].isDigit() || text[i].unicode() > 0x7f) return false;
    return readableDateText(text).has_value();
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
        if (files.exifDatesWritten())
            result = files.xmpWritten() ? WriteResult::Written : WriteResult::XmpKept;
        else
            result = files.xmpWritten() ? WriteResult::ExifDatesKept : WriteResult::DatesKept;
        return true;
    } catch (const XmpNoRoom&) {
        result = WriteResult::NoRoom;  // exiftool would need the room too
        return true;
    } catch (const XmpFolderNotWritable&) {
        result = WriteResult::FolderNotWritable;  // and a file beside the photo
        return true;
    } catch (const XmpTornPhoto&) {
        result = WriteResult::TornPhoto;
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

// exiftool's part of a write: everything up to the request in begin(), the reply and what
// follows in finish().
class ExiftoolRoute {
public:
    // The recovery copy stands beside the photo before exiftool gets the request; nothing when
    // the write ended already (its result is given).
    std::optional<WriteResult> begin(const QString& path, const QString& date) {
        file_ = QFileInfo(path).absoluteFilePath();
        // Under the photo's write lock a temporary file of exiftool's name is the leftover of one
        // of our writes that was killed; exiftool would refuse every later write while it is there.
        const QString temporary = file_ + QStringLiteral("_exiftool_tmp");
        if (QFileInfo(temporary).isFile()) QFile::remove(temporary);
        // exiftool keeps no copy in place; a file of that name is the user's, unless this write made it.
        leftover_ = file_ + QStringLiteral("_original");
        leftoverBefore_ = QFileInfo::exists(leftover_) || QFileInfo(leftover_).isSymLink();
        const QStringList arguments{file_, QStringLiteral("-time:all="), QStringLiteral("-alldates=") + date,
                                    QStringLiteral("-m"), QStringLiteral("-overwrite_original_in_place")};
        // exiftool copies its new file back over the photo: a copy of the photo as it was stands
        // beside it until that is done.
        QFile photo(file_);
        if (!photo.open(QIODevice::ReadOnly)) return WriteResult::ExiftoolFailed;
        const QByteArray before = photo.readAll();
        photo.close();
        if (!photoLooksWhole(before)) return WriteResult::TornPhoto;
        try {
            saveRecoveryCopy(file_, before);
        } catch (const PhotoWriteError& e) {
            if (e.why == PhotoWriteError::NoRoom) return WriteResult::NoRoom;
            if (e.why == PhotoWriteError::FolderNotWritable) return WriteResult::FolderNotWritable;
            return WriteResult::ExiftoolFailed;
        }
        if (file_.contains(u'\n') || file_.contains(u'\r'))
            written_ = launchAndWait(exiftoolLocation(), arguments) == 0;  // a name no argument line can carry
        else
            command_ = sendToLongLivedExiftool(arguments);
        return std::nullopt;
    }

    WriteResult finish() {
        if (command_)
            if (const auto reply = awaitExiftoolReply(*command_)) written_ = exiftoolReplyWrote(*reply);
        if (!leftoverBefore_ && QFileInfo(leftover_).isFile()) QFile::remove(leftover_);
        if (written_ && photoFileLooksWhole(file_)) {
            dropRecoveryCopy(file_);
            return WriteResult::Written;
        }
        // exiftool writes the whole new photo beside it (and beside the copy) before it copies it over.
        const bool full = !hasRoomFor(file_, QFileInfo(file_).size());
        // A failed write may have cut the photo (a full disk while the new file was copied back).
        if (!undoFailedWrite(file_)) return WriteResult::TornPhoto;
        return full ? WriteResult::NoRoom : WriteResult::ExiftoolFailed;
    }

private:
    QString file_;
    QString leftover_;
    bool leftoverBefore_ = false;
    std::optional<ExiftoolCommand> command_;
    bool written_ = false;
};

}  // namespace

QString writeResultText(WriteResult result) {
    switch (result) {
        case WriteResult::Written: return QStringLiteral("written");
        case WriteResult::NoFile: return QStringLiteral("file missing");
        case WriteResult::NotWritable: return QStringLiteral("file not writable");
        case WriteResult::NotAPhoto: return QStringLiteral("not a JPEG or HEIC photo file");
        case WriteResult::NoDate: return QStringLiteral("no date");
        case WriteResult::BadDate: return QStringLiteral("the date is not a real date and time");
        case WriteResult::ExiftoolMissing: return QStringLiteral("exiftool missing");
        case WriteResult::ExiftoolFailed: return QStringLiteral("exiftool ended with an error");
        case WriteResult::CannotPutXmp: return QStringLiteral("metadata cannot be written into this file");
        case WriteResult::DateNotTaken: return QStringLiteral("the file system did not take the date");
        case WriteResult::TimesLocked: return QStringLiteral("not written: only its owner may set its file dates");
        case WriteResult::NoCreationDate: return QStringLiteral("the creation date cannot be kept on this file system");
        case WriteResult::NoBackupCopy: return QStringLiteral("not written: no backup copy could be made");
        case WriteResult::Failed: return QStringLiteral("an error stopped the write");
        case WriteResult::NoRoom: return QStringLiteral("no room on the disk; the photo was left as it was");
        case WriteResult::FolderNotWritable: return QStringLiteral("not written: the folder cannot be written");
        case WriteResult::TornPhoto: return QStringLiteral("the photo file is damaged (cut short); it was not written");
        case WriteResult::ExifDatesKept:
            return QStringLiteral("only the XMP dates were written; the EXIF dates could not be set without moving other tags");
        case WriteResult::XmpKept:
            return QStringLiteral("only the EXIF dates were written; the XMP was left as it was, since it could not take "
                                  "the dates without changing other data");
        case WriteResult::DatesKept:
            return QStringLiteral("not written: neither the EXIF nor the XMP dates could be set without changing other data");
    }
    return {};
}

WriteResult updatefiledate(const QString& path, const DateValue& creation, const DateValue& modification,
                           int waittime, const std::function<void()>& meanwhile) {
    if (!fileExists(path)) return WriteResult::NoFile;
    if (!isRegularFile(path)) return WriteResult::NotAPhoto;
    if (!fileWritable(path)) return WriteResult::NotWritable;
    if (!fileTimesSettable(path)) return WriteResult::TimesLocked;
    const bool modificationTaken = setFileModificationDate(path, modification);
    // What the worker does meanwhile is part of the wait.
    const auto waitStarted = std::chrono::steady_clock::now();
    if (meanwhile) meanwhile();
    pause(waittime, waitStarted);
    const bool creationTaken = setFileCreationDate(path, creation);
    pause(waittime);
    if (!modificationTaken) return WriteResult::DateNotTaken;
    if (!creationTaken) return creationDatesKept(path) ? WriteResult::DateNotTaken : WriteResult::NoCreationDate;
    return WriteResult::Written;
}

void updatefiledatenew(const QString&, const QString&, const QString&) {}

ExifRoute exifRouteFor(const QString& path) {
    for (const Ending& e : kEndings)
        if (path.endsWith(QLatin1String(e.text), Qt::CaseInsensitive)) return e.route;
    return ExifRoute::None;
}

struct ExifWrite::Under {
    const QString path;
    PhotoWriteLock lock;
    FileTimes times;
    ExiftoolRoute exiftool;
    std::optional<WriteResult> result;  // set when the write has ended
};

ExifWrite::ExifWrite(const QString& path, const QString& date) { begin(path, date); }

ExifWrite::~ExifWrite() { finish(); }

void ExifWrite::begin(const QString& path, const QString& date) {
    applicationSupportFolder();
    if (!exiftoolPresent()) return end(WriteResult::ExiftoolMissing);
    const ExifRoute route = exifRouteFor(path);
    if (route == ExifRoute::None) return end(WriteResult::NotAPhoto);
    if (date.trimmed().isEmpty()) return end(WriteResult::NoDate);
    // exiftool would delete every date and then refuse the new one.
    if (!isCompleteDateText(date)) return end(WriteResult::BadDate);
    if (!fileExists(path)) return end(WriteResult::NoFile);
    if (!isRegularFile(path)) return end(WriteResult::NotAPhoto);
    if (!fileWritable(path)) return end(WriteResult::NotWritable);

    // Held until the write has ended, exiftool's reply read.
    under_.reset(new Under{path, PhotoWriteLock(path), {}, {}, {}});
    if (!finishInterruptedWrite(path)) return end(WriteResult::TornPhoto);
    // The file's own dates are the file-date write's to set; a revert run must not move them. A
    // write this user could not give its dates back to is not made.
    const auto times = fileTimes(path);
    if (!times || !restoreFileTimes(path, *times)) return end(WriteResult::TimesLocked);
    under_->times = *times;
    WriteResult result = WriteResult::Written;
    if (route == ExifRoute::Xmp && writeThroughXmp(path, date, result)) return settle(result);
    if (const auto ended = under_->exiftool.begin(path, date)) return end(*ended);
    exiftoolBusy_ = true;
}

WriteResult ExifWrite::finish() {
    if (exiftoolBusy_) {
        exiftoolBusy_ = false;
        settle(under_->exiftool.finish());
    }
    return result_;
}

void ExifWrite::settle(WriteResult result) {
    if ((result == WriteResult::Written || result == WriteResult::ExifDatesKept || result == WriteResult::XmpKept) &&
        !restoreFileTimes(under_->path, under_->times))
        result = WriteResult::DateNotTaken;
    end(result);
}

void ExifWrite::end(WriteResult result) {
    result_ = result;
    under_.reset();
}

WriteResult updateexiftooldatenonstore(const QString& path, const QString& date, int) {
    return ExifWrite(path, date).finish();
}

bool finishInterruptedWrite(const QString& path) {
    // The XMP route writes the file a link names, exiftool the name it is given.
    const QFileInfo info(path);
    bool restored = true;
    const PhotoWriteLock lock(path);
    const QString absolute = info.absoluteFilePath(), canonical = info.canonicalFilePath();
    if (!absolute.isEmpty()) restored = restoreInterruptedWrite(absolute);
    if (!canonical.isEmpty() && canonical != absolute) restored = restoreInterruptedWrite(canonical) && restored;
    return restored;
}
