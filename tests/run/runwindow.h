#pragma once
// A main window for the run tests: photos listed with staged dates, the notices recorded, the
// pauses scaled to nothing unless a test asks for them.

#include "app/app.h"
#include "dateengine/datereading.h"
#include "mainwindow/mainmodule.h"
#include "mainwindow/photorow.h"
#include "platform/filetimes.h"
#include "platform/paths.h"
#include "run/progresswindow.h"
#include "run/rundialogs.h"
#include "run/runpauses.h"
#include "support/fixtures.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>
#include <memory>

// Staged dates for one photo, as stored date texts.
struct Staged {
    QString creation, modification, exif;
};

class RunWindow : public ::testing::Test {
protected:
    QTemporaryDir dir;
    std::unique_ptr<App> app;
    std::unique_ptr<mainmodule> w;
    QStringList messages;
    std::function<void()> onMessage;  // runs inside a notice, as the user would look at it

    void SetUp() override {
        fixtures::useHome(dir.filePath("home"));
        runpauses::setScale(0);
        runDialogs().message = [this](QWidget*, const QString& text) {
            messages << text;
            if (onMessage) onMessage();
        };
        app = std::make_unique<App>();
        w = std::make_unique<mainmodule>();
        w->open();
        w->Timer1->setEnabled(false);
        w->clearlist();
    }
    void TearDown() override {
        waitForEnd();
        w.reset();
        app.reset();
        runDialogs() = qtRunDialogs();
        runpauses::setScale(1);
        setResourcesFolderOverride({});
    }

    QString path(const QString& relative) const { return dir.filePath(relative); }

    // A JPEG with an EXIF date, or a HEIC made from one.
    QString photo(const QString& relative, const QString& exif = "2015:03:04 05:06:07") {
        const QString p = path(relative);
        QDir().mkpath(QFileInfo(p).path());
        bool made = false;
        if (relative.endsWith(".heic", Qt::CaseInsensitive)) {
            const QString jpeg = p + ".source.jpg";
            made = fixtures::makeJpegWithExif(jpeg, exif, exif) && fixtures::makeHeicFromJpeg(p, jpeg);
            QFile::remove(jpeg);
        } else {
            made = fixtures::makeJpegWithExif(p, exif, exif);
        }
        EXPECT_TRUE(made) << relative.toStdString();
        return p;
    }

    // Lists the photo as the loader would.
    int list(const QString& p) {
        const auto row = readPhotoRow(QFileInfo(p).fileName(), p);
        EXPECT_TRUE(row.has_value()) << p.toStdString();
        if (!row) return -1;
        w->filelisting->AddRow(QStringList(row->begin(), row->end()));
        return w->filelisting->RowCount() - 1;
    }
    void stage(int row, const Staged& s) {
        w->filelisting->setCellTextAt(row, 5, s.creation);
        w->filelisting->setCellTextAt(row, 6, s.modification);
        w->filelisting->setCellTextAt(row, 7, s.exif);
    }

    // What Change Now does before it hands over to precheck.
    void changeNow() {
        w->isrunning = true;
        w->isdirty = false;
        w->faillist.set({});
        w->listoffolder.clear();
        w->ProgressWheel1->setVisible(true);
        progresswindow::instance().statustext->setText("Starting Date Changing Engine ...");
        progresswindow::instance().Show();
        w->precheck();
    }

    // Lets the timer tick until no run works (false after the limit).
    bool waitForEnd(int limitMs = 120000) {
        if (!w) return true;
        QElapsedTimer clock;
        clock.start();
        while (w->runactive()) {
            if (clock.elapsed() > limitMs) return false;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            QThread::msleep(2);
        }
        QCoreApplication::processEvents();
        return true;
    }

    static QString exifOf(const QString& p) {
        return fixtures::exiftoolTag(p, "EXIF:DateTimeOriginal").value_or(QString());
    }
    static QString modificationOf(const QString& p) {
        const auto d = fileModificationDate(p);
        return d ? d->sqlDateTime() : QString();
    }
    static QString creationOf(const QString& p) {
        const auto d = fileCreationDate(p);
        return d ? d->sqlDateTime() : QString();
    }
    static QByteArray bytesOf(const QString& p) {
        QFile f(p);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
};

// The staged texts of row i of a run, all different from any fixture's.
inline Staged stagedFor(int i) {
    const QString day = QString("2011-02-%1").arg(i % 28 + 1, 2, 10, QChar('0'));
    return {day + " 08:00:00", day + " 09:30:00", day + " 10:45:15"};
}

inline QString toolText(const QString& stored) {
    QString t = stored;
    t[4] = ':';
    t[7] = ':';
    return t;
}
