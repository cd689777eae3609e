#include "platform/xmpfiles.h"

#include "platform/exiv2support.h"
#include "platform/fd.h"
#include "platform/filetimes.h"
#include "platform/jpegedit.h"
#include "platform/jpegpointers.h"
#include "platform/photorecovery.h"
#include "platform/xmptext.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>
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
    unsigned short tag;
};
constexpr ExifDateLink kExifDateLinks[] = {
    {kXmpNsExif, "DateTimeOriginal", "Exif.Photo.DateTimeOriginal", 0x9003},
    {kXmpNsExif, "DateTimeDigitized", "Exif.Photo.DateTimeDigitized", 0x9004},
    {kXmpNsTiff, "DateTime", "Exif.Image.DateTime", 0x0132},
};

// Copies every extended attribute; false when one cannot be kept.
bool copyAttributes(const char* from, int toFd) {
    const ssize_t size = listxattr(from, nullptr, 0);
    if (size < 0) return errno == ENOTSUP;
    if (size == 0) return true;
    std::vector<char> names(std::size_t(size) + 1, '\0');
    const ssize_t got = listxattr(from, names.data(), names.size() - 1);
    if (got < 0) return false;
    for (const char* name = names.data(); name < names.data() + got; name += std::strlen(name) + 1) {
        const ssize_t len = getxattr(from, name, nullptr, 0);
        if (len < 0) return false;
        std::vector<char> value(std::size_t(len) + 1);
        const ssize_t vlen = getxattr(from, name, value.data(), value.size());
        if (vlen < 0 || fsetxattr(toFd, name, value.data(), std::size_t(vlen), 0) != 0) return false;
    }
    return true;
}

bool writeAllAt(int fd, const char* data, std::size_t size) {
    off_t at = 0;
    while (size > 0) {
        const ssize_t n = ::pwrite(fd, data, size, at);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += n;
        at += n;
        size -= std::size_t(n);
    }
    return true;
}

void syncFolder(const QByteArray& folder) {
    Fd dir(::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.get() >= 0) ::fsync(dir.get());
}

// The name our new file has beside the photo until the swap, where it cannot stay unnamed.
QByteArray newFileName(const QString& path) { return native(swapFilePath(path)); }

