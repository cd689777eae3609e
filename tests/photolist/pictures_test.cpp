#include "photolist/pictures.h"

#include "platform/imagesource.h"

#include "support/craftedpictures.h"
#include "support/fixtures.h"
#include "support/pipeguard.h"
#include "support/qtprint.h"
#include "support/selfchild.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <functional>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

// A landscape picture, white with a red top-left corner, so every turn shows where the corner went.
bool makeMarkedJpeg(const QString& path, QSize size = QSize(200, 100)) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter(&image).fillRect(0, 0, size.width() / 4, size.height() / 4, Qt::red);
    return image.save(path, "JPEG", 95);
}

bool isRed(QRgb c) { return qRed(c) > 180 && qGreen(c) < 90 && qBlue(c) < 90; }

// Which corner of the picture is red: 0 top-left, 1 top-right, 2 bottom-right, 3 bottom-left.
int redCorner(const QImage& image) {
    const int w = image.width() - 1, h = image.height() - 1;
    const QPoint corners[] = {{1, 1}, {w - 1, 1}, {w - 1, h - 1}, {1, h - 1}};
    for (int i = 0; i < 4; ++i)
        if (isRed(image.pixel(corners[i]))) return i;
    return -1;
}

class Pictures : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString path(const QString& name) const { return dir.filePath(name); }
};

}  // namespace

TEST_F(Pictures, ValidityTest) {
    ASSERT_TRUE(fixtures::makeJpeg(path("plain.jpg")));
    ASSERT_TRUE(fixtures::makeJpegWithExif(path("exif.JPG"), "2020:01:01 00:00:00", {}));
    ASSERT_TRUE(fixtures::makeHeic(path("with.heic"), "2020:01:01 00:00:00"));
    ASSERT_TRUE(fixtures::makeHeic(path("without.heic")));
    ASSERT_TRUE(fixtures::makeTextFile(path("text.jpg")));
    ASSERT_TRUE(fixtures::makeTextFile(path("empty.jpg"), ""));
    ASSERT_EQ(mkfifo(QFile::encodeName(path("pipe.jpg")).constData(), 0600), 0);
    ASSERT_TRUE(QDir().mkdir(path("folder.jpg")));
    struct Case { const char* name; bool valid; };
    for (const Case& c : {Case{"plain.jpg", true}, {"exif.JPG", true}, {"with.heic", true}, {"without.heic", true},
                          {"text.jpg", false}, {"empty.jpg", false}, {"missing.jpg", false},
                          {"pipe.jpg", false}, {"folder.jpg", false}})
        EXPECT_EQ(isvaslidjpg(path(c.name)), c.valid) << c.name;
}

// Real camera and phone photos, stray bytes between segments, MPF, grids and maker notes among
// them: each is taken into the list and shows both pictures.
TEST_F(Pictures, EveryRealPhotoIsTakenAndShows) {
    const QStringList names = fixtures::realPhotoNames();
    ASSERT_FALSE(names.isEmpty());
    for (const QString& name : names) {
        const QString file = fixtures::realPhotoPath(name);
        EXPECT_TRUE(isvaslidjpg(file)) << name.toStdString();
        EXPECT_FALSE(loadpicturefast(file).isNull()) << name.toStdString();
        EXPECT_FALSE(loadpicture(file).isNull()) << name.toStdString();
    }
}

TEST_F(Pictures, ThumbnailAndPreviewAreTurnedUpright) {
    // The picture's top-left corner after each turn: 6 puts it top-right, 8 bottom-left, 3 bottom-right.
    struct Case { int orientation; QSize thumbnail; QSize full; int corner; };
    const Case cases[] = {
        {1, {160, 80}, {200, 100}, 0},
        {3, {120, 60}, {200, 100}, 2},
        {6, {60, 120}, {100, 200}, 1},
        {8, {60, 120}, {100, 200}, 3},
        {0, {120, 60}, {200, 100}, 0},
    };
    for (const Case& c : cases) {
        const QString file = path(QString("o%1.jpg").arg(c.orientation));
        ASSERT_TRUE(makeMarkedJpeg(file));
        if (c.orientation) {
            ASSERT_TRUE(fixtures::runExiftool(file, {QString("-Orientation#=%1").arg(c.orientation)}));
        }

        const QImage thumb = loadpicturefast(file);
        EXPECT_EQ(thumb.size(), c.thumbnail) << c.orientation;
        EXPECT_EQ(redCorner(thumb), c.corner) << c.orientation;
        const QImage full = loadpicture(file);
        EXPECT_EQ(full.size(), c.full) << c.orientation;
        EXPECT_EQ(redCorner(full), c.corner) << c.orientation;
    }
}

