/*
 * Checks how HEIC and JPEG pictures are decoded by readFirstImage and readThumbnailFromPicture. A
 * painted picture is encoded by the external heif-enc tool in several codings; the full picture
 * must then equal a decode made directly through libheif, and the thumbnail must come close to
 * that decode scaled down. Damaged streams have to end in a null image or, for garbled data,
 * possibly one of the right size. The last suite times a whole decode and repeats it under a
 * DecodeWanted whose check turns false partway, so its limits follow the speed of the machine.
 */
#include "platform/imagepicture.h"

#include "platform/decodebudget.h"

#include "support/craftedpictures.h"
#include "support/fixtures.h"

#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <libheif/heif.h>
#include <memory>

namespace {

// A photo-like picture of an odd size (so the coded picture is cropped): a gradient, a disc
// and fine stripes, in colour or grey, at 8 or 16 bits a sample.
QImage testPicture(QImage::Format format) {
    QImage image(1001, 751, format);
    QPainter p(&image);
    QLinearGradient g(0, 0, image.width(), image.height());
    g.setColorAt(0, QColor(230, 40, 30));
    g.setColorAt(1, QColor(20, 60, 220));
    p.fillRect(image.rect(), g);
    p.setBrush(QColor(250, 240, 60));
    p.drawEllipse(QPoint(500, 375), 180, 140);
    for (int x = 0; x < image.width(); x += 6) p.fillRect(x, 600, 2, 120, Qt::white);
    return image;
}

// The picture goes through a lossless PNG because heif-enc reads a file, and the scratch directory
// is removed on return. The result is false if the PNG cannot be saved, or if heif-enc cannot be
// started, runs past 60 seconds or exits with an error.
bool encode(const QString& path, QImage::Format format, const QStringList& options) {
    QTemporaryDir scratch;
    const QString png = scratch.filePath(QStringLiteral("source.png"));
    if (!testPicture(format).save(png, "PNG")) return false;
    QProcess p;
    p.start(QStringLiteral("heif-enc"), QStringList{QStringLiteral("-q"), QStringLiteral("60")} + options +
                                            QStringList{png, QStringLiteral("-o"), path});
    return p.waitForFinished(60000) && p.exitCode() == 0;
}

// The picture as libheif decodes it with its own decoder, at full size.
QImage libheifsOwn(const QString& path) {
    // The context is freed on every return; the handle and the image have no such owner and are
    // released by hand.
    std::unique_ptr<heif_context, decltype(&heif_context_free)> ctx(heif_context_alloc(), &heif_context_free);
    heif_image_handle* handle = nullptr;
    if (heif_context_read_from_file(ctx.get(), QFile::encodeName(path).constData(), nullptr).code != heif_error_Ok ||
        heif_context_get_primary_image_handle(ctx.get(), &handle).code != heif_error_Ok)
        return {};
    heif_image* image = nullptr;
    const heif_error e = heif_decode_image(handle, &image, heif_colorspace_RGB, heif_chroma_interleaved_RGBA, nullptr);
    // Released before the error is looked at, so a failed decode does not leak the handle.
    heif_image_handle_release(handle);
    if (e.code != heif_error_Ok) return {};
    int stride = 0;
    const uint8_t* data = heif_image_get_plane_readonly(image, heif_channel_interleaved, &stride);
    // The inner QImage only wraps libheif's memory, with libheif's stride because rows may be
    // padded. The conversion makes a copy that owns its pixels, and without it out would point to
    // freed memory after the release below.
    QImage out = QImage(data, heif_image_get_width(image, heif_channel_interleaved),
                        heif_image_get_height(image, heif_channel_interleaved), stride, QImage::Format_RGBA8888)
                     .convertToFormat(QImage::Format_RGB32);
    heif_image_release(image);
    return out;
}

// The largest of the three channels' mean absolute differences.
double meanDifference(const QImage& a, const QImage& b) {
    // Loops over the size of a for both images, so b must be at least as large, and a must not be
    // empty because the sums are divided by its area.
    double sums[3] = {};
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            sums[0] += std::abs(qRed(p) - qRed(q));
            sums[1] += std::abs(qGreen(p) - qGreen(q));
            sums[2] += std::abs(qBlue(p) - qBlue(q));
        }
    // Taking the largest mean keeps an error in one channel from being thinned out by the others:
    // means of 0, 0 and 6 give 6, not 2.
    return *std::max_element(sums, sums + 3) / (double(a.width()) * a.height());
}

