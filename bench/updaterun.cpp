// Update-run benchmarks: a run over 200 JPEGs and 50 HEICs with the pauses at zero, on one and
// on four workers, against one exiftool process per photo; and a run with its pauses as
// designed, against the sum of those pauses.

#include "benchwindow.h"
#include "app/app.h"
#include "dateengine/exiftool.h"
#include "mainwindow/mainmodule.h"
#include "mainwindow/photorow.h"
#include "platform/process.h"
#include "mainwindow/pauses.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <benchmark/benchmark.h>

namespace {

constexpr int kJpegs = 200;
constexpr int kHeics = 50;

// Photos of a phone's size class, with EXIF dates, made once.
const QStringList& photos() {
    static QTemporaryDir dir;
    static const QStringList made = [] {
        QStringList paths;
        QImage image(1600, 1200, QImage::Format_RGB32);
        for (int i = 0; i < kJpegs + kHeics; ++i) {
            QPainter p(&image);
            p.fillRect(image.rect(), QColor::fromHsv(i * 13 % 360, 120, 200));
            p.drawText(image.rect(), Qt::AlignCenter, QString::number(i));
            p.end();
            const QString jpeg = dir.filePath(QString("IMG_%1.jpg").arg(i, 4, 10, QChar('0')));
            image.save(jpeg, "JPEG", 85);
            launchAndWait(QStandardPaths::findExecutable("exiftool"), {"-q", "-m", "-overwrite_original", "-EXIF:DateTimeOriginal=2019:07:04 18:22:10",
                                       "-EXIF:CreateDate=2019:07:04 18:22:10", jpeg});
            if (i < kJpegs) {
                paths << jpeg;
            } else {
                const QString heic = dir.filePath(QString("HEIC_%1.heic").arg(i, 4, 10, QChar('0')));
                launchAndWait(QStandardPaths::findExecutable("heif-enc"), {"-q", "50", jpeg, "-o", heic});
                QFile::remove(jpeg);
                paths << heic;
            }
        }
        return paths;
    }();
    return made;
}

void BM_RunWithoutPauses(benchmark::State& state) {
    mainmodule& w = bench::window();
    const bool four = state.range(0) == 4;
    pauses::setScale(0);
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        bench::listPhotos(w, photos(), ++round);
        state.ResumeTiming();
        bench::runToEnd(w, four);
    }
    state.SetItemsProcessed(state.iterations() * photos().size());
    state.counters["failed"] = w.faillist.get().size();
    state.SetLabel(four ? "four workers" : "one worker");
}
BENCHMARK(BM_RunWithoutPauses)->Arg(1)->Arg(4)->Iterations(2)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same dates written by one exiftool process per photo.
void BM_ExiftoolPerPhoto(benchmark::State& state) {
    int round = 0;
    for (auto _ : state) {
        const QString date = QString("2013:04:%1 10:00:00").arg(++round % 28 + 1, 2, 10, QChar('0'));
        for (const QString& p : photos())
            launchAndWait(exiftoolLocation(), {p, "-time:all=", "-alldates=" + date, "-m", "-overwrite_original_in_place"});
    }
    state.SetItemsProcessed(state.iterations() * photos().size());
}
BENCHMARK(BM_ExiftoolPerPhoto)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// Ten photos on one worker with the pauses as designed: the run's wall time against the pauses
// it must sleep (after the snapshot, and per photo 5 ms, 100 ms and twice 150 ms). Ten JPEGs, or
// eight and two HEICs (whose first write starts the worker's exiftool).
void BM_RunWithDesignedPauses(benchmark::State& state) {
    mainmodule& w = bench::window();
    pauses::setScale(1);
    const QStringList ten = state.range(0) ? photos().mid(0, 8) + photos().mid(kJpegs, 2) : photos().mid(0, 10);
    using namespace pauses;
    const auto prescribed = afterSnapshot + ten.size() * (beforeExifWrite + afterExifWorker1 + 2 * afterFileDate);
    double wall = 0;
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        bench::listPhotos(w, ten, ++round);
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        bench::runToEnd(w, false);
        wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    wall /= double(state.iterations());
    const double pauses = std::chrono::duration<double>(prescribed).count();
    state.counters["wall_s"] = wall;
    state.counters["pauses_s"] = pauses;
    state.counters["own_share"] = (wall - pauses) / wall;
    state.SetLabel(state.range(0) ? "8 JPEG + 2 HEIC" : "10 JPEG");
}
BENCHMARK(BM_RunWithDesignedPauses)->Arg(0)->Arg(1)->Iterations(2)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
