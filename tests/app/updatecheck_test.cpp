// The update check against a server of our own on 127.0.0.1.

#include "app/app.h"
#include "app/shellservices.h"
#include "mainwindow/userdialogs.h"
#include "app/updatecheck.h"
#include "replyserver.h"
#include "support/fixtures.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <gtest/gtest.h>

TEST(UpdateCheck, LocalVersionIsCutBeforeTheThirdDot) {
    EXPECT_EQ(localVersionText("2.6.4"), "2.6.4");
    EXPECT_EQ(localVersionText("2.6.4.1"), "2.6.4");
    EXPECT_EQ(localVersionText("2.6"), "2.6");
    EXPECT_EQ(localVersionText("1.2.3.4.5"), "1.2.3");
    EXPECT_EQ(localVersionText("Not Found"), "Not Found");
    EXPECT_EQ(localVersionText(getplistinfo(pappversion)), TARVOLEN_VERSION);
    EXPECT_EQ(getplistinfo("CFBundleIdentifier"), "Not Found");
}

// A version is digits in parts parted by single dots, with no blank, prefix or suffix. One part is
// enough, but a very long row is refused even though each part is a number.
TEST(UpdateCheck, VersionNumbersAndTheirOrder) {
    for (const char* yes : {"2.6.4", "3", "2.10.0", "10.0.0.1"}) EXPECT_TRUE(isVersionNumber(yes)) << yes;
    for (const char* no : {"", " 2.6.4", "2.6.", ".2", "2..6", "v2.6", "2.6.4-beta", "GOOGLE", "<html>",
                           "1.2.3.4.5.6.7.8.9.10.11.12.13"})
        EXPECT_FALSE(isVersionNumber(no)) << no;

    // Parts compare as numbers: 10 is above 6, where a comparison as text would put "2.10.0"
    // before "2.6.4".
    EXPECT_GT(compareVersions("2.10.0", "2.6.4"), 0);
    EXPECT_GT(compareVersions("2.6.5", "2.6.4"), 0);
    EXPECT_GT(compareVersions("3", "2.6.4"), 0);
    EXPECT_LT(compareVersions("2.6.3", "2.6.4"), 0);
    EXPECT_LT(compareVersions("2.6", "2.6.4"), 0);
    // A missing part counts as zero, so a trailing ".0" makes no difference, while "2.6" stays
    // below "2.6.4".
    EXPECT_EQ(compareVersions("2.6.4.0", "2.6.4"), 0);

    // An empty reply text stands for a failed check.
    EXPECT_EQ(updateOutcome("", "2.6.4"), UpdateOutcome::Unreachable);
    EXPECT_EQ(updateOutcome("2.6.4", "2.6.4"), UpdateOutcome::UpToDate);
    EXPECT_EQ(updateOutcome("2.10.0", "2.6.4"), UpdateOutcome::Newer);
    // Without a readable local version there is nothing to compare with, so no update is offered,
    // however high the reply.
    EXPECT_EQ(updateOutcome("9.9", "Not Found"), UpdateOutcome::UpToDate);
}

namespace {

// What the user would have met during a test, in order of appearance; `ended` counts the
// updateCheckEnded signals.
struct Seen {
    QStringList notices, questions;
    QList<QUrl> opened;
    int ended = 0;
};

// The application object with the shell's services recording into `seen`.
class RecordingShell {
public:
    explicit RecordingShell(bool answerYes = false) : saved(shellServices()), savedDialogs(userDialogs()) {
        userDialogs().message = [this](QWidget*, const QString& t) { seen.notices << t; };
        userDialogs().askQuestion = [this, answerYes](QWidget*, const QString& q) {
            seen.questions << q;
            return answerYes;
        };
        shellServices().openUrl = [this](const QUrl& u) {
            seen.opened << u;
            return opens;
        };
        QObject::connect(&app, &App::updateCheckEnded, [this] { ++seen.ended; });
    }
    ~RecordingShell() {
        shellServices() = saved;
        userDialogs() = savedDialogs;
    }

