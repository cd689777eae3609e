// The performance goals, each measured beside its peer in the same round, on camera-like photos
// (a 12 MP JPEG of about 8 MB with a maker note, XMP, IPTC, ICC and a thumbnail; a 3 MB 12 MP
// HEIC without a stored thumbnail, made here) and on a real phone's HEIC (a 12 MP grid of tiles
// with its EXIF and XMP, from the shared fixtures). Google Benchmark repeats every benchmark
// (five rounds by default, interleaved at random); a table of the medians of the rounds, with
// the lowest and highest beside them, closes the output:
//   build/bin/bench_goals            (or --benchmark_filter=... for some of them)
// The screenful and the scroll run in a child process each, so that no decode they queue runs
// into the next benchmark; the start-up starts the program and a bare window as children.

#include "app/app.h"
#include "dateengine/exiftool.h"
#include "mainwindow/mainmodule.h"
#include "mainwindow/userdialogs.h"
#include "mainwindow/pauses.h"
#include "mainwindow/photorow.h"
#include "photolist/pictures.h"
#include "photolist/thumbnailcache.h"
#include "platform/decodebudget.h"
#include "benchwindow.h"
#include "support/fixtures.h"
#include "support/loadwait.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <functional>
#include <map>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;
double msSince(Clock::time_point start) { return std::chrono::duration<double, std::milli>(Clock::now() - start).count(); }

// ---- Fixtures, made once per run ----

QTemporaryDir& scratch() {
    static QTemporaryDir dir;
    return dir;
}

// A photo in the scratch folder, made by `make` the first time its name is asked for.
const QString& madeOnce(const char* name, const std::function<bool(const QString&)>& make) {
    static std::map<QString, QString> made;
    if (auto it = made.find(name); it != made.end()) return it->second;
    const QString p = scratch().filePath(name);
    if (!make(p)) std::abort();
    return made[name] = p;
}

const QString& cameraJpeg() { return madeOnce("camera.jpg", fixtures::makeCameraJpeg); }
const QString& cameraHeic() { return madeOnce("camera.heic", fixtures::makeCameraHeic); }
// A phone's own HEIC, copied so that the runs may write it.
const QString& phoneHeic() {
    return madeOnce("phone.heic", [](const QString& p) {
        return QFile::copy(fixtures::realPhotoPath(QStringLiteral("apple-iphone-13-pro.heic")), p) &&
               QFile::setPermissions(p, QFile::ReadOwner | QFile::WriteOwner);
    });
}

// A folder of count copies of a photo: hard links where the photos are only read, real copies
// where a run writes them.
QString folderOf(const QString& source, int count, bool writable) {
    static std::map<QString, QString> made;
    const QString key = QString("%1 %2 %3").arg(source).arg(count).arg(writable);
    if (auto it = made.find(key); it != made.end()) return it->second;
    const QString folder = scratch().filePath(QString("f%1").arg(made.size()));
    QDir().mkpath(folder);
    const QString ext = QFileInfo(source).suffix();
    for (int i = 0; i < count; ++i) {
        const QString p = QString("%1/IMG_%2.%3").arg(folder).arg(i, 5, 10, QChar('0')).arg(ext);
        const bool ok = writable ? QFile::copy(source, p) : ::link(source.toLocal8Bit(), p.toLocal8Bit()) == 0;
        if (!ok) std::abort();
    }
    return made[key] = folder;
}

QStringList photosIn(const QString& folder) {
    QStringList out;
    QDir dir(folder);
    for (const QString& name : dir.entryList(QDir::Files, QDir::Name)) out << dir.filePath(name);
    return out;
}

// A small JPEG with EXIF dates, the loader benchmark's photo.
const QString& smallJpeg() {
    return madeOnce("small.jpg", [](const QString& p) {
        return fixtures::makeJpegWithExif(p, "2019:07:04 18:22:10", "2019:07:04 18:22:10", QSize(640, 480));
    });
}

// ---- The figures, gathered for the closing table ----

