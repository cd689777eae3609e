#pragma once
// A main window for the photo-list tests: an empty list, each pause recorded.

#include "mainwindow/pauses.h"
#include "photolist/preview.h"
#include "photolist/thumbnailcache.h"
#include "support/windowtest.h"

#include <utility>
#include <vector>

class ListWindow : public WindowTest {
protected:
    std::vector<std::pair<int, QString>> paused;  // each pause (ms) with the counter text then

    void SetUp() override {
        WindowTest::SetUp();
        w->clearlist();
        pauses::setPauseObserver([this](std::chrono::milliseconds ms) {
            paused.emplace_back(int(ms.count()), w->counter->text());
        });
    }
    void TearDown() override {
        // No decode outlives the photos it reads, nor the program's end.
        EXPECT_TRUE(waitForPreviews());
        EXPECT_TRUE(waitForThumbnails());
        pauses::setPauseObserver({});
        WindowTest::TearDown();
    }

    std::vector<int> pauseLengths() const {
        std::vector<int> lengths;
        for (const auto& p : paused) lengths.push_back(p.first);
        return lengths;
    }
};
