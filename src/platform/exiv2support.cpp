/*
 * Opens JPEG and PNG pictures with Exiv2, from a path or from memory, choosing the format by the
 * leading bytes and not by the file name. Both openers set the library up first and return null
 * for other formats. They do not read the metadata; that is left to the caller.
 */
#include "platform/exiv2support.h"

#include <QFile>
#include <cstring>
#include <mutex>

namespace {

std::mutex xmpMutex;

// Exiv2 calls this around its XMP work, so threads handling pictures at once take turns there.
void lockXmp(void*, bool lock) {
    if (lock)
        xmpMutex.lock();
    else
        xmpMutex.unlock();
}

std::unique_ptr<Exiv2::Image> openAs(StillFormat format, Exiv2::BasicIo::AutoPtr io) {
    switch (format) {
        // False opens existing data instead of creating an empty image; the image takes over io.
        case StillFormat::Jpeg: return std::make_unique<Exiv2::JpegImage>(io, false);
        case StillFormat::Png: return std::make_unique<Exiv2::PngImage>(io, false);
        case StillFormat::None: break;
    }
    return nullptr;
}

}  // namespace

void initialiseExiv2() {
    static std::once_flag once;
    std::call_once(once, [] {
        Exiv2::LogMsg::setLevel(Exiv2::LogMsg::mute);
        Exiv2::XmpParser::initialize(lockXmp, nullptr);
    });
}

StillFormat stillFormatOf(const char* head, std::size_t size) {
    static const char png[] = "\x89PNG\r\n\x1a\n";
    // Each size check guards its comparison, so a short or empty head is None.
    if (size >= 3 && std::memcmp(head, "\xff\xd8\xff", 3) == 0) return StillFormat::Jpeg;
    if (size >= 8 && std::memcmp(head, png, 8) == 0) return StillFormat::Png;
    return StillFormat::None;
}

std::unique_ptr<Exiv2::Image> openStillImage(const QString& path) {
    initialiseExiv2();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) return nullptr;
    const QByteArray head = file.read(8);
    const StillFormat format = stillFormatOf(head.constData(), std::size_t(head.size()));
    if (format == StillFormat::None) return nullptr;
    return openAs(format, Exiv2::BasicIo::AutoPtr(new Exiv2::FileIo(QFile::encodeName(path).toStdString())));
}

std::unique_ptr<Exiv2::Image> openStillImage(const QByteArray& bytes) {
    initialiseExiv2();
    const StillFormat format = stillFormatOf(bytes.constData(), std::size_t(bytes.size()));
    if (format == StillFormat::None) return nullptr;
    // MemIo reads from the caller's buffer without copying it, so bytes must outlive the returned
    // image.
    return openAs(format, Exiv2::BasicIo::AutoPtr(new Exiv2::MemIo(
                              reinterpret_cast<const Exiv2::byte*>(bytes.constData()), long(bytes.size()))));
}