TEST_F(Pictures, HeicIsTurnedOnceByItsExifOrientation) {
    const QString jpeg = path("source.jpg"), heic = path("turned.heic");
    ASSERT_TRUE(makeMarkedJpeg(jpeg));
    ASSERT_TRUE(fixtures::runExiftool(jpeg, {"-Orientation#=6"}));
    ASSERT_TRUE(fixtures::makeHeicFromJpeg(heic, jpeg));
    const QImage full = loadpicture(heic);
    EXPECT_EQ(full.size(), QSize(100, 200));
    EXPECT_EQ(redCorner(full), 1);
    const QImage thumb = loadpicturefast(heic);
    EXPECT_EQ(thumb.size(), QSize(60, 120));
    EXPECT_EQ(redCorner(thumb), 1);
}

TEST_F(Pictures, TheStoredThumbnailIsUsed) {
    const QString file = path("stored.jpg"), thumbFile = path("thumb.jpg");
    ASSERT_TRUE(makeMarkedJpeg(file, QSize(800, 600)));
    QImage green(160, 120, QImage::Format_RGB32);
    green.fill(Qt::green);
    ASSERT_TRUE(green.save(thumbFile, "JPEG", 95));
    ASSERT_TRUE(fixtures::runExiftool(file, {"-ThumbnailImage<=" + thumbFile, "-Orientation#=1"}));

    const QImage thumb = loadpicturefast(file);
    EXPECT_EQ(thumb.size(), QSize(160, 119));
    const QRgb c = thumb.pixel(1, 1);
    EXPECT_GT(qGreen(c), 180);
    EXPECT_LT(qRed(c), 90);
}

TEST_F(Pictures, AHeicsStoredThumbnailIsReadToo) {
    ASSERT_TRUE(makeMarkedJpeg(path("source.jpg"), QSize(640, 480)));
    QProcess enc;
    enc.start("heif-enc", {"-q", "50", "-t", "96", path("source.jpg"), "-o", path("thumb.heic")});
    ASSERT_TRUE(enc.waitForFinished(60000) && enc.exitCode() == 0);
    const QImage thumb = loadpicturefast(path("thumb.heic"));
    EXPECT_EQ(thumb.size(), QSize(120, 89));
    EXPECT_EQ(redCorner(thumb), 0);
}

TEST_F(Pictures, PreviewOnlyForPhotoEndings) {
    ASSERT_TRUE(makeMarkedJpeg(path("photo.Jpe")));
    ASSERT_TRUE(QFile::copy(path("photo.Jpe"), path("photo.png")));
    ASSERT_TRUE(fixtures::makeHeic(path("photo.heic")));
    EXPECT_FALSE(loadpicture(path("photo.Jpe")).isNull());
    EXPECT_FALSE(loadpicture(path("photo.heic")).isNull());
    EXPECT_TRUE(loadpicture(path("photo.png")).isNull());
    EXPECT_TRUE(loadpicture(path("missing.jpg")).isNull());
    EXPECT_TRUE(loadpicturefast(path("missing.jpg")).isNull());
}

TEST_F(Pictures, LargePhotosArePreviewed) {
    // 6000 x 6000 pixels take 144 MB decoded, beyond Qt's default limit.
    QImage big(6000, 6000, QImage::Format_RGB32);
    big.fill(Qt::darkGreen);
    ASSERT_TRUE(big.save(path("big.jpg"), "JPEG", 50));
    big = QImage();
    EXPECT_EQ(loadpicture(path("big.jpg")).size(), QSize(6000, 6000));
}

