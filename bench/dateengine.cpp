// Date-engine throughput, side by side with exiftool over the same folders (warm cache):
// - dates read per second by the loader's reading of a photo (photo check and date read) for
//   JPEGs, small HEICs and 3 MB HEICs, against one `exiftool -fast` over each folder;
// - HEIC EXIF writes per second through the thread's long-lived exiftool, against one exiftool
//   start per photo with the same five arguments;
// - JPEG XMP updates per second (in-process).

#include "dateengine/datereading.h"
#include "dateengine/datewriting.h"
#include "dateengine/exiftool.h"
#include "platform/imagesource.h"
#include "platform/process.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdlib>

namespace {

// Set by makeFixtures and deleted at the end of main; deleting it removes the folder with every
// photo in it.
QTemporaryDir* folder = nullptr;
// Filled by makeFixtures before a benchmark runs. The read benchmarks take first() for size and
// folder, so none may be empty; the lists that get written are separate copies, which leaves the
// read ones unchanged.
QStringList jpegs, heics, largeHeics, writable, writableHeics;

// False when the program cannot start, takes over ten minutes or exits with a code other than 0.
bool run(const QString& program, const QStringList& args) {
    QProcess p;
    p.start(program, args);
    return p.waitForFinished(600000) && p.exitCode() == 0;
}

// Names are padded to four digits: sub "jpeg", i = 7 and ext "jpg" give "jpeg/photo 0007.jpg".
// QFile::copy does not overwrite, so a second call with the same sub and ext aborts.
QStringList copies(const QString& source, const QString& sub, const QString& ext, int count) {
    QDir().mkpath(folder->filePath(sub));
    QStringList out;
    for (int i = 0; i < count; ++i) {
        const QString p = folder->filePath(QString("%1/photo %2.%3").arg(sub).arg(i, 4, 10, QChar('0')).arg(ext));
        if (!QFile::copy(source, p)) std::abort();
        out << p;
    }
    return out;
}

// A phone-sized picture of noise, which does not compress: a HEIC of about 3 MB.
QImage noise(QSize size) {
    QImage image(size, QImage::Format_RGB32);
    // A fixed start value gives the same picture in every run.
    quint32 x = 2463534242u;
    for (int y = 0; y < size.height(); ++y) {
        auto* line = reinterpret_cast<quint32*>(image.scanLine(y));
        // The 32-bit product wraps around, which keeps the sequence going. Only the stored pixel
        // gets the 0xff top byte that Format_RGB32 expects; x carries on without it.
        for (int i = 0; i < size.width(); ++i) line[i] = (x = x * 1664525u + 1013904223u) | 0xff000000u;
    }
    return image;
}

void makeFixtures() {
    folder = new QTemporaryDir;
    const QString jpeg = folder->filePath("source.jpg"), heic = folder->filePath("source.heic");
    const QString bigJpeg = folder->filePath("big.jpg"), bigHeic = folder->filePath("big.heic");
    const QStringList dates{"-EXIF:DateTimeOriginal=2019:07:04 18:22:10", "-EXIF:CreateDate=2019:07:04 18:22:10",
                            "-EXIF:Make=Bench"};
    QImage image(640, 480, QImage::Format_RGB32);
    image.fill(0xff336699);
    // The order matters: each JPEG gets its dates before heif-enc turns it into the HEIC, whose
    // dates the read benchmarks need. The chain stops at the first step that fails.
    if (!image.save(jpeg, "JPEG", 85) || !run("exiftool", QStringList{"-q", "-overwrite_original"} + dates + QStringList{jpeg}) ||
        !run("heif-enc", {"-q", "50", jpeg, "-o", heic}) || !noise(QSize(2000, 1500)).save(bigJpeg, "JPEG", 97) ||
        !run("exiftool", QStringList{"-q", "-overwrite_original"} + dates + QStringList{bigJpeg}) ||
        !run("heif-enc", {"-q", "90", bigJpeg, "-o", bigHeic}))
        std::abort();
    jpegs = copies(jpeg, "jpeg", "jpg", 500);
    heics = copies(heic, "heic", "heic", 200);
    largeHeics = copies(bigHeic, "large heic", "heic", 50);
    writable = copies(jpeg, "update", "JPG", 200);
    writableHeics = copies(heic, "update heic", "HEIC", 50);
}

// The loader's reading of one photo: the photo check, then the date read.
void readAll(benchmark::State& state, const QStringList& files) {
    for (const QString& f : files) getfiledate(f, "pic");  // warm the cache
    qint64 bytes = 0;
    for (auto _ : state)
        for (const QString& f : files) {
            // The byte count is taken before getfiledate runs, so kB_read_per_photo holds what the
            // check had read by then.
            const ImageSource check(f);
            bytes += check.bytesRead();
            // filedates is shared state, so exiftest is looked at only after getfiledate has
            // returned true for this photo.
            if (!check.isReadable() || !getfiledate(f, "pic") || filedates.exiftest != "good")
                state.SkipWithError("read failed");
            benchmark::DoNotOptimize(filedates.exifdate);
        }
    // One iteration reads the whole list: 4 iterations over 500 JPEGs count as 2000 items.
    state.SetItemsProcessed(state.iterations() * files.size());
    // The files of a list are copies of one source, so the first one's size holds for all.
    state.counters["file_kB"] = double(QFileInfo(files.first()).size()) / 1024;
    state.counters["kB_read_per_photo"] = double(bytes) / 1024 / double(state.iterations() * files.size());
}

void BM_ReadJpeg(benchmark::State& state) { readAll(state, jpegs); }
void BM_ReadSmallHeic(benchmark::State& state) { readAll(state, heics); }
void BM_ReadLargeHeic(benchmark::State& state) { readAll(state, largeHeics); }

// exiftool's fastest reading of the same folder, for scale.
void exiftoolFast(benchmark::State& state, const QStringList& files) {
    // Each list has a subfolder of its own, so exiftool given the folder reads the same photos as
    // readAll.
    const QString dir = QFileInfo(files.first()).absolutePath();
    for (auto _ : state)
        if (!run("exiftool", {"-fast", "-q", "-s3", "-CreateDate", dir})) state.SkipWithError("exiftool failed");
    state.SetItemsProcessed(state.iterations() * files.size());
}
void BM_ExiftoolFastJpeg(benchmark::State& state) { exiftoolFast(state, jpegs); }
void BM_ExiftoolFastSmallHeic(benchmark::State& state) { exiftoolFast(state, heics); }
void BM_ExiftoolFastLargeHeic(benchmark::State& state) { exiftoolFast(state, largeHeics); }

void BM_XmpUpdateJpeg(benchmark::State& state) {
    int i = 0;
    for (auto _ : state) {
        // Days run from 01 to 28 and start over. A photo comes round again after 200 writes, and
        // 200 % 28 = 4, so it gets another day than before: photo 0 has 01, then 05.
        const QString date = QString("2020:05:%1 10:00:00").arg(i % 28 + 1, 2, 10, QChar('0'));
        if (updateexiftooldatenonstore(writable[i++ % writable.size()], date, 1) != WriteResult::Written)
            state.SkipWithError("XMP update failed");
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_HeicWriteLongLivedExiftool(benchmark::State& state) {
    updateexiftooldatenonstore(writableHeics.last(), "2020:05:01 10:00:00", 1);  // its start is not counted
    int i = 0;
    for (auto _ : state) {
        const QString date = QString("2020:05:%1 10:00:00").arg(i % 28 + 1, 2, 10, QChar('0'));
        // The date above used i before this increment, so date and photo belong to the same count.
        if (updateexiftooldatenonstore(writableHeics[i++ % writableHeics.size()], date, 1) != WriteResult::Written)
            state.SkipWithError("exiftool write failed");
    }
    state.SetItemsProcessed(state.iterations());
    // Ended after the timed loop, so that this exiftool does not live on into the next benchmark.
    endExiftoolOfThisThread();
}

void BM_HeicWriteExiftoolStartPerPhoto(benchmark::State& state) {
    int i = 0;
    for (auto _ : state) {
        const QString& p = writableHeics[i++ % writableHeics.size()];
        // exiftool applies assignments in order: all time tags are cleared first, then -alldates
        // writes its three.
        if (launchAndWait(exiftoolLocation(), {p, "-time:all=", "-alldates=2020:05:01 10:00:00", "-m",
                                               "-overwrite_original_in_place", "-q"}) != 0)
            state.SkipWithError("exiftool write failed");
    }
    state.SetItemsProcessed(state.iterations());
}

}  // namespace

BENCHMARK(BM_ReadJpeg)->Unit(benchmark::kMillisecond);
// The work is done in a child process, whose CPU time is not counted here, so the rate has to come
// from wall time.
BENCHMARK(BM_ExiftoolFastJpeg)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();
BENCHMARK(BM_ReadSmallHeic)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExiftoolFastSmallHeic)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();
BENCHMARK(BM_ReadLargeHeic)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExiftoolFastLargeHeic)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();
BENCHMARK(BM_XmpUpdateJpeg)->Unit(benchmark::kMicrosecond)->UseRealTime();
// 50 iterations over 50 photos write each one once in the timed loop.
BENCHMARK(BM_HeicWriteLongLivedExiftool)->Unit(benchmark::kMillisecond)->Iterations(50)->UseRealTime();
BENCHMARK(BM_HeicWriteExiftoolStartPerPhoto)->Unit(benchmark::kMillisecond)->Iterations(10)->UseRealTime();

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);  // the resources folder is found beside the executable
    benchmark::Initialize(&argc, argv);
    // Registration stored only the functions; they look at the lists when they run, so filling
    // them here is early enough.
    makeFixtures();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    delete folder;
    return 0;
}
