#pragma once
// Writing a photo's dates: its file dates, and its EXIF dates (the XMP route for JPEG, exiftool
// for HEIC and as fall-back). Both run on the update run's worker threads; they read no window
// state and keep none.

#include "platform/datevalue.h"

#include <QString>
#include <functional>
#include <memory>

// What a write did.
enum class WriteResult {
    Written,
    NoFile,           // nothing at the path
    NotWritable,      // the file may not be written
    NotAPhoto,        // no accepted ending, or no regular file (a folder, a pipe): left alone
    NoDate,           // the date text was empty
    BadDate,          // the date text spells no real date and time
    ExiftoolMissing,  // no exiftool in its place: no EXIF date is written by either route
    ExiftoolFailed,   // exiftool could not be started or ended with an error
    CannotPutXmp,     // the toolkit cannot write XMP into this file
    DateNotTaken,     // the file system did not take a date
    TimesLocked,      // the file is another user's: its dates cannot be set, so nothing is written
    NoCreationDate,   // the file system has no room for a creation date; the other dates are set
    NoBackupCopy,     // the backup copy could not be made, so the photo is not written
    Failed,           // an error stopped the write
    NoRoom,           // the disk is full: the photo is as it was
    FolderNotWritable,  // no file can be made beside the photo, which a safe write needs
    TornPhoto,        // the photo is cut short (or an interrupted write could not be undone): not written
    ExifDatesKept,    // the XMP dates were written, the EXIF ones not: they would have moved other tags
    XmpKept,          // the EXIF dates were written, the XMP left as it was: it could not take them alone
    DatesKept,        // neither the EXIF nor the XMP dates could be set alone: the photo is as it was
};

// A few English words for a result, said after the photo's path in a list of failures.
QString writeResultText(WriteResult result);

// A photo a run could not write, the result that says why, and the words of the error behind
// it where there was one (an exception's text, the system's reason a copy failed).
struct FailedPhoto {
    QString path;
    WriteResult result = WriteResult::Failed;
    QString reason = {};
    bool operator==(const FailedPhoto&) const = default;
};

inline constexpr int kDefaultWaitTime = 150;  // ms after each file date set

// Sets the file's modification date, pauses waittime ms, sets its creation date and pauses
// again. Nothing is changed for a missing or read-only file, for a file whose times this user
// may not set, or for anything but a regular file. meanwhile runs once, before the first pause,
// for work that may overlap the pauses.
WriteResult updatefiledate(const QString& path, const DateValue& creation, const DateValue& modification,
                           int waittime = kDefaultWaitTime, const std::function<void()>& meanwhile = {});

// The revert run's file-date step: it leaves the file dates as they are.
void updatefiledatenew(const QString& path, const QString& creation, const QString& modification);

enum class ExifRoute { None, Xmp, Exiftool };

// ".jpg", ".jpeg", ".jfif", ".jpe" (any case) take the XMP route, ".heic" the exiftool route.
ExifRoute exifRouteFor(const QString& path);

// Writes the tool date text ("YYYY:MM:DD HH:MM:SS") into the photo's EXIF dates, leaving the
// file's own dates as they were: a file whose times this user may not set is not written. Only a
// regular file is written, one write of a photo at a time. Killed or out of room at any moment,
// the photo is left old or new. The worker number plays no part.
WriteResult updateexiftooldatenonstore(const QString& path, const QString& date, int worker = 1);

// The same write in two steps, so that a worker sleeps its pauses while exiftool works: made, it
// has written the XMP route or handed the exiftool route's request over (the photo's write lock
// held and its recovery copy made); finish() reads exiftool's reply and gives the result. A write
// not finished is finished when it is destroyed.
class ExifWrite {
public:
    ExifWrite(const QString& path, const QString& date);
    ~ExifWrite();
    ExifWrite(const ExifWrite&) = delete;
    ExifWrite& operator=(const ExifWrite&) = delete;
    WriteResult finish();

private:
    void begin(const QString& path, const QString& date);
    void settle(WriteResult result);
    void end(WriteResult result);
    struct Under;
    std::unique_ptr<Under> under_;
    bool exiftoolBusy_ = false;
    WriteResult result_ = WriteResult::Failed;
};

// Puts a photo back as it was when a write of it was killed halfway (it takes the photo's write
// lock). Every access of a photo's content comes here first. False when that could not be done.
bool finishInterruptedWrite(const QString& path);
