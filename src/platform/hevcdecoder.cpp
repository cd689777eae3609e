/*
 * Decodes HEVC pictures for libheif through libde265, loaded on first use, with settings that
 * belong to one decode. An OwnHevcDecoder takes a slot, fills it and registers on the context the
 * plugin compiled for that slot. For each coded picture libheif then calls newDecoder, which
 * copies the slot, pushData, which checks and passes on the NAL units, and decodeImage, which
 * hands the result to convert. Thumbnails skip the in-loop filters, and a single-picture thumbnail
 * is turned into RGB here when its format allows. The slots are shared between threads under one
 * mutex, and the destructor gives the slot back.
 */
#include "platform/hevcdecoder.h"

#include "platform/decodebudget.h"
#include "platform/heifapi.h"
#include "platform/heifboxes.h"
#include "platform/latelibrary.h"

#include <QThread>
#include <algorithm>
#include <array>
#include <climits>
#include <condition_variable>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <libde265/de265.h>
#include <libheif/heif_plugin.h>
#include <mutex>
#include <new>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

namespace {

// A libde265 function called through de265() has to be named in this list, from which the table is
// made.
#define DE265_FUNCTIONS(X) \
    X(de265_decode) \
    X(de265_flush_data) \
    X(de265_free_decoder) \
    X(de265_get_bits_per_pixel) \
    X(de265_get_chroma_format) \
    X(de265_get_image_colour_primaries) \
    X(de265_get_image_full_range_flag) \
    X(de265_get_image_height) \
    X(de265_get_image_matrix_coefficients) \
    X(de265_get_image_plane) \
    X(de265_get_image_transfer_characteristics) \
    X(de265_get_image_width) \
    X(de265_get_next_picture) \
    X(de265_init) \
    X(de265_new_decoder) \
    X(de265_push_NAL) \
    X(de265_release_next_picture) \
    X(de265_set_parameter_bool) \
    X(de265_start_worker_threads)

// libde265 comes with libheif's first use, not with the program's start.
LATE_LIBRARY_TABLE(De265Api, "libde265.so.0", DE265_FUNCTIONS);
const De265Api& de265() { return *De265Api::get(); }  // loaded before any decoder is registered

// Above the built-in decoder's 100, so that a context we register on takes ours.
constexpr int kPriority = 200;

// The two parts of a colour description that decide how Y'CbCr turns into RGB. Primaries and
// transfer are left out because the conversion is a matrix on the encoded samples and changes
// neither.
struct Colour {
    int matrix = heif_matrix_coefficients_unspecified;
    bool fullRange = false;
};

// What one decode's decoders are to know. libheif makes a decoder per coded picture, a grid's
// on threads of its own, and tells it nothing of the file: each registration takes a slot, and
// the decoders of the plugin registered for a slot read it.
struct Slot {
    // Set and cleared under the mutex of Slots; a slot in use belongs to one OwnHevcDecoder until
    // its destructor runs.
    bool used = false;
    // The widest and tallest a sequence parameter set may code. An empty size makes pushData
    // refuse every one of them.
    QSize mostCoded;
    int threads = 1;                    // a single picture's
    std::optional<Colour> fileColour;   // the file's, when it gives one: it, not the stream's, says
                                        // how a thumbnail's samples turn into RGB
    std::function<bool()> wanted;       // the decode's, when it asks (decodeWantedHere)
};
// Also the number of plugins built for each kind of decode, one per slot. With all of them taken,
// the next constructor waits.
constexpr int kSlots = 16;  // far more than decodes run at once
// The mutex guards the whole array; freed is signalled after a slot has been given back.
struct Slots {
    std::mutex mutex;
    std::condition_variable freed;
    Slot slot[kSlots];
};
Slots& decodeSlots() {
    static Slots s;
    return s;
}

// The state behind libheif's opaque decoder pointer, from newDecoder to freeDecoder. It holds
// copies of the slot's values, so the later calls need no lock.
struct Decoder {
    de265_decoder_context* context = nullptr;
    bool strict = false;
    bool rgb = false;
    int threads = 1;
    QSize mostCoded;
    std::optional<Colour> fileColour;
    std::function<bool()> wanted;
    // Without a function to ask, a decode counts as wanted to its end.
    bool unwanted() const { return wanted && !wanted(); }
};

heif_error ok() { return {heif_error_Ok, heif_suberror_Unspecified, "Success"}; }

// A heif_error carries the bare pointer, so the message must outlive it; the callers here pass
// string literals.
heif_error failed(heif_suberror_code code, const char* message) {
    return {heif_error_Decoder_plugin_error, code, message};
}

// A decode no longer wanted fails at its decoders' next step, so that libheif gives up on the
// tiles it has yet to decode.
heif_error unwantedDecode() { return failed(heif_suberror_Unspecified, "The picture is no longer wanted"); }

const char* pluginName() { return "Tarvolen HEVC decoder (libde265)"; }

// libheif picks the decoder with the highest value; 0 says the format is not handled.
int supports(heif_compression_format format) { return format == heif_compression_HEVC ? kPriority : 0; }

// Y'CbCr weights (Kr, Kb) of the matrices photos use; other matrices go through libheif's own
// conversion.
std::optional<std::pair<double, double>> lumaWeights(int matrix) {
    // Green's weight is what remains, 1 - Kr - Kb, such as 0.7152 for BT.709. An unspecified
    // matrix is read as BT.601.
    switch (matrix) {
        case heif_matrix_coefficients_ITU_R_BT_709_5: return std::pair(0.2126, 0.0722);
        case heif_matrix_coefficients_unspecified:
        case heif_matrix_coefficients_ITU_R_BT_470_6_System_B_G:
        case heif_matrix_coefficients_ITU_R_BT_601_6: return std::pair(0.299, 0.114);
        case heif_matrix_coefficients_SMPTE_240M: return std::pair(0.212, 0.087);
        case heif_matrix_coefficients_ITU_R_BT_2020_2_non_constant_luminance: return std::pair(0.2627, 0.0593);
        default: return std::nullopt;
    }
}

// Runs body(first, last) over bands of [0, count) on the decode's threads.
template <typename Body>
void inBands(int count, int threads, const Body& body) {
    // A band has at least 64 rows unless the whole picture has fewer, so small pictures start no
    // threads: 100 rows give one band, 1000 rows on 8 threads give 8. threads must be at least 1,
    // or the clamp's bounds cross.
    const int bands = std::clamp(count / 64, 1, threads);
    std::vector<std::thread> helpers;
    // Neighbouring bands compute their common edge the same way, so no row is missed or done
    // twice: 200 rows in 3 bands split at 66 and 133. The calling thread takes the first band
    // itself.
    for (int b = 1; b < bands; ++b) helpers.emplace_back(body, count * b / bands, count * (b + 1) / bands);
    body(0, count / bands);
    // The body may refer to the caller's locals, so the helpers have to end before this returns.
    for (std::thread& t : helpers) t.join();
}

// Fraction bits of the factors: 1.402 becomes 22970. The sums are 64 bits wide because luma and
// chroma terms of 16-bit samples can together pass the 32-bit range.
constexpr int kFixedBits = 14;
std::int64_t fixed(double v) { return std::llround(v * (1 << kFixedBits)); }

// The factors are scaled by kFixedBits; the offsets are plain sample values, taken off before
// multiplying. top is the largest sample value, and the shifts lead from a luma position to its
// chroma sample.
struct Affine {
    std::int64_t luma, redV, greenU, greenV, blueU;
    int lumaOffset, chromaOffset, top, xShift, yShift;
};

template <typename Sample>
void toRgb(const uint8_t* const planes[3], const int strides[3], uint8_t* const out[3], const int outStrides[3], int width,
           int first, int last, const Affine& a) {
    // Half a unit, added before the shift so that it rounds to the nearest value instead of down.
    // Results outside the sample range, which valid Y'CbCr can give, are clamped rather than
    // wrapped.
    constexpr std::int64_t round = std::int64_t(1) << (kFixedBits - 1);
    const auto put = [&](std::int64_t v) { return Sample(std::clamp<std::int64_t>((v + round) >> kFixedBits, 0, a.top)); };
    for (int y = first; y < last; ++y) {
        // Strides count bytes, so the row is found on the byte pointer and only then read as
        // Sample.
        const auto* luma = reinterpret_cast<const Sample*>(planes[0] + qint64(y) * strides[0]);
        const auto* cb = reinterpret_cast<const Sample*>(planes[1] + qint64(y >> a.yShift) * strides[1]);
        const auto* cr = reinterpret_cast<const Sample*>(planes[2] + qint64(y >> a.yShift) * strides[2]);
        auto* r = reinterpret_cast<Sample*>(out[0] + qint64(y) * outStrides[0]);
        auto* g = reinterpret_cast<Sample*>(out[1] + qint64(y) * outStrides[1]);
        auto* b = reinterpret_cast<Sample*>(out[2] + qint64(y) * outStrides[2]);
        for (int x = 0; x < width; ++x) {
            // With 8-bit limited range, luma 235 gives 19077 * 219 = 4177863, which rounds to 255
            // after the shift when chroma is neutral.
            const std::int64_t l = a.luma * (luma[x] - a.lumaOffset);
            // Chroma is repeated, not interpolated: in 4:2:0 the pixels at columns 6 and 7 both
            // read chroma column 3.
            const int u = cb[x >> a.xShift] - a.chromaOffset, v = cr[x >> a.xShift] - a.chromaOffset;
            r[x] = put(l + a.redV * v);
            g[x] = put(l + a.greenU * u + a.greenV * v);
            b[x] = put(l + a.blueU * u);
        }
    }
}

// The picture as planar RGB, each sample from the chroma samples over it; null for a picture
// whose samples or matrix this does not read, which then goes to libheif as it is.
heif_image* rgbOf(const de265_image* picture, Colour colour, int threads) {
    const de265_chroma chroma = de265().de265_get_chroma_format(picture);
    const std::optional<std::pair<double, double>> weights = lumaWeights(colour.matrix);
    const int bits = de265().de265_get_bits_per_pixel(picture, 0);
    // One Sample type and one set of factors serve all three planes, so their depths must agree.
    // Monochrome is ruled out first, as it has no chroma planes to ask about.
    if (chroma == de265_chroma_mono || !weights || bits > 16 || de265().de265_get_bits_per_pixel(picture, 1) != bits ||
        de265().de265_get_bits_per_pixel(picture, 2) != bits)
        return nullptr;
    const int width = de265().de265_get_image_width(picture, 0), height = de265().de265_get_image_height(picture, 0);
    // 4:2:2 halves the width only, 4:2:0 both sides.
    const int xShift = chroma == de265_chroma_444 ? 0 : 1, yShift = chroma == de265_chroma_420 ? 1 : 0;
    int strides[3] = {};
    const uint8_t* planes[3] = {};
    for (int c = 0; c < 3; ++c) {
        planes[c] = de265().de265_get_image_plane(picture, c, &strides[c]);
        if (!planes[c]) return nullptr;
        const int w = de265().de265_get_image_width(picture, c), h = de265().de265_get_image_height(picture, c);
        // The chroma size is rounded up: a 4:2:0 picture 101 wide reads chroma columns 0 to 50 and
        // needs 51. A smaller plane would be read past its end.
        if (c > 0 && (w < (width + xShift) >> xShift || h < (height + yShift) >> yShift)) return nullptr;
    }
    heif_image* image = nullptr;
    if (heifApi()->heif_image_create(width, height, heif_colorspace_RGB, heif_chroma_444, &image).code != heif_error_Ok) return nullptr;
    static constexpr heif_channel kRgb[] = {heif_channel_R, heif_channel_G, heif_channel_B};
    uint8_t* out[3] = {};
    int outStrides[3] = {};
    for (int c = 0; c < 3; ++c) {
        if (heifApi()->heif_image_add_plane(image, kRgb[c], width, height, bits).code != heif_error_Ok) {
            // The image is still owned here, so it is released before convert falls back to
            // copying the planes.
            heifApi()->heif_image_release(image);
            return nullptr;
        }
        out[c] = heifApi()->heif_image_get_plane(image, kRgb[c], &outStrides[c]);
    }
    // For 10 bits these are 1023, 4 and 512. Limited range is defined on 8 bits, so its limits are
    // multiplied by scale: black at 16 becomes 64. Its 219 luma and 224 chroma steps are stretched
    // over the full range, about 1.164 and 1.138 times at 8 bits.
    const double top = double((1 << bits) - 1), scale = double(1 << (bits - 8)), half = double(1 << (bits - 1));
    const auto [kr, kb] = *weights;
    // Y'CbCr to R'G'B' is affine; its factors in fixed point, in samples.
    const double ay = colour.fullRange ? 1.0 : top / (219 * scale), ac = colour.fullRange ? 1.0 : top / (224 * scale);
    // For BT.601 in full range these are 1.402 and 1.772. Green's factors follow from them, about
    // -0.344 and -0.714, so that the weighted sum of red, green and blue gives the luma back.
    const double rv = 2 * (1 - kr) * ac, bu = 2 * (1 - kb) * ac;
    const Affine affine{fixed(ay), fixed(rv), fixed(-kb * bu / (1 - kr - kb)), fixed(-kr * rv / (1 - kr - kb)), fixed(bu),
                        int(colour.fullRange ? 0 : 16 * scale), int(colour.fullRange ? half : 128 * scale),
                        (1 << bits) - 1, xShift, yShift};
    inBands(height, threads, [&](int first, int last) {
        // Samples of more than 8 bits take two bytes each, in libde265's planes and in libheif's.
        if (bits > 8) toRgb<uint16_t>(planes, strides, out, outStrides, width, first, last, affine);
        else toRgb<uint8_t>(planes, strides, out, outStrides, width, first, last, affine);
    });
    return image;
}

// libheif passes this callback nothing but the place for the result, so the kind and the slot are
// compiled in: each combination is a function of its own.
template <bool filtered, bool threaded, int slot>
heif_error newDecoder(void** out) {
    auto* decoder = new (std::nothrow) Decoder;
    if (!decoder) return failed(heif_suberror_Unspecified, "Out of memory");
    {
        // Other decodes may be taking or giving back slots meanwhile, so this one is copied under
        // their mutex.
        std::lock_guard lock(decodeSlots().mutex);
        const Slot& s = decodeSlots().slot[slot];
        decoder->mostCoded = s.mostCoded;
        decoder->fileColour = s.fileColour;
        // A grid's tiles already run side by side, so each of them gets a single thread.
        decoder->threads = threaded ? s.threads : 1;
        decoder->wanted = s.wanted;
    }
    if (decoder->unwanted()) {
        delete decoder;
        return unwantedDecode();
    }
    decoder->context = de265().de265_new_decoder();
    if (!decoder->context) {
        delete decoder;
        return failed(heif_suberror_Unspecified, "Cannot start the HEVC decoder");
    }
    // A thumbnail's picture is reduced from its RGB planes, which libheif would otherwise
    // convert (slowly, and twice on the way to other planes).
    decoder->rgb = !filtered && threaded;
    // Deblocking and SAO smooth block edges and ringing. Leaving them out saves time at some cost
    // in quality, which a reduced picture shows less.
    if (!filtered) {
        de265().de265_set_parameter_bool(decoder->context, DE265_DECODER_PARAM_DISABLE_DEBLOCKING, 1);
        de265().de265_set_parameter_bool(decoder->context, DE265_DECODER_PARAM_DISABLE_SAO, 1);
    }
    de265().de265_start_worker_threads(decoder->context, decoder->threads);
    *out = decoder;
    return ok();
}

// The context belongs to the Decoder and goes with it.
void freeDecoder(void* raw) {
    auto* decoder = static_cast<Decoder*>(raw);
    de265().de265_free_decoder(decoder->context);
    delete decoder;
}

// Read by convert, where it decides whether a colour value libheif refuses fails the decode.
void setStrict(void* raw, int strict) { static_cast<Decoder*>(raw)->strict = strict != 0; }

// libheif hands over the stream's NAL units, each after its size in four bytes.
heif_error pushData(void* raw, const void* data, size_t size) {
    auto* decoder = static_cast<Decoder*>(raw);
    if (decoder->unwanted()) return unwantedDecode();
    const auto* bytes = static_cast<const uint8_t*>(data);
    // Each pass takes one size field and its unit: a unit of 6 bytes moves at from 0 to 4 and then
    // to 10. Empty data passes without pushing anything.
    for (size_t at = 0; at < size;) {
        if (size - at < 4) return failed(heif_suberror_End_of_data, "Truncated NAL unit size");
        const uint32_t length = uint32_t(bytes[at]) << 24 | uint32_t(bytes[at + 1]) << 16 |
                                uint32_t(bytes[at + 2]) << 8 | uint32_t(bytes[at + 3]);
        at += 4;
        // Comparing with what is left, rather than adding length to at, cannot overflow. The
        // second bound is there because libde265 takes the length as an int.
        if (length > size - at || length > uint32_t(INT_MAX))
            return failed(heif_suberror_End_of_data, "NAL unit beyond the end of the data");
        // Checked before the push, so that libde265 never gets a parameter set whose size cannot
        // be read or exceeds the limit on either side.
        if (isHevcSps(bytes + at, length)) {
            const QSize coded = hevcCodedSize(bytes + at, length);
            if (coded.isEmpty() || coded.width() > decoder->mostCoded.width() || coded.height() > decoder->mostCoded.height())
                return failed(heif_suberror_Invalid_image_size, "The stream codes a picture larger than the file declares");
        }
        if (de265().de265_push_NAL(decoder->context, bytes + at, int(length), 0, nullptr) != DE265_OK)
            return failed(heif_suberror_Unspecified, "Cannot take the NAL unit");
        at += length;
    }
    return ok();
}

// The picture's planes copied into a libheif picture, with the colour description its stream
// gives (the file's own, when it has one, replaces it).
heif_error convert(const de265_image* picture, const Decoder& decoder, heif_image** out) {
    const bool strict = decoder.strict;
    if (decoder.rgb) {
        // The file's description goes before the stream's. When rgbOf gives null, the planes are
        // copied below as they are.
        const Colour colour = decoder.fileColour.value_or(
            Colour{de265().de265_get_image_matrix_coefficients(picture), de265().de265_get_image_full_range_flag(picture) != 0});
        if (heif_image* image = rgbOf(picture, colour, decoder.threads)) {
            *out = image;
            return ok();
        }
    }
    const de265_chroma chroma = de265().de265_get_chroma_format(picture);
    // Indexed by de265_chroma, whose values run from monochrome to 4:4:4 in this order; the range
    // check below has to come before the lookup.
    static constexpr heif_chroma kChroma[] = {heif_chroma_monochrome, heif_chroma_420, heif_chroma_422, heif_chroma_444};
    if (chroma < de265_chroma_mono || chroma > de265_chroma_444)
        return failed(heif_suberror_Unsupported_data_version, "Unknown chroma format");
    const bool mono = chroma == de265_chroma_mono;
    const int width = de265().de265_get_image_width(picture, 0), height = de265().de265_get_image_height(picture, 0);
    const int bits = de265().de265_get_bits_per_pixel(picture, 0);
    if (width <= 0 || height <= 0) return failed(heif_suberror_Invalid_image_size, "Empty picture");
    heif_image* image = nullptr;
    if (heif_error e = heifApi()->heif_image_create(width, height, mono ? heif_colorspace_monochrome : heif_colorspace_YCbCr,
                                         kChroma[chroma], &image);
        e.code != heif_error_Ok)
        return e;
    static constexpr heif_channel kChannels[] = {heif_channel_Y, heif_channel_Cb, heif_channel_Cr};
    for (int c = 0; c < (mono ? 1 : 3); ++c) {
        const int w = de265().de265_get_image_width(picture, c), h = de265().de265_get_image_height(picture, c);
        int stride = 0;
        const uint8_t* from = de265().de265_get_image_plane(picture, c, &stride);
        heif_error e = ok();
        // The planes are added at one depth and copied by its row size, so a chroma plane of
        // another depth is refused.
        if (de265().de265_get_bits_per_pixel(picture, c) != bits)
            e = {heif_error_Unsupported_feature, heif_suberror_Unsupported_color_conversion,
                 "Channels with different number of bits per pixel are not supported"};
        else if (!from || w <= 0 || h <= 0)
            e = failed(heif_suberror_Invalid_image_size, "Empty plane");
        else
            e = heifApi()->heif_image_add_plane(image, kChannels[c], w, h, bits);
        if (e.code != heif_error_Ok) {
            heifApi()->heif_image_release(image);
            return e;
        }
        int toStride = 0;
        uint8_t* to = heifApi()->heif_image_get_plane(image, kChannels[c], &toStride);
        // Bytes per sample are rounded up, so 100 samples of 10 bits take 200 bytes. Rows are
        // copied one by one because the two strides may differ.
        const size_t rowBytes = size_t(w) * size_t((bits + 7) / 8);
        for (int y = 0; y < h; ++y) std::memcpy(to + size_t(y) * size_t(toStride), from + size_t(y) * size_t(stride), rowBytes);
    }
    heif_color_profile_nclx* nclx = heifApi()->heif_nclx_color_profile_alloc();
    if (nclx) {
        // Tells whether to go on after setting a value. A refused value ends a strict decode;
        // otherwise it becomes a warning on the image and the remaining values are still set.
        const auto note = [&](heif_error e) {
            if (e.code == heif_error_Ok) return true;
            if (strict) return false;
            heifApi()->heif_image_add_decoding_warning(image, e);
            return true;
        };
        const bool described =
            note(heifApi()->heif_nclx_color_profile_set_color_primaries(nclx, uint16_t(de265().de265_get_image_colour_primaries(picture)))) &&
            note(heifApi()->heif_nclx_color_profile_set_transfer_characteristics(
                nclx, uint16_t(de265().de265_get_image_transfer_characteristics(picture)))) &&
            note(heifApi()->heif_nclx_color_profile_set_matrix_coefficients(nclx, uint16_t(de265().de265_get_image_matrix_coefficients(picture))));
        nclx->full_range_flag = uint8_t(de265().de265_get_image_full_range_flag(picture) != 0);
        if (!described) {
            heifApi()->heif_nclx_color_profile_free(nclx);
            heifApi()->heif_image_release(image);
            return failed(heif_suberror_Unspecified, "Unknown colour description");
        }
        heifApi()->heif_image_set_nclx_color_profile(image, nclx);
        // The image keeps a copy of the profile, so this one is freed either way.
        heifApi()->heif_nclx_color_profile_free(nclx);
    }
    *out = image;
    return ok();
}

// Decodes what was pushed; the last picture the stream gives is the image, as with libheif's
// own decoder. A stream that gives none has failed.
heif_error decodeImage(void* raw, heif_image** out) {
    auto* decoder = static_cast<Decoder*>(raw);
    *out = nullptr;
    // Says that no more data follows; without it libde265 would keep waiting for input to finish
    // the last picture.
    de265().de265_flush_data(decoder->context);
    int more = 1;
    while (more) {
        more = 0;
        // An error ends the loop but keeps a picture converted earlier, which is then still
        // returned. more was cleared first, so the loop goes on only when libde265 asks for it.
        if (decoder->unwanted() || de265().de265_decode(decoder->context, &more) != DE265_OK) break;
        if (const de265_image* picture = de265().de265_get_next_picture(decoder->context)) {
            heif_image* image = nullptr;
            const heif_error e = decoder->unwanted() ? unwantedDecode() : convert(picture, *decoder, &image);
            // Only after convert, which reads the picture's planes.
            de265().de265_release_next_picture(decoder->context);
            if (e.code != heif_error_Ok) {
                // A picture that fails to convert fails the whole decode, so an earlier one is
                // dropped too and the caller gets no image with an error.
                if (*out) heifApi()->heif_image_release(*out);
                *out = nullptr;
                return e;
            }
            if (*out) heifApi()->heif_image_release(*out);
            *out = image;
        }
    }
    // The loop also ends when the decode is no longer wanted, and a picture may be held by then;
    // it is released, not returned.
    if (decoder->unwanted()) {
        if (*out) heifApi()->heif_image_release(*out);
        *out = nullptr;
        return unwantedDecode();
    }
    return *out ? ok() : failed(heif_suberror_Unspecified, "The stream holds no picture that decodes");
}

template <bool filtered, bool threaded, int slot>
constexpr heif_decoder_plugin plugin() {
    // The values follow the field order of heif_decoder_plugin. Its init and deinit hooks stay
    // null, since the constructor below initialises libde265.
    return {3,        pluginName, nullptr,     nullptr,  supports, newDecoder<filtered, threaded, slot>, freeDecoder, pushData,
            decodeImage, setStrict, filtered ? "tarvolen-hevc" : "tarvolen-hevc-unfiltered"};
}

// Expands to one plugin per slot, in order, so that the index into the array is the slot its
// newDecoder reads. The constructor relies on this.
template <bool filtered, bool threaded, int... slot>
constexpr std::array<heif_decoder_plugin, kSlots> pluginsOf(std::integer_sequence<int, slot...>) {
    return {plugin<filtered, threaded, slot>()...};
}

// By unfiltered, threaded and slot.
constexpr std::array<heif_decoder_plugin, kSlots> kPlugins[2][2] = {
    {pluginsOf<true, false>(std::make_integer_sequence<int, kSlots>()),
     pluginsOf<true, true>(std::make_integer_sequence<int, kSlots>())},
    {pluginsOf<false, false>(std::make_integer_sequence<int, kSlots>()),
     pluginsOf<false, true>(std::make_integer_sequence<int, kSlots>())}};

}  // namespace

