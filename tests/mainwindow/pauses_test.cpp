#include "mainwindow/pauses.h"

#include <gtest/gtest.h>
#include <chrono>
#include <thread>

// A pause counted from an earlier moment sleeps only what is left of it, scaled like any pause;
// one already over returns at once. (Added on top instead, each would take 60-150 ms longer.)
TEST(Pauses, APauseCountedFromEarlierSleepsWhatIsLeft) {
    using namespace std::chrono;
    const auto elapsedMs = [](steady_clock::time_point from) {
        return duration_cast<milliseconds>(steady_clock::now() - from).count();
    };
    struct Case {
        double scale;
        milliseconds workedBefore, length;
        long least, most;
    };
    for (const Case c : {Case{1, 150ms, 200ms, 200, 280}, Case{1, 120ms, 100ms, 120, 200}, Case{0.5, 80ms, 200ms, 100, 160}}) {
        SCOPED_TRACE(testing::Message() << c.scale << " " << c.workedBefore.count() << " " << c.length.count());
        pauses::setScale(c.scale);
        const auto since = steady_clock::now();
        std::this_thread::sleep_for(c.workedBefore);
        pauses::pause(since, c.length);
        EXPECT_GE(elapsedMs(since), c.least);
        EXPECT_LT(elapsedMs(since), c.most);
    }
    pauses::setScale(1);
}