struct Goal {
    const char* measure;
    const char* ours;
    const char* peer;
    const char* goal;
};
std::map<std::string, std::vector<double>> figures;

void record(benchmark::State& state, const std::string& name, double value) {
    state.counters[name] = value;
    figures[name].push_back(value);
}

double median(std::vector<double> v) {
    if (v.empty()) return -1;
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

// ---- The window the loader and the runs use ----

mainmodule& goalsWindow() {
    mainmodule& w = bench::window(true);
    userDialogs().askSubFolders = [](QWidget*) { return false; };
    return w;
}

// ---- Update runs with their designed pauses ----

// The run's wall time in ms; `listed` runs once the photos are in the list, before Change Now.
double runToEnd(mainmodule& w, const QStringList& paths, bool multithread, const std::function<void()>& listed = {}) {
    static int round = 0;
    bench::listPhotos(w, paths, ++round);
    if (listed) listed();
    const auto start = Clock::now();
    bench::runToEnd(w, multithread);
    if (!w.faillist.get().isEmpty()) std::abort();
    return msSince(start);
}

// The designed pauses on the run's longest road, and the photos on that road: one worker takes
// every row; four take the ranges of the split (worker 1 pauses 100 ms after the EXIF write,
// the others 250 ms), after the pauses that start them.
std::pair<double, int> designedPauses(int rows, bool four) {
    using namespace pauses;
    using ms = std::chrono::duration<double, std::milli>;
    const auto perPhoto = [](auto afterExif) { return ms(beforeExifWrite + afterExif + 2 * afterFileDate).count(); };
    if (!four) return {ms(afterSnapshot).count() + rows * perPhoto(afterExifWorker1), rows};
    const int n = rows - 1, q = n / 4;
    const int sizes[] = {q + 1, q + 1, q + 1, n - (3 * q + 3) + 1};
    double longest = 0;
    int photos = 0;
    for (int i = 0; i < 4; ++i) {
        const double road = sizes[i] * perPhoto(i == 0 ? afterExifWorker1 : afterExifOtherWorkers);
        if (road > longest) longest = road, photos = sizes[i];
    }
    return {ms(afterSnapshot + afterTimerOn + afterFirstOfFour).count() + longest, photos};
}

// Own time per photo: the run's wall time less its designed pauses.
double ownPerPhoto(mainmodule& w, const QStringList& paths, bool four, const std::function<void()>& listed = {}) {
    const double wall = runToEnd(w, paths, four, listed);
    const auto [pauses, photos] = designedPauses(int(paths.size()), four);
    return (wall - pauses) / photos;
}

void BM_RunOwnTime(benchmark::State& state) {
    mainmodule& w = goalsWindow();
    pauses::setScale(1);
    const bool four = state.range(0) == 4;
    // Enough photos that the run's own start and end (its first and last progress ticks) weigh
    // little in the figure per photo; one worker with the switch off.
    const int rows = four ? 40 : 20;
    const QStringList heics = photosIn(folderOf(cameraHeic(), rows, true));
    const QStringList phones = photosIn(folderOf(phoneHeic(), rows, true));
    const QStringList jpegs = photosIn(folderOf(cameraJpeg(), rows, true));
    const std::string tag = four ? "four_workers" : "one_worker";
    // Timed as a later run of the program is, each worker's exiftool having written before: an
    // exiftool's first write loads its writing code (the program's first run is timed apart, and
    // that benchmark ends them). Eleven rows are the fewest that four workers share.
    const QStringList warmUp = photosIn(folderOf(cameraHeic(), 11, true));
    for (auto _ : state) {
        if (four) runToEnd(w, warmUp, true);
        record(state, "run_heic_own_ms_" + tag, ownPerPhoto(w, heics, four));
        record(state, "run_phone_heic_own_ms_" + tag, ownPerPhoto(w, phones, four));
        record(state, "run_jpeg_own_ms_" + tag, ownPerPhoto(w, jpegs, four));
    }
    w.clearlist();
}
BENCHMARK(BM_RunOwnTime)->Arg(1)->Arg(4)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// Each photo's own time in a one-worker run: the time from one row's start to the next, seen by
// a thread of its own (the main thread sleeps in the progress ticks), less the designed pauses.
// The first photo's time counts from the run's start, so that whatever starts its worker's
// exiftool shows in it. The last photo has no next row and is left out.
std::vector<double> ownPerRow(mainmodule& w, const QStringList& paths, const std::function<void()>& listed = {}) {
    static int round = 0;
    bench::listPhotos(w, paths, ++round);
    if (listed) listed();
    std::vector<Clock::time_point> starts;
    std::atomic<bool> stop{false};
    const QString before = w.cfilename.get();
    const auto runStart = Clock::now();
    std::thread watch([&] {
        QString last = before;
        while (!stop) {
            const QString name = w.cfilename.get();
            if (name != last && !name.isEmpty()) starts.push_back(Clock::now());
            last = name;
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        }
    });
    bench::runToEnd(w, false);
    stop = true;
    watch.join();
    if (!w.faillist.get().isEmpty() || starts.size() != std::size_t(paths.size())) std::abort();
    using ms = std::chrono::duration<double, std::milli>;
    const double perPhoto =
        ms(pauses::beforeExifWrite + pauses::afterExifWorker1 + 2 * pauses::afterFileDate).count();
    std::vector<double> own{ms(starts[1] - runStart).count() - ms(pauses::afterSnapshot).count() - perPhoto};
    for (std::size_t i = 1; i + 1 < starts.size(); ++i) own.push_back(ms(starts[i + 1] - starts[i]).count() - perPhoto);
    return own;
}

// The first photo of a run of many beside the later ones of that run: the HEIC's includes
// whatever starts its worker's exiftool, with the exiftools kept from an earlier run, and as in
// the program's first run, with none.
void BM_FirstHeicWrite(benchmark::State& state) {
    mainmodule& w = goalsWindow();
    pauses::setScale(1);
    constexpr int rows = 8;
    const QStringList heic = photosIn(folderOf(cameraHeic(), rows, true));
    const QStringList phone = photosIn(folderOf(phoneHeic(), rows, true));
    const QStringList jpeg = photosIn(folderOf(cameraJpeg(), rows, true));
    const auto firstAndLater = [&](const std::string& name, const QStringList& paths, const std::function<void()>& listed) {
        const std::vector<double> own = ownPerRow(w, paths, listed);
        record(state, "first_" + name + "_ms", own.front());
        record(state, "later_" + name + "_ms", median(std::vector<double>(own.begin() + 1, own.end())));
    };
    for (auto _ : state) {
        firstAndLater("heic_write", heic, {});
        firstAndLater("phone_heic_write", phone, {});
        firstAndLater("jpeg_write", jpeg, {});
        firstAndLater("heic_write_fresh", heic, endAllExiftools);
        firstAndLater("phone_heic_write_fresh", phone, endAllExiftools);
    }
    w.clearlist();
}
BENCHMARK(BM_FirstHeicWrite)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// ---- Reading ----

void BM_CameraJpegRead(benchmark::State& state) {
    const QStringList paths = photosIn(folderOf(cameraJpeg(), 50, false));
    const QString name = QFileInfo(paths.first()).fileName();
    double read = 0, peer = 0;
    qint64 count = 0;
    std::vector<char> buffer(64 * 1024);
    for (auto _ : state) {
        const QString& path = paths[count++ % paths.size()];
        auto start = Clock::now();
        if (!readCheckedPhotoRow(name, path)) state.SkipWithError("read failed");  // the loader's route
        read += msSince(start);
        start = Clock::now();
        const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
        benchmark::DoNotOptimize(::read(fd, buffer.data(), buffer.size()));
        ::close(fd);
        peer += msSince(start);
    }
    record(state, "jpeg_read_us", read / double(count) * 1e3);
    record(state, "read_64KiB_us", peer / double(count) * 1e3);
}
BENCHMARK(BM_CameraJpegRead)->Iterations(400)->Unit(benchmark::kMicrosecond);

// The loader's own cost per photo ("Load Folders" into an empty list, thumbnails off), in us,
// with the loading pauses slept (and taken off the wall time) or not slept.
double loaderOwnPerPhoto(mainmodule& w, int count) {
    const QString folder = folderOf(smallJpeg(), count, false);
    userDialogs().pickFolder = [folder](QWidget*, const QString&) { return std::optional<QString>(folder); };
    w.clearlist();
    const auto paused = pauses::totalPaused();
    const auto start = Clock::now();
    w.loadfolders();
    fixtures::waitForLoad(w);
    const double own = msSince(start) - std::chrono::duration<double, std::milli>(pauses::totalPaused() - paused).count();
    if (w.filelisting->RowCount() != count) std::abort();
    return own / count * 1e3;
}

// 1,000 and 10,000 rows in each round, and their ratio in that round. Slept, 10,000 rows take
// a minute of pauses.
void BM_LoaderCost(benchmark::State& state) {
    mainmodule& w = goalsWindow();
    const bool sleeping = state.range(0) != 0;
    const std::string tag = sleeping ? "slept" : "unslept";
    w.loadpreviewcheck->setValue(false);
    pauses::setScale(sleeping ? 1 : 0);
    for (auto _ : state) {
        const double small = loaderOwnPerPhoto(w, 1000), large = loaderOwnPerPhoto(w, 10000);
        record(state, "loader_us_1000_" + tag, small);
        record(state, "loader_us_10000_" + tag, large);
        record(state, "loader_ratio_" + tag, large / small);
    }
    pauses::setScale(1);
    w.clearlist();
}
BENCHMARK(BM_LoaderCost)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// ---- Thumbnails, in a child process each ----

// Runs this program with the child arguments; its last output line holds the figures.
QList<double> child(const QStringList& arguments) {
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.start(QCoreApplication::applicationFilePath(), QStringList{"--child"} + arguments);
    if (!p.waitForFinished(180000) || p.exitCode() != 0) return {};
    const QList<QByteArray> lines = p.readAllStandardOutput().trimmed().split('\n');
    QList<double> values;
    for (const QByteArray& v : lines.last().split(' ')) values << v.toDouble();
    return values;
}

// This process's memory high-water mark. Not getrusage's: it carries over the parent's mark
// from the fork that started this child.
long maxRssKiB() {
    QFile status("/proc/self/status");
    if (!status.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:")) return line.mid(6).trimmed().split(' ').value(0).toLong();
    return -1;
}

double cpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// The child's window with the folder's photos listed (thumbnails off while they load), then
// thumbnails on: the next paint asks for them.
mainmodule& windowWithThumbnailsOf(const QString& folder) {
    mainmodule& w = goalsWindow();
    w.loadpreviewcheck->setValue(false);
    pauses::setScale(0);
    userDialogs().pickFolder = [folder](QWidget*, const QString&) { return std::optional<QString>(folder); };
    w.loadfolders();
    fixtures::waitForLoad(w);
    w.loadpreviewcheck->setValue(true);
    return w;
}

// Child: loads the folder with thumbnails on and paints a screenful; prints the process's memory
// high-water mark (MB), how far the paint raised it (MB), and the most the decodes reserved
// together (MB).
int screenfulChild(const QString& folder) {
    mainmodule& w = windowWithThumbnailsOf(folder);
    const long before = maxRssKiB();
    w.filelisting->viewport()->grab();
    waitForThumbnails(120000);
    const long peak = maxRssKiB();
    std::printf("%g %g %g\n", double(peak) / 1024, double(peak - before) / 1024, double(decodeBudgetPeak()) / (1 << 20));
    return 0;
}

// Handles events for about that long without spinning: the child's own waiting must not show
// as CPU time.
void handleEventsFor(int milliseconds) {
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
}

// Child: scrolls a screen at a time through the folder's rows, painting each, 50 ms apart;
// prints when the last screen was shown (s from the scroll's start), the CPU time the process
// spent in the second after it and in the second after that, and when no decode was left
// (s after the last screen; -1 when there was still one two seconds after).
int scrollChild(const QString& folder) {
    mainmodule& w = windowWithThumbnailsOf(folder);
    QScrollBar* bar = w.filelisting->verticalScrollBar();
    const auto start = Clock::now();
    for (int value = 0;; value += bar->pageStep()) {
        bar->setValue(std::min(value, bar->maximum()));
        w.filelisting->viewport()->grab();
        const auto shown = Clock::now();
        while (Clock::now() - shown < std::chrono::milliseconds(50)) handleEventsFor(10);
        if (value >= bar->maximum()) break;
    }
    const double lastScreen = msSince(start) / 1e3;
    const double cpu = cpuSeconds();
    const auto end = Clock::now();
    double cpuFirst = -1, idle = -1;
    while (Clock::now() - end < std::chrono::seconds(2)) {
        handleEventsFor(20);
        if (cpuFirst < 0 && Clock::now() - end >= std::chrono::seconds(1)) cpuFirst = cpuSeconds() - cpu;
        if (idle < 0 && waitForThumbnails(0)) idle = msSince(end) / 1e3;
    }
    std::printf("%g %g %g %g\n", lastScreen, cpuFirst, cpuSeconds() - cpu - cpuFirst, idle);
    std::fflush(stdout);
    _exit(0);  // decodes still queued end with the child
}

void BM_ScreenfulMemory(benchmark::State& state) {
    const QString heics = folderOf(cameraHeic(), 12, false), phones = folderOf(phoneHeic(), 12, false),
                  jpegs = folderOf(cameraJpeg(), 12, false);
    for (auto _ : state) {
        const QList<double> heic = child({"screenful", heics}), phone = child({"screenful", phones}),
                            jpeg = child({"screenful", jpegs});
        if (heic.size() < 3 || phone.size() < 3 || jpeg.size() < 3) {
            state.SkipWithError("child failed");
            break;
        }
        record(state, "screenful_heic_peak_MB", heic[0]);
        record(state, "screenful_heic_rise_MB", heic[1]);
        record(state, "screenful_heic_reserved_MB", heic[2]);
        record(state, "screenful_phone_heic_peak_MB", phone[0]);
        record(state, "screenful_phone_heic_rise_MB", phone[1]);
        record(state, "screenful_jpeg_peak_MB", jpeg[0]);
        record(state, "screenful_jpeg_rise_MB", jpeg[1]);
    }
}
BENCHMARK(BM_ScreenfulMemory)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ScrollIdle(benchmark::State& state) {
    const QString heics = folderOf(cameraHeic(), 200, false);
    for (auto _ : state) {
        const QList<double> scroll = child({"scroll", heics});
        if (scroll.size() < 4) {
            state.SkipWithError("child failed");
            break;
        }
        record(state, "scroll_last_screen_s", scroll[0]);
        record(state, "scroll_cpu_s_in_1s_after", scroll[1]);
        record(state, "scroll_cpu_s_in_2nd_s_after", scroll[2]);
        record(state, "scroll_idle_after_s", scroll[3]);
    }
}
BENCHMARK(BM_ScrollIdle)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// One decode of the camera HEIC on the calling thread: as a list thumbnail and as the full-size
// picture; the wall time and the CPU time of every thread it used.
void BM_CameraHeicDecode(benchmark::State& state) {
    const bool phone = state.range(1) != 0;
    const QString path = phone ? phoneHeic() : cameraHeic();
    const bool thumbnail = state.range(0) == 0;
    const std::string name = std::string(phone ? "phone_" : "") + (thumbnail ? "heic_thumbnail_decode" : "heic_full_decode");
    for (auto _ : state) {
        const double cpu = cpuSeconds();
        const auto start = Clock::now();
        if ((thumbnail ? loadpicturefast(path) : loadpicture(path)).isNull()) state.SkipWithError("decode failed");
        record(state, name + "_ms", msSince(start));
        record(state, name + "_cpu_ms", (cpuSeconds() - cpu) * 1e3);
    }
}
BENCHMARK(BM_CameraHeicDecode)
    ->ArgsProduct({{0, 1}, {0, 1}})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// ---- Start-up ----

// Starts the program off screen with the first-paint plug-in; ms until its first paint is done.
double startUntilFirstPaint(const QString& program, const QString& home, const QStringList& arguments = {}) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("QT_PLUGIN_PATH", QCoreApplication::applicationDirPath() + "/benchplugins");
    env.insert("QT_QPA_GENERIC_PLUGINS", "firstpaint");
    for (const char* v : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR"}) env.insert(v, home);
    p.setProcessEnvironment(env);
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    const qint64 started = qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
    p.start(program, arguments);
    if (!p.waitForFinished(30000)) return -1;
    return double(p.readAllStandardOutput().trimmed().toLongLong() - started) / 1e6;
}

void BM_StartUp(benchmark::State& state) {
    const QString bin = QCoreApplication::applicationDirPath();
    QTemporaryDir home;
    QFile::setPermissions(home.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    std::vector<double> ours, bare, texted;
    for (auto _ : state) {
        ours.push_back(startUntilFirstPaint(bin + "/tarvolen", home.path()));
        bare.push_back(startUntilFirstPaint(bin + "/bench_barewindow", home.path()));
        texted.push_back(startUntilFirstPaint(bin + "/bench_barewindow", home.path(), {"--menu-and-text"}));
    }
    record(state, "startup_ms", median(ours));
    record(state, "bare_window_ms", median(bare));
    record(state, "menu_and_text_window_ms", median(texted));
    record(state, "startup_ratio", median(ours) / median(bare));
    record(state, "menu_and_text_ratio", median(texted) / median(bare));
}
BENCHMARK(BM_StartUp)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();

// A figure as the table shows it: the median of the rounds and, where there were more, the
// lowest and highest; "-" where there is none.
std::string cell(const std::string& name) {
    const std::vector<double>& v = figures[name];
    if (v.empty()) return "-";
    char text[64];
    const auto [low, high] = std::minmax_element(v.begin(), v.end());
    if (v.size() == 1) std::snprintf(text, sizeof text, "%.3g", v[0]);
    else std::snprintf(text, sizeof text, "%.3g (%.3g-%.3g)", median(v), *low, *high);
    return text;
}

void printTable() {
    std::size_t rounds = 0;
    for (const auto& [name, values] : figures) rounds = std::max(rounds, values.size());
    std::printf("\nmedians of %zu rounds (lowest-highest)\n", rounds);
    std::printf("%-70s %22s %22s  %s\n", "measure", "ours", "peer", "goal");
    const auto row = [&](const char* what, const char* ours, const char* peer, const char* goal) {
        std::printf("%-70s %22s %22s  %s\n", what, cell(ours).c_str(), peer ? cell(peer).c_str() : "", goal);
    };
    row("HEIC own ms/photo beyond the pauses, one worker (peer: JPEG)", "run_heic_own_ms_one_worker",
        "run_jpeg_own_ms_one_worker", "< 20 ms");
    row("  the phone's HEIC", "run_phone_heic_own_ms_one_worker", nullptr, "< 20 ms");
    row("HEIC own ms/photo beyond the pauses, four workers (peer: JPEG)", "run_heic_own_ms_four_workers",
        "run_jpeg_own_ms_four_workers", "< 20 ms");
    row("  the phone's HEIC", "run_phone_heic_own_ms_four_workers", nullptr, "< 20 ms");
    row("first HEIC write of an 8-photo run, own ms (peer: its later ones)", "first_heic_write_ms", "later_heic_write_ms",
        "no exiftool start inside a run");
    row("  the phone's HEIC", "first_phone_heic_write_ms", "later_phone_heic_write_ms", "");
    row("  JPEG", "first_jpeg_write_ms", "later_jpeg_write_ms", "");
    row("  HEIC in the program's first run, its exiftool started then", "first_heic_write_fresh_ms",
        "later_heic_write_fresh_ms", "(its first request loads exiftool's writers)");
    row("  the phone's HEIC in the program's first run", "first_phone_heic_write_fresh_ms",
        "later_phone_heic_write_fresh_ms", "");
    row("camera JPEG date read, us (peer: 64 KiB read)", "jpeg_read_us", "read_64KiB_us", "< 100 us");
    row("loader own us/photo, 1k rows, slept (peer: unslept)", "loader_us_1000_slept", "loader_us_1000_unslept", "");
    row("loader own us/photo, 10k rows, slept (peer: unslept)", "loader_us_10000_slept", "loader_us_10000_unslept", "");
    row("loader 10k/1k ratio of each round, slept (peer: unslept)", "loader_ratio_slept", "loader_ratio_unslept",
        "<= 1.1");
    row("12 MP HEIC screenful, the process's peak memory MB (peer: JPEG's)", "screenful_heic_peak_MB",
        "screenful_jpeg_peak_MB", "< 200 MB");
    row("  the phone's HEIC", "screenful_phone_heic_peak_MB", nullptr, "< 200 MB");
    row("  the paint's rise over the loaded window, MB (peer: JPEG's)", "screenful_heic_rise_MB",
        "screenful_jpeg_rise_MB", "");
    row("  the phone's HEIC", "screenful_phone_heic_rise_MB", nullptr, "");
    row("  decode reservations held together, MB", "screenful_heic_reserved_MB", nullptr, "");
    row("scroll through 200 HEIC rows: CPU s in the 1 s after the last screen", "scroll_cpu_s_in_1s_after", nullptr,
        "(the last screen's decodes)");
    row("  CPU s in the second after that", "scroll_cpu_s_in_2nd_s_after", nullptr, "idle (~0)");
    row("  no decode left, s after the last screen (-1: none within 2 s)", "scroll_idle_after_s", nullptr, "<= 1 s");
    row("  last screen shown after, s", "scroll_last_screen_s", nullptr, "");
    row("12 MP HEIC thumbnail decode, ms (peer: its CPU ms)", "heic_thumbnail_decode_ms", "heic_thumbnail_decode_cpu_ms",
        "");
    row("  the phone's HEIC", "phone_heic_thumbnail_decode_ms", "phone_heic_thumbnail_decode_cpu_ms", "");
    row("12 MP HEIC full-size decode, ms (peer: its CPU ms)", "heic_full_decode_ms", "heic_full_decode_cpu_ms", "");
    row("  the phone's HEIC", "phone_heic_full_decode_ms", "phone_heic_full_decode_cpu_ms", "");
    row("start-up to the first painted window, ms (peer: bare Qt window)", "startup_ms", "bare_window_ms",
        "<= 1.5x peer");
    row("  start-up ratio of each round", "startup_ratio", nullptr, "<= 1.5");
    row("  a bare window with a menu bar and a line of text, ms", "menu_and_text_window_ms", nullptr, "");
    row("  its ratio to the bare window", "menu_and_text_ratio", nullptr, "");
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc == 4 && QByteArray(argv[1]) == "--child") {
        const QString folder = QString::fromLocal8Bit(argv[3]);
        return QByteArray(argv[2]) == "scroll" ? scrollChild(folder) : screenfulChild(folder);
    }
    // Five interleaved rounds unless told otherwise.
    std::vector<char*> args(argv, argv + argc);
    std::string repetitions = "--benchmark_repetitions=5", interleave = "--benchmark_enable_random_interleaving=true";
    const bool told = std::any_of(args.begin() + 1, args.end(), [](const char* a) {
        return QByteArray(a).startsWith("--benchmark_repetitions");
    });
    if (!told) args.insert(args.begin() + 1, {repetitions.data(), interleave.data()});
    int count = int(args.size());
    benchmark::Initialize(&count, args.data());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    printTable();
    return 0;
}
