#include "runwindow.h"

#include <QApplication>
#include <QKeyEvent>
#include <QProgressBar>
#include <QScreen>
#include <QStyle>
#include <QStyleFactory>

namespace {

// Lets events run until the condition holds (false after the limit).
template <class F>
bool waitUntil(F condition, int limitMs = 20000) {
    QElapsedTimer clock;
    clock.start();
    while (!condition()) {
        if (clock.elapsed() > limitMs) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(1);
    }
    return true;
}

}  // namespace

// While the run goes on the shown line names the file its worker is on; the user may close the
// window with its title-bar button, and the next tick brings a new one that blocks nothing.
TEST_F(RunWindow, TheProgressWindowShowsTheRunAndMayBeClosedDuringIt) {
    QStringList photos;
    for (int i = 0; i < 4; ++i) photos << photo(QString("w/%1.jpg").arg(i));
    for (int i = 0; i < 4; ++i) stage(list(photos[i]), stagedFor(i));
    pauses::setScale(0.5);
    changeNow();
    EXPECT_EQ(progresswindow::instance().statustext->text(), "Updating Dates On Photos ...");
    ASSERT_TRUE(waitUntil([] { return progresswindow::instance().processinfo->text().startsWith("Processing "); }));
    EXPECT_TRUE(progresswindow::instance().theprogress->isVisible());
    EXPECT_FALSE(progresswindow::instance().theprogress1->isVisible());

    // Escape leaves it; the title-bar button closes it for good.
    progresswindow* first = &progresswindow::instance();
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(first, &escape);
    EXPECT_TRUE(first->isVisible());
    first->close();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(progresswindow::exists());
    ASSERT_TRUE(waitUntil([] { return progresswindow::exists(); }));
    EXPECT_TRUE(progresswindow::instance().isVisible());
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_TRUE(w->runactive());

    ASSERT_TRUE(waitForEnd());
    progresswindow& again = progresswindow::instance();
    EXPECT_EQ(again.statustext->text(), "All Done");
    EXPECT_TRUE(again.closebtn->isVisible());
    for (const QString& p : photos) EXPECT_EQ(modificationOf(p), stagedFor(int(photos.indexOf(p))).modification);

    // "Close" hides the window; the same one comes back for the next run.
    again.closebtn->click();
    EXPECT_FALSE(again.isVisible());
    EXPECT_EQ(&progresswindow::instance(), &again);
}

// The timer ends a run once: the notices' own event loops run no further tick.
TEST_F(RunWindow, TheEndStepsRunOncePerRun) {
    const QString gone = photo("o/gone.jpg");
    stage(list(gone), stagedFor(1));
    QFile::remove(gone);
    w->newoldpanel->setSelectedPanelIndex(1);
    w->enablebackup1->setValue(true);
    w->backupfolder1->setTextValue(path("bk"));
    bool timerOnInNotice = false;
    onMessage = [&] {
        timerOnInNotice = timerOnInNotice || w->Timer1->Enabled();
        // Time for several ticks inside the notice.
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < 350) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    };
    changeNow();
    ASSERT_TRUE(waitForEnd());
    EXPECT_FALSE(timerOnInNotice);
    // The photo was missing, so no copy was made: no notice names a backup folder.
    EXPECT_EQ(messages, (QStringList{"The Following Files Could Not Be Processed\n\n" + gone + " : file missing\n"}));
    EXPECT_EQ(progresswindow::instance().statustext->text(), "All Done");
}

// On a long run each tick moves a bar by one row of many, and the worker's line above it (which
// overlaps the bar's top edge) is redrawn at once: what the window shows must be the whole bar,
// filled over most of its height, under each style the desktop may give.
TEST_F(RunWindow, AHalfFullBarShowsFilledOnALongRun) {
    for (const QString& styleName : {QStringLiteral("Fusion"), QStringLiteral("Windows")}) {
        std::unique_ptr<QStyle> style(QStyleFactory::create(styleName));
        ASSERT_TRUE(style) << styleName.toStdString();
        progresswindow& progress = progresswindow::instance();
        for (QWidget* bar : progress.bars()) bar->setStyle(style.get());
        progress.Show();
        for (QProgressBar* bar : progress.bars()) {
            bar->setMaximum(74);
            bar->setValue(0);
            bar->show();
        }
        QApplication::processEvents();
        for (int value = 1; value <= 37; ++value) {
            for (QProgressBar* bar : progress.bars()) progress.showProgress(bar, value);
            for (Label* label : progress.workerLabels()) label->setText(QString("Processing %1.jpg").arg(value));
            progress.processinfo->repaint();
            QApplication::processEvents();
        }
        // What was drawn on the screen, not a fresh rendering.
        const QImage shown = QGuiApplication::primaryScreen()->grabWindow(progress.winId()).toImage();
        for (QProgressBar* bar : progress.bars()) {
            const QRect r = bar->geometry();
            const QImage empty = [&] {
                QProgressBar blank;
                blank.setStyle(style.get());
                blank.setTextVisible(false);
                blank.setRange(0, 74);
                blank.setValue(0);
                blank.resize(r.size());
                return blank.grab().toImage();
            }();
            // The rows where a column a quarter along differs from an empty bar: the fill.
            const int x = r.width() / 4;
            int filled = 0;
            for (int y = 0; y < r.height(); ++y)
                filled += shown.pixel(r.x() + x, r.y() + y) != empty.pixel(x, y);
            EXPECT_GE(filled, r.height() * 6 / 10) << styleName.toStdString() << " " << bar->objectName().toStdString();
        }
        for (QWidget* bar : progress.bars()) bar->setStyle(nullptr);
    }
}
