#include "platform/jpegedit.h"

#include "platform/exiv2support.h"

#include <QRegularExpression>
#include <algorithm>
#include <cstring>

namespace {

constexpr qsizetype kExifHeaderSize = 6;
constexpr qsizetype kXmpHeaderSize = sizeof(kJpegXmpHeader);  // with its NUL
constexpr qsizetype kMaxSegmentPayload = 0xffff - 2;

bool payloadStartsWith(const QByteArray& jpeg, qsizetype payload, qsizetype end, const char* header, qsizetype size) {
    return end - payload >= size && std::memcmp(jpeg.constData() + payload, header, std::size_t(size)) == 0;
}

// The TIFF block's numbers in its own byte order.
class Tiff {
public:
    explicit Tiff(QByteArray& bytes) : b_(bytes), little_(bytes.startsWith("II")) {}
    qsizetype size() const { return b_.size(); }
    bool fits(qint64 at, qint64 length) const { return at >= 0 && length >= 0 && at + length <= b_.size(); }
    unsigned u16(qsizetype at) const {
        const unsigned a = uchar(b_[at]), c = uchar(b_[at + 1]);
        return little_ ? a | (c << 8) : (a << 8) | c;
    }
    quint32 u32(qsizetype at) const {
        return little_ ? quint32(u16(at)) | (quint32(u16(at + 2)) << 16) : (quint32(u16(at)) << 16) | u16(at + 2);
    }
    void put16(qsizetype at, unsigned v) {
        b_[at] = char(little_ ? v & 0xff : v >> 8);
        b_[at + 1] = char(little_ ? v >> 8 : v & 0xff);
    }
    void put32(qsizetype at, quint32 v) {
        put16(at + (little_ ? 0 : 2), v & 0xffff);
        put16(at + (little_ ? 2 : 0), v >> 16);
    }
    QByteArray& bytes() { return b_; }

private:
    QByteArray& b_;
    bool little_;
};

struct IfdEntry {
    unsigned tag, type;
    quint32 count, value;
    bool fresh = false;  // a date written anew: its value goes after the directory
};

struct Ifd {
    qsizetype at = -1;
    std::vector<IfdEntry> entries;
    quint32 next = 0;
};

std::optional<Ifd> readIfd(const Tiff& t, qsizetype at) {
    if (!t.fits(at, 2)) return std::nullopt;
    Ifd ifd;
    ifd.at = at;
    const unsigned count = t.u16(at);
    if (!t.fits(at, 2 + 12 * qint64(count) + 4)) return std::nullopt;
    for (unsigned i = 0; i < count; ++i) {
        const qsizetype e = at + 2 + 12 * qsizetype(i);
        ifd.entries.push_back({t.u16(e), t.u16(e + 2), t.u32(e + 4), t.u32(e + 8)});
    }
    ifd.next = t.u32(at + 2 + 12 * qsizetype(count));
    return ifd;
}

constexpr unsigned kExifIfdPointer = 0x8769;
constexpr unsigned kAscii = 2, kLong = 4;
constexpr quint32 kDateCount = 20;

// Overwrites every copy of the date the directory holds where it stands: 0 when it has none, -1
// when one has no room for it.
int patchDate(Tiff& t, const Ifd& ifd, const ExifDateValue& date) {
    int patched = 0;
    for (const IfdEntry& e : ifd.entries) {
        if (e.tag != date.tag) continue;
        if (e.type != kAscii || e.count < kDateCount || !t.fits(e.value, e.count)) return -1;
        QByteArray value = date.text.left(19);
        value.resize(qsizetype(e.count), '\0');
        t.bytes().replace(qsizetype(e.value), value.size(), value);
        ++patched;
    }
    return patched;
}

void setFreshDate(Ifd& ifd, unsigned tag) {
    auto it = std::find_if(ifd.entries.begin(), ifd.entries.end(), [&](const IfdEntry& e) { return e.tag == tag; });
    // A new tag goes where the order of tags puts it; the others keep their order.
    if (it == ifd.entries.end())
        it = ifd.entries.insert(std::find_if(ifd.entries.begin(), ifd.entries.end(), [&](const IfdEntry& e) { return e.tag > tag; }),
                                IfdEntry{tag, kAscii, kDateCount, 0});
    *it = IfdEntry{tag, kAscii, kDateCount, 0, true};
}

// Writes a copy of the directory after the block's end, fresh dates after it; gives its offset.
quint32 appendIfd(Tiff& t, Ifd ifd, const std::vector<ExifDateValue>& dates) {
    QByteArray& b = t.bytes();
    if (b.size() % 2) b.append('\0');
    const qsizetype at = b.size();
    qsizetype values = at + 2 + 12 * qsizetype(ifd.entries.size()) + 4;
    b.resize(values, '\0');
    t.put16(at, unsigned(ifd.entries.size()));
    for (std::size_t i = 0; i < ifd.entries.size(); ++i) {
        IfdEntry e = ifd.entries[i];
        if (e.fresh) {
            const auto d = std::find_if(dates.begin(), dates.end(), [&](const ExifDateValue& v) { return v.tag == e.tag; });
            QByteArray text = d->text.left(19);
            text.resize(kDateCount, '\0');
            e.value = quint32(b.size());
            b.append(text);
        }
        const qsizetype p = at + 2 + 12 * qsizetype(i);
        t.put16(p, e.tag);
        t.put16(p + 2, e.type);
        t.put32(p + 4, e.count);
        t.put32(p + 8, e.value);
    }
    t.put32(at + 2 + 12 * qsizetype(ifd.entries.size()), ifd.next);
    return quint32(at);
}

// The dates, wherever the block holds them, and the pointer to their directory, which moves
// when it is copied.
bool isDateOrItsPointer(const std::string& key) {
    for (const char* end : {".DateTime", ".DateTimeOriginal", ".DateTimeDigitized"})
        if (key.size() > std::strlen(end) && key.compare(key.size() - std::strlen(end), std::string::npos, end) == 0)
            return true;
    return key == "Exif.Image.ExifTag";
}

// Every tag but the dates reads the same in both blocks, in the same order and as often, and the
// dates read as set.
bool readsTheSameButTheDates(const QByteArray& before, const QByteArray& after, const std::vector<ExifDateValue>& dates) {
    try {
        Exiv2::ExifData a, b;
        Exiv2::ExifParser::decode(a, reinterpret_cast<const Exiv2::byte*>(before.constData()), uint32_t(before.size()));
        Exiv2::ExifParser::decode(b, reinterpret_cast<const Exiv2::byte*>(after.constData()), uint32_t(after.size()));
        auto i = a.begin(), j = b.begin();
        for (;;) {
            while (i != a.end() && isDateOrItsPointer(i->key())) ++i;
            while (j != b.end() && isDateOrItsPointer(j->key())) ++j;
            if (i == a.end() || j == b.end()) break;
            if (i->key() != j->key() || i->typeId() != j->typeId() || i->toString() != j->toString()) return false;
            ++i, ++j;
        }
        if (i != a.end() || j != b.end()) return false;
        for (const ExifDateValue& v : dates) {
            const char* key = v.tag == 0x0132   ? "Exif.Image.DateTime"
                              : v.tag == 0x9003 ? "Exif.Photo.DateTimeOriginal"
                                                : "Exif.Photo.DateTimeDigitized";
            const auto it = b.findKey(Exiv2::ExifKey(key));
            if (it == b.end() || QByteArray::fromStdString(it->toString()).left(19) != v.text.left(19)) return false;
        }
        return true;
    } catch (const Exiv2::AnyError&) {
        return false;
    }
}

QString xmlEscaped(const QString& s) {
    QString out = s.toHtmlEscaped();
    return out.replace(u'\'', QStringLiteral("&apos;"));
}

// The prefixes the packet declares for the namespace.
QStringList prefixesOf(const QString& text, const QString& uri) {
    QStringList prefixes;
    const QRegularExpression declaration(QStringLiteral(R"(xmlns:([A-Za-z_][\w.\-]*)\s*=\s*(["'])%1\2)")
                                             .arg(QRegularExpression::escape(uri)));
    for (auto it = declaration.globalMatch(text); it.hasNext();) {
        const QString p = it.next().captured(1);
        if (!prefixes.contains(p)) prefixes << p;
    }
    return prefixes;
}

// Sets the property where the packet has it, as an attribute or a simple element. 0: not
// there, 1: set, -1: there in a form this edit does not take on (twice, or not simple).
int setWhereItStands(QString& text, const QString& prefix, const QString& name, const QString& value) {
    const QString qname = QRegularExpression::escape(prefix + u':' + name);
    const QString escaped = xmlEscaped(value);
    const QRegularExpression attribute(QStringLiteral(R"((\s%1\s*=\s*)("[^"]*"|'[^']*'))").arg(qname));
    const QRegularExpression element(QStringLiteral(R"(<%1(\s[^>]*)?>([^<]*)</%1\s*>)").arg(qname));
    const QRegularExpression empty(QStringLiteral(R"(<%1(\s[^>]*)?/>)").arg(qname));
    const QRegularExpression opening(QStringLiteral(R"(<%1[\s/>])").arg(qname));
    const auto a = attribute.match(text);
    const auto e = element.match(text);
    const auto z = empty.match(text);
    int openings = 0;
    for (auto it = opening.globalMatch(text); it.hasNext(); it.next()) ++openings;
    const int found = int(a.hasMatch()) + openings;
    if (found == 0) return 0;
    if (found > 1 || attribute.globalMatch(text, a.capturedEnd()).hasNext()) return -1;
    if (a.hasMatch()) {
        text.replace(a.capturedStart(2), a.capturedLength(2), u'"' + escaped + u'"');
        return 1;
    }
    const auto& m = e.hasMatch() ? e : z;
    if (!m.hasMatch() || m.captured(1).contains(QStringLiteral("rdf:"))) return -1;
    if (e.hasMatch())
        text.replace(e.capturedStart(2), e.capturedLength(2), escaped);
    else
        text.replace(z.capturedStart(), z.capturedLength(),
                     u'<' + prefix + u':' + name + z.captured(1) + u'>' + escaped + QStringLiteral("</") + prefix + u':' +
                         name + u'>');
    return 1;
}

}  // namespace

std::optional<JpegLayout> jpegLayout(const QByteArray& jpeg) {
    JpegLayout layout;
    bool leading = true;
    const JpegWalk walk = walkJpegSegments(jpeg.constData(), jpeg.size(), [&](const JpegSegment& s) {
        if (s.standalone()) return true;
        const qsizetype payload = s.start + 4;
        bool leadingKind = s.marker == 0xe0;
        if (s.marker == 0xe1 && layout.exifStart < 0 &&
            payloadStartsWith(jpeg, payload, s.end, kJpegExifHeader, kExifHeaderSize)) {
            layout.exifStart = s.start;
            layout.exifEnd = s.end;
            leadingKind = true;
        } else if (s.marker == 0xe1 && layout.xmpStart < 0 &&
                   payloadStartsWith(jpeg, payload, s.end, kJpegXmpHeader, kXmpHeaderSize)) {
            layout.xmpStart = s.start;
            layout.xmpEnd = s.end;
        }
        leading = leading && leadingKind;
        if (leading) layout.insertAt = s.end;
        if (s.marker == 0xda) layout.whole = jpeg.indexOf("\xff\xd9", s.end) >= 0;
        return true;
    });
    if (walk == JpegWalk::Broken) return std::nullopt;
    return layout;
}

QByteArray jpegXmpPacket(const QByteArray& jpeg, const JpegLayout& layout) {
    if (layout.xmpStart < 0) return {};
    const qsizetype from = layout.xmpStart + 4 + kXmpHeaderSize;
    return jpeg.mid(from, layout.xmpEnd - from);
}

bool isTiffBlock(const QByteArray& block) {
    return block.size() >= 8 && (block.startsWith("II*\0") || block.startsWith(QByteArray("MM\0*", 4)));
}

std::optional<ExifDateTags> readExifDateTags(const QByteArray& tiff) {
    if (!isTiffBlock(tiff)) return std::nullopt;
    QByteArray view = QByteArray::fromRawData(tiff.constData(), tiff.size());  // read only: never detached
    const Tiff t(view);
    const auto ifd0 = readIfd(t, qsizetype(t.u32(4)));
    if (!ifd0) return std::nullopt;
    ExifDateTags tags;
    // The first of a tag counts, as in a full decode.
    const auto text = [&](const Ifd& ifd, std::size_t i, std::optional<QByteArray>& into) {
        const IfdEntry& e = ifd.entries[i];
        if (e.type != kAscii) return false;
        if (into) return true;
        const qsizetype at = e.count <= 4 ? ifd.at + 2 + 12 * qsizetype(i) + 8 : qsizetype(e.value);
        if (!t.fits(at, e.count)) return false;
        const QByteArray bytes(tiff.constData() + at, qsizetype(e.count));
        into = bytes.left(bytes.indexOf('\0') < 0 ? bytes.size() : bytes.indexOf('\0'));
        return true;
    };
    std::optional<Ifd> exif;
    for (std::size_t i = 0; i < ifd0->entries.size(); ++i) {
        const IfdEntry& e = ifd0->entries[i];
        if (e.tag == 0x0132 && !text(*ifd0, i, tags.dateTime)) return std::nullopt;
        if (e.tag == 0x0112 && !tags.orientation) {
            if (e.type != 3 || e.count < 1) return std::nullopt;
            tags.orientation = t.u16(ifd0->at + 2 + 12 * qsizetype(i) + 8);
        }
        if (e.tag == kExifIfdPointer) {
            if (exif || (e.type != kLong && e.type != 13) || e.count != 1) return std::nullopt;
            if (!(exif = readIfd(t, qsizetype(e.value)))) return std::nullopt;
        }
    }
    if (exif)
        for (std::size_t i = 0; i < exif->entries.size(); ++i) {
            const unsigned tag = exif->entries[i].tag;
            if ((tag == 0x9003 && !text(*exif, i, tags.original)) || (tag == 0x9004 && !text(*exif, i, tags.digitized)))
                return std::nullopt;
        }
    return tags;
}

std::optional<QByteArray> exifWithDates(const QByteArray& original, const std::vector<ExifDateValue>& dates) {
    if (!isTiffBlock(original)) return std::nullopt;
    QByteArray bytes = original;
    Tiff t(bytes);
    // IFD0 and the directories chained to it (IFD1 holds the dates again in some cameras, and
    // even an EXIF IFD of its own), each with the EXIF IFDs it points to.
    std::vector<Ifd> chain;
    std::vector<std::vector<Ifd>> exifIfds;
    qsizetype pointerAt = -1;  // IFD0's pointer to its EXIF IFD
    for (qsizetype at = qsizetype(t.u32(4)); at != 0 && chain.size() < 8;) {
        const auto ifd = readIfd(t, at);
        if (!ifd) {
            if (chain.empty()) return std::nullopt;
            break;  // a next pointer to nowhere: the dates already found are all there are
        }
        if (std::any_of(chain.begin(), chain.end(), [&](const Ifd& seen) { return seen.at == at; })) break;
        std::vector<Ifd> subs;
        for (std::size_t i = 0; i < ifd->entries.size(); ++i) {
            if (ifd->entries[i].tag != kExifIfdPointer) continue;
            const auto exif = readIfd(t, qsizetype(ifd->entries[i].value));
            if (!exif) return std::nullopt;
            if (chain.empty() && subs.empty()) pointerAt = ifd->at + 2 + 12 * qsizetype(i) + 8;
            subs.push_back(*exif);
        }
        chain.push_back(*ifd);
        exifIfds.push_back(std::move(subs));
        at = qsizetype(ifd->next);
    }
    Ifd& ifd0 = chain.front();
    std::optional<Ifd> exif;
    if (!exifIfds.front().empty()) exif = exifIfds.front().front();
    bool moveIfd0 = false, moveExif = false;
    for (const ExifDateValue& d : dates) {
        const bool inIfd0 = d.tag == 0x0132;
        int found = 0;
        for (std::size_t n = 0; n < chain.size(); ++n) {
            if (inIfd0) {
                const int r = patchDate(t, chain[n], d);
                if (r < 0 && n > 0) return std::nullopt;  // a copy left with the old date
                if (n == 0) found = r;
                continue;
            }
            for (std::size_t k = 0; k < exifIfds[n].size(); ++k) {
                const int r = patchDate(t, exifIfds[n][k], d);
                if (r < 0 && (n > 0 || k > 0)) return std::nullopt;
                if (n == 0 && k == 0) found = r;
            }
        }
        if (found > 0) continue;
        // Missing from the main directories (or too short there): a copy of the directory takes it.
        if (inIfd0) {
            setFreshDate(ifd0, d.tag);
            moveIfd0 = true;
        } else {
            if (!exif) exif = Ifd{};
            setFreshDate(*exif, d.tag);
            moveExif = true;
        }
    }
    if (!moveIfd0 && !moveExif) return bytes;  // only date values changed: nothing else can read differently
    if (moveExif) {
        const quint32 at = appendIfd(t, *exif, dates);
        if (pointerAt >= 0 && !moveIfd0) {
            t.put32(pointerAt, at);
        } else {
            const auto p = std::find_if(ifd0.entries.begin(), ifd0.entries.end(),
                                        [](const IfdEntry& e) { return e.tag == kExifIfdPointer; });
            if (p != ifd0.entries.end())
                p->value = at;
            else
                ifd0.entries.insert(std::find_if(ifd0.entries.begin(), ifd0.entries.end(),
                                                 [](const IfdEntry& e) { return e.tag > kExifIfdPointer; }),
                                    IfdEntry{kExifIfdPointer, kLong, 1, at});
            moveIfd0 = true;
        }
    }
    if (moveIfd0) {
        const quint32 at = appendIfd(t, ifd0, dates);
        t.put32(4, at);
        // Readers bound the directories after IFD0 by the room IFD0 has to the block's end.
        qsizetype room = 0;
        for (std::size_t n = 1; n < chain.size(); ++n) room = std::max(room, 2 + 12 * qsizetype(chain[n].entries.size()));
        if (bytes.size() - qsizetype(at) < room) bytes.resize(qsizetype(at) + room, '\0');
    }
    if (bytes.size() + kExifHeaderSize > kMaxSegmentPayload) return std::nullopt;
    if (!readsTheSameButTheDates(original, bytes, dates)) return std::nullopt;
    return bytes;
}

std::optional<QByteArray> xmpPacketWithChanges(const QByteArray& packet, const std::vector<XmpTextChange>& changes) {
    QString text = QString::fromUtf8(packet);
    if (text.toUtf8() != packet) return std::nullopt;  // not UTF-8 as this edit writes it
    const QStringList rdf = prefixesOf(text, QStringLiteral("http://www.w3.org/1999/02/22-rdf-syntax-ns#"));
    if (rdf.size() != 1) return std::nullopt;
    QString added;
    QStringList declared;
    for (const XmpTextChange& c : changes) {
        int found = 0;
        for (const QString& prefix : prefixesOf(text, c.namespaceUri)) {
            const int r = setWhereItStands(text, prefix, c.name, c.value);
            if (r < 0 || (r > 0 && found > 0)) return std::nullopt;
            found += r;
        }
        if (found) continue;
        if (c.prefix.isEmpty()) return std::nullopt;
        added += QStringLiteral(" %1:%2=\"%3\"").arg(c.prefix, c.name, xmlEscaped(c.value));
        const QString declaration = QStringLiteral(" xmlns:%1=\"%2\"").arg(c.prefix, xmlEscaped(c.namespaceUri));
        if (!declared.contains(declaration)) declared << declaration;
    }
    if (!added.isEmpty()) {
        const QString r = rdf.first();
        const qsizetype end = text.lastIndexOf(QStringLiteral("</%1:RDF>").arg(r));
        if (end < 0) return std::nullopt;
        text.insert(end, QStringLiteral("<%1:Description %1:about=\"\"%2%3/>\n").arg(r, declared.join(QString()), added));
    }
    return xmpPacketSized(text.toUtf8(), packet.size());
}

QByteArray xmpPacketSized(QByteArray packet, qsizetype length) {
    const qsizetype end = packet.lastIndexOf("<?xpacket end=");
    if (end < 0 || length <= 0) return packet;
    qsizetype start = end;
    while (start > 0 && (packet[start - 1] == ' ' || packet[start - 1] == '\n' || packet[start - 1] == '\r' ||
                         packet[start - 1] == '\t'))
        --start;
    const qsizetype excess = packet.size() - length;
    if (excess < 0)
        packet.insert(end, QByteArray(-excess, ' '));
    else if (excess > 0 && end - start - 1 >= excess)
        packet.remove(start + 1, excess);
    return packet;
}

std::optional<QByteArray> jpegWithSegments(const QByteArray& jpeg, const JpegLayout& layout, const QByteArray& tiff,
                                           const QByteArray& xmpPacket) {
    auto segment = [](const char* header, qsizetype headerSize, const QByteArray& body) -> std::optional<QByteArray> {
        const qsizetype length = 2 + headerSize + body.size();
        if (length > 0xffff) return std::nullopt;
        QByteArray s("\xff\xe1", 2);
        s.append(char(length >> 8)).append(char(length & 0xff));
        s.append(header, headerSize).append(body);
        return s;
    };
    struct Edit {
        qsizetype from, to;
        QByteArray with;
    };
    std::vector<Edit> edits;
    QByteArray inserted;  // new segments, EXIF before XMP
    if (!tiff.isEmpty()) {
        const auto s = segment(kJpegExifHeader, kExifHeaderSize, tiff);
        if (!s) return std::nullopt;
        if (layout.exifStart >= 0)
            edits.push_back({layout.exifStart, layout.exifEnd, *s});
        else
            inserted += *s;
    }
    if (!xmpPacket.isEmpty()) {
        const auto s = segment(kJpegXmpHeader, kXmpHeaderSize, xmpPacket);
        if (!s) return std::nullopt;
        if (layout.xmpStart >= 0)
            edits.push_back({layout.xmpStart, layout.xmpEnd, *s});
        else
            inserted += *s;
    }
    if (!inserted.isEmpty()) edits.push_back({layout.insertAt, layout.insertAt, inserted});
    std::sort(edits.begin(), edits.end(), [](const Edit& a, const Edit& b) { return a.from > b.from; });
    QByteArray out = jpeg;
    for (const Edit& e : edits) out.replace(e.from, e.to - e.from, e.with);
    return out;
}
