// The update run: its start, its four workers and the backup copy.

#include "run/updaterun.h"

#include "platform/processexit.h"
#include "dateengine/datetext.h"
#include "dateengine/exiftool.h"
#include "dateengine/photolock.h"
#include "mainwindow/photorow.h"
#include "platform/filetimes.h"
#include "run/backupcopy.h"
#include "run/progresswindow.h"
#include "mainwindow/userdialogs.h"
#include "mainwindow/pauses.h"
#include "run/runplan.h"

#include <QDir>
#include <QFileInfo>
#include <QMetaObject>

RunRow runRow(const QStringList& cells) {
    RunRow row;
    row.name = cells.value(photocolumn::name);
    row.path = cells.value(photocolumn::fullPath);
    row.creation = sqldatetodate(cells.value(photocolumn::storedCreation));
    row.modification = sqldatetodate(cells.value(photocolumn::storedModification));
    row.exif = sqldatetodateexiftool(cells.value(photocolumn::storedExif));
    row.changed = datesChanged(cells);
    return row;
}

// One photo's steps begun: its write lock held, its backup copy made and its EXIF write handed
// over, or the reason it is not written.
struct UpdateRun::PhotoStep {
    std::int64_t row = 0;
    RunRow photo;
    std::unique_ptr<PhotoWriteLock> lock;
    std::optional<PhotoOutcome> refused;
    std::unique_ptr<ExifWrite> exif;
};

UpdateRun::UpdateRun(mainmodule& window) : QObject(&window), w(window) {
    setObjectName(QStringLiteral("updateRun"));
}

UpdateRun::~UpdateRun() = default;

UpdateRun& UpdateRun::of(mainmodule& window) {
    if (auto* run = window.findChild<UpdateRun*>(QStringLiteral("updateRun"), Qt::FindDirectChildrenOnly)) return *run;
    return *new UpdateRun(window);
}

void mainmodule::bindUpdateRunHandlers() {
    UpdateRun::of(*this);
    Timer1->Action = [this] { Timer1_Action(); };
    processThread1.Run = [this] { processThread1_Run(); };
    processThread2.Run = [this] { processThread2_Run(); };
    processThread3.Run = [this] { processThread3_Run(); };
    processThread4.Run = [this] { processThread4_Run(); };
    undothread.Run = [this] { undothread_Run(); };
}

bool UpdateRun::otherRunActive() const {
    return w.isreverting || w.undothread.running() || w.processThread1.running() || w.processThread2.running() ||
           w.processThread3.running() || w.processThread4.running();
}

bool UpdateRun::active() const { return w.isrunning || otherRunActive(); }

bool mainmodule::runactive() const { return UpdateRun::of(const_cast<mainmodule&>(*this)).active(); }

void mainmodule::makelist() { UpdateRun::of(*this).takeSnapshot(); }

void mainmodule::precheck() { UpdateRun::of(*this).start(); }

void UpdateRun::takeSnapshot() {
    const std::int64_t n = w.filelisting->RowCount() - 1;
    constexpr int lastCell = photocolumn::exifGood;
    TextTable snapshot;
    snapshot.redim(n, lastCell);
    std::vector<RunRow> typed;
    typed.reserve(std::size_t(std::max<std::int64_t>(n + 1, 0)));
    for (std::int64_t r = 0; r <= n; ++r) {
        QStringList cells;
        for (int c = 0; c <= lastCell; ++c) cells << (snapshot.at(r, c) = w.filelisting->CellTextAt(int(r), c));
        typed.push_back(runRow(cells));
    }
    w.filelist.set(std::move(snapshot));
    rows.set(std::move(typed));
    w.llistcount = n;
}

std::optional<RunRow> UpdateRun::rowAt(std::int64_t row) const {
    return rows.with([row](const std::vector<RunRow>& all) -> std::optional<RunRow> {
        if (row < 0 || row >= std::int64_t(all.size())) return std::nullopt;
        return all[std::size_t(row)];
    });
}

void UpdateRun::markRunning() {
    w.isrunning = true;
    w.isdirty = false;
}

