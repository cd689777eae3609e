#pragma once
// Pictures decoded on worker threads for the GUI thread: the list's thumbnails and the
// single-photo preview. A decode no longer wanted is dropped before it starts, while it waits
// for room in the decode budget, and, where the decode asks, while it runs; what it then
// made is never handed on as its picture.

#include <QImage>
#include <atomic>
#include <functional>
#include <memory>

class QThreadPool;

// Whether a decode is still wanted: asked on its worker thread (under the decode budget's lock,
// so quick and taking no lock) and on the GUI thread.
using StillWanted = std::function<bool()>;

class PictureWorkers {
public:
    // Makes the picture on a worker thread; it may ask decodeWantedHere() as it goes and give up.
    using Decode = std::function<QImage()>;
    // Runs on the GUI thread once the decode has ended: `dropped` when it was not made because
    // it was no longer wanted (a null picture from a decode that gave up counts as dropped).
    using Done = std::function<void(const QImage& picture, bool dropped)>;

    // Lives as long as the program.
    explicit PictureWorkers(int threads);
    PictureWorkers(const PictureWorkers&) = delete;
    PictureWorkers& operator=(const PictureWorkers&) = delete;

    // Of the decodes waiting for a worker, those of a higher priority start first.
    void start(Decode decode, StillWanted wanted, Done done, int priority = 0);

    // Handles events until every decode has ended and its Done has run; false when time ran out.
    bool waitForDone(int milliseconds);

private:
    QThreadPool* pool_;
    std::shared_ptr<std::atomic<int>> pending_ = std::make_shared<std::atomic<int>>(0);
};
