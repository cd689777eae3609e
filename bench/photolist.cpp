// Photo-list benchmarks: reading photo rows and thumbnails, and (with the window) loading a
// generated folder and painting a screenful of rows.

#include "app/app.h"
#include "mainwindow/mainmodule.h"
#include "mainwindow/userdialogs.h"
#include "mainwindow/pauses.h"
#include "mainwindow/photorow.h"
#include "photolist/pictures.h"
#include "photolist/thumbnailcache.h"
#include "benchwindow.h"
#include "support/loadwait.h"

#include <QApplication>
#include <QColor>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <map>

namespace {

constexpr int kJpegs = 1000;
constexpr int kHeics = 200;

// A photo-like picture: a gradient with a few shapes, so the encoders have work to do.
QImage picture(int index, QSize size) {
    QImage image(size, QImage::Format_RGB32);
    QPainter p(&image);
    QLinearGradient g(0, 0, size.width(), size.height());
    g.setColorAt(0, QColor::fromHsv(index * 37 % 360, 160, 220));
    g.setColorAt(1, QColor::fromHsv(index * 71 % 360, 200, 90));
    p.fillRect(image.rect(), g);
    p.setBrush(Qt::white);
    p.drawEllipse(QPoint(size.width() / 3, size.height() / 2), size.width() / 6, size.height() / 5);
    return image;
}

bool run(const QString& program, const QStringList& args) {
    QProcess process;
    process.start(program, args);
    return process.waitForFinished(600000) && process.exitCode() == 0;
}

// The generated photo folder, made once per run: JPEGs with EXIF dates (every fourth one on its
// side) in the folder itself and HEICs in a sub-folder.
const QString& photoFolder() {
    static QTemporaryDir dir;
    static const QString folder = [] {
        const QString jpegs = dir.filePath("photos"), heics = dir.filePath("photos/heic");
        QDir().mkpath(heics);
        const QString source = dir.filePath("source.jpg");
        for (int i = 0; i < kJpegs; ++i) {
            const QSize size = i % 4 == 3 ? QSize(768, 1024) : QSize(1024, 768);
            picture(i, size).save(QString("%1/IMG_%2.jpg").arg(jpegs).arg(i, 4, 10, QChar('0')), "JPEG", 85);
        }
        const QString exiftool = QStandardPaths::findExecutable("exiftool");
        run(exiftool, {"-q", "-m", "-overwrite_original", "-EXIF:DateTimeOriginal=2019:07:04 18:22:10",
                       "-EXIF:CreateDate=2019:07:04 18:22:10", jpegs});
        for (int i = 0; i < kHeics; ++i) {
            picture(i, QSize(1024, 768)).save(source, "JPEG", 90);
            run("heif-enc", {"-q", "40", source, "-o", QString("%1/HEIC_%2.heic").arg(heics).arg(i, 3, 10, QChar('0'))});
        }
        return jpegs;
    }();
    return folder;
}

QStringList photoPaths(const QString& filter) {
    QStringList paths;
    QDir dir(photoFolder());
    for (const QString& name : dir.entryList({filter}, QDir::Files, QDir::Name)) paths << dir.filePath(name);
    QDir heic(photoFolder() + "/heic");
    for (const QString& name : heic.entryList({filter}, QDir::Files, QDir::Name)) paths << heic.filePath(name);
    return paths;
}

void BM_PhotoRow(benchmark::State& state) {
    const QStringList paths = photoPaths(state.range(0) ? "*.heic" : "*.jpg");
    qsizetype i = 0;
    for (auto _ : state) {
        const QString& path = paths[i++ % paths.size()];
        benchmark::DoNotOptimize(isvaslidjpg(path));
        benchmark::DoNotOptimize(readPhotoRow(QFileInfo(path).fileName(), path));
    }
    state.SetLabel(state.range(0) ? "HEIC" : "JPEG");
}
BENCHMARK(BM_PhotoRow)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_Thumbnail(benchmark::State& state) {
    const QStringList paths = photoPaths(state.range(0) ? "*.heic" : "*.jpg");
    qsizetype i = 0;
    for (auto _ : state) benchmark::DoNotOptimize(loadpicturefast(paths[i++ % paths.size()]));
    state.SetLabel(state.range(0) ? "HEIC" : "JPEG");
}
BENCHMARK(BM_Thumbnail)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The window of the loading benchmarks, answering the folder dialog with the generated folder.
mainmodule& loadingWindow() {
    mainmodule& w = bench::window(true);
    userDialogs().pickFolder = [](QWidget*, const QString&) { return std::optional<QString>(photoFolder()); };
    userDialogs().askSubFolders = [](QWidget*) { return true; };
    return w;
}

// The whole "Load Folders" road over 1,000 JPEGs and 200 HEICs (in a sub-folder); with
// thumbnails on, the list then paints its first screenful. The time beyond the fixed pauses
// is our code's.
void BM_FolderLoad(benchmark::State& state) {
    mainmodule& w = loadingWindow();
    w.loadpreviewcheck->setValue(state.range(0) != 0);
    double beyondPauses = 0;
    int photos = 0;
    for (auto _ : state) {
        state.PauseTiming();
        w.clearlist();
        clearThumbnailCache();
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        const auto pausedBefore = pauses::totalPaused();
        w.loadfolders();
        fixtures::waitForLoad(w);
        w.filelisting->viewport()->grab();
        const auto elapsed = std::chrono::steady_clock::now() - start;
        beyondPauses += std::chrono::duration<double>(elapsed - (pauses::totalPaused() - pausedBefore)).count();
        photos = w.filelisting->RowCount();
    }
    state.counters["photos"] = photos;
    state.counters["beyond_pauses_per_photo_us"] = beyondPauses / double(state.iterations()) / photos * 1e6;
    state.SetLabel(state.range(0) ? "thumbnails on" : "thumbnails off");
}
BENCHMARK(BM_FolderLoad)->Arg(0)->Arg(1)->Iterations(2)->Unit(benchmark::kMillisecond);

// A screenful of rows with thumbnails: none kept (cold: the paint only asks for them) and from
// the cache (warm).
void BM_PaintScreenful(benchmark::State& state) {
    mainmodule& w = loadingWindow();
    if (w.filelisting->RowCount() == 0) {
        w.loadfolders();
        fixtures::waitForLoad(w);
    }
    w.loadpreviewcheck->setValue(true);
    const bool cold = state.range(0) != 0;
    for (auto _ : state) {
        if (cold) clearThumbnailCache();
        benchmark::DoNotOptimize(w.filelisting->viewport()->grab());
    }
    state.SetLabel(cold ? "thumbnails decoded" : "thumbnails cached");
}
BENCHMARK(BM_PaintScreenful)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);


