// The progress timer: it shows the workers' progress and ends the run, on the main thread.

#include "platform/processexit.h"
#include "mainwindow/mainmodule.h"
#include "run/progresswindow.h"
#include "mainwindow/userdialogs.h"
#include "mainwindow/pauses.h"
#include "run/runplan.h"
#include "run/workerslots.h"

void mainmodule::Timer1_Action() {
    // A late switch-on by worker 1 after the run has ended starts nothing.
    if (!runWatched) {
        Timer1->setEnabled(false);
        return;
    }
    progresswindow& progress = progresswindow::forRun();
    const auto perWorker = workerSlots(*this);
    const auto bars = progress.bars();
    const auto labels = progress.workerLabels();
    for (int i = 0; i < kWorkers; ++i) progresswindow::showProgress(bars[i], int(perWorker[i].counter->load()));
    bool allDone = true;
    for (int i = 0; i < kWorkers; ++i) {
        if (perWorker[i].done->load()) {
            progresswindow::showProgress(bars[i], bars[i]->maximum());
            labels[i]->setText(runtext::statusOk);
        } else {
            allDone = false;
        }
    }
    if (allDone) {
        endRun();
        return;
    }
    for (int i = 0; i < kWorkers; ++i) labels[i]->setText(runtext::processing + perWorker[i].name->get());
    progress.processinfo->repaint();
    pauses::pause(pauses::progressTick);
}

void mainmodule::endRun() {
    // Off before any notice, so no tick runs these steps again inside its event loop.
    runWatched = false;
    Timer1->setEnabled(false);
    setBeforeProcessExit({});
    ProgressWheel1->hide();
    isrunning = false;
    isreverting = false;
    {
        progresswindow& progress = progresswindow::forRun();
        for (QProgressBar* bar : progress.bars()) bar->hide();
        progress.closebtn->show();
        // The backup notice only says where copies are when there are some.
        if (runKind == RunKind::Update && ibackuporg && backupcopies > 0 && !ibackuppath.get().trimmed().isEmpty())
            userDialogs().message(this, backupNotice(ibackuppath.get()));
        else
            progress.statustext->setText(runtext::allDone);
    }
    const QList<FailedPhoto> failed = faillist.get();
    if (!failed.isEmpty()) userDialogs().message(this, failNotice(failed));
    filelisting->setEnabled(true);
    multiselect = false;
    filelisting->setSelectedRowIndex(-1);
    thepanel->setSelectedPanelIndex(0);
}