void UpdateRun::emptyRunLists() {
    w.faillist.set({});
    w.listoffolder.clear();
}

void UpdateRun::showStarting() {
    w.ProgressWheel1->setVisible(true);
    progresswindow& progress = progresswindow::forRun();
    progress.statustext->setText(QStringLiteral("Starting Date Changing Engine ..."));
    progress.Show();
}

void UpdateRun::abandon() { w.isrunning = false; }

void UpdateRun::start() {
    // Another run still reads the snapshot: this one does not start.
    if (otherRunActive()) {
        w.isrunning = false;
        return;
    }
    w.Timer1->setEnabled(false);
    // The backup option of the layout on screen.
    const bool newStyle = w.newoldpanel->SelectedPanelIndex() == 0;
    const CheckBox* box = newStyle ? w.enablebackup : w.enablebackup1;
    const QString folder = (newStyle ? w.backupfolder : w.backupfolder1)->Text();
    w.ibackuppath.set(folder);
    const BackupChoice backup = backupChoice(box->Value(), folder);
    w.ibackuporg = backup == BackupChoice::On;
    if (w.filelisting->RowCount() == 0) return;

    // Copies asked for without a place for them: nothing is written.
    const QString* refusal = backup == BackupChoice::NoFolder                  ? &runtext::noBackupFolder
                             : backup == BackupChoice::On && !makeBackupFolder(folder) ? &runtext::backupFolderNotMade
                                                                                       : nullptr;
    if (refusal) {
        w.ProgressWheel1->hide();
        if (progresswindow::exists()) progresswindow::instance().Hide();
        userDialogs().message(&w, *refusal);
        w.isrunning = false;
        return;
    }
    w.backupcopies = 0;

    w.filelisting->setEnabled(false);
    progresswindow& progress = progresswindow::forRun();
    for (QProgressBar* bar : progress.bars()) bar->setValue(0);
    progress.closebtn->hide();
    w.filelisting->hide();
    takeSnapshot();
    w.filelisting->show();

    const auto snapshotTaken = std::chrono::steady_clock::now();
    const RunPlan plan = planRun(w.llistcount, w.domultithread->Value());
    // The exiftool of each worker with a HEIC photo loads during the opening pauses, so that no
    // photo waits for its start.
    for (int i = 0; i < plan.workers; ++i) {
        const bool heic = rows.with([&](const std::vector<RunRow>& all) {
            for (std::int64_t r = plan.ranges[i].first; r <= plan.ranges[i].last && r < std::int64_t(all.size()); ++r)
                if (exifRouteFor(all[std::size_t(r)].path) == ExifRoute::Exiftool) return true;
            return false;
        });
        if (heic) prepareWorkerExiftool(i + 1);
    }
    // A worker's first photo, when exiftool rewrites it, is begun now: its rewrite runs during
    // the opening pauses, and the worker takes its steps on from there.
    for (int i = 0; i < plan.workers; ++i) {
        std::unique_ptr<PhotoStep>& first = begunAtStart[std::size_t(i)];
        first.reset();
        if (const std::optional<RunRow> photo = rowAt(plan.ranges[i].first)) {
            const WorkerExiftool exiftool(i + 1);
            first = beginEarly(plan.ranges[i].first, *photo);
        }
    }
    pauses::pause(snapshotTaken, pauses::afterSnapshot);

    const auto perWorker = workerSlots(w);
    w.gotprog = true;
    progress.statustext->setText(runtext::updating);
    for (const WorkerSlots& s : perWorker) {
        s.name->set(QString());
        s.done->store(true);
    }

    w.mt = plan.multithread;
    if (plan.workers > 1) {
        w.Timer1->setEnabled(true);
        pauses::pause(pauses::afterTimerOn);
    }
    for (int i = 0; i < plan.workers; ++i) {
        perWorker[i].first->store(plan.ranges[i].first);
        perWorker[i].last->store(plan.ranges[i].last);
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

    w.startWatching(mainmodule::RunKind::Update);
    for (const WorkerSlots& s : perWorker) s.thread->join();
    perWorker[0].thread->Start();
    if (plan.workers == 2) {
        pauses::pause(pauses::betweenTwoWorkers);
        perWorker[1].thread->Start();
    } else if (plan.workers == 4) {
        pauses::pause(pauses::afterFirstOfFour);
        for (int i = 1; i < kWorkers; ++i) perWorker[i].thread->Start();
    }
}

void mainmodule::startWatching(RunKind kind) {
    runKind = kind;
    runWatched = true;
    pauses::setStopping(false);
    // The exit question's "Yes": each worker finishes the photo it is on, then the process ends.
    setBeforeProcessExit([this] { stopWorkers(); });
}

void mainmodule::stopWorkers() {
    pauses::setStopping(true);
    for (Thread* t : {&processThread1, &processThread2, &processThread3, &processThread4, &undothread}) t->join();
}

void mainmodule::processThread1_Run() { processall1(fstx, fend); }
void mainmodule::processThread2_Run() { processall2(sstx, ssend); }
void mainmodule::processThread3_Run() { processall3(tttx, ttend); }
void mainmodule::processThread4_Run() { processall4(fttx, ftend); }

void mainmodule::processall1(std::int64_t first, std::int64_t last) {
    // In the one-worker mode this starts the progress timer; it lives on the main thread.
    QMetaObject::invokeMethod(Timer1, [this] { Timer1->setEnabled(true); }, Qt::QueuedConnection);
    UpdateRun::of(*this).work(1, first, last);
}
void mainmodule::processall2(std::int64_t first, std::int64_t last) { UpdateRun::of(*this).work(2, first, last); }
void mainmodule::processall3(std::int64_t first, std::int64_t last) { UpdateRun::of(*this).work(3, first, last); }
void mainmodule::processall4(std::int64_t first, std::int64_t last) { UpdateRun::of(*this).work(4, first, last); }

void UpdateRun::walkRows(const WorkerSlots& slot, std::int64_t first, std::int64_t last,
                         const std::function<PhotoOutcome(std::int64_t, const RunRow&)>& write,
                         const std::function<bool(std::int64_t)>& begunEarly) {
    // Whatever happens in a row, the worker ends with its flag set, so the run ends.
    struct Done {
        std::atomic<bool>* flag;
        ~Done() { flag->store(true); }
    } done{slot.done};
    if (w.llistcount < 0) return;
    // A stop lets the worker finish the photo it is on, also one whose steps it began early.
    for (std::int64_t a = first; a <= last && (!pauses::stopping() || (begunEarly && begunEarly(a))); ++a) {
        // Worker 1's range starts at row 0, so every counter is the row's place in its range.
        slot.counter->store(a - first);
        const std::optional<RunRow> photo = rowAt(a);
        // A row past the snapshot's end (the snapshot taken anew under a worker) is listed.
        PhotoOutcome outcome = WriteResult::Failed;
        if (photo) {
            if (slot.name) slot.name->set(photo->name);
            outcome = guardedWrite([&] { return write(a, *photo); });
        }
        if (outcome.result != WriteResult::Written)
            w.faillist.with([&](QList<FailedPhoto>& list) {
                list << FailedPhoto{photo ? photo->path : QString(), outcome.result, outcome.reason};
            });
    }
}

void UpdateRun::work(int worker, std::int64_t first, std::int64_t last) {
    const WorkerExiftool exiftool(worker);
    // The next photo, begun during this one's file dates (the first during the run's opening).
    std::unique_ptr<PhotoStep> next = std::move(begunAtStart[std::size_t(worker - 1)]);
    if (next) next->lock->moveToThisThread();
    walkRows(
        workerSlots(w)[std::size_t(worker - 1)], first, last,
        [&](std::int64_t row, const RunRow& photo) {
            std::unique_ptr<PhotoStep> step = next && next->row == row ? std::move(next) : openPhoto(row, photo, true);
            next.reset();
            return writePhoto(worker, *step, next, last);
        },
        [&](std::int64_t row) { return next && next->row == row; });
}

std::unique_ptr<UpdateRun::PhotoStep> UpdateRun::openPhoto(std::int64_t row, const RunRow& photo, bool wait) {
    auto step = std::make_unique<PhotoStep>();
    step->row = row;
    step->photo = photo;
    step->lock = wait ? std::make_unique<PhotoWriteLock>(photo.path)
                      : std::make_unique<PhotoWriteLock>(photo.path, std::try_to_lock);
    // Begun early only when no one (this worker included) writes the photo now.
    if (!step->lock->owns()) return nullptr;
    const QString& path = photo.path;
    QString why;
    if (!fileExists(path)) step->refused = WriteResult::NoFile;
    else if (!fileWritable(path)) step->refused = WriteResult::NotWritable;
    else if (w.ibackuporg && photo.changed && !w.makebackup(path, &why)) step->refused = PhotoOutcome(WriteResult::NoBackupCopy, why);
    return step;
}

std::unique_ptr<UpdateRun::PhotoStep> UpdateRun::beginEarly(std::int64_t row, const RunRow& photo) {
    if (exifRouteFor(photo.path) != ExifRoute::Exiftool) return nullptr;
    std::unique_ptr<PhotoStep> step = openPhoto(row, photo, false);
    if (step && !step->refused) step->exif = std::make_unique<ExifWrite>(photo.path, photo.exif);
    return step;
}

PhotoOutcome UpdateRun::writePhoto(int worker, PhotoStep& step, std::unique_ptr<PhotoStep>& next, std::int64_t last) {
    if (step.refused) return *step.refused;
    const RunRow& photo = step.photo;
    pauses::pause(pauses::beforeExifWrite);
    if (!step.exif) step.exif = std::make_unique<ExifWrite>(photo.path, photo.exif);
    // exiftool rewrites the photo while the worker sleeps: its reply is read, and the photo
    // flushed, within the pause after the write, before the file dates.
    const auto written = std::chrono::steady_clock::now();
    const WriteResult exif = step.exif->finish();
    pauses::pause(written, worker == 1 ? pauses::afterExifWorker1 : pauses::afterExifOtherWorkers);
    // A photo whose EXIF date was not written keeps its file dates too, so it is not half changed.
    if (exif != WriteResult::Written) return exif;
    // The next HEIC photo's request goes out during this photo's file-date pauses, after its
    // own backup copy; its file dates still follow its rewrite.
    const auto beginNext = [&] {
        if (step.row >= last || pauses::stopping()) return;
        if (const std::optional<RunRow> coming = rowAt(step.row + 1)) next = beginEarly(step.row + 1, *coming);
    };
    return updatefiledate(photo.path, photo.creation, photo.modification, pauses::scaledWaitTime(), beginNext);
}

bool mainmodule::makebackup(const QString& fullPath, QString* why) {
    const QString folder = ibackuppath.get();
    const auto refuse = [why](const QString& text) {
        if (why) *why = text;
        return false;
    };
    if (folder.trimmed().isEmpty()) return refuse(QStringLiteral("no backup folder"));
    orgfolder.set(folder);
    if (!makeBackupFolder(folder)) return refuse(QStringLiteral("the backup folder cannot be made"));
    if (!copyForBackup(fullPath, QDir::cleanPath(folder), why)) return false;
    ++backupcopies;
    return true;
}

void UpdateRun::revert() {
    const WorkerSlots slot{&w.thecurrentno, nullptr, &w.boliao, nullptr, nullptr, &w.undothread};
    struct OwnExiftool {
        ~OwnExiftool() { endExiftoolOfThisThread(); }  // its thread ends with this run
    } exiftool;
    walkRows(slot, 0, w.llistcount, [this](std::int64_t, const RunRow& photo) { return revertPhoto(photo); });
}

WriteResult UpdateRun::revertPhoto(const RunRow& photo) {
    const PhotoWriteLock lock(photo.path);
    const WriteResult exif = updateexiftooldatenonstore(photo.path, photo.exif, 1);
    updatefiledatenew(photo.path, sqldatetosdate(storedDateText(photo.creation)),
                      sqldatetosdate(storedDateText(photo.modification)));
    return exif;
}
