#pragma once
// What the benchmarks share: one window for the whole program, photos listed with new staged
// dates, and a run waited for to its end.

#include "app/app.h"
#include "mainwindow/mainmodule.h"
#include "mainwindow/photorow.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QThread>
#include <cstdlib>

namespace bench {

// Made and opened on first use, with its progress timer off; shown at 1200 x 800 when asked
// (the first call decides).
inline mainmodule& window(bool shown = false) {
    static App app;
    static mainmodule* w = [shown] {
        auto* made = new mainmodule;
        made->open();
        if (shown) {
            made->resize(1200, 800);
            made->show();
        }
        made->Timer1->setEnabled(false);
        return made;
    }();
    return *w;
}

// Lists the photos with new staged dates (a new day each round, so every round writes).
inline void listPhotos(mainmodule& w, const QStringList& paths, int round) {
    w.clearlist();
    for (const QString& p : paths) {
        const auto row = readPhotoRow(QFileInfo(p).fileName(), p);
        if (!row) std::abort();
        w.filelisting->AddRow(QStringList(row->begin(), row->end()));
        const int r = w.filelisting->RowCount() - 1;
        const QString day = QString("2012-03-%1").arg(round % 28 + 1, 2, 10, QChar('0'));
        w.filelisting->setCellTextAt(r, 5, day + " 08:00:00");
        w.filelisting->setCellTextAt(r, 6, day + " 09:00:00");
        w.filelisting->setCellTextAt(r, 7, day + " 10:00:00");
    }
}

// Change Now's run over the listed photos, waited for to its end.
inline void runToEnd(mainmodule& w, bool multithread) {
    w.domultithread->setValue(multithread);
    w.isrunning = true;
    w.faillist.set({});
    w.precheck();
    while (w.runactive()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::usleep(200);
    }
}

}  // namespace bench
