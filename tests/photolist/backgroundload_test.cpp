// Loads run off the GUI thread: the window answers throughout, and the list ends as a load on
// the spot would have made it.

#include "listwindow.h"
#include "support/qtprint.h"

#include "app/commands.h"
#include "photolist/folderwalk.h"
#include "photolist/photorow.h"
#include "photolist/pictures.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTimer>
#include <algorithm>

namespace {

class BackgroundLoad : public ListWindow {
protected:
    QStringList top, sub;  // the photos, by folder, in name order

    // 200 photos in "big", 100 in "big/sub", mixed JPEGs with and without EXIF and HEICs, with a
    // few files the loaders skip among them.
    void makeFolders() {
        const QString withExif = photo("src/exif.jpg", "2019:07:04 18:22:10"), plain = photo("src/plain.jpg"),
                      heic = photo("src/phone.heic", "2021:01:02 03:04:05");
        QDir().mkpath(path("big/sub"));
        // Even numbers above, odd ones below: the sort interleaves the two folders.
        const auto copies = [&](const QString& folder, int count, int odd, QStringList& into) {
            for (int i = 0; i < count; ++i) {
                const QString& source = i % 3 == 0 ? withExif : i % 3 == 1 ? plain : heic;
                const QString name =
                    QString("IMG_%1.%2").arg(2 * i + odd, 4, 10, QChar('0')).arg(QFileInfo(source).suffix());
                ASSERT_TRUE(QFile::copy(source, path(folder + "/" + name)));
                into << path(folder + "/" + name);
            }
        };
        copies("big", 200, 0, top);
        copies("big/sub", 100, 1, sub);
        ASSERT_TRUE(fixtures::makeTextFile(path("big/IMG_0050b.jpg")));  // refused: no picture
        ASSERT_TRUE(fixtures::makeTextFile(path("big/notes.txt")));
    }

    // The rows of the paths built on the spot, in the given order.
    static std::vector<QStringList> directRows(const QStringList& paths) {
        std::vector<QStringList> rows;
        for (const QString& p : paths)
            if (isvaslidjpg(p))
                if (const auto row = readPhotoRow(QFileInfo(p).fileName(), p)) rows.emplace_back(row->begin(), row->end());
        return rows;
    }
    // The photos of a folder in the walk's order, as the walk itself gives them.
    static QStringList walkOrder(const QString& folder, bool subFolders) {
        QStringList paths;
        FolderWalk walk;
        walk.addPhoto = [&](const QString& p, const QString&) {
            paths << p;
            return true;
        };
        walk.refreshCounter = [] {};
        walkFolder(folder, subFolders, walk);
        return paths;
    }
    std::vector<QStringList> listRows() const {
        std::vector<QStringList> rows;
        for (int r = 0; r < w->filelisting->RowCount(); ++r) {
            QStringList cells;
            for (int c = 0; c < kPhotoRowCells; ++c) cells << w->filelisting->CellTextAt(r, c);
            rows.push_back(cells);
        }
        return rows;
    }

    struct Watched {
        qint64 longestGap = 0;
        QStringList counters;  // the counter's texts as the ticks saw them, each once
    };
    // Starts the load and runs the event loop until it has ended, timing the gaps between the
    // ticks of a 10 ms timer, as a window's paints and input would wait.
    Watched watch(const std::function<void()>& load) {
        Watched seen;
        QElapsedTimer clock;
        QTimer ticker;
        ticker.setInterval(10);
        qint64 last = -1;
        QObject::connect(&ticker, &QTimer::timeout, [&] {
            const qint64 now = clock.elapsed();
            if (last >= 0) seen.longestGap = std::max(seen.longestGap, now - last);
            last = now;
            if (seen.counters.isEmpty() || seen.counters.last() != w->counter->text()) seen.counters << w->counter->text();
        });
        clock.start();
        ticker.start();
        while (last < 0) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        load();
        EXPECT_TRUE(fixtures::waitForLoad(*w));
        QCoreApplication::processEvents();
        return seen;
    }
};

}  // namespace

