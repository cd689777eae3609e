#include "dateengine/photolock.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <atomic>
#include <chrono>
#include <thread>

// A run holds a photo's lock across its writes and each writer takes it again on the same
// thread; another thread reaching the photo by another name waits until all are released.
TEST(PhotoWriteLock, TheHolderMayTakeItAgainAnotherNameOfTheFileWaits) {
    QTemporaryDir dir;
    const QString photo = dir.filePath("a.jpg");
    QFile f(photo);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    ASSERT_TRUE(QFile::link(photo, dir.filePath("link.jpg")));

    std::atomic<bool> entered{false};
    std::thread other;
    {
        const PhotoWriteLock run(photo);
        {
            const PhotoWriteLock writer(dir.filePath("./a.jpg"));  // would hang if not re-entrant
        }
        other = std::thread([&] {
            const PhotoWriteLock second(dir.filePath("link.jpg"));
            entered = true;
        });
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        EXPECT_FALSE(entered) << "released by the inner lock's end";
    }
    other.join();
    EXPECT_TRUE(entered);
}
