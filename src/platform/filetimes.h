#pragma once
// A file's creation and modification dates as local wall-clock values.
//
// Linux cannot set a file's birth time, so a creation date the program sets is kept in the
// extended attribute below (ISO 8601, UTC, to the second) and read from there first; without
// it the birth time counts, and without a birth time the modification time.

#include "platform/datevalue.h"

#include <QString>
#include <ctime>
#include <sys/stat.h>
#include <optional>

inline constexpr const char* kCreationDateAttribute = "user.tarvolen.creationdate";

// Whether anything is at the path (links followed).
bool fileExists(const QString& path);

// Whether a regular file is at the path (links followed): no folder, pipe or device.
bool isRegularFile(const QString& path);

// Whether the file may be written: the system allows it and the file is not marked read-only
// (a file without any write permission bit counts as read-only, also for the superuser).
bool fileWritable(const QString& path);

std::optional<DateValue> fileCreationDate(const QString& path);
std::optional<DateValue> fileModificationDate(const QString& path);

// The same two dates of a file already open, from its descriptor and its status (statx with
// STATX_BTIME asked for).
DateValue fileCreationDate(int fd, const struct statx& status);
DateValue fileModificationDate(const struct statx& status);

// Each gives false when the file system did not take the date.
bool setFileModificationDate(const QString& path, const DateValue& date);
bool setFileCreationDate(const QString& path, const DateValue& date);

// Whether this user may set the file's times: only its owner (or the superuser) may, even where
// anyone may write the file. Sets them to what they are.
bool fileTimesSettable(const QString& path);

// Whether the file system keeps a creation date for the file (memory cards have no room for
// the attribute).
bool creationDatesKept(const QString& path);

// Makes sure the creation date survives the file being replaced: when the file has no
// creation-date attribute yet, its current creation date (birth time) is written into one.
bool keepCreationDate(const QString& path);

// A file's access and modification times, to the nanosecond, to be put back after a change
// that must leave them as they were.
struct FileTimes {
    struct timespec accessed {}, modified {};
};
std::optional<FileTimes> fileTimes(const QString& path);
bool restoreFileTimes(const QString& path, const FileTimes& times);

// Local wall clock <-> the file system's time. A date the clock shows twice (the autumn change)
// is its earlier time; a date it skips (in the hour lost at the spring change) moves on by the
// gap's length.
std::time_t localToTime(const DateValue& date);
DateValue timeToLocal(std::time_t t);

// The date as the local clock shows it on disk: itself, or for a date the clock skips the same
// time after the gap (02:30 on the spring change in Berlin is 03:30:00).
DateValue existingLocalTime(const DateValue& date);
