#include "platform/filetimes.h"

#include <QFile>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace {

QByteArray native(const QString& path) { return QFile::encodeName(path); }

// Zero flags make statx follow links. Any failure, a missing file included, comes back as nullopt.
std::optional<struct statx> statFile(const QString& path) {
    struct statx st {};
    if (statx(AT_FDCWD, native(path).constData(), 0, STATX_BASIC_STATS | STATX_BTIME, &st) != 0)
        return std::nullopt;
    return st;
}

// The attribute read from the path, or from the descriptor when it is not negative.
std::optional<std::time_t> creationAttribute(const QString& path, int fd = -1) {
    // Attribute values carry no terminator, so one byte is held back for it. A value longer than
    // 63 bytes makes the call fail and counts as no attribute.
    char buffer[64];
    const ssize_t n = fd >= 0 ? fgetxattr(fd, kCreationDateAttribute, buffer, sizeof buffer - 1)
                              : getxattr(native(path).constData(), kCreationDateAttribute, buffer, sizeof buffer - 1);
    if (n <= 0) return std::nullopt;
    buffer[n] = '\0';
    struct tm tm {};
    const char* end = strptime(buffer, "%Y-%m-%dT%H:%M:%SZ", &tm);
    // The whole value must match: text cut short or with anything after the Z is treated as
    // absent, and callers fall back to the file's own times.
    if (!end || *end != '\0') return std::nullopt;
    return timegm(&tm);
}

std::time_t makeTime(const DateValue& date, int isdst) {
    struct tm tm {};
    tm.tm_year = date.year - 1900;
    tm.tm_mon = date.month - 1;
    tm.tm_mday = date.day;
    tm.tm_hour = date.hour;
    tm.tm_min = date.minute;
    tm.tm_sec = date.second;
    tm.tm_isdst = isdst;
    return mktime(&tm);
}

}  // namespace

std::time_t localToTime(const DateValue& date) {
    // mktime alone answers by what it was asked before where the clock shows a date twice (the
    // autumn change) and may land on either side: the earlier reading is taken, so one date
    // always gives one time. A date the clock skips (the spring change) is read with the offset
    // before the gap and so moves on by the gap's length: times shifted into the gap keep their
    // order and their distances.
    const std::time_t guess = makeTime(date, -1);
    std::optional<std::time_t> shown;
    for (const std::time_t t : {guess, makeTime(date, 0), makeTime(date, 1)})
        if (timeToLocal(t) == date && (!shown || t < *shown)) shown = t;
    if (shown) return *shown;
    // The gap's end: the first second the clock shows as later than the date.
    std::time_t before = guess - 2 * 86400, after = guess + 2 * 86400;
    while (after - before > 1) {
        const std::time_t middle = before + (after - before) / 2;
        (timeToLocal(middle) > date ? after : before) = middle;
    }
    const std::int64_t gapStart = timeToLocal(after - 1).serial() + 1;
    return after + (date.serial() - gapStart);
}

DateValue existingLocalTime(const DateValue& date) { return timeToLocal(localToTime(date)); }

DateValue timeToLocal(std::time_t t) {
    struct tm tm {};
    localtime_r(&t, &tm);
    return DateValue{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec};
}

bool fileExists(const QString& path) { return !path.isEmpty() && statFile(path).has_value(); }

bool isRegularFile(const QString& path) {
    const auto st = statFile(path);
    return st && S_ISREG(st->stx_mode);
}

bool fileWritable(const QString& path) {
    const auto st = statFile(path);
    // The bits are tested first because access() grants the superuser writing even where none is
    // set.
    if (!st || !(st->stx_mode & (S_IWUSR | S_IWGRP | S_IWOTH))) return false;
    return access(native(path).constData(), W_OK) == 0;
}