struct Coding {
    // Becomes part of the test's name, where gtest accepts only letters, digits and underscores,
    // and no duplicates within a suite.
    const char* name;
    QImage::Format format;
    QStringList options;
};

class HevcDecoder : public ::testing::TestWithParam<Coding> {};

TEST_P(HevcDecoder, TheThumbnailLooksAsBeforeAndThePictureIsLibheifsOwn) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("photo.heic"));
    ASSERT_TRUE(encode(path, GetParam().format, GetParam().options));
    const QImage own = libheifsOwn(path);
    ASSERT_EQ(own.size(), QSize(1001, 751));

    // QImage's comparison takes in the format as well as the pixels, so this also relies on
    // libheifsOwn returning Format_RGB32.
    EXPECT_EQ(readFirstImage(path, 1), own);

    const QImage thumbnail = readThumbnailFromPicture(path, 1, 160);
    // 751 * 160 / 1001 is 120.04, hence 120 rows. The scaling may differ from Qt's, so the next
    // check asks only for a mean difference below 3 of 255 levels in the worst channel.
    ASSERT_EQ(thumbnail.size(), QSize(160, 120));
    EXPECT_LT(meanDifference(thumbnail, own.scaled(thumbnail.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation)), 3.0);
}

// The ten-bit case starts from a picture with 16 bits a sample, so that the extra bits have
// something to hold. The monochrome case passes no option; its grey source is all that sets it
// apart.
INSTANTIATE_TEST_SUITE_P(
    Codings, HevcDecoder,
    ::testing::Values(Coding{"yuv420", QImage::Format_RGB32, {}},
                      Coding{"yuv422", QImage::Format_RGB32, {QStringLiteral("-p"), QStringLiteral("chroma=422")}},
                      Coding{"yuv444", QImage::Format_RGB32, {QStringLiteral("-p"), QStringLiteral("chroma=444")}},
                      Coding{"tenBit", QImage::Format_RGBX64, {QStringLiteral("-b"), QStringLiteral("10")}},
                      Coding{"monochrome", QImage::Format_Grayscale8, {}}),
    [](const ::testing::TestParamInfo<Coding>& info) { return std::string(info.param.name); });

TEST(HevcDecoderBroken, ABrokenStreamIsAFailedDecodeOrAPicture) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("photo.heic"));
    ASSERT_TRUE(encode(path, QImage::Format_RGB32, {}));
    std::unique_ptr<heif_context, decltype(&heif_context_free)> ctx(heif_context_alloc(), &heif_context_free);
    heif_item_id primary = 0;
    ASSERT_EQ(heif_context_read_from_file(ctx.get(), QFile::encodeName(path).constData(), nullptr).code, heif_error_Ok);
    ASSERT_EQ(heif_context_get_primary_image_ID(ctx.get(), &primary).code, heif_error_Ok);
    const QByteArray whole = fixtures::readFile(path);

    // Its coded data cut short: the last NAL unit claims more than there is.
    const QString cut = dir.filePath(QStringLiteral("cut.heic"));
    ASSERT_TRUE(fixtures::writeFile(cut, whole));
    ASSERT_TRUE(fixtures::setItemLength(cut, primary, quint64(whole.size() / 2)));
    EXPECT_TRUE(readThumbnailFromPicture(cut, 1, 160).isNull());
    EXPECT_TRUE(readFirstImage(cut, 1).isNull());

    // Garbage in the middle of the slice data: whatever libde265 makes of it, nothing breaks.
    QByteArray garbled = whole;
    // The garbage covers the stretch from 60 to 70 per cent of the file and leaves its start and
    // end alone. It depends only on the position, so the same file is damaged in the same way each
    // time.
    for (qsizetype i = garbled.size() * 6 / 10; i < garbled.size() * 7 / 10; ++i) garbled[i] = char(i * 131 % 251);
    const QString noise = dir.filePath(QStringLiteral("noise.heic"));
    ASSERT_TRUE(fixtures::writeFile(noise, garbled));
    const QImage thumbnail = readThumbnailFromPicture(noise, 1, 160);
    EXPECT_TRUE(thumbnail.isNull() || thumbnail.size() == QSize(160, 120));
    const QImage full = readFirstImage(noise, 1);
    EXPECT_TRUE(full.isNull() || full.size() == QSize(1001, 751));
}

