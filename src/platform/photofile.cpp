/*
 * Opens a regular file once and serves reads at given offsets from that descriptor, straight or
 * through a 16 KiB window. The size taken at opening bounds each read, and a read succeeds in full
 * or fails.
 */
#include "platform/photofile.h"

#include <QFile>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

PhotoFile::PhotoFile(const QString& path)
    : fd_(::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK)) {
    // The status comes from the descriptor, not the path, so it describes the very file that was
    // opened.
    if (fd_ >= 0 && (::statx(fd_, "", AT_EMPTY_PATH, STATX_BASIC_STATS | STATX_BTIME, &st_) != 0 ||
                     !S_ISREG(st_.stx_mode))) {
        ::close(fd_);
        fd_ = -1;
    }
}

PhotoFile::~PhotoFile() {
    if (fd_ >= 0) ::close(fd_);
}

bool PhotoFile::readAt(std::int64_t offset, void* data, std::size_t size) {
    if (size == 0) return true;  // libheif asks for nothing, into no buffer
    if (offset < 0 || offset + std::int64_t(size) > this->size()) return false;
    if (readAhead_ && size <= kWindow) {
        const bool inside =
            offset >= windowStart_ && offset + std::int64_t(size) <= windowStart_ + std::int64_t(window_.size());
        if (!inside) {
            // Near the end the window shrinks to what is left: at offset 18000 of 20000 bytes it
            // holds 2000.
            window_.resize(std::size_t(std::min<std::int64_t>(kWindow, this->size() - offset)));
            windowStart_ = offset;
            if (!readDirect(offset, window_.data(), window_.size())) {
                // Emptied so that the next read loads again instead of finding half-filled bytes.
                window_.clear();
                return false;
            }
        }
        std::memcpy(data, window_.data() + (offset - windowStart_), size);
        return true;
    }
    return readDirect(offset, data, size);
}

bool PhotoFile::readDirect(std::int64_t offset, void* data, std::size_t size) {
    auto* out = static_cast<char*>(data);
    while (size > 0) {
        const ssize_t n = ::pread(fd_, out, size, offset);
        if (n < 0 && errno == EINTR) continue;
        // Zero means the file has become shorter since it was opened.
        if (n <= 0) return false;
        out += n;
        offset += n;
        size -= std::size_t(n);
        bytesRead += n;
    }
    return true;
}
