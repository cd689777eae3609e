/*
 * Walks the box tree of a HEIF file's 'meta' box and gathers, per item id, its type, tiles,
 * declared and coded sizes and transforms, without decoding a picture. readHeifItems loads the
 * 'meta' box into one vector, splits it with boxesIn and hands the child boxes to a reader each; a
 * Box holds positions into that vector, not bytes of its own. Coded sizes come from the HEVC
 * parameter sets in 'hvcC' or, for a grid, from the item's own data found through 'iloc'. Damaged
 * input shortens the result or leaves it empty; it is not reported as an error.
 */
#include "platform/heifboxes.h"

#include <QFile>
#include <algorithm>
#include <cstring>

// Zero bytes give 0, which the 'iloc' reader relies on for fields whose declared size is 0. The
// caller checks that the bytes exist; more than 8 would push the first ones out of the result.
// Example: 01 02 gives 258.
std::uint64_t bigEndian(const unsigned char* p, int bytes) {
    std::uint64_t v = 0;
    for (int i = 0; i < bytes; ++i) v = (v << 8) | p[i];
    return v;
}

// Splits the range from..to into the boxes lying side by side in it, without descending into them.
// `to` must not exceed data.size(). A box with an impossible size ends the walk, and those found
// before it are still returned.
std::vector<Box> boxesIn(const std::vector<unsigned char>& data, std::size_t from, std::size_t to) {
    std::vector<Box> boxes;
    while (from + 8 <= to) {
        std::uint64_t size = bigEndian(&data[from], 4);
        std::size_t header = 8;
        // A 32-bit size of 1 means the real size follows the type as 64 bits, so the header is 16
        // bytes. Without room for that field the size stays 1 and the check below ends the walk.
        if (size == 1 && from + 16 <= to) {
            size = bigEndian(&data[from + 8], 8);
            header = 16;
        } else if (size == 0) {
            // Size 0 marks a box that runs to the end of the range around it.
            size = to - from;
        }
        // The lower bound makes each round move forward, so the loop ends. Comparing with what is
        // left of the range, rather than adding to `from`, keeps a huge 64-bit size from wrapping
        // round.
        if (size < header || size > to - from) break;
        Box box;
        std::memcpy(box.type, &data[from + 4], 4);
        box.contentStart = from + header;
        box.end = from + std::size_t(size);
        boxes.push_back(box);
        from = box.end;
    }
    return boxes;
}

// Reads where each item's data lies. Besides the values it records the position of each base,
// offset and length field within `d` and its width in bytes. A box that ends early gives the items
// and extents read until then, so the last item may be incomplete.
std::map<std::uint32_t, ItemLocation> itemLocations(const std::vector<unsigned char>& d, const Box& iloc) {
    std::map<std::uint32_t, ItemLocation> items;
    std::size_t p = iloc.contentStart;
    auto need = [&](std::size_t n) { return p + n <= iloc.end; };
    if (!need(6)) return items;
    const int version = d[p];
    p += 4;
    // Three field widths packed in half bytes: 0x44 0x00 means 4-byte offsets, 4-byte lengths and
    // no base offset. The last half byte is an index width from version 1 on.
    const int offsetSize = d[p] >> 4, lengthSize = d[p] & 15, baseSize = d[p + 1] >> 4;
    const int indexSize = version >= 1 ? (d[p + 1] & 15) : 0;
    p += 2;
    // Version 2 widened both the item count and the item ids from 2 to 4 bytes, so one width
    // serves for both.
    const int countBytes = version < 2 ? 2 : 4;
    if (!need(countBytes)) return items;
    const std::uint64_t count = bigEndian(&d[p], countBytes);
    p += countBytes;
    for (std::uint64_t i = 0; i < count; ++i) {
        if (!need(countBytes)) break;
        ItemLocation& item = items[std::uint32_t(bigEndian(&d[p], countBytes))];
        p += countBytes;
        if (version >= 1) {
            if (!need(2)) break;
            // The construction method: 0 for offsets into the file, 1 for offsets into 'idat'.
            // itemDataStart refuses the others.
            item.method = d[p + 1] & 15;
            p += 2;
        }
        if (!need(2 + baseSize + 2)) break;
        // Steps over the data reference index, which is not kept.
        p += 2;
        item.baseAt = p;
        item.baseSize = baseSize;
        const std::uint64_t base = bigEndian(&d[p], baseSize);
        p += baseSize;
        const std::uint64_t extents = bigEndian(&d[p], 2);
        p += 2;
        for (std::uint64_t e = 0; e < extents; ++e) {
            if (!need(std::size_t(indexSize + offsetSize + lengthSize))) return items;
            p += indexSize;
            ItemExtent extent;
            // The extent's offset is stored with the item's base already added, while offsetAt
            // points at the bare field without it.
            extent.offset = base + bigEndian(&d[p], offsetSize);
            extent.offsetAt = p;
            extent.offsetSize = offsetSize;
            p += offsetSize;
            extent.length = bigEndian(&d[p], lengthSize);
            extent.lengthAt = p;
            extent.lengthSize = lengthSize;
            p += lengthSize;
            item.extents.push_back(extent);
        }
    }
    return items;
}