// A decode made under a check that turns false partway gives up soon after: a grid's remaining
// tiles are not decoded, nor the rest of a JPEG's data, and nothing is handed on. Under a check
// that stays true the picture is the one made without any.
struct Stopped {
    const char* name;
    const char* file;
    // Writes the picture to the path, and false ends the test before anything is timed.
    std::function<bool(const QString& path)> make;
    std::function<QImage(const QString& path)> decode;
};

// A phone's 84-megapixel grid of 320 tiles.
bool phoneGrid(const QString& path) { return fixtures::makeTiledHeic(path, QSize(20, 16), {}, QSize(512, 512)); }
QImage thumbnailOf(const QString& path) { return readThumbnailFromPicture(path, 1, 160); }
// The callback gets the stored size and returns the wanted one: the grid of 10240 by 8192 is asked
// for at 5120 by 4096.
QImage previewOf(const QString& path) { return readFirstImage(path, 1, [](QSize stored) { return stored / 2; }); }

class AnUnwantedDecode : public ::testing::TestWithParam<Stopped> {};

TEST_P(AnUnwantedDecode, StopsSoonAfterItsCheckSaysNo) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QString::fromLatin1(GetParam().file));
    ASSERT_TRUE(GetParam().make(path));
    // The reference made without a check. It comes before the clock starts, so the one-time costs
    // of a first decode do not lengthen the measured time.
    const QImage unchecked = GetParam().decode(path);
    ASSERT_FALSE(unchecked.isNull());

    QElapsedTimer clock;
    clock.start();
    QImage wanted;
    {
        // The check is not passed to the decode; it applies while this object lives, so the block
        // has to enclose the call and nothing more.
        const DecodeWanted check([] { return true; });
        wanted = GetParam().decode(path);
    }
    const qint64 whole = clock.elapsed();
    EXPECT_EQ(wanted, unchecked);

    const qint64 cutAt = whole / 3;
    clock.restart();
    QImage cut;
    {
        const DecodeWanted check([&] { return clock.elapsed() < cutAt; });
        cut = GetParam().decode(path);
    }
    const qint64 after = clock.elapsed() - cutAt;
    EXPECT_TRUE(cut.isNull());
    // If the whole decode takes 900 ms, the check turns false at 300 ms and the decode must be
    // back less than 135 ms later. The floor of 20 ms keeps quick decodes from failing on timer
    // noise: 15 per cent of 60 ms would be only 9.
    EXPECT_LT(after, std::max<qint64>(whole * 15 / 100, 20)) << "the whole decode took " << whole << " ms";
}

// Cases can share a file name because each test works in its own temporary directory.
INSTANTIATE_TEST_SUITE_P(
    Decodes, AnUnwantedDecode,
    ::testing::Values(Stopped{"gridThumbnail", "grid.heic", phoneGrid, thumbnailOf},
                      Stopped{"gridPreview", "grid.heic", phoneGrid, previewOf},
                      Stopped{"jpegThumbnail", "photo.jpg", fixtures::makeCameraJpeg, thumbnailOf},
                      Stopped{"jpegPreview", "photo.jpg", fixtures::makeCameraJpeg, previewOf}),
    [](const ::testing::TestParamInfo<Stopped>& info) { return std::string(info.param.name); });

}  // namespace