    // Runs checks until `count` of them have ended, or the limit passes.
    bool waitForEnds(int count, int ms = 20000) {
        // The check and the test's server share this thread, so both advance only while events are
        // processed here. Sleeping instead would stall them.
        QElapsedTimer t;
        t.start();
        while (seen.ended < count && t.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        // Counts from the start of the shell, not from this call: a test that awaits its second
        // check passes 2.
        return seen.ended >= count;
    }

    App app;
    Seen seen;
    bool opens = true;  // whether a program takes what is handed to the desktop

private:
    ShellServices saved;
    UserDialogs savedDialogs;
};

const QString cannotReach = "Our Update Server cannot be reached at the moment. Please try again later";
const QString upToDate = "You are currently up to date";

// For "2.6.5" this gives "There is an Updated Version 2.6.5 available. Do You Want to Download It
// Now ?", compared letter by letter.
QString question(const QString& version) {
    return "There is an Updated Version " + version + " available. Do You Want to Download It Now ?";
}

}  // namespace

TEST(UpdateCheck, RepliesVerboseAndSilent) {
    // The table below is written around this version; with another one, "newer" and "older" would
    // no longer fit their rows.
    ASSERT_EQ(QString(TARVOLEN_VERSION), "2.6.4");
    struct Case {
        const char* what;
        int status;
        QByteArray body;
        QByteArray headers;
        QString verboseNotice;  // "" when a question comes instead
        QString asked;          // the question, verbose or not
    };
    // The blanks around " 2.6.5\r\n" are trimmed before the text is judged, since isVersionNumber
    // itself refuses them. The long page would trim to a newer version too, so its 5005 bytes are
    // what rules it out. The 500 and 302 rows carry "9.9.9" to show that the status decides before
    // the body does.
    const Case cases[] = {
        {"same version", 200, "2.6.4\n", {}, upToDate, {}},
        {"older version", 200, "2.5.9", {}, upToDate, {}},
        {"newer version", 200, " 2.6.5\r\n", {}, {}, question("2.6.5")},
        {"newer by its numbers", 200, "2.10.0", {}, {}, question("2.10.0")},
        {"not a version", 200, " GOOGLE ", {}, cannotReach, {}},
        {"empty", 200, "", {}, cannotReach, {}},
        {"error page", 404, "<html><body>404 Not Found</body></html>", {}, cannotReach, {}},
        {"error page that looks like a version", 500, "9.9.9", {}, cannotReach, {}},
        {"redirect", 302, "9.9.9", "Location: /elsewhere/tarvolen.txt\r\n", cannotReach, {}},
        {"a long page", 200, "2.6.5" + QByteArray(5000, ' '), {}, cannotReach, {}},
    };
    for (const Case& c : cases) {
        for (const bool verbose : {true, false}) {
            // A new server and shell for each run, so both counters start at zero.
            ReplyServer server;
            server.reply(c.status, "Some Reason", c.body, c.headers);
            RecordingShell shell;
            shell.app.updatepath = server.url();
            shell.app.CheckforUpdates(verbose);
            ASSERT_TRUE(shell.waitForEnds(1)) << c.what;
            // Silence suppresses notices only; a question about a newer version is expected in
            // both runs.
            const QStringList notices = verbose && !c.verboseNotice.isEmpty() ? QStringList{c.verboseNotice}
                                                                               : QStringList{};
            EXPECT_EQ(shell.seen.notices, notices) << c.what << " verbose " << verbose;
            EXPECT_EQ(shell.seen.questions, c.asked.isEmpty() ? QStringList{} : QStringList{c.asked})
                << c.what << " verbose " << verbose;
            EXPECT_TRUE(shell.seen.opened.isEmpty()) << c.what;  // every question was answered "No"
            EXPECT_EQ(server.requests(), 1) << c.what;           // a redirect is not followed
        }
    }
}

// The downloads are another system's disk images: "Yes" opens the web site, whatever the
// reply held, and says so where no browser opens it.
TEST(UpdateCheck, YesOpensTheWebSite) {
    ReplyServer server;
    server.reply(200, "OK", "3.0.1");
    RecordingShell shell(true);
    shell.app.updatepath = server.url();
    for (const bool opens : {true, false}) {
        shell.opens = opens;
        shell.seen = {};
        shell.app.CheckforUpdates(false);
        ASSERT_TRUE(shell.waitForEnds(1));
        EXPECT_EQ(shell.seen.questions, QStringList{question("3.0.1")});
        EXPECT_EQ(shell.seen.opened, QList<QUrl>{QUrl(TARVOLEN_WEB_ADDRESS)});
        EXPECT_FALSE(shell.seen.opened.value(0).path().endsWith(".dmg"));
        EXPECT_EQ(shell.seen.notices, opens ? QStringList{} : QStringList{webSiteNotOpenedNotice(TARVOLEN_WEB_ADDRESS)});
    }
    EXPECT_TRUE(webSiteNotOpenedNotice("https://example.org").contains("https://example.org"));
}

// One check at a time: clicks while one is out start nothing more and stack no notices.
TEST(UpdateCheck, NoServerOrASilentOneEndsWithinTheTimeOutAndTheWindowNeverWaits) {
    // This server takes the request and keeps the connection open, so only the check's own time
    // limit can end it.
    ReplyServer silent;
    silent.neverAnswer();
    RecordingShell shell;
    QElapsedTimer t;
    t.start();
    shell.app.updatepath = silent.url();
    shell.app.CheckforUpdates(true);
    shell.app.CheckforUpdates(false);
    shell.app.CheckforUpdates(true);
    EXPECT_LT(t.elapsed(), 500);  // starting a check does not wait for the network
    ASSERT_TRUE(shell.waitForEnds(1, 30000));
    // Tighter than the 30 seconds allowed for waiting, so a slow end shows up as a failed limit
    // rather than as a check that never ended.
    EXPECT_LT(t.elapsed(), 15000);
    // Gives a second end or a stacked notice the chance to arrive before the counts are compared.
    for (int i = 0; i < 20; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_EQ(shell.seen.ended, 1);
    EXPECT_EQ(shell.seen.notices, QStringList({cannotReach}));
    EXPECT_EQ(silent.requests(), 1);

    // Once it has ended the next click checks again; a closed port is refused at once.
    {
        // The server lives only in this block. Its port closes at the brace, while updatepath
        // keeps the address.
        ReplyServer closed;
        shell.app.updatepath = closed.url();
    }
    shell.app.CheckforUpdates(true);
    ASSERT_TRUE(shell.waitForEnds(2, 30000));
    EXPECT_EQ(shell.seen.notices, QStringList({cannotReach, cannotReach}));
    EXPECT_TRUE(shell.seen.questions.isEmpty());
}

// A click during the silent check of the start makes that check report what it finds.
TEST(UpdateCheck, AClickDuringTheStartsCheckGetsItsAnswer) {
    ReplyServer server;
    server.reply(200, "OK", "2.6.4");
    RecordingShell shell;
    shell.app.updatepath = server.url();
    // The silent check goes first and the verbose one joins it: one request and one end, but with
    // the notice the click asked for.
    shell.app.CheckforUpdates(false);
    shell.app.CheckforUpdates(true);
    ASSERT_TRUE(shell.waitForEnds(1));
    EXPECT_EQ(shell.seen.notices, QStringList({upToDate}));
    EXPECT_EQ(server.requests(), 1);
    // The next silent check is silent again.
    shell.app.CheckforUpdates(false);
    // The list still holds just the first notice, so the verbosity taken on by the first check did
    // not carry over.
    ASSERT_TRUE(shell.waitForEnds(2));
    EXPECT_EQ(shell.seen.notices, QStringList({upToDate}));
}

TEST(UpdateCheck, AnApplicationEndingMidTransferStopsItsChecks) {
    ReplyServer silent;
    silent.neverAnswer();
    QElapsedTimer t;
    {
        RecordingShell shell;
        shell.app.updatepath = silent.url();
        shell.app.CheckforUpdates(true);
        QElapsedTimer wait;
        wait.start();
        while (silent.requests() < 1 && wait.elapsed() < 5000) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        // The request must have arrived, or the application would end before any transfer was
        // under way.
        ASSERT_EQ(silent.requests(), 1);
        // Started last in the block, so that it times little more than the destruction of the
        // shell and its application.
        t.start();
    }
    EXPECT_LT(t.elapsed(), 3000);
}