// A phone's HEIC turned by its container and not by EXIF: its thumbnail stands upright like
// its preview, whether it comes from the stored thumbnail or from the picture.
TEST_F(Pictures, AHeicTurnedByItsContainerIsUprightInThumbnailAndPreview) {
    QImage upright(100, 200, QImage::Format_RGB32);
    upright.fill(Qt::white);
    QPainter(&upright).fillRect(0, 0, 25, 50, Qt::red);
    for (int thumbnailSize : {0, 64}) {
        SCOPED_TRACE(thumbnailSize);
        const QString file = path(QString("container%1.heic").arg(thumbnailSize));
        ASSERT_TRUE(fixtures::makeHeicTurnedByContainer(file, upright, 6, thumbnailSize));
        const QImage full = loadpicture(file);
        EXPECT_EQ(full.size(), QSize(100, 200));
        EXPECT_EQ(redCorner(full), 0);
        const QImage thumb = loadpicturefast(file);
        EXPECT_EQ(thumb.height(), 160);
        EXPECT_LT(thumb.width(), thumb.height());
        EXPECT_EQ(redCorner(thumb), 0);
    }
}

namespace {

template <typename F>
double secondsFor(F&& step) {
    QElapsedTimer clock;
    clock.start();
    step();
    return clock.nsecsElapsed() / 1e9;
}

}  // namespace

// Files of a few kilobytes whose headers claim 22000 x 22000 pixels (1.9 GB decoded): nothing
// is decoded, at once, and the photo shows no picture. A stored thumbnail that claims it is
// passed over for the photo's own picture.
TEST_F(Pictures, PictureBombsAreNotDecoded) {
    const QSize huge(22000, 22000);
    ASSERT_TRUE(makeMarkedJpeg(path("bomb.jpg"), QSize(64, 64)));
    ASSERT_TRUE(fixtures::claimPixelSize(path("bomb.jpg"), huge));
    ASSERT_TRUE(fixtures::makeHeic(path("bomb.heic")));
    ASSERT_TRUE(fixtures::claimPixelSize(path("bomb.heic"), huge));
    ASSERT_LT(QFileInfo(path("bomb.jpg")).size(), 8000);
    ASSERT_LT(QFileInfo(path("bomb.heic")).size(), 8000);
    ASSERT_EQ(QImageReader(path("bomb.jpg")).size(), huge);
    ASSERT_EQ(ImageSource(path("bomb.heic")).pixelSize(), huge);

    ASSERT_TRUE(makeMarkedJpeg(path("thumbbomb.jpg"), QSize(640, 480)));
    ASSERT_TRUE(makeMarkedJpeg(path("thumb.jpg"), QSize(32, 24)));
    ASSERT_TRUE(fixtures::claimPixelSize(path("thumb.jpg"), huge));
    ASSERT_TRUE(fixtures::runExiftool(path("thumbbomb.jpg"), {"-ThumbnailImage<=" + path("thumb.jpg"), "-Orientation#=1"}));

    for (const char* name : {"bomb.jpg", "bomb.heic"}) {
        SCOPED_TRACE(name);
        QImage preview, thumb;
        EXPECT_LT(secondsFor([&] { preview = loadpicture(path(name), QSize(396, 222)); }), 0.5);
        EXPECT_LT(secondsFor([&] { thumb = loadpicturefast(path(name)); }), 0.5);
        EXPECT_TRUE(preview.isNull());
        EXPECT_TRUE(thumb.isNull());
    }
    QImage thumb;
    EXPECT_LT(secondsFor([&] { thumb = loadpicturefast(path("thumbbomb.jpg")); }), 0.5);
    EXPECT_EQ(thumb.size(), QSize(160, 119));
    EXPECT_EQ(redCorner(thumb), 0);
}

