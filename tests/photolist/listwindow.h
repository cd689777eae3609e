#pragma once
// A main window for the photo-list tests, with the dialogs answered by the test.

#include "app/app.h"
#include "mainwindow/mainmodule.h"
#include "mainwindow/userdialogs.h"
#include "photolist/pauses.h"
#include "support/fixtures.h"
#include "support/loadwait.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

class ListWindow : public ::testing::Test {
protected:
    QTemporaryDir dir;
    std::unique_ptr<App> app;
    std::unique_ptr<mainmodule> w;
    QStringList messages;
    QStringList startFolders;                    // where each dialog started
    std::optional<QStringList> filesToPick;      // what the open panel hands back
    std::optional<QString> folderToPick;
    bool subFolders = false;
    std::vector<std::pair<int, QString>> paused;  // each pause (ms) with the counter text then

    void SetUp() override {
        fixtures::useHome(dir.filePath("home"));
        UserDialogs& d = userDialogs();
        d.pickFiles = [this](QWidget*, const QString& start) {
            startFolders << start;
            return filesToPick;
        };
        d.pickFolder = [this](QWidget*, const QString& start) {
            startFolders << start;
            return folderToPick;
        };
        d.askSubFolders = [this](QWidget*) { return subFolders; };
        d.message = [this](QWidget*, const QString& text) { messages << text; };
        app = std::make_unique<App>();
        w = std::make_unique<mainmodule>();
        w->open();
        w->clearlist();
        pauses::setPauseObserver([this](std::chrono::milliseconds ms) {
            paused.emplace_back(int(ms.count()), w->counter->text());
        });
    }
    void TearDown() override {
        pauses::setPauseObserver({});
        userDialogs() = qtUserDialogs();
        w.reset();
        app.reset();
    }

    QString path(const QString& relative) const { return dir.filePath(relative); }
    QString photo(const QString& relative, const QString& digitized = {}) {
        const QString p = path(relative);
        QDir().mkpath(QFileInfo(p).path());
        const bool made = relative.endsWith(".heic", Qt::CaseInsensitive) ? fixtures::makeHeic(p, digitized)
                          : digitized.isEmpty()                             ? fixtures::makeJpeg(p)
                                                                            : fixtures::makeJpegWithExif(p, {}, digitized);
        EXPECT_TRUE(made) << relative.toStdString();
        return p;
    }
    QStringList column(int c) const {
        QStringList cells;
        for (int r = 0; r < w->filelisting->RowCount(); ++r) cells << w->filelisting->CellTextAt(r, c);
        return cells;
    }
    std::vector<int> pauseLengths() const {
        std::vector<int> lengths;
        for (const auto& p : paused) lengths.push_back(p.first);
        return lengths;
    }
};
