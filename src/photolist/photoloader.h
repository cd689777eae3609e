#pragma once
// Runs the loaders' work off the GUI thread. A load's photo checks, date reads and pauses run
// on one worker thread; what it does to the window it hands back as steps, which the GUI thread
// runs in the order they were handed, a short slice at a time, so the window keeps painting and
// answering throughout. Loads run one after the other: one asked for while another works waits
// for it.

#include <QLocale>
#include <QObject>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <stop_token>
#include <thread>

class PhotoLoader;

// The worker's side of one load.
class LoadWork {
public:
    LoadWork(PhotoLoader& loader, std::stop_token stop, QLocale locale)
        : loader(loader), stop(std::move(stop)), gui(std::move(locale)) {}
    // Runs the step on the GUI thread after the steps handed before it; dropped when the load
    // is stopped first.
    void post(std::function<void()> step);
    // A pause of the load: announced on the GUI thread in its place among the steps, slept here.
    void pause(std::chrono::milliseconds length);
    // The load was stopped: the work ends at its next check.
    bool stopped() const { return stop.stop_requested(); }
    // The user's locale as the GUI thread had it when the load started, for the texts made here.
    const QLocale& locale() const { return gui; }

private:
    PhotoLoader& loader;
    std::stop_token stop;
    QLocale gui;
};

struct LoadJob {
    std::function<void()> begin;            // GUI thread, when the load starts
    std::function<void(LoadWork&)> work;    // worker thread
    std::function<void()> end;              // GUI thread, after the work's last step, or when stopped
};

class PhotoLoader : public QObject {
public:
    explicit PhotoLoader(QObject* parent = nullptr);
    ~PhotoLoader() override;  // stops the load without its end step and ends the worker

    // Starts the load, or queues it behind the one that runs.
    void start(LoadJob job);
    // A load runs or waits.
    bool busy() const { return active || !waiting.empty(); }
    // Stops the running load: its work ends at its next check, its steps not yet run are
    // dropped and its end step runs now. Waiting loads are dropped.
    void stop();

    // The longest the GUI thread spends on steps before it lets other events in.
    static constexpr auto slice = std::chrono::milliseconds(8);

private:
    friend class LoadWork;
    struct Running {
        std::function<void(LoadWork&)> work;
        std::stop_source stop;
        QLocale locale;
    };
    void startNext();
    void finish();
    void post(const std::stop_token& stop, std::function<void()> step);  // worker thread
    void drain();                                                          // GUI thread
    void workerLoop(const std::stop_token& quit);

    // GUI thread only.
    std::deque<LoadJob> waiting;
    bool active = false;
    bool draining = false;
    std::function<void()> activeEnd;
    std::stop_source activeStop;

    // Shared with the worker.
    std::mutex mutex;
    std::condition_variable_any workAvailable;
    std::deque<Running> work;                  // handed to the worker, not yet taken
    std::deque<std::function<void()>> steps;   // handed to the GUI thread, not yet run
    bool drainPosted = false;

    std::jthread worker;  // last: it ends before the members it uses
};
