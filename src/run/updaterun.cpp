// The update run: its start, its four workers and the backup copy.

#include "platform/processexit.h"
#include "dateengine/datetext.h"
#include "dateengine/datewriting.h"
#include "dateengine/exiftool.h"
#include "mainwindow/mainmodule.h"
#include "platform/filetimes.h"
#include "run/backupcopy.h"
#include "dateengine/photolock.h"
#include "run/progresswindow.h"
#include "run/rundialogs.h"
#include "run/runpauses.h"
#include "run/runplan.h"
#include "run/workerslots.h"

#include <QDir>
#include <QFileInfo>
#include <QMetaObject>

void mainmodule::bindUpdateRunHandlers() {
    Timer1->Action = [this] { Timer1_Action(); };
    processThread1.Run = [this] { processThread1_Run(); };
    processThread2.Run = [this] { processThread2_Run(); };
    processThread3.Run = [this] { processThread3_Run(); };
    processThread4.Run = [this] { processThread4_Run(); };
    undothread.Run = [this] { undothread_Run(); };
}

bool mainmodule::threadsBusy() const {
    return undothread.running() || processThread1.running() || processThread2.running() ||
           processThread3.running() || processThread4.running();
}

bool mainmodule::runactive() const {
    return isrunning || isreverting || threadsBusy();
}

void mainmodule::makelist() {
    const std::int64_t n = filelisting->RowCount() - 1;
    TextTable snapshot;
    snapshot.redim(n, 11);
    for (std::int64_t r = 0; r <= n; ++r)
        for (std::int64_t c = 0; c <= 11; ++c) snapshot.at(r, c) = filelisting->CellTextAt(int(r), int(c));
    filelist.set(std::move(snapshot));
    llistcount = n;
}

void mainmodule::precheck() {
    // Another run still reads the snapshot: this one does not start.
    if (isreverting || threadsBusy()) {
        isrunning = false;
        return;
    }
    Timer1->setEnabled(false);
    // The backup option of the layout on screen.
    const bool newStyle = newoldpanel->SelectedPanelIndex() == 0;
    const CheckBox* box = newStyle ? enablebackup : enablebackup1;
    const QString folder = (newStyle ? backupfolder : backupfolder1)->Text();
    ibackuppath.set(folder);
    const BackupChoice backup = backupChoice(box->Value(), folder);
    ibackuporg = backup == BackupChoice::On;
    if (filelisting->RowCount() == 0) return;

    // Copies asked for without a place for them: nothing is written.
    const QString* refusal = backup == BackupChoice::NoFolder                  ? &runtext::noBackupFolder
                             : backup == BackupChoice::On && !makeBackupFolder(folder) ? &runtext::backupFolderNotMade
                                                                                       : nullptr;
    if (refusal) {
        ProgressWheel1->hide();
        if (progresswindow::exists()) progresswindow::instance().Hide();
        runDialogs().message(this, *refusal);
        isrunning = false;
        return;
    }
    backupcopies = 0;

    filelisting->setEnabled(false);
    progresswindow& progress = progresswindow::instance();
    for (QProgressBar* bar : progress.bars()) bar->setValue(0);
    progress.closebtn->hide();
    filelisting->hide();
    makelist();
    filelisting->show();
    runpauses::pause(runpauses::afterSnapshot);

    const auto perWorker = workerSlots(*this);
    gotprog = true;
    progress.statustext->setText(runtext::updating);
    for (const WorkerSlots& s : perWorker) {
        s.name->set(QString());
        s.done->store(true);
    }

    const RunPlan plan = planRun(llistcount, domultithread->Value());
    mt = plan.multithread;
    if (plan.workers > 1) {
        Timer1->setEnabled(true);
        runpauses::pause(runpauses::afterTimerOn);
    }
    fstx = plan.ranges[0].first;
    fend = plan.ranges[0].last;
    if (plan.workers > 1) {
        sstx = plan.ranges[1].first;
        ssend = plan.ranges[1].last;
    }
    if (plan.workers > 2) {
        tttx = plan.ranges[2].first;
        ttend = plan.ranges[2].last;
        fttx = plan.ranges[3].first;
        ftend = plan.ranges[3].last;
    }
    const auto bars = progress.bars();
    const auto labels = progress.workerLabels();
    for (int i = 0; i < kWorkers; ++i) {
        bars[i]->setMaximum(int(plan.maxima[i]));
        if (!plan.shown[i]) bars[i]->setValue(0);
        bars[i]->setVisible(plan.shown[i]);
        labels[i]->setVisible(plan.shown[i]);
        perWorker[i].done->store(!plan.shown[i]);
    }

    startWatching(RunKind::Update);
    Thread* threads[kWorkers] = {&processThread1, &processThread2, &processThread3, &processThread4};
    for (Thread* t : threads) t->join();
    processThread1.Start();
    if (plan.workers == 2) {
        runpauses::pause(runpauses::betweenTwoWorkers);
        processThread2.Start();
    } else if (plan.workers == 4) {
        runpauses::pause(runpauses::afterFirstOfFour);
        processThread2.Start();
        processThread3.Start();
        processThread4.Start();
    }
}

