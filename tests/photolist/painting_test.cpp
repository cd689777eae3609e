#include "listwindow.h"
#include "support/qtprint.h"

#include "photolist/celldelegate.h"
#include "photolist/pictures.h"
#include "photolist/thumbnailcache.h"
#include "platform/decodebudget.h"
#include "support/craftedpictures.h"
#include "support/pipeguard.h"

#include <QPainter>

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <atomic>
#include <ctime>
#include <thread>

namespace {

bool isBlue(QRgb c) { return qBlue(c) > 180 && qRed(c) < 80 && qGreen(c) < 80; }

// What the process's threads have run, all of them together.
double processCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

struct PaintCounter : QObject {
    int paints = 0;
    bool eventFilter(QObject*, QEvent* e) override {
        paints += e->type() == QEvent::Paint;
        return false;
    }
};

class Painting : public ListWindow {
protected:
    QString bluePhoto(const QString& name) {
        QImage image(160, 120, QImage::Format_RGB32);
        image.fill(Qt::blue);
        const QString p = path(name);
        EXPECT_TRUE(image.save(p, "JPEG", 95));
        EXPECT_TRUE(fixtures::runExiftool(p, {"-Orientation#=1"}));
        return p;
    }
    // The list's first row as drawn once its thumbnails have come in: the thumbnail column
    // starts at x 0.
    QImage drawnList() {
        w->filelisting->viewport()->grab();
        EXPECT_TRUE(waitForThumbnails());
        return w->filelisting->viewport()->grab().toImage();
    }
    static QImage settledThumbnail(const QString& path) {
        cachedThumbnail(path);
        EXPECT_TRUE(waitForThumbnails());
        return cachedThumbnail(path);
    }
    // Rows of copies of one blue photo, none of their thumbnails kept; after rows of copies of
    // the large photo when one is given.
    void loadCopies(int rows, const QString& large = {}, int largeRows = 0) {
        const QString first = bluePhoto("row000.jpg");
        QStringList photos;
        for (int i = 0; i < largeRows; ++i) {
            photos << path(QString("large%1.").arg(i, 3, 10, QChar('0')) + QFileInfo(large).suffix());
            ASSERT_TRUE(QFile::copy(large, photos.last()));
        }
        photos << first;
        for (int i = 1; i < rows; ++i) {
            photos << path(QString("row%1.jpg").arg(i, 3, 10, QChar('0')));
            ASSERT_TRUE(QFile::copy(first, photos.last()));
        }
        rows += largeRows;
        pauses::setScale(0);
        w->filelisting_DropObject(photos);
        ASSERT_TRUE(fixtures::waitForLoad(*w));
        pauses::setScale(1);
        ASSERT_EQ(w->filelisting->RowCount(), rows);
        ASSERT_TRUE(waitForThumbnails());
        clearThumbnailCache();
    }
    // The list scrolled to show the row at its top, painted, as a quick scroll shows it.
    void showAt(int row) {
        ListBox& list = *w->filelisting;
        list.scrollToItem(list.topLevelItem(row), QAbstractItemView::PositionAtTop);
        list.viewport()->grab();
        QApplication::processEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // With thumbnails on, the list scrolled from top to bottom four rows at a time, each screen
    // painted, as a quick scroll does.
    void scrollThrough() {
        showThumbnails();
        for (int row = 0; row < w->filelisting->RowCount(); row += 4) showAt(row);
        toBottom();
    }
    void showThumbnails() {
        w->loadpreviewcheck->setValue(true);
        w->show();
    }
    void toBottom() {
        w->filelisting->scrollToBottom();
        w->filelisting->viewport()->grab();
    }
    // A stand-in thumbnail decoder while it lives; whatever fails, no decode of it outlives it.
    struct SlowDecoder {
        ThumbnailDecoder original = thumbnailDecoder();
        explicit SlowDecoder(ThumbnailDecoder decoder) { thumbnailDecoder() = std::move(decoder); }
        ~SlowDecoder() {
            waitForThumbnails();
            thumbnailDecoder() = original;
        }
    };
};

}  // namespace

TEST_F(Painting, ThumbnailsAreDrawnWhileSwitchedOn) {
    const QString photo = bluePhoto("blue.jpg");
    w->filelisting_DropObject({photo, photo});
    ASSERT_TRUE(fixtures::waitForLoad(*w));
    w->show();
    const int rowHeight = w->filelisting->visualItemRect(w->filelisting->topLevelItem(0)).height();

    w->loadpreviewcheck->setValue(true);
    QImage drawn = drawnList();
    // 160 x 119 pixels are drawn 80 x 59.5 points wide at x 0, top-aligned.
    EXPECT_TRUE(isBlue(drawn.pixel(40, 20)));
    EXPECT_TRUE(isBlue(drawn.pixel(78, 57)));
    EXPECT_FALSE(isBlue(drawn.pixel(40, 61)));
    EXPECT_TRUE(isBlue(drawn.pixel(40, rowHeight + 20)));

    w->loadpreviewcheck->setValue(false);
    drawn = drawnList();
    EXPECT_FALSE(isBlue(drawn.pixel(40, 20)));

    // A photo gone after loading shows no thumbnail (also when its thumbnail was kept).
    w->loadpreviewcheck->setValue(true);
    ASSERT_TRUE(QFile::remove(photo));
    drawn = drawnList();
    EXPECT_FALSE(isBlue(drawn.pixel(40, 20)));
}

// Switching thumbnails on or off repaints the list at once, so the effect shows when switched.
TEST_F(Painting, TheThumbnailSwitchRepaintsTheList) {
    w->filelisting_DropObject({bluePhoto("switch.jpg")});
    ASSERT_TRUE(fixtures::waitForLoad(*w));
    w->show();
    QApplication::processEvents();
    PaintCounter counter;
    w->filelisting->viewport()->installEventFilter(&counter);
    for (bool on : {!w->loadpreviewcheck->Value(), w->loadpreviewcheck->Value()}) {
        counter.paints = 0;
        w->loadpreviewcheck->setValue(on);
        QApplication::processEvents();
        EXPECT_GT(counter.paints, 0) << on;
    }
    w->filelisting->viewport()->removeEventFilter(&counter);
}

TEST_F(Painting, SelectedRowsAreDrawnLargerInBoldItalic) {
    w->filelisting_DropObject({bluePhoto("text.jpg")});
    ASSERT_TRUE(fixtures::waitForLoad(*w));
    QImage canvas(300, 62, QImage::Format_RGB32);
    for (bool selected : {false, true}) {
        QPainter painter(&canvas);
        CellGraphics g{painter, 300, 62, selected, Qt::black};
        EXPECT_TRUE(w->filelisting_PaintCellText(g, 0, 15));
        EXPECT_EQ(painter.font().pixelSize(), selected ? 14 : 12);
        EXPECT_EQ(painter.font().bold(), selected);
        EXPECT_EQ(painter.font().italic(), selected);
    }
}

TEST_F(Painting, TheCacheReadsAPhotoAgainOnceItChanges) {
    const QString photo = bluePhoto("changing.jpg");
    const QImage first = settledThumbnail(photo);
    EXPECT_TRUE(isBlue(first.pixel(10, 10)));
    QImage red(200, 100, QImage::Format_RGB32);
    red.fill(Qt::red);
    ASSERT_TRUE(red.save(photo, "JPEG", 95));
    const QImage second = settledThumbnail(photo);
    EXPECT_EQ(qRed(second.pixel(10, 10)) > 180, true);
    EXPECT_NE(second.size(), first.size());
}

// A listed photo that became a pipe: painting, the thumbnail cache and selecting its row go
// on at once, without a picture.
TEST_F(Painting, APhotoThatBecameAPipeDoesNotStopTheWindow) {
    const QString photo = bluePhoto("was.jpg");
    w->filelisting_DropObject({photo});
    ASSERT_TRUE(fixtures::waitForLoad(*w));
    ASSERT_EQ(w->filelisting->RowCount(), 1);
    // A decode the load started while it was a photo is over before it becomes a pipe.
    ASSERT_TRUE(waitForThumbnails());
    ASSERT_TRUE(waitForPreviews());
    ASSERT_TRUE(QFile::remove(photo));
    PipeGuard guard(photo);
    ASSERT_TRUE(guard.made);
    w->loadpreviewcheck->setValue(true);
    w->show();
    QElapsedTimer clock;
    clock.start();
    const QImage drawn = drawnList();
    EXPECT_FALSE(isBlue(drawn.pixel(40, 20)));
    EXPECT_TRUE(settledThumbnail(photo).isNull());
    w->filelisting->setSelectedRowIndex(0);
    EXPECT_TRUE(w->imagepreview->Image().isNull());
    EXPECT_LT(clock.elapsed(), 1000);
}

// A thumbnail that has to be decoded from the picture never holds up painting: the list is
// painted at once without it, and the row is painted again by itself once it is ready.
TEST_F(Painting, ThumbnailsAreDecodedOffTheGuiThread) {
    QImage big(6000, 4000, QImage::Format_RGB32);
    big.fill(Qt::blue);
    const QString photo = path("big.jpg");
    ASSERT_TRUE(big.save(photo, "JPEG", 90));
    big = QImage();
    ASSERT_TRUE(fixtures::runExiftool(photo, {"-Orientation#=1"}));
    w->filelisting_DropObject({photo});
    ASSERT_TRUE(fixtures::waitForLoad(*w));
    w->loadpreviewcheck->setValue(true);
    w->show();
    QApplication::processEvents();

    PaintCounter counter;
    // A decode the first paints began may have ended by now: forgotten, the grab asks anew.
    clearThumbnailCache();
    QElapsedTimer clock;
    clock.start();
    const QImage first = w->filelisting->viewport()->grab().toImage();
    EXPECT_LT(clock.elapsed(), 1000);  // loose: the machine may be loaded; the colour tells
    EXPECT_FALSE(isBlue(first.pixel(40, 20)));

    w->filelisting->viewport()->installEventFilter(&counter);
    ASSERT_TRUE(waitForThumbnails());
    QApplication::processEvents();
    EXPECT_GT(counter.paints, 0);
    w->filelisting->viewport()->removeEventFilter(&counter);
    EXPECT_TRUE(isBlue(w->filelisting->viewport()->grab().toImage().pixel(40, 20)));
}

// A decode that waits for room in the decode budget while its row leaves the screen is dropped
// once the room is there: neither decoded nor kept as a failed read, so the row decodes anew
// when it is shown again.
TEST_F(Painting, ADecodeWaitingForRoomIsDroppedOnceItsRowLeft) {
    const QString photo = bluePhoto("waiting.jpg");
    clearThumbnailCache();
    static std::atomic<bool> shown;
    shown = true;
    int readies = 0;
    {
        const DecodeReservation taken(kThumbnailShareBytes, kThumbnailShareBytes);
        ASSERT_TRUE(taken.granted());
        EXPECT_TRUE(cachedThumbnail(photo, [&] { ++readies; }, [] { return shown.load(); }).isNull());
        std::this_thread::sleep_for(std::chrono::milliseconds(300));  // the decoder waits for room by now
        shown = false;
    }
    ASSERT_TRUE(waitForThumbnails());
    EXPECT_EQ(readies, 0);
    shown = true;
    const QImage thumbnail = settledThumbnail(photo);
    ASSERT_FALSE(thumbnail.isNull());
    EXPECT_TRUE(isBlue(thumbnail.pixel(40, 20)));
}

// Scrolling through many rows whose thumbnails decode slowly: the rows scrolled past are not
// decoded once they are off screen, so the decoders are idle soon after the last screen has
// its thumbnails; a row scrolled back to is asked for again and drawn.
TEST_F(Painting, ScrollingPastRowsDropsTheirDecodes) {
    loadCopies(200);
    static std::atomic<int> decoded;
    decoded = 0;
    const SlowDecoder slow([](const QString& photo) {
        ++decoded;
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        return loadpicturefast(photo);
    });
    scrollThrough();
    ListBox& list = *w->filelisting;
    const int onScreen = list.viewport()->height() / list.RowHeight() + 2;
    QElapsedTimer clock;
    clock.start();
    EXPECT_TRUE(waitForThumbnails());
    // The last screen's own decodes, four at a time, and the few under way when it came.
    EXPECT_LT(clock.elapsed(), (onScreen / 4 + 2) * 150 + 1000);
    EXPECT_LT(decoded.load(), 200 / 3);
    QApplication::processEvents();
    const QRect last = list.visualItemRect(list.topLevelItem(199));
    EXPECT_TRUE(isBlue(list.viewport()->grab().toImage().pixel(40, last.top() + 20))) << last.top();

    list.scrollToTop();
    EXPECT_TRUE(isBlue(drawnList().pixel(40, 20)));
}

// A screen of phone grids (84 megapixels, no stored thumbnail) left for the bottom of the list,
// where only small photos are, while a grid's decode is under way: it stops at once, and the
// machine is about idle in the second after.
TEST_F(Painting, RowsScrolledAwayStopTakingTime) {
    const QString grid = path("grid.heic");
    ASSERT_TRUE(fixtures::makeTiledHeic(grid, QSize(20, 16), {}, QSize(512, 512)));
    QElapsedTimer clock;
    clock.start();
    const double before = processCpuSeconds();
    ASSERT_FALSE(loadpicturefast(grid).isNull());
    const double decodeCost = processCpuSeconds() - before;
    const qint64 decodeTime = clock.elapsed();
    loadCopies(40, grid, 12);
    showThumbnails();
    showAt(0);
    std::this_thread::sleep_for(std::chrono::milliseconds(decodeTime / 3));
    toBottom();
    QApplication::processEvents();
    const double left = processCpuSeconds();
    clock.restart();
    while (clock.elapsed() < 1000) {
        QApplication::processEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    const double spent = processCpuSeconds() - left;
    EXPECT_LT(spent, decodeCost / 4) << "CPU seconds in the second after; a grid's thumbnail takes " << decodeCost;
    ListBox& list = *w->filelisting;
    const QRect last = list.visualItemRect(list.topLevelItem(list.RowCount() - 1));
    EXPECT_TRUE(isBlue(drawnList().pixel(40, last.top() + 20))) << last.top();
}

// A decode already under way when its row leaves the screen is told so and may stop: a decoder
// that asks gives up at once, nothing of it is kept, and the row decodes anew once it is back.
TEST_F(Painting, ADecodeUnderWayStopsOnceItsRowLeft) {
    loadCopies(200);
    static std::atomic<int> finished, stopped;
    finished = stopped = 0;
    const SlowDecoder slow([](const QString& photo) {
        // Asked as the real decoders ask it.
        const auto shown = decodeWantedHere();
        for (int step = 0; step < 60; ++step) {
            if (shown && !shown()) {
                ++stopped;
                return QImage();
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        ++finished;
        return loadpicturefast(photo);
    });
    scrollThrough();
    ListBox& list = *w->filelisting;
    const int onScreen = list.viewport()->height() / list.RowHeight() + 2;
    EXPECT_TRUE(waitForThumbnails());
    EXPECT_GT(stopped.load(), 0) << finished << " finished";
    // The last screen's rows, and no more.
    EXPECT_LE(finished.load(), onScreen);
    list.scrollToTop();
    EXPECT_TRUE(isBlue(drawnList().pixel(40, 20)));
}