// Leaves one core for the rest of the program and shares out the others: 8 cores and 2 decodes
// give 3 threads each. The result is at least 1, even on a single core, as inBands requires.
int hevcDecodeThreads(int sideBySide) { return std::max(1, (QThread::idealThreadCount() - 1) / std::max(1, sideBySide)); }

OwnHevcDecoder::OwnHevcDecoder(heif_context* context, heif_image_handle* handle, HevcDecode kind, bool tiled,
                               int sideBySide, QSize mostCoded) {
    // Without libde265 nothing is registered, and the context keeps the decoders libheif already
    // has.
    if (!De265Api::get()) return;
    static std::once_flag once;
    std::call_once(once, [] { de265().de265_init(); });
    std::optional<Colour> colour;
    heif_color_profile_nclx* nclx = nullptr;
    // A file need not give a description; colour then stays empty and convert uses the stream's.
    if (heifApi()->heif_image_handle_get_nclx_color_profile(handle, &nclx).code == heif_error_Ok && nclx) {
        colour = Colour{int(nclx->matrix_coefficients), nclx->full_range_flag != 0};
        heifApi()->heif_nclx_color_profile_free(nclx);
    }
    Slots& s = decodeSlots();
    {
        std::unique_lock lock(s.mutex);
        const auto free = [&] {
            for (int i = 0; i < kSlots; ++i)
                if (!s.slot[i].used) return i;
            return -1;
        };
        // Blocks while every slot is taken. The lock is held again on return, so the slot found
        // next cannot go to another thread before it is filled.
        s.freed.wait(lock, [&] { return free() >= 0; });
        slot_ = free();
        // In the field order of Slot. decodeWantedHere is called on this thread, and its result is
        // stored for decoders that run on libheif's threads.
        s.slot[slot_] = {true, mostCoded, hevcDecodeThreads(sideBySide), colour, decodeWantedHere()};
    }
    // The slot is filled before the plugin is registered, so a decoder never finds it empty. The
    // first index picks the unfiltered plugins for thumbnails, the second the threaded ones for a
    // single picture. The table is static, so the pointer stays valid for the context.
    heifApi()->heif_register_decoder(context, &kPlugins[kind == HevcDecode::Thumbnail][!tiled][std::size_t(slot_)]);
}

// To be destroyed only after decoding on the context has ended: a decoder made later would read an
// empty slot or another decode's.
OwnHevcDecoder::~OwnHevcDecoder() {
    if (slot_ < 0) return;
    {
        std::lock_guard lock(decodeSlots().mutex);
        // Also drops the stored function and whatever it holds.
        decodeSlots().slot[slot_] = {};
    }
    // One slot came free, so one waiting constructor is enough to wake.
    decodeSlots().freed.notify_one();
}
