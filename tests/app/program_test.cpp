// The program itself, started as a child process with its own home.

#include "platform/preferences.h"
#include "support/scopedhome.h"
#include "support/fixtures.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>
#include <QProcess>
#include <QProcessEnvironment>
#include <QThread>
#include <gtest/gtest.h>

namespace {

// A copy of the program in a folder of its own, so that its resources folder (beside it) can
// hold a recording stand-in for exiftool.
class ProgramCopy {
public:
    ProgramCopy() {
        bin = home.path() + "/bin";
        QDir().mkpath(bin);
        const QString built = QCoreApplication::applicationDirPath() + "/tarvolen";
        ok = QFile::copy(built, bin + "/tarvolen") && fixtures::makeRecordingExiftool(resources());
    }

    QString resources() const { return bin + "/resources"; }
    QString support() const { return home.path() + "/.local/share/" TARVOLEN_BUNDLE_ID; }

    void start(QProcess& p) const {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("HOME", home.path());
        env.insert("XDG_CONFIG_HOME", home.path() + "/.config");
        env.insert("XDG_DATA_HOME", home.path() + "/.local/share");
        env.insert("XDG_CACHE_HOME", home.path() + "/.cache");
        env.insert("XDG_STATE_HOME", home.path() + "/.local/state");
        env.insert("QT_QPA_PLATFORM", "offscreen");
        p.setProcessEnvironment(env);
        p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p.start(bin + "/tarvolen", {});
    }

    ScopedHome home;
    QString bin;
    bool ok = false;
};

template <class Pred>
bool waitFor(Pred pred, int ms = 20000) {
    QDeadlineTimer deadline(ms);
    while (!deadline.hasExpired()) {
        if (pred()) return true;
        QThread::msleep(50);
    }
    return pred();
}

}  // namespace

TEST(Program, FirstStartMakesTheScratchFolderAndStartsExiftoolOnce) {
    ProgramCopy program;
    ASSERT_TRUE(program.ok);
    QProcess p;
    program.start(p);
    ASSERT_TRUE(p.waitForStarted());
    const bool started = waitFor([&] { return !fixtures::recordedCalls(program.resources()).isEmpty(); });
    EXPECT_TRUE(started);
    EXPECT_EQ(p.state(), QProcess::Running);  // the window stays up after opening
    p.kill();
    p.waitForFinished();

    EXPECT_EQ(fixtures::recordedCalls(program.resources()), QList<QStringList>{{"-ver"}});
    const QDir scratch(program.support() + "/raw_preview");
    EXPECT_TRUE(scratch.exists());
    EXPECT_TRUE(scratch.isEmpty());
}

TEST(Program, ScratchFolderIsEmptiedAtEveryStart) {
    ProgramCopy program;
    ASSERT_TRUE(program.ok);
    const QString scratch = program.support() + "/raw_preview";
    ASSERT_TRUE(QDir().mkpath(scratch + "/deeper/still"));
    ASSERT_TRUE(fixtures::makeTextFile(scratch + "/left over.txt"));
    ASSERT_TRUE(fixtures::makeTextFile(scratch + "/deeper/still/old.jpg"));

    QProcess p;
    program.start(p);
    ASSERT_TRUE(p.waitForStarted());
    EXPECT_TRUE(waitFor([&] { return !fixtures::recordedCalls(program.resources()).isEmpty(); }));
    p.kill();
    p.waitForFinished();

    // The removal has ended before the folder is made again, so it is there and empty.
    EXPECT_TRUE(QFileInfo(scratch).isDir());
    EXPECT_TRUE(QDir(scratch).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden));
}

