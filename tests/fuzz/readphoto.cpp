// libFuzzer target: what loading a photo does with a file's bytes. The photo check and the date
// read, then for a photo the thumbnail and the preview, as JPEG or HEIC alike.

#include "dateengine/datereading.h"
#include "platform/imagepicture.h"
#include "platform/imagesource.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <cstdint>
#include <cstdlib>
#include <memory>

namespace {

std::unique_ptr<QTemporaryDir> folder;
QString photo, other;

bool writeFile(const QString& path, const uint8_t* data, size_t size) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           f.write(reinterpret_cast<const char*>(data), qint64(size)) == qint64(size);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication app(*argc, *argv);
    folder = std::make_unique<QTemporaryDir>();
    photo = folder->filePath(QStringLiteral("photo.heic"));
    other = folder->filePath(QStringLiteral("other.jpg"));
    writeFile(other, reinterpret_cast<const uint8_t*>(""), 0);
    std::atexit([] { folder.reset(); });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (!writeFile(photo, data, size)) return 0;
    // Another file in between: the source remembers the last file it read, and a rewrite within
    // one clock tick looks unchanged.
    (void)ImageSource(other).isReadable();
    const ImageSource image(photo);
    (void)readfiledates(photo, QStringLiteral("pic"));
    if (!image.isReadable()) return 0;
    const int orientation = image.orientation();
    (void)readThumbnailImage(photo, orientation);
    (void)readFirstImage(photo, orientation, [](QSize stored) { return stored.scaled(800, 600, Qt::KeepAspectRatio); });
    return 0;
}
