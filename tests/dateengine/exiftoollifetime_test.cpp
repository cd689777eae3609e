// The long-lived exiftool ends with the program, however soon after its start the program dies.

#include "dateengine/datewriting.h"
#include "support/fixtures.h"
#include "support/selfchild.h"

#include <QByteArray>
#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThread>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <gtest/gtest.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

const char* kPhotoVariable = "TARVOLEN_EXIFTOOL_CHILD_PHOTO";

using Child = SelfChild;

// This test program again, with only the child test below, in a process group of its own so
// that what it leaves behind can be told from everything else.
Child startChild(const QString& photo, const QString& home) {
    return startSelf("ExiftoolChild.*", {"HOME=", "XDG_"},
                     {QByteArray(kPhotoVariable) + "=" + QFile::encodeName(photo), "HOME=" + QFile::encodeName(home),
                      "XDG_DATA_HOME=" + QFile::encodeName(home) + "/.local/share"},
                     true);
}

// Orphans of our children come to us while it lives.
class AdoptedOrphans {
public:
    AdoptedOrphans() {
        prctl(PR_GET_CHILD_SUBREAPER, &previous_);
        prctl(PR_SET_CHILD_SUBREAPER, 1);
    }
    ~AdoptedOrphans() { prctl(PR_SET_CHILD_SUBREAPER, previous_); }

private:
    int previous_ = 0;
};

// Waits for every process left in the group for up to the time given; gives whether they all
// ended, and kills and reaps the rest when not.
bool groupEnds(pid_t group, int ms) {
    QDeadlineTimer deadline(ms);
    int status;
    for (;;) {
        const pid_t pid = waitpid(-group, &status, WNOHANG);
        if (pid < 0 && errno == ECHILD) return true;
        if (pid < 0 && errno != EINTR) return true;
        if (pid > 0) continue;
        if (deadline.hasExpired()) break;
        QThread::usleep(2000);
    }
    kill(-group, SIGKILL);
    while (waitpid(-group, &status, 0) > 0 || errno == EINTR) {
    }
    return false;
}

}  // namespace

// The child's side: skipped unless started by the test below.
TEST(ExiftoolChild, WritesAHeic) {
    const QString photo = qEnvironmentVariable(kPhotoVariable);
    if (photo.isEmpty()) GTEST_SKIP() << "run only as a child of the exiftool lifetime test";
    std::fputs("go\n", stdout);
    std::fflush(stdout);
    updateexiftooldatenonstore(photo, QStringLiteral("2021:06:01 12:00:00"));
}

// Killed in the first milliseconds of its first HEIC write (and now and then later in it), the
// program leaves no exiftool running.
TEST(LongLivedExiftool, EndsWhenTheProgramIsKilledAtAnyMoment) {
    QTemporaryDir dir;
    const QString source = dir.filePath("source.heic");
    ASSERT_TRUE(fixtures::makeHeic(source, "2001:01:01 00:00:00"));
    AdoptedOrphans adopted;
    int survivors = 0;
    const int trials = 80;
    for (int trial = 0; trial < trials; ++trial) {
        SCOPED_TRACE(trial);
        const QString photo = dir.filePath(QString("p%1.heic").arg(trial));
        ASSERT_TRUE(QFile::copy(source, photo));
        const Child child = startChild(photo, dir.filePath("home"));
        ASSERT_GT(child.pid, 0);
        ASSERT_TRUE(waitForGo(child));
        const quint32 most = trial % 8 == 7 ? 300000 : 3000;
        QThread::usleep(QRandomGenerator::global()->bounded(most));
        kill(child.pid, SIGKILL);
        int status;
        while (waitpid(child.pid, &status, 0) < 0 && errno == EINTR) {
        }
        close(child.output);
        // What is left of its group are its orphans, now ours; each must end by itself soon.
        if (!groupEnds(child.pid, 5000)) ++survivors;
    }
    EXPECT_EQ(survivors, 0) << "of " << trials << " kills";
}
