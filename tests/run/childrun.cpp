#include "childrun.h"

#include "runwindow.h"

#include <QDir>
#include <QTimer>
#include <cerrno>
#include <cstdlib>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/processexit.h"
#include "dateengine/exiftool.h"
#include "run/rundialogs.h"

extern char** environ;

namespace {
const char* kFolderVariable = "TARVOLEN_RUN_CHILD_FOLDER";
}

QStringList childPhotos(const QString& folder) {
    QStringList photos;
    for (const QString& name : QDir(folder).entryList(QDir::Files, QDir::Name)) photos << folder + "/" + name;
    return photos;
}

ChildRun startChildRun(const QString& folder, double scale, bool multithread, int exitAfterMs) {
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);

    QList<QByteArray> env;
    for (char** e = environ; *e; ++e)
        if (!QByteArray(*e).startsWith("TARVOLEN_RUN_CHILD_")) env << QByteArray(*e);
    env << QByteArray(kFolderVariable) + "=" + folder.toUtf8();
    env << "TARVOLEN_RUN_CHILD_SCALE=" + QByteArray::number(scale);
    env << "TARVOLEN_RUN_CHILD_MULTI=" + QByteArray(multithread ? "1" : "0");
    env << "TARVOLEN_RUN_CHILD_EXIT=" + QByteArray::number(exitAfterMs);
    std::vector<char*> envp;
    for (QByteArray& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    QByteArray self = QFile::encodeName(QFileInfo("/proc/self/exe").canonicalFilePath());
    QByteArray filter = "--gtest_filter=RunChild.*";
    char* argv[] = {self.data(), filter.data(), nullptr};

    ChildRun child;
    if (posix_spawn(&child.pid, self.constData(), &actions, nullptr, argv, envp.data()) != 0) child.pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    close(pipeEnds[1]);
    child.output = pipeEnds[0];
    return child;
}

bool waitForGo(const ChildRun& child) {
    QByteArray seen;
    char c;
    while (read(child.output, &c, 1) == 1) {
        seen += c;
        if (seen.endsWith("go\n")) return true;
    }
    return false;
}

int waitForChild(const ChildRun& child) {
    int status = 0;
    while (waitpid(child.pid, &status, 0) < 0)
        if (errno != EINTR) return -1;
    if (child.output >= 0) close(child.output);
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
    runDialogs().message = [](QWidget*, const QString&) {};
    const int exitAfter = qEnvironmentVariable("TARVOLEN_RUN_CHILD_EXIT").toInt();
    if (exitAfter >= 0) QTimer::singleShot(exitAfter, [] { exitProcess(0); });
    w.isrunning = true;
    progresswindow::instance().show();
    w.precheck();
    std::fputs("go\n", stdout);
    std::fflush(stdout);
    while (w.runactive()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(1);
    }
}