namespace {

// strcmp needs a zero after the four characters boxesIn copies, so Box::type must hold one.
bool is(const Box& box, const char* type) { return std::strcmp(box.type, type) == 0; }

// The top-level 'meta' box, whole; empty when there is none or it is beyond reason.
std::vector<unsigned char> readMetaBox(QFile& file) {
    // Reads just the header of each top-level box and seeks past its content, so picture data
    // ahead of 'meta' is not loaded. The result begins with the box's own header, which is why
    // readHeifItems finds 'meta' again as the first box in it.
    const qint64 fileSize = file.size();
    qint64 at = 0;
    unsigned char header[16];
    while (at + 8 <= fileSize && file.seek(at) && file.read(reinterpret_cast<char*>(header), 16) >= 8) {
        std::uint64_t size = bigEndian(header, 4);
        if (size == 1) size = bigEndian(header + 8, 8);
        if (size == 0) size = std::uint64_t(fileSize - at);
        if (size < 8 || size > std::uint64_t(fileSize - at)) return {};
        if (std::memcmp(header + 4, "meta", 4) == 0) {
            // 64 MiB at most, so that a damaged size cannot ask for a huge allocation.
            if (size > (64u << 20)) return {};
            std::vector<unsigned char> meta(size);
            if (!file.seek(at) || file.read(reinterpret_cast<char*>(meta.data()), qint64(size)) != qint64(size)) return {};
            return meta;
        }
        at += qint64(size);
    }
    return {};
}

// The first bytes of an item's data (at most `most`), from the file or from 'idat'; empty when
// its extents lie beyond either.
std::vector<unsigned char> itemDataStart(QFile& file, const std::vector<unsigned char>& meta, const Box* idat,
                                         const ItemLocation& location, std::size_t most) {
    std::vector<unsigned char> data;
    for (const ItemExtent& e : location.extents) {
        const std::uint64_t size = location.method == 0 ? std::uint64_t(file.size())
                                   : idat                ? idat->end - idat->contentStart
                                                         : 0;
        // The offset is tested first so that the subtraction cannot go below zero. Without an
        // 'idat' the size is 0, and just an empty extent at offset 0 passes.
        if (e.offset > size || e.length > size - e.offset) return {};
        const std::size_t n = std::size_t(std::min<std::uint64_t>(e.length, most - data.size()));
        // Also keeps `idat` from being used when it is null: the extents that pass the check above
        // then have no bytes.
        if (n == 0) continue;
        const std::size_t at = data.size();
        data.resize(at + n);
        if (location.method == 0) {
            if (!file.seek(qint64(e.offset)) || file.read(reinterpret_cast<char*>(data.data() + at), qint64(n)) != qint64(n))
                return {};
        } else if (location.method == 1) {
            std::memcpy(data.data() + at, &meta[idat->contentStart + e.offset], n);
        } else {
            return {};
        }
        if (data.size() == most) break;
    }
    return data;
}

// A grid's output size, from its data: version, flags (bit 0: 32-bit sizes), rows and columns
// less one, width, height.
QSize gridOutputSize(const std::vector<unsigned char>& data) {
    // Example: 00 00 01 02 0F C0 0B D0 is 2 rows by 3 columns, width 0x0FC0 = 4032 and height
    // 0x0BD0 = 3024. With 32-bit sizes the data takes 12 bytes, the most readHeifItems asks for.
    if (data.size() < 4 || data[0] != 0) return {};
    const int bytes = (data[1] & 1) ? 4 : 2;
    if (data.size() < std::size_t(4 + 2 * bytes)) return {};
    const std::uint64_t width = bigEndian(&data[4], bytes), height = bigEndian(&data[4 + bytes], bytes);
    if (width == 0 || height == 0 || width > INT32_MAX || height > INT32_MAX) return {};
    return QSize(int(width), int(height));
}

// Reads the bits of an RBSP, emulation prevention bytes taken out.
class BitReader {
public:
    BitReader(const unsigned char* data, std::size_t size) {
        for (std::size_t i = 0; i < size; ++i) {
            // Within a unit, 00 00 03 stands for two zero bytes, the 3 being put in by the
            // encoder: 00 00 03 01 is read as 00 00 01. The count of zeros starts again after the
            // byte dropped.
            if (data[i] == 3 && zeros_ >= 2) {
                zeros_ = 0;
                continue;
            }
            zeros_ = data[i] == 0 ? zeros_ + 1 : 0;
            bytes_.push_back(data[i]);
        }
    }
    // Reading past the end yields zero bits and sets a flag that stays set, so a caller may read a
    // whole run of fields and ask once at the end.
    bool ok() const { return !overrun_; }
    std::uint32_t bits(int n) {
        std::uint32_t v = 0;
        for (int i = 0; i < n; ++i) v = (v << 1) | bit();
        return v;
    }
    void skip(int n) {
        for (int i = 0; i < n; ++i) bit();
    }
    // An unsigned Exp-Golomb code: as many zeros as there are bits after the first 1. Example:
    // 00101 has two zeros, so (4 - 1) + binary 01 = 4. More than 31 zeros count as an overrun,
    // which also keeps the shift within 32 bits.
    std::uint32_t ue() {
        int leading = 0;
        while (bit() == 0 && !overrun_)
            if (++leading > 31) {
                overrun_ = true;
                return 0;
            }
        return leading ? ((1u << leading) - 1 + bits(leading)) : 0;
    }

private:
    std::uint32_t bit() {
        if (position_ >= bytes_.size() * 8) {
            overrun_ = true;
            return 0;
        }
        const std::uint32_t b = (bytes_[position_ / 8] >> (7 - position_ % 8)) & 1;
        ++position_;
        return b;
    }
    std::vector<unsigned char> bytes_;
    std::size_t position_ = 0;
    int zeros_ = 0;
    bool overrun_ = false;
};

// The largest picture the SPS units of an 'hvcC' code, whatever array holds them: every unit
// goes to the decoder.
QSize hvcCCodedSize(const unsigned char* c, std::size_t size) {
    constexpr std::size_t kHeader = 23;
    if (size < kHeader) return {};
    QSize coded;
    std::size_t p = kHeader;
    // Byte 22 counts the arrays. Each begins with a type byte, skipped here, and a 2-byte number
    // of units; each unit has a 2-byte length before it.
    for (unsigned arrays = c[22]; arrays > 0 && p + 3 <= size; --arrays) {
        unsigned units = unsigned(bigEndian(c + p + 1, 2));
        p += 3;
        for (; units > 0 && p + 2 <= size; --units) {
            const std::size_t length = bigEndian(c + p, 2);
            p += 2;
            if (p + length > size) return coded;
            if (isHevcSps(c + p, length)) {
                const QSize sps = hevcCodedSize(c + p, length);
                if (sps.isEmpty()) return {};  // the decoder may read it otherwise
                // Width and height grow separately, so 4032x3024 and 1920x4000 together give
                // 4032x4000. The first size replaces the invalid -1x-1 of a default QSize.
                coded = coded.expandedTo(sps);
            }
            p += length;
        }
    }
    return coded;
}

// Adds one property to an item, called once for each association. Sizes from several 'hvcC' boxes
// are merged to the largest; for a repeated 'ispe', 'irot' or 'imir' the last one counts.
void readProperty(const std::vector<unsigned char>& d, const Box& b, HeifItem& item) {
    const std::size_t n = b.end - b.contentStart;
    const unsigned char* c = &d[b.contentStart];
    if (is(b, "ispe") && n >= 12) {
        // The 4 bytes before the width are version and flags. Values are capped so that the
        // conversion to int cannot turn negative.
        item.declared = QSize(int(std::min<std::uint64_t>(bigEndian(c + 4, 4), INT32_MAX)),
                              int(std::min<std::uint64_t>(bigEndian(c + 8, 4), INT32_MAX)));
    } else if (is(b, "hvcC")) {
        item.coded = item.coded.expandedTo(hvcCCodedSize(c, n));
    } else if (is(b, "irot") || is(b, "imir") || is(b, "clap")) {
        // Transforms are listed in the order the item's associations name them, which is the order
        // they apply in; rotation and mirrorAxis hold just the values.
        item.transforms.push_back(b.type);
        if (is(b, "irot") && n >= 1) item.rotation = c[0] & 3;
        if (is(b, "imir") && n >= 1) item.mirrorAxis = c[0] & 1;
    }
}

}  // namespace

