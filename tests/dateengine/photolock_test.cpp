#include "dateengine/photolock.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <unistd.h>

// A run holds a photo's lock across its writes and each writer takes it again on the same
// thread; another thread reaching the photo by another name (a link to it, or a second hard link
// in another folder) waits until all are released.
TEST(PhotoWriteLock, TheHolderMayTakeItAgainAnotherNameOfTheFileWaits) {
    QTemporaryDir dir;
    const QString photo = dir.filePath("a.jpg");
    QFile f(photo);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    ASSERT_TRUE(QFile::link(photo, dir.filePath("link.jpg")));
    ASSERT_TRUE(QDir().mkpath(dir.filePath("other")));
    ASSERT_EQ(::link(QFile::encodeName(photo).constData(), QFile::encodeName(dir.filePath("other/a.jpg")).constData()), 0);

    for (const char* otherName : {"link.jpg", "other/a.jpg"}) {
        SCOPED_TRACE(otherName);
        std::atomic<bool> entered{false};
        std::thread other;
        {
            const PhotoWriteLock run(photo);
            {
                const PhotoWriteLock writer(dir.filePath("./a.jpg"));  // would hang if not re-entrant
            }
            other = std::thread([&] {
                const PhotoWriteLock second(dir.filePath(otherName));
                entered = true;
            });
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            EXPECT_FALSE(entered) << "released by the inner lock's end";
        }
        other.join();
        EXPECT_TRUE(entered);
    }
}

// A write begun on one thread and handed to another: the new holder may take the lock again,
// and the thread that began it now waits like any other until it is released.
TEST(PhotoWriteLock, AMovedLockIsTheNewThreadsToTakeAgain) {
    QTemporaryDir dir;
    const QString photo = dir.filePath("a.jpg");
    std::atomic<bool> beganAgain{false}, moved{false};
    auto begun = std::make_unique<PhotoWriteLock>(photo, std::try_to_lock);
    ASSERT_TRUE(begun->owns());
    std::thread worker([&] {
        begun->moveToThisThread();
        moved = true;
        { const PhotoWriteLock writer(photo); }  // would hang if still the first thread's
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        EXPECT_FALSE(beganAgain) << "the first thread took the photo while the worker held it";
        begun.reset();
    });
    while (!moved) std::this_thread::yield();
    { const PhotoWriteLock again(photo); beganAgain = true; }
    worker.join();
    EXPECT_TRUE(beganAgain);
}
