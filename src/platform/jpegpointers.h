#pragma once
// The places in a JPEG that other parts of it address by offset. A camera's EXIF block may point
// past its own segment from its TIFF header (a maker note's preview at the end of the file), and
// the MPF index points at the pictures after the first from its own header. Bytes inserted
// between a pointer's base and its target leave the pointer off.

#include "platform/jpegedit.h"

#include <QByteArray>
#include <vector>

struct JpegPointer {
    qsizetype base, target;  // file positions: where the offset is counted from, where it lands
};

// Every pointer of the EXIF block and the MPF index whose target lies outside the segment that
// holds it. Read conservatively: any directory entry's value offset, the offsets of strips,
// thumbnails, directories and previews, in the block's directories and in its maker note,
// whatever base the maker note may count from; a maker note that cannot be read counts as
// pointing at the end of the file.
std::vector<JpegPointer> jpegPointers(const QByteArray& jpeg, const JpegLayout& layout);

// Bytes inserted at the position keep every pointer on its target.
bool insertionKeepsPointers(const std::vector<JpegPointer>& pointers, qsizetype at);