std::map<std::uint32_t, std::string> itemTypes(const std::vector<unsigned char>& d, const Box& iinf) {
    std::map<std::uint32_t, std::string> types;
    if (iinf.contentStart + 4 > iinf.end) return types;
    // Skips version, flags and the entry count, which is 2 bytes in version 0 and 4 otherwise. The
    // count itself is not used: the entries are boxes and run to the end of 'iinf'.
    const std::size_t first = iinf.contentStart + 4 + (d[iinf.contentStart] == 0 ? 2 : 4);
    for (const Box& infe : boxesIn(d, first, iinf.end)) {
        if (!is(infe, "infe") || infe.contentStart + 4 > infe.end) continue;
        const int v = d[infe.contentStart];
        // Entries before version 2 carry no four-character item type.
        if (v < 2) continue;
        std::size_t p = infe.contentStart + 4;
        const int idBytes = v == 2 ? 2 : 4;
        if (p + idBytes + 2 + 4 > infe.end) continue;
        const auto id = std::uint32_t(bigEndian(&d[p], idBytes));
        // Past the id and the 2-byte protection index, to the type.
        p += idBytes + 2;
        types[id].assign(reinterpret_cast<const char*>(&d[p]), 4);
    }
    return types;
}

namespace {

void readReferences(const std::vector<unsigned char>& d, const Box& iref, std::map<std::uint32_t, HeifItem>& items) {
    if (iref.contentStart + 4 > iref.end) return;
    const int idBytes = d[iref.contentStart] == 0 ? 2 : 4;
    for (const Box& ref : boxesIn(d, iref.contentStart + 4, iref.end)) {
        // 'dimg' leads from a derived item, such as a grid, to the items it is made from. Their
        // order is kept, as it gives each tile its place.
        if (!is(ref, "dimg")) continue;
        std::size_t p = ref.contentStart;
        if (p + idBytes + 2 > ref.end) continue;
        const auto from = std::uint32_t(bigEndian(&d[p], idBytes));
        std::size_t count = bigEndian(&d[p + idBytes], 2);
        p += idBytes + 2;
        for (; count > 0 && p + idBytes <= ref.end; --count, p += idBytes)
            items[from].tiles.push_back(std::uint32_t(bigEndian(&d[p], idBytes)));
    }
}

void readProperties(const std::vector<unsigned char>& d, const Box& iprp, std::map<std::uint32_t, HeifItem>& items) {
    std::vector<Box> properties;
    std::vector<Box> associations;
    for (const Box& b : boxesIn(d, iprp.contentStart, iprp.end)) {
        if (is(b, "ipco")) properties = boxesIn(d, b.contentStart, b.end);
        if (is(b, "ipma")) associations.push_back(b);
    }
    // Applied after the loop above, because an association is an index into 'ipco', which need not
    // come before 'ipma'.
    for (const Box& ipma : associations) {
        std::size_t p = ipma.contentStart;
        if (p + 8 > ipma.end) continue;
        const int version = d[p];
        const bool wideIndex = d[p + 3] & 1;
        std::uint64_t entries = bigEndian(&d[p + 4], 4);
        p += 8;
        const int idBytes = version < 1 ? 2 : 4;
        for (; entries > 0 && p + idBytes + 1 <= ipma.end; --entries) {
            HeifItem& item = items[std::uint32_t(bigEndian(&d[p], idBytes))];
            unsigned count = d[p + idBytes];
            p += idBytes + 1;
            for (; count > 0; --count) {
                const int bytes = wideIndex ? 2 : 1;
                if (p + bytes > ipma.end) return;
                // The top bit flags the property as essential and is masked off. Indexes count
                // from 1 and 0 means no property: 0x83 is index 3, which is properties[2].
                const std::size_t index = bigEndian(&d[p], bytes) & (wideIndex ? 0x7fff : 0x7f);
                p += bytes;
                if (index >= 1 && index <= properties.size()) readProperty(d, properties[index - 1], item);
            }
        }
    }
}

}  // namespace

