#pragma once
// Pictures made to look like what cameras and phones write, or like what an attacker writes:
// a HEIC turned by its container, and files whose headers claim a size they do not hold.

#include <QImage>
#include <QSize>
#include <QString>
#include <cstdint>

namespace fixtures {

// A HEIC of the picture, stored on its side and turned back by its container's own
// transformation boxes (orientation as EXIF numbers it; 6: shown a quarter clockwise),
// without EXIF; with a stored thumbnail of that size on its longer side when thumbnailSize > 0.
bool makeHeicTurnedByContainer(const QString& path, const QImage& upright, int orientation, int thumbnailSize);

// Rewrites the size a JPEG's frame header (every SOF marker) or a HEIC's 'ispe' boxes claim,
// keeping the file as small as it was; only the HEIC's 'ispe' of that place (from 0) when given.
bool claimPixelSize(const QString& path, QSize claimed, int only = -1);

// A HEIC whose primary image is a grid of columns x rows tiles that all point at one coded tile
// of tileSize, the way a file made to be slow to read or to decode looks: the file stays as small
// as that one tile, the picture it declares is as large as all of them. With an EXIF block
// holding the DateTimeDigitized text when one is given. The grid's own data names outputSize as
// the picture it makes when one is given (its 'ispe' still declares the tiles' size). The grid's
// data lies in the file's 'mdat', or in the 'meta' box's own 'idat' when gridInIdat (as phones
// write it). The 'ispe' boxes: the tiles' first, then the grid's.
bool makeTiledHeic(const QString& path, QSize tiles, const QString& dateTimeDigitized = {},
                   QSize tileSize = QSize(16, 16), QSize outputSize = {}, bool gridInIdat = false);

// Rewrites the length 'iloc' gives the first extent of the item, in place; false when the item
// has none or the field cannot hold it. The grid of makeTiledHeic is item 1.
bool setItemLength(const QString& path, std::uint32_t item, quint64 length);

// Takes the turn and mirror boxes off every item but the primary image (its stored thumbnail),
// in place: each such association is pointed at the item's own 'ispe' instead.
bool dropThumbnailTransforms(const QString& path);

// Hands the decoder of a HEIC a sequence parameter set like the file's own but coding a picture
// of `coded` size, while the file still declares its own size everywhere else: in one more
// 'hvcC' array, typed as picture parameter sets, or (inStream) at the head of the primary
// picture's data (a grid's first tile's), followed by its PPS again. In place.
bool hideLargerSps(const QString& path, QSize coded, bool inStream = false);

// A progressive grayscale JPEG of the size whose every coefficient is zero, coded in the longest
// progression there is: the DC scan, then each AC coefficient in a band of its own, first at the
// highest bits (shifted by 13) and refined bit by bit (883 scans, each a few end-of-band runs). At least 16384
// blocks of 8 x 8.
bool makeManyScanJpeg(const QString& path, QSize size);

}  // namespace fixtures
