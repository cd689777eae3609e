#pragma once
// The plain rules of a run: how the rows are split over the workers and what the progress
// window shows for them, which photos need a backup copy, and the texts of the run's end.

#include "dateengine/datewriting.h"

#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <functional>

inline constexpr int kWorkers = 4;

struct WorkerRange {
    std::int64_t first = 0;
    std::int64_t last = 0;
    bool operator==(const WorkerRange&) const = default;
};

// One run's split for the snapshot's last row index and the switch domultithread.
struct RunPlan {
    int workers = 1;                             // 1, 2 or 4
    std::array<WorkerRange, kWorkers> ranges{};  // the first `workers` are used
    std::array<std::int64_t, kWorkers> maxima{}; // each bar's maximum
    std::array<bool, kWorkers> shown{};          // bar and label shown
    bool multithread = false;                    // mt: several workers
};

RunPlan planRun(std::int64_t lastRow, bool multithread);

// Whether the backup option can be honoured: a ticked box needs a folder that is not blank.
enum class BackupChoice { Off, On, NoFolder };
BackupChoice backupChoice(bool ticked, const QString& folder);

// A photo gets a backup copy when one of its staged dates differs from its loaded one.
// cells: a snapshot row (columns 0 to 11).
bool datesChanged(const QStringList& cells);

// A name in the backup folder for the copy of `name`: the name itself for attempt 1, then
// "IMG_0001 (2).JPG", "IMG_0001 (3).JPG", ...
QString backupName(const QString& name, int attempt);

namespace runtext {
inline const QString updating = QStringLiteral("Updating Dates On Photos ...");
inline const QString allDone = QStringLiteral("All Done");
inline const QString statusOk = QStringLiteral("Status : OK");
inline const QString processing = QStringLiteral("Processing ");
inline const QString reverting = QStringLiteral("Status : Reverting Dates on Photos");
inline const QString noBackupFolder =
    QStringLiteral("Please Select a Folder for the Backup of the Original Photos, or Untick Backup Original Files.");
inline const QString backupFolderNotMade = QStringLiteral(
    "The Folder for the Backup of the Original Photos Could Not Be Created. Please Select Another Folder, or Untick "
    "Backup Original Files.");
}  // namespace runtext

// Makes the backup folder with every missing folder above it: false when there is no folder this
// user may write at that path afterwards.
bool makeBackupFolder(const QString& folder);

// "All Done", two line ends, and where the copies are.
QString backupNotice(const QString& folder);
// The heading, two line ends, and one photo per line: its path, " : ", why it failed and, in
// brackets, the words of the error behind it.
QString failNotice(const QList<FailedPhoto>& photos);

// What one photo's write came to, with the words of the error behind it where there was one.
struct PhotoOutcome {
    PhotoOutcome(WriteResult result, QString reason = {}) : result(result), reason(std::move(reason)) {}
    WriteResult result;
    QString reason;
};

// Runs one photo's write: an error that escapes it fails the photo, its text the reason.
PhotoOutcome guardedWrite(const std::function<PhotoOutcome()>& write);