// The unit type sits in bits 1 to 6 of the first byte: 0x42 >> 1 = 33, a sequence parameter set.
bool isHevcSps(const unsigned char* unit, std::size_t size) { return size >= 1 && ((unit[0] >> 1) & 0x3f) == 33; }

// Reads just far enough into the parameter set to reach the picture size. It is the size before
// the cropping window that may follow, so it can exceed the size shown. Empty when the unit is not
// an SPS, ends early or gives a size of zero or beyond int.
QSize hevcCodedSize(const unsigned char* sps, std::size_t size) {
    if (size < 3 || !isHevcSps(sps, size)) return {};
    // The reader starts after the 2-byte unit header.
    BitReader r(sps + 2, size - 2);
    r.skip(4);  // sps_video_parameter_set_id
    const int subLayers = int(r.bits(3));
    r.skip(1);
    r.skip(96);  // the general profile, tier and level
    // The flags of all sub-layers come before any of their data, so they are collected first and
    // the data skipped afterwards.
    std::vector<std::pair<bool, bool>> present;
    for (int i = 0; i < subLayers; ++i) {
        const bool profile = r.bits(1), level = r.bits(1);
        present.emplace_back(profile, level);
    }
    // Padding fills the flags up to eight pairs: 2 sub-layers use 4 bits and 12 are skipped, 16 in
    // all. With no sub-layers there is neither.
    if (subLayers > 0) r.skip(2 * (8 - subLayers));
    for (const auto& [profile, level] : present) r.skip((profile ? 88 : 0) + (level ? 8 : 0));
    r.ue();  // sps_seq_parameter_set_id
    if (r.ue() == 3) r.skip(1);  // chroma_format_idc 4:4:4: separate_colour_plane_flag
    const std::uint32_t width = r.ue(), height = r.ue();
    if (!r.ok() || width == 0 || height == 0 || width > INT32_MAX || height > INT32_MAX) return {};
    return QSize(int(width), int(height));
}

