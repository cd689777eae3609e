// The revert run: rewrites every listed photo's EXIF date from the restored list.

#include "dateengine/datetext.h"
#include "dateengine/datewriting.h"
#include "mainwindow/mainmodule.h"
#include "run/progresswindow.h"
#include "run/runplan.h"
#include "run/updaterun.h"

void mainmodule::undoprecheck() {
    if (filelisting->RowCount() == 0) return;
    // Never a second run over the snapshot another one reads.
    if (runactive()) return;
    ProgressWheel1->show();
    processinfo->setText(runtext::reverting);
    progresswindow::forRun().theprogress->setValue(0);
    filelisting->setEnabled(false);
    isreverting = true;
    // This run reports the photos it could not rewrite, not those of the last update run.
    faillist.set({});
    for (std::atomic<bool>* other : {&boliao1, &boliao2, &boliao3}) other->store(true);
    boliao = false;
    makelist();
    progresswindow::forRun().theprogress->setMaximum(int(llistcount));
    startWatching(RunKind::Revert);
    Timer1->setEnabled(true);
    undothread.join();
    undothread.Start();
}

void mainmodule::undothread_Run() {
    processrevertall();
}

void mainmodule::processrevertall() { UpdateRun::of(*this).revert(); }
