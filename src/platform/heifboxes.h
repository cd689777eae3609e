#pragma once
// Reading the boxes of a HEIF file: the plain box walk, and what its 'meta' box says of each
// item (its type, properties, the tiles a grid is made of) that libheif does not tell.

#include <QSize>
#include <QString>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

std::uint64_t bigEndian(const unsigned char* p, int bytes);

// A box found inside a buffer: its type and where its content lies.
struct Box {
    char type[5] = {};
    std::size_t contentStart = 0, end = 0;
};

std::vector<Box> boxesIn(const std::vector<unsigned char>& data, std::size_t from, std::size_t to);

// Where an item's data lies, as 'iloc' says: each extent's offset (base included) and length,
// and where in the 'meta' buffer its length field lies.
struct ItemExtent {
    std::uint64_t offset = 0, length = 0;
    std::size_t offsetAt = 0, lengthAt = 0;
    int offsetSize = 0, lengthSize = 0;
};
struct ItemLocation {
    int method = 0;  // 0: in the file, 1: in 'idat'
    std::size_t baseAt = 0;  // where its base offset lies, when baseSize is not 0
    int baseSize = 0;
    std::vector<ItemExtent> extents;
};

// The items 'iloc' locates, read from the 'meta' buffer that holds the box.
std::map<std::uint32_t, ItemLocation> itemLocations(const std::vector<unsigned char>& meta, const Box& iloc);

// The type of each item 'iinf' lists ("hvc1", "grid", "Exif", ...), read from the 'meta' buffer
// that holds the box.
std::map<std::uint32_t, std::string> itemTypes(const std::vector<unsigned char>& meta, const Box& iinf);

// What the 'meta' box says of one item.
struct HeifItem {
    std::string type;                    // "hvc1", "grid", ...
    QSize declared;                      // its 'ispe'; empty when it has none
    QSize coded;                         // what libheif decodes it at: the widest and tallest pictures its
                                         // 'hvcC' parameter sets code, or a grid's own output size; empty
                                         // when unknown or when one of them cannot be read
    std::vector<std::string> transforms; // 'irot', 'imir' and 'clap' as its properties list them
    int rotation = 0;                    // its 'irot' in quarter turns counter-clockwise
    int mirrorAxis = -1;                 // its 'imir' axis; -1 when none
    std::vector<std::uint32_t> tiles;    // the items its 'dimg' references name, in order
};

// The items of the HEIF file at the path; empty when its 'meta' box cannot be read.
std::map<std::uint32_t, HeifItem> readHeifItems(const QString& path);

// Whether the HEVC NAL unit (its header first) is a sequence parameter set.
bool isHevcSps(const unsigned char* unit, std::size_t size);

// The picture size the HEVC sequence parameter set codes (pic_width and pic_height in luma
// samples); empty when it cannot be read.
QSize hevcCodedSize(const unsigned char* sps, std::size_t size);
