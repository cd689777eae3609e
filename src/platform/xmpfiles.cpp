#include "platform/xmpfiles.h"

#include "platform/exiv2support.h"
#include "platform/filetimes.h"

#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <cstring>
#include <utility>
#include <vector>

namespace {

QByteArray native(const QString& path) { return QFile::encodeName(path); }

std::string xmpKey(const char* namespaceUri, const char* name) {
    const std::string prefix = Exiv2::XmpProperties::prefix(namespaceUri);
    if (prefix.empty()) throw XmpError(std::string("unknown XMP namespace ") + namespaceUri);
    return "Xmp." + prefix + "." + name;
}

// An XMP date text, "YYYY-MM-DDTHH:MM[:SS][zone]", as the EXIF layout "YYYY:MM:DD HH:MM:SS".
std::optional<QString> exifDateFromXmp(const QString& xmp) {
    if (xmp.size() < 16 || xmp[4] != u'-' || xmp[7] != u'-' || xmp[10] != u'T' || xmp[13] != u':')
        return std::nullopt;
    bool ok[6] = {};
    const int y = xmp.mid(0, 4).toInt(&ok[0]), mo = xmp.mid(5, 2).toInt(&ok[1]), d = xmp.mid(8, 2).toInt(&ok[2]);
    const int h = xmp.mid(11, 2).toInt(&ok[3]), mi = xmp.mid(14, 2).toInt(&ok[4]);
    int s = 0;
    ok[5] = true;
    if (xmp.size() >= 19 && xmp[16] == u':') s = xmp.mid(17, 2).toInt(&ok[5]);
    for (bool b : ok)
        if (!b) return std::nullopt;
    if (y < 1 || mo < 1 || mo > 12 || d < 1 || d > daysInMonth(y, mo) || h > 23 || mi > 59 || s > 59 || h < 0 ||
        mi < 0 || s < 0)
        return std::nullopt;
    return QString::asprintf("%04d:%02d:%02d %02d:%02d:%02d", y, mo, d, h, mi, s);
}

struct ExifDateLink {
    const char* xmpNamespace;
    const char* xmpName;
    const char* exifKey;
};
constexpr ExifDateLink kExifDateLinks[] = {
    {kXmpNsExif, "DateTimeOriginal", "Exif.Photo.DateTimeOriginal"},
    {kXmpNsExif, "DateTimeDigitized", "Exif.Photo.DateTimeDigitized"},
    {kXmpNsTiff, "DateTime", "Exif.Image.DateTime"},
};

class FdCloser {
public:
    explicit FdCloser(int fd) : fd_(fd) {}
    ~FdCloser() {
        if (fd_ >= 0) ::close(fd_);
    }
    int release() { return std::exchange(fd_, -1); }

private:
    int fd_;
};

void copyAttributes(const char* from, int toFd) {
    const ssize_t size = listxattr(from, nullptr, 0);
    if (size <= 0) return;
    std::vector<char> names(std::size_t(size) + 1, '\0');
    const ssize_t got = listxattr(from, names.data(), names.size() - 1);
    if (got < 0) throw XmpError("cannot list the photo's extended attributes");
    for (const char* name = names.data(); name < names.data() + got; name += std::strlen(name) + 1) {
        const ssize_t len = getxattr(from, name, nullptr, 0);
        if (len < 0) continue;
        std::vector<char> value(std::size_t(len) + 1);
        const ssize_t vlen = getxattr(from, name, value.data(), value.size());
        if (vlen < 0) continue;
        // Only the creation date must survive; other attributes are kept where allowed.
        if (fsetxattr(toFd, name, value.data(), std::size_t(vlen), 0) != 0 &&
            std::strcmp(name, kCreationDateAttribute) == 0)
            throw XmpError("cannot keep the photo's creation date");
    }
}

void writeAll(int fd, const Exiv2::byte* data, std::size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            throw XmpError("cannot write the updated photo");
        }
        data += n;
        size -= std::size_t(n);
    }
}

}  // namespace

QString XmpDateTime::toString() const {
    return QString::asprintf("%04d-%02d-%02dT%02d:%02d:%02d", year, month, day, hour, minute, second);
}

XmpMeta::XmpMeta() : data_(std::make_unique<Exiv2::XmpData>()) { initialiseExiv2(); }
XmpMeta::~XmpMeta() = default;

void XmpMeta::setProperty(const char* namespaceUri, const char* name, const QString& value, unsigned) {
    try {
        (*data_)[xmpKey(namespaceUri, name)] = value.toStdString();
    } catch (const Exiv2::AnyError& e) {
        throw XmpError(e.what());
    }
}

