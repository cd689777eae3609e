/*
 * Gives each test a window whose dialogs are replaced by lambdas that log into the fixture and
 * return its preset answers. Setup goes from home folder to dialogs to application object to
 * window, so nothing opened on the way waits for a user.
 */
#include "support/windowtest.h"

#include "mainwindow/userdialogs.h"

#include <QDir>
#include <QFileInfo>

void WindowTest::SetUp() {
    fixtures::useHome(dir.filePath("home"));
    answerDialogs();
    app = std::make_unique<App>();
    w = std::make_unique<mainmodule>();
    w->open();
}

void WindowTest::TearDown() {
    // The window goes before the application object, the reverse of their creation.
    w.reset();
    app.reset();
    // The lambdas hold this fixture's pointer, so they must not outlive it in the shared dialog
    // table.
    userDialogs() = qtUserDialogs();
}

void WindowTest::answerDialogs() {
    const auto notice = [this](QWidget*, const QString& text) {
        // Stored first, so the hook already finds this text in the list.
        messages << text;
        if (onMessage) onMessage();
    };
    UserDialogs& d = userDialogs();
    d.pickFiles = [this](QWidget*, const QString& start) {
        startFolders << start;
        return filesToPick;
    };
    d.pickFolder = [this](QWidget*, const QString& start) {
        startFolders << start;
        return folderToPick;
    };
    d.pickBackupFolder = d.pickFolder;
    d.askSubFolders = [this](QWidget*) { return subFolders; };
    d.message = notice;
    d.askYesNo = [this](QWidget*, const QString&, const QString& text) {
        messages << text;
        return answerYes;
    };
}

QString WindowTest::photo(const QString& relative, const QString& digitized) {
    const QString p = path(relative);
    QDir().mkpath(QFileInfo(p).path());
    // The name decides first: "a.HEIC" becomes a HEIC even without a date.
    const bool made = relative.endsWith(".heic", Qt::CaseInsensitive) ? fixtures::makeHeic(p, digitized)
                      : digitized.isEmpty()                             ? fixtures::makeJpeg(p)
                                                                        : fixtures::makeJpegWithExif(p, {}, digitized);
    EXPECT_TRUE(made) << relative.toStdString();
    return p;
}

QStringList WindowTest::column(int c) const {
    QStringList cells;
    for (int r = 0; r < w->filelisting->RowCount(); ++r) cells << cell(r, c);
    return cells;
}
