#pragma once
// A photo opened for reading: one descriptor of a regular file (links followed; never blocks on
// a pipe or a device) and one status of it, shared by the photo check and the date read.

#include <QString>
#include <cstdint>
#include <sys/stat.h>
#include <vector>

class PhotoFile {
public:
    explicit PhotoFile(const QString& path);
    ~PhotoFile();
    PhotoFile(const PhotoFile&) = delete;
    PhotoFile& operator=(const PhotoFile&) = delete;

    // A regular file was opened.
    bool isOpen() const { return fd_ >= 0; }
    int descriptor() const { return fd_; }
    // Its status as it was opened, birth time included where the file system keeps one.
    const struct statx& status() const { return st_; }
    std::int64_t size() const { return std::int64_t(st_.stx_size); }

    // With read-ahead on, small reads come from a window: libheif reads a box a few bytes at a time.
    void readAhead() { readAhead_ = true; }
    bool readAt(std::int64_t offset, void* data, std::size_t size);
    std::int64_t bytesRead = 0;

private:
    static constexpr std::size_t kWindow = 16 * 1024;
    bool readDirect(std::int64_t offset, void* data, std::size_t size);

    int fd_;
    struct statx st_ {};
    bool readAhead_ = false;
    std::vector<char> window_;
    std::int64_t windowStart_ = 0;
};