std::optional<QString> XmpMeta::property(const char* namespaceUri, const char* name) const {
    try {
        const auto it = data_->findKey(Exiv2::XmpKey(xmpKey(namespaceUri, name)));
        if (it == data_->end()) return std::nullopt;
        return QString::fromStdString(it->toString());
    } catch (const Exiv2::AnyError&) {
        return std::nullopt;
    }
}

XmpFiles::XmpFiles(const QString& path, unsigned, unsigned openFlags) {
    initialiseExiv2();
    const QFileInfo info(path);
    path_ = info.canonicalFilePath();
    if (path_.isEmpty() || !info.isFile()) throw XmpError("no file to open");
    if ((openFlags & kXmpOpenForUpdate) && !fileWritable(path_)) throw XmpError("the file may not be written");
    QFile file(path_);
    if (!file.open(QIODevice::ReadOnly)) throw XmpError("cannot read the file");
    bytes_ = file.readAll();
    if (file.error() != QFileDevice::NoError) throw XmpError("cannot read the file");
    try {
        // Exiv2 reads the bytes in place: they live as long as the image.
        image_ = Exiv2::ImageFactory::open(reinterpret_cast<const Exiv2::byte*>(bytes_.constData()), long(bytes_.size()));
        image_->readMetadata();
    } catch (const Exiv2::AnyError& e) {
        throw XmpError(e.what());
    }
}

XmpFiles::~XmpFiles() = default;

bool XmpFiles::getXmp(XmpMeta& meta) const {
    meta.data() = image_->xmpData();
    return !image_->xmpData().empty() || !image_->exifData().empty() || !image_->iptcData().empty();
}

bool XmpFiles::canPutXmp(const XmpMeta&) const {
    return image_->supportsMetadata(Exiv2::mdXmp) && (image_->checkMode(Exiv2::mdXmp) & Exiv2::amWrite);
}

void XmpFiles::putXmp(const XmpMeta& meta) {
    try {
        image_->setXmpData(meta.data());
        if (image_->supportsMetadata(Exiv2::mdExif)) {
            Exiv2::ExifData& exif = image_->exifData();
            for (const ExifDateLink& link : kExifDateLinks) {
                const auto text = meta.property(link.xmpNamespace, link.xmpName);
                if (!text) continue;
                if (const auto exifText = exifDateFromXmp(*text)) exif[link.exifKey] = exifText->toStdString();
            }
        }
    } catch (const Exiv2::AnyError& e) {
        throw XmpError(e.what());
    }
    dirty_ = true;
}

void XmpFiles::closeFile(unsigned) {
    if (!dirty_) return;
    try {
        image_->writeMetadata();
    } catch (const Exiv2::AnyError& e) {
        throw XmpError(e.what());
    }
    Exiv2::BasicIo& io = image_->io();
    if (io.open() != 0) throw XmpError("cannot read the updated photo");
    const Exiv2::DataBuf data = io.read(long(io.size()));
    io.close();
    if (std::size_t(data.size_) != io.size()) throw XmpError("cannot read the updated photo");

    const QByteArray target = native(path_);
    struct stat st {};
    if (::stat(target.constData(), &st) != 0) throw XmpError("the photo vanished");
    // The new file gets a new birth time: keep the photo's creation date in its attribute first.
    if (!keepCreationDate(path_)) throw XmpError("cannot keep the photo's creation date");

    const QFileInfo info(path_);
    QByteArray temp = native(info.absolutePath() + QStringLiteral("/.") + info.fileName() + QStringLiteral(".XXXXXX"));
    const int fd = mkstemp(temp.data());
    if (fd < 0) throw XmpError("cannot create the updated photo beside the original");
    FdCloser closer(fd);
    try {
        writeAll(fd, data.pData_, std::size_t(data.size_));
        if (fchown(fd, st.st_uid, st.st_gid) != 0 && geteuid() == 0) throw XmpError("cannot keep the photo's owner");
        if (fchmod(fd, st.st_mode & 07777) != 0) throw XmpError("cannot keep the photo's permissions");
        copyAttributes(target.constData(), fd);
        if (fsync(fd) != 0) throw XmpError("cannot write the updated photo");
        if (::close(closer.release()) != 0) throw XmpError("cannot write the updated photo");
        if (::rename(temp.constData(), target.constData()) != 0) throw XmpError("cannot swap in the updated photo");
    } catch (...) {
        ::unlink(temp.constData());
        throw;
    }
    dirty_ = false;
}