// The preview is decoded at the size it is shown, not decoded whole and then shrunk.
TEST_F(Pictures, ThePreviewIsDecodedAtTheSizeShown) {
    ASSERT_TRUE(makeMarkedJpeg(path("large.jpg"), QSize(8000, 6000)));
    ASSERT_TRUE(fixtures::runExiftool(path("large.jpg"), {"-Orientation#=6"}));
    QImage preview;
    const double scaled = secondsFor([&] { preview = loadpicture(path("large.jpg"), QSize(396, 222)); });
    EXPECT_EQ(preview.size(), QSize(166, 222));  // 6000 x 8000 once turned
    EXPECT_EQ(redCorner(preview), 1);
    const double whole = secondsFor([&] { EXPECT_EQ(loadpicture(path("large.jpg")).size(), QSize(6000, 8000)); });
    EXPECT_LT(scaled, whole / 3);
}

// A pipe named like a photo is never opened: reading it would block.
TEST_F(Pictures, APipeIsNeverOpened) {
    const QString pipe = path("pipe.heic");
    PipeGuard guard(pipe);
    ASSERT_TRUE(guard.made);
    EXPECT_LT(secondsFor([&] {
                  EXPECT_TRUE(loadpicturefast(pipe).isNull());
                  EXPECT_TRUE(loadpicture(pipe, QSize(396, 222)).isNull());
                  EXPECT_FALSE(isvaslidjpg(pipe));
              }),
              1.0);
}

namespace {

// What one decode cost, measured in a child process so that the test's own memory does not count.
struct DecodeCost {
    int shown = -1;  // pictures shown, of those asked for
    double seconds = 0;
    long mebibytes = 0;
};

// What a child decodes: on each of `threads` threads, `rounds` times, the thumbnail (counted
// when it shows, and with `upright` only when it shows its red corner where it belongs) and/or
// the preview of the file.
struct DecodeJob {
    QString file;
    bool thumbnail = true, preview = false, upright = false;
    int threads = 1, rounds = 1;
};

const char* kDecodeJobVariable = "TARVOLEN_DECODE_JOB";

// The child is this test program started afresh (a fork would inherit Qt's image-scaling
// thread pool without its threads, and wait on it for ever).
DecodeCost costInChild(const DecodeJob& job) {
    const QByteArray jobText = QFile::encodeName(job.file) + "|" + QByteArray::number(int(job.thumbnail)) + "|" +
                            QByteArray::number(int(job.preview)) + "|" + QByteArray::number(int(job.upright)) + "|" +
                            QByteArray::number(job.threads) + "|" + QByteArray::number(job.rounds);
    const SelfChild child =
        startSelf("PicturesChild.*", {QByteArray(kDecodeJobVariable) + "="}, {QByteArray(kDecodeJobVariable) + "=" + jobText});
    DecodeCost cost;
    if (child.pid < 0) return cost;
    QByteArray output;
    char buffer[4096];
    for (ssize_t n; (n = read(child.output, buffer, sizeof buffer)) > 0;) output.append(buffer, n);
    close(child.output);
    waitpid(child.pid, nullptr, 0);
    for (const QByteArray& line : output.split('\n'))
        if (line.startsWith("decodecost ")) {
            const QList<QByteArray> f = line.split(' ');
            if (f.size() == 4) cost = {f[1].toInt(), f[2].toDouble(), f[3].toLong()};
        }
    return cost;
}

constexpr long kDecodeLimitMebibytes = 600;
constexpr double kDecodeLimitSeconds = 1.5;

}  // namespace

