/*
 * Rules a run consults, with no state kept between calls. The update run takes its row ranges and
 * bar maxima from one plan before its workers start. The workers then pass a photo's write through
 * the guard here, and its outcome feeds the fail notice.
 */
#include "run/runplan.h"

#include "mainwindow/photorow.h"

#include <QDir>
#include <QFileInfo>

RunPlan planRun(std::int64_t n, bool multithread) {
    RunPlan plan;
    // n is the last row index, not a count, so several workers need at least seven rows.
    plan.multithread = multithread && n > 5;
    if (!plan.multithread) {
        plan.workers = 1;
        plan.ranges[0] = {0, n};
    } else if (n <= 9) {
        const std::int64_t h = n / 2;
        plan.workers = 2;
        plan.ranges[0] = {0, h};
        plan.ranges[1] = {h + 1, n};
    } else {
        // Both ends are included. For n = 12, q is 3 and the ranges are 0-3, 4-7, 8-11 and 12-12;
        // for n = 8 the fourth would start at 9, past the end.
        const std::int64_t q = n / 4;
        plan.workers = 4;
        plan.ranges[0] = {0, q};
        plan.ranges[1] = {q + 1, 2 * q + 1};
        plan.ranges[2] = {2 * q + 2, 3 * q + 2};
        plan.ranges[3] = {3 * q + 3, n};
    }
    for (int i = 0; i < kWorkers; ++i) {
        plan.shown[i] = i < plan.workers;
        plan.maxima[i] = plan.shown[i] ? plan.ranges[i].last - plan.ranges[i].first : 1;
        // A single photo's bar keeps its 0; with four workers an empty bar gets 1.
        if (plan.workers == 4 && plan.maxima[i] == 0) plan.maxima[i] = 1;
    }
    return plan;
}

BackupChoice backupChoice(bool ticked, const QString& folder) {
    if (!ticked) return BackupChoice::Off;
    return folder.trimmed().isEmpty() ? BackupChoice::NoFolder : BackupChoice::On;
}

bool datesChanged(const QStringList& cells) {
    for (const DateKindCells& kind : kDateKinds)
        if (cells.value(kind.stored) != cells.value(kind.loaded)) return true;
    return false;
}

QString backupName(const QString& name, int attempt) {
    if (attempt <= 1) return name;
    const int dot = name.lastIndexOf(u'.');
    const QString variant = QStringLiteral(" (%1)").arg(attempt);
    // A leading dot starts no extension: ".photo" becomes ".photo (2)".
    if (dot <= 0) return name + variant;
    return name.left(dot) + variant + name.mid(dot);
}

QString backupNotice(const QString& folder) {
    return QStringLiteral("All Done") + u'\n' + u'\n' + QStringLiteral("A Backup of the Original Photos  can be found in ") +
           folder + u'.';
}

bool makeBackupFolder(const QString& folder) {
    if (!QDir().mkpath(folder)) return false;
    // mkpath also succeeds for a folder that already exists, so write access is checked
    // separately.
    const QFileInfo info(folder);
    return info.isDir() && info.isWritable();
}

QString failNotice(const QList<FailedPhoto>& photos) {
    QString list;
    for (const FailedPhoto& p : photos) {
        list += p.path + QStringLiteral(" : ") + writeResultText(p.result);
        if (!p.reason.isEmpty()) list += QStringLiteral(" (") + p.reason + u')';
        list += u'\n';
    }
    return QStringLiteral("The Following Files Could Not Be Processed") + u'\n' + u'\n' + list;
}

PhotoOutcome guardedWrite(const std::function<PhotoOutcome()>& write) {
    // An exception caught here costs one photo: the worker's loop goes on to its next row.
    try {
        return write();
    } catch (const std::exception& e) {
        return {WriteResult::Failed, QString::fromLocal8Bit(e.what())};
    }
}
