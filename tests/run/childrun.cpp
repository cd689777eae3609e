/*
 * Restarts this test program as a child that performs one date-changing run, and collects that
 * child and whatever it leaves running. The settings travel as environment variables:
 * startChildRun writes them and the RunChild test reads them back. The child fills the list, calls
 * precheck, prints "go" and pumps events until the run is over. After killing a child the parent
 * calls waitForChild, then reapOrphans, which finds orphaned grandchildren only if adoptOrphans
 * came first.
 */
#include "childrun.h"

#include "runwindow.h"

#include <QDir>
#include <QTimer>
#include <cerrno>
#include <cstdlib>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/processexit.h"
#include "dateengine/exiftool.h"
#include "mainwindow/userdialogs.h"

namespace {
const char* kFolderVariable = "TARVOLEN_RUN_CHILD_FOLDER";
}

// Sorting by name gives parent and child the same index for a photo, so both get the same dates
// from stagedFor(i).
QStringList childPhotos(const QString& folder) {
    QStringList photos;
    for (const QString& name : QDir(folder).entryList(QDir::Files, QDir::Name)) photos << folder + "/" + name;
    return photos;
}

ChildRun startChildRun(const QString& folder, double scale, bool multithread, int exitAfterMs) {
    return startSelf("RunChild.*", {"TARVOLEN_RUN_CHILD_"},
                     {QByteArray(kFolderVariable) + "=" + folder.toUtf8(),
                      "TARVOLEN_RUN_CHILD_SCALE=" + QByteArray::number(scale),
                      "TARVOLEN_RUN_CHILD_MULTI=" + QByteArray(multithread ? "1" : "0"),
                      "TARVOLEN_RUN_CHILD_EXIT=" + QByteArray::number(exitAfterMs)});
}

int waitForChild(const ChildRun& child) {
    int status = 0;
    // A signal can interrupt the wait, so EINTR tries again; any other error gives -1.
    while (waitpid(child.pid, &status, 0) < 0)
        if (errno != EINTR) return -1;
    if (child.output >= 0) close(child.output);
    // A child ended by SIGKILL (9) gives 137.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

void adoptOrphans() {
    prctl(PR_SET_CHILD_SUBREAPER, 1);
}

void reapOrphans() {
    // Our own exiftools (this thread's, the run's workers') would otherwise be waited for too.
    endAllExiftools();
    QElapsedTimer clock;
    clock.start();
    int status;
    // With WNOHANG, 0 means children are still running, so the loop sleeps briefly; a reaped pid
    // loops at once for the next. ECHILD means none are left, and 60 seconds is the limit.
    while (clock.elapsed() < 60000) {
        const pid_t pid = waitpid(-1, &status, WNOHANG);
        if (pid < 0 && errno == ECHILD) return;
        if (pid <= 0) QThread::msleep(5);
    }
}

// The child's side: skipped unless started by startChildRun.
TEST(RunChild, RunsTheFolder) {
    const QString folder = qEnvironmentVariable(kFolderVariable);
    if (folder.isEmpty()) GTEST_SKIP() << "run only as a child of the crash and exit tests";
    pauses::setScale(qEnvironmentVariable("TARVOLEN_RUN_CHILD_SCALE").toDouble());
    App app;
    mainmodule w;
    w.open();
    w.Timer1->setEnabled(false);
    w.clearlist();
    const QStringList photos = childPhotos(folder);
    for (int i = 0; i < photos.size(); ++i) {
        const auto row = readPhotoRow(QFileInfo(photos[i]).fileName(), photos[i]);
        ASSERT_TRUE(row.has_value());
        w.filelisting->AddRow(QStringList(row->begin(), row->end()));
        const Staged s = stagedFor(i);
        w.filelisting->setCellTextAt(i, 5, s.creation);
        w.filelisting->setCellTextAt(i, 6, s.modification);
        w.filelisting->setCellTextAt(i, 7, s.exif);
    }
    w.domultithread->setValue(qEnvironmentVariable("TARVOLEN_RUN_CHILD_MULTI") == "1");
    // No thumbnails: their decoders hand over through Qt's event queue, whose locking the thread
    // checker cannot see, and they play no part in what is written.
    w.loadpreviewcheck->setValue(false);
    userDialogs().message = [](QWidget*, const QString&) {};
    const int exitAfter = qEnvironmentVariable("TARVOLEN_RUN_CHILD_EXIT").toInt();
    if (exitAfter >= 0) QTimer::singleShot(exitAfter, [] { exitProcess(0); });
    w.isrunning = true;
    progresswindow::instance().show();
    w.precheck();
    std::fputs("go\n", stdout);
    // Output to a pipe is buffered, so without the flush the parent could wait for "go" until the
    // run was over.
    std::fflush(stdout);
    while (w.runactive()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(1);
    }
}