// Files of a few hundred kilobytes at most that make a decoder take gigabytes or seconds: a HEVC
// picture coded far larger than its declared size, a 64 x 64 HEIC and a grid of four such tiles
// whose decoders are also handed a 12000 x 12000 SPS (in an 'hvcC' array typed as PPS, or in
// the picture's data), a grid of 784 tiles that all name one tile, a grid of four small tiles
// whose own data names a 26725 x 26979 picture, a progressive JPEG that claims 14000 x 14000
// pixels (on its own and as a photo's stored thumbnail), an 8000 x 8000 progressive JPEG of 883
// nearly empty scans, and a 12100 x 12100 grayscale PNG named .jpg. Each passes the photo check
// and is refused (or passed over for the photo's own picture) within the limits, as thumbnail
// and as preview.
TEST_F(Pictures, DecodeBombsStayWithinTheLimits) {
    ASSERT_TRUE(fixtures::makeHeic(path("coded.heic"), {}, QSize(4096, 4096)));
    ASSERT_TRUE(fixtures::claimPixelSize(path("coded.heic"), QSize(64, 64)));
    ASSERT_TRUE(fixtures::makeTiledHeic(path("grid.heic"), QSize(28, 28), {}, QSize(500, 500)));
    ASSERT_TRUE(fixtures::makeTiledHeic(path("gridoutput.heic"), QSize(2, 2), {}, QSize(16, 16), QSize(26725, 26979)));
    ASSERT_EQ(ImageSource(path("gridoutput.heic")).pixelSize(), QSize(32, 32));
    QImage small(64, 64, QImage::Format_RGB32);
    small.fill(Qt::gray);
    QImageWriter writer(path("progressive.jpg"), "jpeg");
    writer.setProgressiveScanWrite(true);
    ASSERT_TRUE(writer.write(small));
    ASSERT_TRUE(fixtures::claimPixelSize(path("progressive.jpg"), QSize(14000, 14000)));
    ASSERT_TRUE(makeMarkedJpeg(path("thumbprogressive.jpg"), QSize(640, 480)));
    ASSERT_TRUE(fixtures::runExiftool(path("thumbprogressive.jpg"),
                                      {"-ThumbnailImage<=" + path("progressive.jpg"), "-Orientation#=1"}));
    for (const char* name : {"hvcc.heic", "stream.heic"}) {
        ASSERT_TRUE(fixtures::makeHeic(path(name), {}, QSize(64, 64)));
        ASSERT_TRUE(fixtures::hideLargerSps(path(name), QSize(12000, 12000), name[0] == 's'));
        ASSERT_EQ(ImageSource(path(name)).pixelSize(), QSize(64, 64)) << name;
    }
    for (const char* name : {"hvccgrid.heic", "streamgrid.heic"}) {
        ASSERT_TRUE(fixtures::makeTiledHeic(path(name), QSize(2, 2), {}, QSize(64, 64)));
        ASSERT_TRUE(fixtures::hideLargerSps(path(name), QSize(12000, 12000), name[0] == 's'));
        ASSERT_EQ(ImageSource(path(name)).pixelSize(), QSize(128, 128)) << name;
    }
    ASSERT_TRUE(fixtures::makeManyScanJpeg(path("scans.jpg"), QSize(8000, 8000)));
    ASSERT_EQ(QImageReader(path("scans.jpg")).size(), QSize(8000, 8000));
    QImage gray(12100, 12100, QImage::Format_Grayscale8);
    gray.fill(90);
    ASSERT_TRUE(gray.save(path("gray.jpg"), "PNG"));
    gray = QImage();
    for (const char* name : {"coded.heic", "hvcc.heic", "stream.heic", "hvccgrid.heic", "streamgrid.heic", "grid.heic",
                             "gridoutput.heic", "progressive.jpg"})
        ASSERT_LT(QFileInfo(path(name)).size(), 40000) << name;
    for (const char* name : {"scans.jpg", "gray.jpg"}) ASSERT_LT(QFileInfo(path(name)).size(), 400000) << name;
    ASSERT_EQ(ImageSource(path("grid.heic")).pixelSize(), QSize(14000, 14000));

    struct Case { const char* name; int shown; };
    for (const Case& c : {Case{"coded.heic", 0}, {"hvcc.heic", 0}, {"stream.heic", 0}, {"hvccgrid.heic", 0},
                          {"streamgrid.heic", 0}, {"grid.heic", 0},
                          {"gridoutput.heic", 0}, {"progressive.jpg", 0}, {"thumbprogressive.jpg", 2}, {"scans.jpg", 0},
                          {"gray.jpg", 0}}) {
        SCOPED_TRACE(c.name);
        const QString file = path(c.name);
        EXPECT_TRUE(isvaslidjpg(file));
        const DecodeCost cost = costInChild({file, true, true, true});
        EXPECT_EQ(cost.shown, c.shown);
        EXPECT_LT(cost.mebibytes, kDecodeLimitMebibytes);
        EXPECT_LT(cost.seconds, 2 * kDecodeLimitSeconds);  // two decodes
    }
}