// A new, still unnamed file in the folder (O_TMPFILE); -1 where the file system has none.
int unnamedFile(const QByteArray& folder) {
    return ::open(folder.constData(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
}

// Writes the updated photo into a new file and swaps it in. False, with the photo untouched,
// when the new file could not keep the photo's owner, permissions or attributes.
bool swapIn(const QString& path, const struct stat& st, const QByteArray& data) {
    const QByteArray target = native(path), folder = native(QFileInfo(path).absolutePath());
    const QByteArray named = newFileName(path);
    ::unlink(named.constData());  // a leftover of an earlier, interrupted write
    Fd fd(unnamedFile(folder));
    const bool unnamed = fd.get() >= 0;
    if (!unnamed) fd.reset(::open(named.constData(), O_CREAT | O_EXCL | O_RDWR | O_CLOEXEC | O_NOFOLLOW, 0600));
    if (fd.get() < 0) return false;
    auto abandon = [&] {
        // An unnamed file too: the driver (fuse2fs) keeps it under a hidden name until it can be
        // removed, which a full disk refuses while it holds blocks.
        if (unnamed) ::ftruncate(fd.get(), 0);
        fd.reset();
        if (!unnamed) discardUnfinishedFile(named);
        return false;
    };
    if (fchown(fd.get(), st.st_uid, st.st_gid) != 0 || fchmod(fd.get(), st.st_mode & 07777) != 0 ||
        !copyAttributes(target.constData(), fd.get()))
        return abandon();
    const bool wrote = writeAllAt(fd.get(), data.constData(), std::size_t(data.size())) && fsync(fd.get()) == 0;
    if (!wrote || !readsBackAs(fd.get(), data)) {
        const bool full = isNoRoom(wrote ? EIO : errno, path, fd.get());
        abandon();
        if (full) throw XmpNoRoom("no room for the updated photo");
        throw XmpError("cannot write the updated photo");
    }
    if (unnamed) {
        const QByteArray self = "/proc/self/fd/" + QByteArray::number(fd.get());
        if (::linkat(AT_FDCWD, self.constData(), AT_FDCWD, named.constData(), AT_SYMLINK_FOLLOW) != 0)
            return abandon();
    }
    fd.reset();
    if (::rename(named.constData(), target.constData()) != 0) {
        const bool full = isNoRoom(errno, path);
        discardUnfinishedFile(named);
        if (full) throw XmpNoRoom("no room to swap in the updated photo");
        throw XmpError("cannot swap in the updated photo");
    }
    syncFolder(folder);
    return true;
}

// The key's simple property, where it is one (no structure, array item or qualifier).
bool isSimpleKey(const Exiv2::Xmpdatum& d) {
    const std::string name = d.tagName();
    return d.typeId() == Exiv2::xmpText && name.find_first_of("/[?") == std::string::npos;
}

// The simple properties that `after` sets anew or differently; nothing when it drops or
// changes anything else. Both are compared in order, a property held twice too: `after` is
// `before` with values set and properties added at its end.
std::optional<std::vector<XmpTextChange>> changesBetween(const Exiv2::XmpData& before, const Exiv2::XmpData& after) {
    if (after.count() < before.count()) return std::nullopt;
    std::vector<XmpTextChange> changes;
    auto old = before.begin();
    for (const Exiv2::Xmpdatum& d : after) {
        const bool added = old == before.end();
        if (!added && old->key() != d.key()) return std::nullopt;
        const bool same = !added && old->toString() == d.toString() && old->typeId() == d.typeId();
        if (!same && (!isSimpleKey(d) || (!added && !isSimpleKey(*old)))) return std::nullopt;
        if (!added) ++old;
        if (same) continue;
        const std::string prefix = d.groupName();
        changes.push_back({QString::fromStdString(Exiv2::XmpProperties::ns(prefix)), QString::fromStdString(d.tagName()),
                           QString::fromStdString(d.toString()), QString::fromStdString(prefix)});
    }
    return changes;
}

// Every property of the packet and its value, repeated ones too, in one order.
std::vector<std::string> propertiesOf(const Exiv2::XmpData& data) {
    std::vector<std::string> all;
    for (const Exiv2::Xmpdatum& d : data) all.push_back(d.key() + '=' + d.toString());
    std::sort(all.begin(), all.end());
    return all;
}

// The packet reads as the data, property for property.
bool packetReadsAs(const QByteArray& packet, const Exiv2::XmpData& data) {
    Exiv2::XmpData read;
    return Exiv2::XmpParser::decode(read, packet.toStdString()) == 0 && propertiesOf(read) == propertiesOf(data);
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
    path_ = QFileInfo(path).canonicalFilePath();
    if (path_.isEmpty() || !isRegularFile(path_)) throw XmpError("no file to open");
    if ((openFlags & kXmpOpenForUpdate) && !fileWritable(path_)) throw XmpError("the file may not be written");
    QFile file(path_);
    if (!file.open(QIODevice::ReadOnly)) throw XmpError("cannot read the file");
    bytes_ = file.readAll();
    if (file.error() != QFileDevice::NoError) throw XmpError("cannot read the file");
    try {
        // Exiv2 reads the bytes in place: they live as long as the image.
        image_ = openStillImage(bytes_);
        if (!image_) throw XmpError("not a JPEG photo");
        image_->readMetadata();
    } catch (const Exiv2::AnyError& e) {
        throw XmpError(e.what());
    }
    // Exiv2 drops a packet it cannot parse and would write the new one in its place.
    Exiv2::XmpData parsed;
    if (!image_->xmpPacket().empty() && Exiv2::XmpParser::decode(parsed, image_->xmpPacket()) != 0)
        throw XmpError("the photo's XMP cannot be read");
    if (!photoLooksWhole(bytes_)) throw XmpTornPhoto("the photo is cut short");
    originalXmp_ = std::make_unique<Exiv2::XmpData>(image_->xmpData());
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
        exifDates_.clear();
        for (const ExifDateLink& link : kExifDateLinks) {
            const auto text = meta.property(link.xmpNamespace, link.xmpName);
            if (!text) continue;
            if (const auto exifText = exifDateFromXmp(*text)) {
                exifDates_.emplace_back(link.tag, exifText->toLatin1());
                // Only Exiv2's own writer (for a PNG) takes them from here.
                if (image_->mimeType() != "image/jpeg" && image_->supportsMetadata(Exiv2::mdExif))
                    image_->exifData()[link.exifKey] = exifText->toStdString();
            }
        }
    } catch (const Exiv2::AnyError& e) {
        throw XmpError(e.what());
    }
    dirty_ = true;
}

// The packet a photo without XMP gets, the properties set added to its description. Exiv2 would
// name each namespace by the prefix of the last packet the process read, so the same write would
// give other bytes after another photo.
const QByteArray kNewXmpPacket =
    "<?xpacket begin=\"\xef\xbb\xbf\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>\n"
    "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\">\n"
    " <rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">\n"
    "  <rdf:Description rdf:about=\"\"\n"
    "    xmlns:exif=\"http://ns.adobe.com/exif/1.0/\"\n"
    "    xmlns:tiff=\"http://ns.adobe.com/tiff/1.0/\"\n"
    "    xmlns:Iptc4xmpCore=\"http://iptc.org/std/Iptc4xmpCore/1.0/xmlns/\"/>\n"
    " </rdf:RDF>\n"
    "</x:xmpmeta>\n"
    "<?xpacket end=\"w\"?>";

std::optional<QByteArray> XmpFiles::updatedXmpPacket(const QByteArray& packet) const {
    const Exiv2::XmpData& wanted = image_->xmpData();
    const auto changes = changesBetween(*originalXmp_, wanted);
    if (!changes) return std::nullopt;
    const auto edited = xmpPacketWithChanges(packet.isEmpty() ? kNewXmpPacket : packet, *changes);
    if (!edited || !packetReadsAs(*edited, wanted)) return std::nullopt;
    return edited;
}

namespace {

// Exiv2 reads the updated photo's EXIF dates and XMP packet as they were written.
bool readsBackAsWritten(const QByteArray& jpeg, const std::vector<std::pair<unsigned short, QByteArray>>& exifDates,
                        const QByteArray& xmpPacket) {
    try {
        const auto image = openStillImage(jpeg);
        if (!image) return false;
        image->readMetadata();
        image->writeXmpFromPacket(true);  // the packet as read, not the properties written anew
        if (image->xmpPacket() != xmpPacket.toStdString()) return false;
        for (const auto& [tag, text] : exifDates) {
            const auto link = std::find_if(std::begin(kExifDateLinks), std::end(kExifDateLinks),
                                           [tag = tag](const ExifDateLink& l) { return l.tag == tag; });
            const auto it = image->exifData().findKey(Exiv2::ExifKey(link->exifKey));
            if (it == image->exifData().end() || QByteArray::fromStdString(it->toString()).left(19) != text.left(19))
                return false;
        }
        return true;
    } catch (const Exiv2::AnyError&) {
        return false;
    }
}

}  // namespace

QByteArray XmpFiles::updatedJpeg() {
    const auto layout = jpegLayout(bytes_);
    if (!layout) throw XmpTornPhoto("the photo's segments do not hold together");
    QByteArray tiff;
    if (!exifDates_.empty()) {
        std::vector<ExifDateValue> dates;
        for (const auto& [tag, text] : exifDates_) dates.push_back({tag, text});
        const qsizetype from = layout->exifStart + 4 + 6;
        // A JPEG without an EXIF block gets a new one, none of its XMP.
        const auto patched = layout->exifStart >= 0 ? exifWithDates(bytes_.mid(from, layout->exifEnd - from), dates)
                                                    : newExifBlock(bytes_, dates);
        if (patched)
            tiff = *patched;
        else
            exifDatesWritten_ = false;
    }
    // Nothing the photo points at may move, nor what the EXIF block points at past its segment.
    const auto pointers = jpegPointers(bytes_, *layout);
    if (!tiff.isEmpty() && layout->exifStart >= 0 && tiff.size() != layout->exifEnd - (layout->exifStart + 4 + 6) &&
        !insertionKeepsPointers(pointers, layout->exifEnd)) {
        tiff.clear();
        exifDatesWritten_ = false;
    }
    const QByteArray oldPacket = jpegXmpPacket(bytes_, *layout);
    auto packet = updatedXmpPacket(oldPacket);
    JpegLayout placed = *layout;
    if (packet && layout->xmpStart >= 0) {
        if (packet->size() != oldPacket.size() && !insertionKeepsPointers(pointers, layout->xmpEnd)) packet.reset();
    } else if (packet && !insertionKeepsPointers(pointers, layout->insertAt)) {
        // Just before the EXIF segment a new one moves the TIFF header with all it addresses.
        if (layout->exifStart >= 0 && insertionKeepsPointers(pointers, layout->exifStart))
            placed.insertAt = layout->exifStart;
        else
            packet.reset();
    }
    xmpWritten_ = packet.has_value();
    const auto jpeg = jpegWithSegments(bytes_, placed, tiff, packet.value_or(QByteArray()));
    if (!jpeg) throw XmpError("the metadata does not fit the photo");
    // Where Exiv2's walk could not be followed, what it reads afterwards shows whether the right
    // segments were written.
    if (!layout->asExiv2Reads &&
        !readsBackAsWritten(*jpeg, exifDatesWritten_ ? exifDates_ : decltype(exifDates_){},
                            packet ? *packet : oldPacket))
        throw XmpError("the metadata is not where the photo's read finds it");
    return *jpeg;
}

void XmpFiles::closeFile(unsigned) {
    if (!dirty_) return;
    QByteArray data;
    try {
        if (image_->mimeType() == "image/jpeg") {
            data = updatedJpeg();
        } else {
            image_->writeMetadata();
            Exiv2::BasicIo& io = image_->io();
            if (io.open() != 0) throw XmpError("cannot read the updated photo");
            const Exiv2::DataBuf buf = io.read(long(io.size()));
            io.close();
            if (std::size_t(buf.size_) != io.size()) throw XmpError("cannot read the updated photo");
            data = QByteArray(reinterpret_cast<const char*>(buf.pData_), buf.size_);
        }
    } catch (const Exiv2::AnyError& e) {
        throw XmpError(e.what());
    }

    if (data == bytes_) {
        dirty_ = false;
        return;
    }
    struct stat st {};
    if (::stat(native(path_).constData(), &st) != 0) throw XmpError("the photo vanished");
    // A new file gets a new birth time, so the creation date has to be in its attribute first;
    // a hard-linked photo would lose its other names.
    const bool swapped = st.st_nlink == 1 && keepCreationDate(path_) && swapIn(path_, st, data);
    if (!swapped) {
        try {
            rewriteInPlace(path_, bytes_, data);
        } catch (const PhotoWriteError& e) {
            if (e.why == PhotoWriteError::NoRoom) throw XmpNoRoom(e.what());
            if (e.why == PhotoWriteError::FolderNotWritable) throw XmpFolderNotWritable(e.what());
            throw XmpError(e.what());
        }
    }
    dirty_ = false;
}
