/*
 * Checks two start-up helpers: opening a shared library at run time and postponing work until a
 * window has been painted. The library tests want either the whole set of functions or none. The
 * paint tests hold work on a window, queue lambdas that write to locals of the test, then turn the
 * event loop by hand, since the held work is released while events are processed.
 */
#include "platform/afterfirstpaint.h"
#include "platform/latelibrary.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QWidget>
#include <gtest/gtest.h>
#include <zlib.h>

namespace {
// Each name listed here becomes callable through the ZlibApi pointer, as z->crc32 is below.
#define ZLIB_FUNCTIONS(X) X(zlibVersion) X(crc32)
LATE_LIBRARY_TABLE(ZlibApi, "libz.so.1", ZLIB_FUNCTIONS);
}  // namespace

TEST(LateLibrary, AllOrNothing) {
    // Starting from a non-null value makes the null checks prove that the failed call cleared the
    // pointer.
    void* version = reinterpret_cast<void*>(1);
    void* missing = reinterpret_cast<void*>(1);
    EXPECT_FALSE(openLateLibrary("libtarvolen-no-such-library.so.1", {{"zlibVersion", &version}}));
    EXPECT_EQ(version, nullptr);
    // One function the library lacks: none is handed out.
    version = missing = reinterpret_cast<void*>(1);
    // zlibVersion can be found by itself, so its null shows that one missing name withdraws the
    // others.
    EXPECT_FALSE(openLateLibrary("libz.so.1", {{"zlibVersion", &version}, {"curl_easy_init", &missing}}));
    EXPECT_EQ(version, nullptr);
    EXPECT_EQ(missing, nullptr);

    const ZlibApi* z = ZlibApi::get();
    ASSERT_NE(z, nullptr);
    // Only the first character is compared, so a library of another minor version than the header
    // still passes.
    EXPECT_EQ(z->zlibVersion()[0], ZLIB_VERSION[0]);
    EXPECT_EQ(z->crc32(0, reinterpret_cast<const Bytef*>("abc"), 3), 0x352441c2u);
    EXPECT_EQ(ZlibApi::get(), z);  // loaded once
}

namespace {
template <class Pred>
bool spinUntil(Pred pred, int ms) {
    QElapsedTimer t;
    t.start();
    while (!pred() && t.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    // Asked once more, so a condition met during the last round of events still counts after the
    // time is up.
    return pred();
}
}  // namespace

TEST(AfterFirstPaint, HeldWorkRunsInOrderOnceTheWindowHasBeenPainted) {
    std::vector<int> ran;
    afterFirstPaint([&] { ran.push_back(0); });  // nothing held: at once
    EXPECT_EQ(ran, std::vector<int>{0});

    QWidget window;
    window.resize(200, 100);
    // The 20 second limit is longer than the waits below, so only the painting can release the
    // work in time.
    holdUntilFirstPaint(window, std::chrono::seconds(20));
    afterFirstPaint([&] { ran.push_back(1); });
    afterFirstPaint([&] { ran.push_back(2); });
    // The condition is never true, so this just runs the event loop for 100 ms.
    spinUntil([] { return false; }, 100);
    EXPECT_EQ(ran, std::vector<int>{0});  // not shown, not painted

    window.show();
    EXPECT_TRUE(spinUntil([&] { return ran.size() == 3; }, 10000));
    EXPECT_EQ(ran, (std::vector<int>{0, 1, 2}));
    afterFirstPaint([&] { ran.push_back(3); });
    EXPECT_EQ(ran.size(), 4u);
}

TEST(AfterFirstPaint, AWindowNeverPaintedHoldsTheWorkNoLongerThanTold) {
    bool ran = false;
    {
        QWidget window;
        holdUntilFirstPaint(window, std::chrono::milliseconds(100));
        afterFirstPaint([&] { ran = true; });
    }  // gone before it was ever shown
    // Destroying the window does not run the work; the 100 ms limit does, once events are
    // processed again.
    EXPECT_FALSE(ran);
    EXPECT_TRUE(spinUntil([&] { return ran; }, 5000));
}