// A grid's data is read wherever 'iloc' puts it: in the 'meta' box's 'idat', as phones write it,
// the grid shows. A grid whose data is empty or runs beyond the file, or a file with an item
// that declares a width beyond what a picture holds, is no picture, and costs nothing.
TEST_F(Pictures, AGridIsReadWhereverItsDataLies) {
    const QSize tile(64, 64);
    ASSERT_TRUE(fixtures::makeTiledHeic(path("idat.heic"), QSize(2, 2), {}, tile, {}, true));
    ASSERT_TRUE(fixtures::makeTiledHeic(path("empty.heic"), QSize(2, 2), {}, tile, {}, true));
    ASSERT_TRUE(fixtures::setItemLength(path("empty.heic"), 1, 0));
    ASSERT_TRUE(fixtures::makeTiledHeic(path("beyond.heic"), QSize(2, 2), {}, tile));
    ASSERT_TRUE(fixtures::setItemLength(path("beyond.heic"), 1, 0xfffffff0u));
    // Found by the fuzzer: an item that declares a width of 4278190144 beside a grid.
    ASSERT_TRUE(QFile::copy(qEnvironmentVariable("TARVOLEN_SOURCE_DIR") + "/tests/fuzz/regressions/declared-width-overflow.heic",
                            path("wide.heic")));
    EXPECT_EQ(ImageSource(path("idat.heic")).pixelSize(), QSize(128, 128));

    struct Case { const char* name; int shown; };
    for (const Case& c : {Case{"idat.heic", 2}, {"empty.heic", 0}, {"beyond.heic", 0}, {"wide.heic", 0}}) {
        SCOPED_TRACE(c.name);
        const QString file = path(c.name);
        const DecodeCost cost = costInChild({file, true, true});
        EXPECT_EQ(cost.shown, c.shown);
        EXPECT_LT(cost.mebibytes, kDecodeLimitMebibytes);
        EXPECT_LT(cost.seconds, 2 * kDecodeLimitSeconds);
    }
}

// Large real-sized photos still show within the limits, four decoding at once as the thumbnail
// workers do: a 50-megapixel HEIC grid of 512 x 512 tiles (as a phone writes its 48-megapixel
// photos) and a 100-megapixel baseline JPEG.
TEST_F(Pictures, LargePhotosShowWithinTheLimitsFourAtOnce) {
    ASSERT_TRUE(fixtures::makeTiledHeic(path("phone.heic"), QSize(16, 12), {}, QSize(512, 512)));
    ASSERT_TRUE(makeMarkedJpeg(path("camera.jpg"), QSize(64, 64)));
    ASSERT_TRUE(fixtures::claimPixelSize(path("camera.jpg"), QSize(12000, 8400)));
    for (const char* name : {"phone.heic", "camera.jpg"}) {
        SCOPED_TRACE(name);
        const QString file = path(name);
        const DecodeCost one = costInChild({file, false, true});
        EXPECT_EQ(one.shown, 1);
        // Alone it decodes in about a second; the bound leaves room for a machine busy with other work.
        if (!fixtures::kSanitized) {
            EXPECT_LT(one.seconds, 3 * kDecodeLimitSeconds);
            EXPECT_LT(one.mebibytes, kDecodeLimitMebibytes);
        }
        const DecodeCost four = costInChild({file, true, false, false, 4});
        EXPECT_EQ(four.shown, 4);
        if (!fixtures::kSanitized) {
            EXPECT_LT(four.mebibytes, kDecodeLimitMebibytes);
        }
    }
}

