#include "photolist/photoloader.h"

#include "mainwindow/pauses.h"

#include <QElapsedTimer>
#include <QMetaObject>
#include <QtGlobal>
#include <exception>

void LoadWork::post(std::function<void()> step) { loader.post(stop, std::move(step)); }

void LoadWork::pause(std::chrono::milliseconds length) {
    post([length] { pauses::announce(length); });
    pauses::pause(length, stop);
}

PhotoLoader::PhotoLoader(QObject* parent)
    : QObject(parent), worker([this](const std::stop_token& quit) { workerLoop(quit); }) {}

PhotoLoader::~PhotoLoader() {
    std::lock_guard lock(mutex);
    activeStop.request_stop();
    for (Running& r : work) r.stop.request_stop();
    work.clear();
    steps.clear();
}
// The worker (a jthread, the last member) is asked to end and joined here, before the rest goes.

void PhotoLoader::start(LoadJob job) {
    waiting.push_back(std::move(job));
    if (!active) startNext();
}

void PhotoLoader::startNext() {
    if (waiting.empty()) return;
    LoadJob job = std::move(waiting.front());
    waiting.pop_front();
    active = true;
    activeEnd = std::move(job.end);
    activeStop = std::stop_source();
    if (job.begin) job.begin();
    std::lock_guard lock(mutex);
    work.push_back({std::move(job.work), activeStop, QLocale::system()});
    workAvailable.notify_one();
}

void PhotoLoader::finish() {
    active = false;
    if (auto end = std::exchange(activeEnd, {})) end();
    if (!active) startNext();
}

void PhotoLoader::stop() {
    waiting.clear();
    if (!active) return;
    {
        std::lock_guard lock(mutex);
        activeStop.request_stop();
        steps.clear();
    }
    finish();
}

void PhotoLoader::post(const std::stop_token& stop, std::function<void()> step) {
    std::lock_guard lock(mutex);
    if (stop.stop_requested()) return;  // checked under the lock stop() takes: nothing slips in after it
    steps.push_back(std::move(step));
    if (std::exchange(drainPosted, true)) return;
    QMetaObject::invokeMethod(this, [this] { drain(); }, Qt::QueuedConnection);
}

// Runs the steps handed so far for one slice; what is left waits behind the events that came
// in meanwhile (paints, input), which the event loop handles before it calls again.
void PhotoLoader::drain() {
    if (draining) return;  // a step ran an event loop of its own: the outer call goes on after it
    draining = true;
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        std::function<void()> step;
        {
            std::lock_guard lock(mutex);
            if (steps.empty()) {
                drainPosted = false;
                break;
            }
            if (clock.elapsed() >= slice.count()) {
                QMetaObject::invokeMethod(this, [this] { drain(); }, Qt::QueuedConnection);
                break;
            }
            step = std::move(steps.front());
            steps.pop_front();
        }
        step();
    }
    draining = false;
}

void PhotoLoader::workerLoop(const std::stop_token& quit) {
    for (;;) {
        Running next;
        {
            std::unique_lock lock(mutex);
            if (!workAvailable.wait(lock, quit, [this] { return !work.empty(); })) return;
            next = std::move(work.front());
            work.pop_front();
        }
        const std::stop_token stop = next.stop.get_token();
        LoadWork handle(*this, stop, next.locale);
        try {
            next.work(handle);
        } catch (const std::exception& e) {
            qWarning("loading ended by an error: %s", e.what());  // the rows so far stay, the load ends
        }
        // The end step comes after every step the work handed; a stopped load has had its end.
        post(stop, [this, stop] {
            if (!stop.stop_requested()) finish();
        });
    }
}