namespace {

DateValue creationDate(const QString& path, int fd, const struct statx& st) {
    if (const auto kept = creationAttribute(path, fd)) return timeToLocal(*kept);
    // stx_mask tells whether the file system supplied a birth time; without this bit stx_btime
    // means nothing.
    if (st.stx_mask & STATX_BTIME) return timeToLocal(st.stx_btime.tv_sec);
    return timeToLocal(st.stx_mtime.tv_sec);
}

}  // namespace

std::optional<DateValue> fileCreationDate(const QString& path) {
    const auto st = statFile(path);
    if (!st) return std::nullopt;
    return creationDate(path, -1, *st);
}

std::optional<DateValue> fileModificationDate(const QString& path) {
    const auto st = statFile(path);
    if (!st) return std::nullopt;
    return timeToLocal(st->stx_mtime.tv_sec);
}

DateValue fileCreationDate(int fd, const struct statx& status) { return creationDate({}, fd, status); }

DateValue fileModificationDate(const struct statx& status) { return timeToLocal(status.stx_mtime.tv_sec); }

bool setFileModificationDate(const QString& path, const DateValue& date) {
    const std::time_t t = localToTime(date);
    // The access time is given back as it is: some file systems (exFAT through FUSE) ignore a
    // call that leaves one of the two times out.
    const auto before = statFile(path);
    if (!before) return false;
    const struct timespec times[2] = {{before->stx_atime.tv_sec, long(before->stx_atime.tv_nsec)}, {t, 0}};
    if (utimensat(AT_FDCWD, native(path).constData(), times, 0) != 0) return false;
    // A file system may accept the call yet round or clamp the time, so the result is read again.
    // False can therefore come after the time has already changed.
    const auto st = statFile(path);
    return st && st->stx_mtime.tv_sec == t;
}

bool fileTimesSettable(const QString& path) {
    const auto times = fileTimes(path);
    return times && restoreFileTimes(path, *times);
}

bool creationDatesKept(const QString& path) {
    // A null buffer of size 0 asks only for the value's length. A missing attribute fails with
    // another errno than the two below and so counts as supported.
    if (getxattr(native(path).constData(), kCreationDateAttribute, nullptr, 0) >= 0) return true;
    return errno != ENOTSUP && errno != ENOSYS;
}

namespace {

bool writeCreationAttribute(const QString& path, std::time_t t) {
    struct tm tm {};
    // The text has four year digits, so only years 1 to 9999 can be written and parsed again.
    if (!gmtime_r(&t, &tm) || tm.tm_year + 1900 < 1 || tm.tm_year + 1900 > 9999) return false;
    char text[32];
    const int n = std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02dZ", tm.tm_year + 1900,
                                tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec);
    if (setxattr(native(path).constData(), kCreationDateAttribute, text, std::size_t(n), 0) != 0)
        return false;
    const auto kept = creationAttribute(path);
    return kept && *kept == t;
}

}  // namespace

bool setFileCreationDate(const QString& path, const DateValue& date) {
    return writeCreationAttribute(path, localToTime(date));
}

bool keepCreationDate(const QString& path) {
    // An attribute that parses is left alone; one that doesn't is overwritten.
    if (creationAttribute(path)) return true;
    const auto st = statFile(path);
    if (!st) return false;
    return writeCreationAttribute(path, (st->stx_mask & STATX_BTIME) ? st->stx_btime.tv_sec
                                                                      : st->stx_mtime.tv_sec);
}

std::optional<FileTimes> fileTimes(const QString& path) {
    const auto st = statFile(path);
    if (!st) return std::nullopt;
    FileTimes t;
    t.accessed = {st->stx_atime.tv_sec, long(st->stx_atime.tv_nsec)};
    t.modified = {st->stx_mtime.tv_sec, long(st->stx_mtime.tv_nsec)};
    return t;
}

bool restoreFileTimes(const QString& path, const FileTimes& times) {
    const struct timespec both[2] = {times.accessed, times.modified};
    return utimensat(AT_FDCWD, native(path).constData(), both, 0) == 0;
}