// A HEIC turned by its container whose stored thumbnail carries no turn of its own: libheif
// turns a thumbnail by its own boxes only, so it is turned as its master is.
TEST_F(Pictures, AHeicThumbnailWithoutItsOwnTurnIsTurnedAsItsMaster) {
    QImage upright(100, 200, QImage::Format_RGB32);
    upright.fill(Qt::white);
    QPainter(&upright).fillRect(0, 0, 25, 50, Qt::red);
    for (int orientation : {6, 8, 3}) {
        SCOPED_TRACE(orientation);
        const QString file = path(QString("bare%1.heic").arg(orientation));
        ASSERT_TRUE(fixtures::makeHeicTurnedByContainer(file, upright, orientation, 64));
        ASSERT_TRUE(fixtures::dropThumbnailTransforms(file));
        const QImage full = loadpicture(file);
        ASSERT_EQ(full.size(), QSize(100, 200));
        ASSERT_EQ(redCorner(full), 0);
        const QImage thumb = loadpicturefast(file);
        EXPECT_EQ(thumb.height(), 160);
        EXPECT_LT(thumb.width(), thumb.height());
        EXPECT_EQ(redCorner(thumb), 0);
    }
}

// A screenful of 12-megapixel HEICs that store no thumbnail, decoded as the thumbnail workers do
// (four threads, twelve rows): they decode a few at a time within the thumbnail share, each
// reduced from its planes, so the screenful stays far below four full RGBA pictures at once.
TEST_F(Pictures, AScreenfulOfLargeHeicsStaysSmall) {
    ASSERT_TRUE(makeMarkedJpeg(path("camera.jpg"), QSize(4000, 3000)));
    ASSERT_TRUE(fixtures::makeHeicFromJpeg(path("camera.heic"), path("camera.jpg")));
    const QString file = path("camera.heic");
    const QImage thumb = loadpicturefast(file);
    ASSERT_EQ(thumb.size(), QSize(120, 89));
    EXPECT_EQ(redCorner(thumb), 0);
    EXPECT_GT(qGray(thumb.pixel(100, 70)), 235);  // the white stays white
    const DecodeCost screenful = costInChild({file, true, false, false, 4, 3});
    EXPECT_EQ(screenful.shown, 12);
    if (!fixtures::kSanitized) {
        EXPECT_LT(screenful.mebibytes, 140);
    }
}

// The child's side of costInChild: skipped unless started by it.
TEST(PicturesChild, Decodes) {
    const QList<QByteArray> f = qgetenv(kDecodeJobVariable).split('|');
    if (f.size() != 6) GTEST_SKIP() << "run only as a child of the decode-cost tests";
    const DecodeJob job{QFile::decodeName(f[0]), f[1] == "1", f[2] == "1", f[3] == "1", f[4].toInt(), f[5].toInt()};
    // The process's own peak: getrusage's carries over the parent's through exec, which may
    // have held large pictures while it made the files.
    const auto kibibytes = [](const char* field) {
        QFile status(QStringLiteral("/proc/self/status"));
        if (!status.open(QIODevice::ReadOnly)) return 0L;
        for (const QByteArray& line : status.readAll().split('\n'))
            if (line.startsWith(field)) return line.mid(qsizetype(std::strlen(field))).trimmed().split(' ').value(0).toLong();
        return 0L;
    };
    const long before = kibibytes("VmRSS:");
    QElapsedTimer clock;
    clock.start();
    std::atomic<int> shown = 0;
    std::vector<std::thread> decoders;
    for (int t = 0; t < job.threads; ++t)
        decoders.emplace_back([&] {
            for (int r = 0; r < job.rounds; ++r) {
                if (job.thumbnail) {
                    const QImage thumb = loadpicturefast(job.file);
                    shown += int(!thumb.isNull() && (!job.upright || redCorner(thumb) == 0));
                }
                if (job.preview) shown += int(!loadpicture(job.file, QSize(396, 222)).isNull());
            }
        });
    for (std::thread& t : decoders) t.join();
    const double seconds = clock.nsecsElapsed() / 1e9;
    std::printf("\ndecodecost %d %g %ld\n", shown.load(), seconds, (kibibytes("VmHWM:") - before) / 1024);
    std::fflush(stdout);
}