namespace {

QJsonObject readPreferences(const QString& home) {
    QFile f(home + "/.config/" TARVOLEN_BUNDLE_ID ".json");
    if (!f.open(QIODevice::ReadOnly)) return {};
    return QJsonDocument::fromJson(f.readAll()).object();
}

// Runs the program on a virtual X display and answers its exit question with the keyboard:
// Ctrl+Q, "No" (Escape), then Ctrl+Q, "Yes" (Return). Gives the script's output.
QString runAndQuit(const ProgramCopy& program, const QString& afterNo) {
    const QString script = program.home.path() + "/drive.sh";
    QFile f(script);
    if (!f.open(QIODevice::WriteOnly)) return {};
    // Every wait is for a condition on the display, up to a deadline on the clock: a loaded
    // machine is slow, not broken. A wait that gives up says which it was and what it saw, and
    // the program is killed when the script ends early, so that nothing is left behind.
    f.write(QString::fromLatin1(R"SH(#!/bin/sh
LIMIT=60
P=
# A display of its own: Xvfb picks a free number and writes it once it is ready.
rm -f "$HOME/display"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$HOME/display" 2>/dev/null & X=$!
trap '[ -n "$P" ] && kill -9 $P 2>/dev/null; kill $X 2>/dev/null' EXIT
# within SECONDS COMMAND...: runs the command until it succeeds, for at most SECONDS.
within() {
    local end=$(( $(date +%s) + $1 )); shift
    until "$@"; do [ "$(date +%s)" -ge $end ] && return 1; sleep 0.1; done
}
# What the display shows of the program, for a wait that gave up.
seen() {
    if [ -z "$P" ]; then
        kill -0 $X 2>/dev/null && printf 'Xvfb running' || printf 'Xvfb ended'
        printf ', display file "%s"' "$(cat "$HOME/display" 2>/dev/null)"
        return
    fi
    kill -0 $P 2>/dev/null && printf 'program running' || { wait $P; printf 'program ended with status %s' $?; }
    printf ', windows shown:'
    for w in $(shown); do printf ' %s "%s"' $w "$(xdotool getwindowname $w 2>/dev/null)"; done
    # Where a program that is still running stands.
    if kill -0 $P 2>/dev/null && command -v gdb >/dev/null; then
        echo
        timeout 60 gdb -p $P -batch -ex 'thread apply all bt 20' 2>/dev/null | grep -E '^(Thread|#)'
    fi
}
# wait_for NAME COMMAND...: within the limit, or the script ends saying so.
wait_for() {
    local name=$1; shift
    within $LIMIT "$@" && return
    printf '%s: gave up after %s s waiting for: %s; saw: ' $name $LIMIT "$*"
    seen
    echo
    exit 0
}
displayed() { [ -s "$HOME/display" ]; }
wait_for nodisplay displayed
export DISPLAY=:$(tr -d '\n' < "$HOME/display")
'%1/tarvolen' & P=$!
shown() { xdotool search --onlyvisible --pid $P 2>/dev/null; }
shows() { [ "$(shown | wc -l)" -eq "$1" ]; }
# The main window, by its title, and nothing else of the program on screen.
main_window_alone() {
    W=$(xdotool search --all --onlyvisible --pid $P --name '^Tarvolen  v2[.]6[.]4 $' 2>/dev/null) && shows 1
}
wait_for nowindow main_window_alone
echo "title=$(xdotool getwindowname $W)"
# A key that arrives before a window takes keys is lost: each key is sent again until it has
# shown its effect, for as long as the limit allows.
ask() { timeout 30 xdotool windowfocus --sync $W key ctrl+q 2>/dev/null; within 5 shows 2; }
reply() { timeout 30 xdotool windowfocus --sync $D key $1 2>/dev/null; within 5 shows_at_most 1; }
shows_at_most() { [ "$(shown | wc -l)" -le "$1" ]; }
answer() {
    wait_for noquestion ask
    D=$(shown | grep -v "^$W$")
    wait_for question-stayed reply $1
}
answer Escape
shows 1 && kill -0 $P 2>/dev/null && echo running-after-no
cp '%2' '%3' 2>/dev/null
answer Return
ended() { ! kill -0 $P 2>/dev/null; }
wait_for still-running ended
wait $P; echo status=$?
P=
)SH")
                .arg(program.bin, program.home.path() + "/.config/" TARVOLEN_BUNDLE_ID ".json", afterNo)
                .toUtf8());
    f.close();
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", program.home.path());
    env.insert("XDG_CONFIG_HOME", program.home.path() + "/.config");
    env.insert("XDG_DATA_HOME", program.home.path() + "/.local/share");
    env.insert("XDG_CACHE_HOME", program.home.path() + "/.cache");
    env.insert("XDG_STATE_HOME", program.home.path() + "/.local/state");
    env.insert("QT_QPA_PLATFORM", "xcb");
    env.remove("DISPLAY");
    // A bus that is not there, rather than none: with none, the menu bar's look for a global
    // menu has D-Bus fork a launcher beside the program's threads, and the sanitizer's
    // allocator is not safe across that fork, so the program could hang before its window.
    env.insert("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + program.home.path() + "/no-session-bus");
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start("sh", {script});
    if (!p.waitForFinished(600000)) {  // far beyond the script's own limits
        p.terminate();
        if (!p.waitForFinished(5000)) p.kill();
        p.waitForFinished();
    }
    return QString::fromUtf8(p.readAllStandardOutput());
}

bool haveVirtualDisplay() {
    return !QStandardPaths::findExecutable("Xvfb").isEmpty() &&
           !QStandardPaths::findExecutable("xdotool").isEmpty();
}

}  // namespace

TEST(Program, QuitAsksNoKeepsRunningYesEndsWithZeroAndTheSettingsSurvive) {
    if (!haveVirtualDisplay()) GTEST_SKIP() << "needs Xvfb and xdotool";
    ProgramCopy program;
    ASSERT_TRUE(program.ok);
    // Settings as a previous run left them; each differs from its default.
    const QJsonObject stored{{"loadpreviewcheck", false}, {"enablebackup", true},
                             {"savein", "/typed/by hand"}, {"domultithread", false},
                             {"newoldstyle", true},       {"enablebackup1", true},
                             {"savein1", "/old/style/"}};
    {
        Preferences prefs(program.home.path() + "/.config/" TARVOLEN_BUNDLE_ID ".json");
        for (auto it = stored.begin(); it != stored.end(); ++it) prefs.setValue(it.key(), it.value());
        ASSERT_TRUE(prefs.synchronize());
    }
    const QString afterNo = program.home.path() + "/after-no.json";

    const QString out = runAndQuit(program, afterNo);
    EXPECT_TRUE(out.contains("title=Tarvolen  v2.6.4 \n")) << out.toStdString();
    EXPECT_TRUE(out.contains("running-after-no")) << out.toStdString();
    EXPECT_TRUE(out.contains("status=0")) << out.toStdString();

    // The close answered "No" had already written the settings.
    EXPECT_TRUE(QFile::exists(afterNo));
    // What the controls were given comes back, the old-style backup pair from its own keys.
    const QJsonObject expected = stored;
    EXPECT_EQ(readPreferences(program.home.path()), expected);

    // A second start reads them again and saves the same.
    const QString out2 = runAndQuit(program, afterNo);
    EXPECT_TRUE(out2.contains("status=0")) << out2.toStdString();
    EXPECT_EQ(readPreferences(program.home.path()), expected);
}

TEST(Program, FirstStartSavesTheDefaults) {
    if (!haveVirtualDisplay()) GTEST_SKIP() << "needs Xvfb and xdotool";
    ProgramCopy program;
    ASSERT_TRUE(program.ok);
    const QString afterNo = program.home.path() + "/after-no.json";
    const QString out = runAndQuit(program, afterNo);
    EXPECT_TRUE(out.contains("running-after-no")) << out.toStdString();
    EXPECT_TRUE(out.contains("status=0")) << out.toStdString();
    // Nothing was stored before: the close answered "No" wrote the file.
    EXPECT_TRUE(QFile::exists(afterNo));
    const QJsonObject expected{{"loadpreviewcheck", true}, {"enablebackup", false}, {"savein", ""},
                               {"domultithread", true},    {"newoldstyle", false},  {"enablebackup1", false},
                               {"savein1", ""}};
    EXPECT_EQ(readPreferences(program.home.path()), expected);
}

// The libraries only a later step needs are not loaded with the program: each costs every
// start its own dependencies.
TEST(Program, StartsWithoutTheUpdateChecksOrTheHeicLibraries) {
    QProcess ldd;
    ldd.start("ldd", {QCoreApplication::applicationDirPath() + "/tarvolen"});
    ASSERT_TRUE(ldd.waitForFinished(20000));
    const QString loaded = QString::fromUtf8(ldd.readAllStandardOutput());
    ASSERT_TRUE(loaded.contains("libQt6Widgets")) << loaded.toStdString();
    EXPECT_FALSE(loaded.contains("libcurl")) << loaded.toStdString();
    EXPECT_FALSE(loaded.contains("libheif")) << loaded.toStdString();
    EXPECT_FALSE(loaded.contains("libde265")) << loaded.toStdString();
}
