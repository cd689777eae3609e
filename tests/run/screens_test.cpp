#include "runwindow.h"

#include "mainwindow/userdialogs.h"

#include <QApplication>
#include <QMessageBox>
#include <QScreen>
#include <QTimer>

// Pictures of a run as the user watches it: the progress window with four workers, then the two
// end notices; run on demand with --gtest_also_run_disabled_tests and TARVOLEN_SHOTS_DIR set, on a
// real display.
TEST_F(RunWindow, DISABLED_GrabARun) {
    const QString shots = qEnvironmentVariable("TARVOLEN_SHOTS_DIR", QDir::tempPath());
    const auto grab = [&](const QString& name) {
        QApplication::processEvents();
        QGuiApplication::primaryScreen()->grabWindow(0).save(shots + "/" + name + ".png");
    };
    QStringList photos;
    for (int i = 0; i < 12; ++i) {
        const QString p = path(QString("Holiday 2023/IMG_%1.JPG").arg(4120 + i));
        QDir().mkpath(QFileInfo(p).path());
        ASSERT_TRUE(fixtures::makeRichJpeg(p));
        photos << p;
    }
    photos << photo("Holiday 2023/IMG_4140.HEIC");
    for (int i = 0; i < photos.size(); ++i) stage(list(photos[i]), stagedFor(i));
    QFile::remove(photos[5]);  // gone since it was loaded
    w->resize(1100, 760);
    w->newoldpanel->setSelectedPanelIndex(1);
    w->enablebackup1->setValue(true);
    w->backupfolder1->setTextValue(path("Backup") + "/");
    w->domultithread->setValue(true);
    userDialogs().message = qtUserDialogs().message;
    pauses::setScale(1);

    int notices = 0;
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            grab(QString("run-notice-%1").arg(++notices));
            box->accept();
        }
    });
    answer.start(700);
    QTimer::singleShot(1300, [&] {
        grab("run-progress-1");
    });
    QTimer::singleShot(2600, [&] { grab("run-progress-2"); });
    w->updatecounter();
    changeNow();
    ASSERT_TRUE(waitForEnd());
    grab("run-end");
    EXPECT_EQ(notices, 2);
}