void mainmodule::startWatching(RunKind kind) {
    runKind = kind;
    runWatched = true;
    runpauses::setStopping(false);
    // The exit question's "Yes": each worker finishes the photo it is on, then the process ends.
    setBeforeProcessExit([this] { stopWorkers(); });
}

void mainmodule::stopWorkers() {
    runpauses::setStopping(true);
    for (Thread* t : {&processThread1, &processThread2, &processThread3, &processThread4, &undothread}) t->join();
}

void mainmodule::processThread1_Run() { processall1(fstx, fend); }
void mainmodule::processThread2_Run() { processall2(sstx, ssend); }
void mainmodule::processThread3_Run() { processall3(tttx, ttend); }
void mainmodule::processThread4_Run() { processall4(fttx, ftend); }

void mainmodule::processall1(std::int64_t first, std::int64_t last) {
    // In the one-worker mode this starts the progress timer; it lives on the main thread.
    QMetaObject::invokeMethod(Timer1, [this] { Timer1->setEnabled(true); }, Qt::QueuedConnection);
    walkRows(workerSlots(*this)[0], first, last, [this](const QStringList& cells) { return writePhoto(1, cells); });
}

void mainmodule::processall2(std::int64_t first, std::int64_t last) {
    walkRows(workerSlots(*this)[1], first, last, [this](const QStringList& cells) { return writePhoto(2, cells); });
}

void mainmodule::processall3(std::int64_t first, std::int64_t last) {
    walkRows(workerSlots(*this)[2], first, last, [this](const QStringList& cells) { return writePhoto(3, cells); });
}

void mainmodule::processall4(std::int64_t first, std::int64_t last) {
    walkRows(workerSlots(*this)[3], first, last, [this](const QStringList& cells) { return writePhoto(4, cells); });
}

void mainmodule::walkRows(const WorkerSlots& slot, std::int64_t first, std::int64_t last,
                          const std::function<WriteResult(const QStringList& cells)>& write) {
    // Whatever happens in a row, the worker ends with its flag set, so the run ends; its exiftool
    // has ended by then.
    struct Done {
        std::atomic<bool>* flag;
        ~Done() {
            endExiftoolOfThisThread();
            flag->store(true);
        }
    } done{slot.done};
    if (llistcount < 0) return;
    for (std::int64_t a = first; a <= last && !runpauses::stopping(); ++a) {
        // Worker 1's range starts at row 0, so every counter is the row's place in its range.
        slot.counter->store(a - first);
        QStringList cells;
        WriteResult result = WriteResult::Failed;
        try {
            cells = filelist.with([a](const TextTable& t) {
                QStringList row;
                for (std::int64_t c = 0; c <= 11; ++c) row << t.at(a, c);
                return row;
            });
            if (slot.name) slot.name->set(cells.value(0));
            result = write(cells);
        } catch (...) {
            result = WriteResult::Failed;
        }
        if (result != WriteResult::Written)
            faillist.with([&](QList<FailedPhoto>& list) { list << FailedPhoto{cells.value(4), result}; });
    }
}

WriteResult mainmodule::writePhoto(int worker, const QStringList& cells) {
    const QString path = cells.value(4);
    const QString tool = sqldatetodateexiftool(cells.value(7));
    const DateValue creation = sqldatetodate(cells.value(5));
    const DateValue modification = sqldatetodate(cells.value(6));
    const PhotoWriteLock lock(path);
    if (!fileExists(path)) return WriteResult::NoFile;
    if (!fileWritable(path)) return WriteResult::NotWritable;
    if (ibackuporg && datesChanged(cells) && !makebackup(path)) return WriteResult::NoBackupCopy;
    runpauses::pause(runpauses::beforeExifWrite);
    const WriteResult exif = updateexiftooldatenonstore(path, tool, worker);
    runpauses::pause(worker == 1 ? runpauses::afterExifWorker1 : runpauses::afterExifOtherWorkers);
    // A photo whose EXIF date was not written keeps its file dates too, so it is not half changed.
    if (exif != WriteResult::Written) return exif;
    return updatefiledate(path, creation, modification, runpauses::scaledWaitTime());
}

bool mainmodule::makebackup(const QString& fullPath) {
    const QString folder = ibackuppath.get();
    if (folder.trimmed().isEmpty()) return false;
    orgfolder.set(folder);
    if (!makeBackupFolder(folder) || !copyForBackup(fullPath, QDir::cleanPath(folder))) return false;
    ++backupcopies;
    return true;
}
