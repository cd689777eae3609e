#pragma once
// Our own HEVC decoder for libheif, over the same libde265 as its built-in one: it decodes a
// picture's rows on several threads, and for a thumbnail it skips the in-loop filters
// (deblocking and SAO), whose effect does not survive the reduction to thumbnail size.
// It is registered on one context at a time, so each decode chooses its own kind.

#include <QSize>

struct heif_context;

struct heif_image_handle;

enum class HevcDecode {
    Full,       // the same picture as libheif's own decoder gives
    Thumbnail,  // unfiltered, only to be reduced; a single picture comes as planar RGB (4:4:4)
};

// While one lives, its context decodes its HEVC pictures with our decoder: a single picture on
// its share of the machine's cores but the GUI thread's, when `sideBySide` such decodes run at
// once; a grid's tiles (`tiled`) on one thread each, as libheif decodes them side by side. A
// thumbnail's RGB is made with the colour description `handle`'s file gives, else its stream's.
// Every parameter set the decoder is handed is read, and a stream with one that codes a picture
// wider or taller than `mostCoded` fails before it is decoded: the file's boxes need not tell
// all the decoder is given. A decode made under a check (decodeWantedHere, on the thread that
// makes this) fails at its decoders' next step once the check says no: a grid's remaining tiles
// are not decoded. Register once per context, and keep it until the context is done.
class OwnHevcDecoder {
public:
    OwnHevcDecoder(heif_context* context, heif_image_handle* handle, HevcDecode kind, bool tiled, int sideBySide,
                   QSize mostCoded);
    ~OwnHevcDecoder();
    OwnHevcDecoder(const OwnHevcDecoder&) = delete;
    OwnHevcDecoder& operator=(const OwnHevcDecoder&) = delete;

    // False when libde265 cannot be had: then nothing checks what the decoder is given.
    bool registered() const { return slot_ >= 0; }

private:
    int slot_ = -1;
};

// The threads one decode of a single picture runs on when `sideBySide` of them run at once.
int hevcDecodeThreads(int sideBySide);
