// Date-engine throughput: dates read per second by getfiledate over a folder of generated
// JPEGs and HEICs (warm cache), JPEG XMP updates per second, and one exiftool write for scale.

#include "dateengine/datereading.h"
#include "dateengine/datewriting.h"

#include <QCoreApplication>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>

namespace {

QTemporaryDir* folder = nullptr;
QStringList jpegs, heics, writable;

bool run(const QString& program, const QStringList& args) {
    QProcess p;
    p.start(program, args);
    return p.waitForFinished(60000) && p.exitCode() == 0;
}

QStringList copies(const QString& source, const QString& prefix, const QString& ext, int count) {
    QStringList out;
    for (int i = 0; i < count; ++i) {
        const QString p = folder->filePath(QString("%1 %2.%3").arg(prefix).arg(i, 4, 10, QChar('0')).arg(ext));
        if (!QFile::copy(source, p)) std::abort();
        out << p;
    }
    return out;
}

void makeFixtures() {
    folder = new QTemporaryDir;
    const QString jpeg = folder->filePath("source.jpg"), heic = folder->filePath("source.heic");
    QImage image(640, 480, QImage::Format_RGB32);
    image.fill(0xff336699);
    if (!image.save(jpeg, "JPEG", 85) ||
        !run("exiftool", {"-q", "-overwrite_original", "-EXIF:DateTimeOriginal=2019:07:04 18:22:10",
                          "-EXIF:CreateDate=2019:07:04 18:22:10", "-EXIF:Make=Bench", jpeg}) ||
        !run("heif-enc", {"-q", "50", jpeg, "-o", heic}))
        std::abort();
    jpegs = copies(jpeg, "photo", "jpg", 500);
    heics = copies(heic, "photo", "heic", 100);
    writable = copies(jpeg, "update", "JPG", 200);
}

void readAll(benchmark::State& state, const QStringList& files) {
    for (const QString& f : files) getfiledate(f, "pic");  // warm the cache
    for (auto _ : state)
        for (const QString& f : files) {
            if (!getfiledate(f, "pic") || filedates.exiftest != "good") state.SkipWithError("read failed");
            benchmark::DoNotOptimize(filedates.exifdate);
        }
    state.SetItemsProcessed(state.iterations() * files.size());
}

void BM_GetFileDateJpeg(benchmark::State& state) { readAll(state, jpegs); }
void BM_GetFileDateHeic(benchmark::State& state) { readAll(state, heics); }

void BM_XmpUpdateJpeg(benchmark::State& state) {
    int i = 0;
    for (auto _ : state) {
        const QString date = QString("2020:05:%1 10:00:00").arg(i % 28 + 1, 2, 10, QChar('0'));
        if (updateexiftooldatenonstore(writable[i++ % writable.size()], date, 1) != WriteResult::Written)
            state.SkipWithError("XMP update failed");
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_ExiftoolWriteHeic(benchmark::State& state) {
    int i = 0;
    for (auto _ : state)
        if (updateexiftooldatenonstore(heics[i++ % heics.size()], "2020:05:01 10:00:00", 1) != WriteResult::Written)
            state.SkipWithError("exiftool write failed");
    state.SetItemsProcessed(state.iterations());
}

}  // namespace

BENCHMARK(BM_GetFileDateJpeg)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GetFileDateHeic)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_XmpUpdateJpeg)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_ExiftoolWriteHeic)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);  // the resources folder is found beside the executable
    benchmark::Initialize(&argc, argv);
    makeFixtures();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    delete folder;
    return 0;
}
