#pragma once
// A main window for the run tests: photos listed with staged dates, the timer stopped (the tests
// tick it), the pauses scaled to nothing unless a test asks for them.

#include "app/commands.h"
#include "dateengine/datereading.h"
#include "mainwindow/photorow.h"
#include "platform/filetimes.h"
#include "platform/paths.h"
#include "run/progresswindow.h"
#include "mainwindow/pauses.h"
#include "support/windowtest.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QThread>

// Staged dates for one photo, as stored date texts.
struct Staged {
    QString creation, modification, exif;
};

class RunWindow : public WindowTest {
protected:
    void SetUp() override {
        pauses::setScale(0);
        WindowTest::SetUp();
        w->Timer1->setEnabled(false);
        w->clearlist();
    }
    void TearDown() override {
        waitForEnd();
        WindowTest::TearDown();
        pauses::setScale(1);
        setResourcesFolderOverride({});
    }

    // A JPEG with an EXIF date, or a HEIC made from one: a run needs a date to write over. (Hides
    // the window test's maker, whose EXIF date is optional.)
    QString photo(const QString& relative, const QString& exif = "2015:03:04 05:06:07", QSize size = QSize(64, 48)) {
        const QString p = path(relative);
        QDir().mkpath(QFileInfo(p).path());
        bool made = false;
        if (relative.endsWith(".heic", Qt::CaseInsensitive)) {
            const QString jpeg = p + ".source.jpg";
            made = fixtures::makeJpegWithExif(jpeg, exif, exif, size) && fixtures::makeHeicFromJpeg(p, jpeg);
            QFile::remove(jpeg);
        } else {
            made = fixtures::makeJpegWithExif(p, exif, exif, size);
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

    // Change Now, pressed on the toolbar; false when the command was refused.
    bool changeNow() { return runCommand(*w, CommandSource::Toolbar, Command::ChangeNow); }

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