// The loader's own cost per photo (the prescribed pauses not slept) at 1,000 and 10,000 rows:
// copies of one small JPEG with EXIF dates, loaded with "Load Folders" into an empty list.
const QString& copiesFolder(int count) {
    static QTemporaryDir dir;
    static std::map<int, QString> made;
    if (auto it = made.find(count); it != made.end()) return it->second;
    const QString folder = dir.filePath(QString("copies%1").arg(count));
    QDir().mkpath(folder);
    const QString source = dir.filePath("source.jpg");
    if (!QFile::exists(source)) {
        picture(1, QSize(640, 480)).save(source, "JPEG", 85);
        run(QStandardPaths::findExecutable("exiftool"),
            {"-q", "-m", "-overwrite_original", "-EXIF:DateTimeOriginal=2019:07:04 18:22:10",
             "-EXIF:CreateDate=2019:07:04 18:22:10", source});
    }
    for (int i = 0; i < count; ++i) QFile::copy(source, QString("%1/IMG_%2.jpg").arg(folder).arg(i, 5, 10, QChar('0')));
    return made[count] = folder;
}

void BM_LoaderCost(benchmark::State& state) {
    mainmodule& w = loadingWindow();
    const int count = int(state.range(0));
    const QString folder = copiesFolder(count);
    w.loadpreviewcheck->setValue(false);
    userDialogs().pickFolder = [folder](QWidget*, const QString&) { return std::optional<QString>(folder); };
    userDialogs().askSubFolders = [](QWidget*) { return false; };
    pauses::setScale(0);
    double seconds = 0;
    for (auto _ : state) {
        state.PauseTiming();
        w.clearlist();
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        w.loadfolders();
        fixtures::waitForLoad(w);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    pauses::setScale(1);
    w.clearlist();
    userDialogs().pickFolder = [](QWidget*, const QString&) { return std::optional<QString>(photoFolder()); };
    userDialogs().askSubFolders = [](QWidget*) { return true; };
    state.counters["own_us_per_photo"] = seconds / double(state.iterations()) / count * 1e6;
}
BENCHMARK(BM_LoaderCost)->Arg(1000)->Arg(10000)->Iterations(3)->Unit(benchmark::kMillisecond);

// A screenful of 12-megapixel HEICs that store no thumbnail, thumbnails on and none kept yet:
// how long the window is busy painting (it answers again after that) and how long until every
// thumbnail has come in off the GUI thread.
const QString& bigHeicFolder() {
    static QTemporaryDir dir;
    static const QString folder = [] {
        const QString f = dir.filePath("big");
        QDir().mkpath(f);
        const QString source = dir.filePath("source.jpg");
        picture(7, QSize(4000, 3000)).save(source, "JPEG", 90);
        run("heif-enc", {"-q", "60", source, "-o", f + "/HEIC_00.heic"});
        for (int i = 1; i < 12; ++i) QFile::copy(f + "/HEIC_00.heic", QString("%1/HEIC_%2.heic").arg(f).arg(i, 2, 10, QChar('0')));
        return f;
    }();
    return folder;
}

void BM_HeicScreenful(benchmark::State& state) {
    mainmodule& w = loadingWindow();
    const QString folder = bigHeicFolder();
    w.clearlist();
    w.loadpreviewcheck->setValue(true);
    pauses::setScale(0);
    w.filelisting_DropObject({folder});
    fixtures::waitForLoad(w);
    pauses::setScale(1);
    double answers = 0, filled = 0;
    for (auto _ : state) {
        clearThumbnailCache();
        const auto start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(w.filelisting->viewport()->grab());
        answers += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        waitForThumbnails();
        filled += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    state.counters["rows"] = w.filelisting->RowCount();
    state.counters["window_answers_ms"] = answers / double(state.iterations()) * 1e3;
    state.counters["all_thumbnails_ms"] = filled / double(state.iterations()) * 1e3;
    w.clearlist();
}
BENCHMARK(BM_HeicScreenful)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
