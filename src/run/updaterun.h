#pragma once
// The update run as an object of its own: it takes the typed snapshot the workers read, holds
// the four workers' slots, starts the run and takes each worker's steps per photo. The window's
// run properties (counters, done flags, file names, ranges, fail list) are the slots' storage,
// so the progress timer and the window read them where they always were.

#include "dateengine/datewriting.h"
#include "mainwindow/mainmodule.h"
#include "platform/datevalue.h"
#include "run/runplan.h"
#include "run/workerslots.h"

#include <QObject>
#include <QStringList>
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

// One photo of the snapshot, typed once when the snapshot is taken: no worker reads cell text.
struct RunRow {
    QString name;
    QString path;
    DateValue creation;      // staged
    DateValue modification;  // staged
    QString exif;            // staged, as exiftool takes it
    bool changed = false;    // a staged date differs from its loaded one: the photo gets a backup copy
};

// The typed row of a snapshot row's cells.
RunRow runRow(const QStringList& cells);

class UpdateRun : public QObject {
public:
    // The window's run, made on the main thread at its first use.
    static UpdateRun& of(mainmodule& window);
    ~UpdateRun() override;

    // Change Now's steps, in the order the command takes them.
    void markRunning();    // isrunning on, isdirty off
    void emptyRunLists();  // faillist and listoffolder
    void showStarting();   // the wheel and the progress window "Starting Date Changing Engine ..."
    void abandon();        // nothing to process: isrunning off
    void start();          // precheck

    // The snapshot: the list's cells 0 to 11 of every row, and their typed rows.
    void takeSnapshot();
    // An update or revert run works, or one of their threads has not returned. Only the update
    // run sets isrunning, so otherRunActive leaves it out for the update run's own start.
    bool active() const;
    bool otherRunActive() const;

    // Worker n (1 to 4) over rows first..last.
    void work(int worker, std::int64_t first, std::int64_t last);
    void revert();

private:
    explicit UpdateRun(mainmodule& window);
    struct PhotoStep;
    std::optional<RunRow> rowAt(std::int64_t row) const;
    // Walks rows first..last for one worker, publishing its counter, file name (when it has one)
    // and done flag; every photo write did not fully write is listed with why.
    void walkRows(const WorkerSlots& slot, std::int64_t first, std::int64_t last,
                  const std::function<PhotoOutcome(std::int64_t, const RunRow&)>& write,
                  const std::function<bool(std::int64_t)>& begunEarly = {});
    std::unique_ptr<PhotoStep> openPhoto(std::int64_t row, const RunRow& photo, bool wait);
    // A HEIC photo's steps up to its EXIF request, taken ahead of its turn; none when it is not a
    // HEIC or is being written now.
    std::unique_ptr<PhotoStep> beginEarly(std::int64_t row, const RunRow& photo);
    PhotoOutcome writePhoto(int worker, PhotoStep& step, std::unique_ptr<PhotoStep>& next, std::int64_t last);
    WriteResult revertPhoto(const RunRow& photo);

    mainmodule& w;
    Guarded<std::vector<RunRow>> rows;
    // Each worker's first photo, begun by Change Now before the workers start.
    std::array<std::unique_ptr<PhotoStep>, kWorkers> begunAtStart;
};