TEST_F(BackgroundLoad, EachLoaderKeepsTheWindowAnsweringAndGivesTheListOfADirectLoad) {
    makeFolders();
    w->resize(1000, 700);
    w->show();
    QStringList picked = top.mid(0, 150);
    std::reverse(picked.begin(), picked.end());
    picked << path("big/notes.txt") << top.first();  // skipped, then a photo picked twice

    struct Case {
        const char* name;
        std::function<void()> load;
        QStringList order;  // the photos in the order the list holds them afterwards
    };
    const QStringList all = [&] {
        QStringList a = top + sub;
        std::sort(a.begin(), a.end(), [](const QString& x, const QString& y) {
            return QFileInfo(x).fileName() < QFileInfo(y).fileName();
        });
        return a;
    }();
    const Case cases[] = {
        {"folder with sub-folders", [&] { folderToPick = path("big"); subFolders = true; w->loadfolders(); }, all},
        {"folder alone", [&] { folderToPick = path("big"); subFolders = false; w->loadfolders(); }, top},
        {"open panel", [&] { filesToPick = picked; w->loadfiles(); }, picked},
        {"drop", [&] { w->filelisting_DropObject({path("big"), sub.first()}); },
         walkOrder(path("big"), true) + QStringList{sub.first()}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        w->clearlist();
        const Watched seen = watch(c.load);
        EXPECT_LT(seen.longestGap, 100);
        EXPECT_GE(seen.counters.size(), 3) << seen.counters.join(", ").toStdString();  // the counter moved
        const auto expected = directRows(c.order);
        EXPECT_EQ(listRows().size(), expected.size());
        EXPECT_TRUE(listRows() == expected);
        EXPECT_EQ(w->counter->text(), counterText(qsizetype(expected.size())));
        EXPECT_TRUE(w->processinfo->text().isEmpty());
        EXPECT_TRUE(w->filelisting->isEnabled());
        EXPECT_FALSE(w->ProgressWheel1->isVisibleTo(w.get()));
    }
    EXPECT_EQ(app->currentpath, sub.first());
}

// Clear List stops a running load: nothing of it comes in afterwards, and the next load is whole.
TEST_F(BackgroundLoad, ClearingDuringALoadStopsIt) {
    makeFolders();
    folderToPick = path("big");
    subFolders = true;
    w->loadfolders();
    QElapsedTimer clock;
    clock.start();
    while (w->filelisting->RowCount() < 20 && clock.elapsed() < 60000) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    ASSERT_TRUE(w->loading());

    w->clearlist();
    EXPECT_FALSE(w->loading());
    EXPECT_FALSE(w->ProgressWheel1->isVisibleTo(w.get()));
    clock.restart();
    while (clock.elapsed() < 300) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_EQ(w->filelisting->RowCount(), 0);
    EXPECT_EQ(w->counter->text(), "0 Photos");

    w->filelisting_DropObject({top[0], top[1]});
    ASSERT_TRUE(fixtures::waitForLoad(*w));
    EXPECT_EQ(column(4), (QStringList{top[0], top[1]}));
    EXPECT_EQ(w->counter->text(), "2 Photos");
}

// A load asked for while one runs waits for it; Change Now does not start until the list is whole.
TEST_F(BackgroundLoad, ASecondLoadWaitsAndChangeNowIsRefusedMeanwhile) {
    makeFolders();
    folderToPick = path("big");
    subFolders = false;
    w->loadfolders();
    filesToPick = QStringList{sub[0], sub[1]};
    w->loadfiles();
    ASSERT_TRUE(w->loading());

    EXPECT_TRUE(runCommand(*w, CommandSource::Toolbar, Command::ChangeNow));
    EXPECT_FALSE(w->isrunning);
    EXPECT_FALSE(w->runactive());

    ASSERT_TRUE(fixtures::waitForLoad(*w));
    // The folder's photos sorted by name, then the picked ones after them, unsorted.
    EXPECT_EQ(column(4), (top + QStringList{sub[0], sub[1]}));
    EXPECT_EQ(w->counter->text(), "202 Photos");
    EXPECT_EQ(app->currentpath, QFileInfo(sub[0]).path());
}