std::map<std::uint32_t, HeifItem> readHeifItems(const QString& path) {
    std::map<std::uint32_t, HeifItem> items;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return items;
    const std::vector<unsigned char> meta = readMetaBox(file);
    const std::vector<Box> top = boxesIn(meta, 0, meta.size());
    // 'meta' has 4 bytes of version and flags before its children, hence the + 4 here and below.
    // An unreadable or missing 'meta' ends here with an empty map.
    if (top.empty() || top[0].contentStart + 4 > top[0].end) return items;
    const std::vector<Box> children = boxesIn(meta, top[0].contentStart + 4, top[0].end);
    // These point into `children`, which must stay unchanged while they are in use.
    const Box *iloc = nullptr, *idat = nullptr;
    for (const Box& b : children) {
        if (is(b, "iinf"))
            for (auto& [id, type] : itemTypes(meta, b)) items[id].type = std::move(type);
        if (is(b, "iref")) readReferences(meta, b, items);
        if (is(b, "iprp")) readProperties(meta, b, items);
        if (is(b, "iloc")) iloc = &b;
        if (is(b, "idat")) idat = &b;
    }
    // libheif decodes a grid at the output size its data names, whatever its 'ispe' declares.
    const std::map<std::uint32_t, ItemLocation> locations =
        iloc ? itemLocations(meta, *iloc) : std::map<std::uint32_t, ItemLocation>();
    // Runs after all children are read, since types, locations and 'idat' may come in any order. A
    // grid whose data cannot be read gets an empty coded size.
    for (auto& [id, item] : items) {
        const auto where = locations.find(id);
        if (item.type == "grid" && where != locations.end())
            item.coded = gridOutputSize(itemDataStart(file, meta, idat, where->second, 12));
    }
    return items;
}
