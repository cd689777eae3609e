/*
 * Checks the backup folder chooser and the colours of the switches on the main window that all
 * tests of the program share. A press on a selector does not return while Qt's folder dialog is
 * open, so the answer has to be queued beforehand, or the picker replaced through userDialogs().
 * The results are read from both backup fields, the bookmark file and the recorded notices.
 * Replaced dialogs and the application's palette are put back at the end, since they would
 * otherwise reach later tests.
 */
#include "app/app.h"
#include "appenvironment.h"
#include "mainwindow/mainmodule.h"
#include "mainwindow/settings.h"
#include "mainwindow/userdialogs.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QPalette>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

mainmodule& window() {
    return mainmodule::instance();
}

QByteArray bookmarkFile() {
    QFile f(appenv::support() + "/scopedfolder.sf");
    if (!f.open(QIODevice::ReadOnly)) return "<none>";
    return f.readAll();
}

// Answers the next folder dialog: picks `folder`, or cancels when it is empty. Records where
// the dialog started and what it asked.
struct FolderAnswer {
    QString startedIn;
    QString prompt;
};

// Call it before the click that opens the dialog: the timer fires inside the dialog's own event
// loop. If no file dialog is up yet, it queues itself again until one is. The pointer `seen` is
// kept until then, so its target must outlive the answer.
void answerNextFolderDialog(const QString& folder, FolderAnswer* seen) {
    QTimer::singleShot(0, [folder, seen] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog) {
            answerNextFolderDialog(folder, seen);
            return;
        }
        // Read before the answer, because setDirectory() below would replace the folder the dialog
        // started in.
        seen->startedIn = dialog->directory().absolutePath();
        seen->prompt = dialog->windowTitle();
        if (folder.isEmpty()) {
            dialog->reject();
            return;
        }
        dialog->setDirectory(folder);
        // accept() is protected in QFileDialog but public in QDialog. The call is virtual, so the
        // file dialog's own version still runs.
        static_cast<QDialog*>(dialog)->accept();
    });
}

}  // namespace

TEST(BackupChooser, ChoosingFillsBothFieldsAndTheBookmarkCancelChangesNothing) {
    mainmodule& w = window();
    const QString first = appenv::home() + "/Backups/first one";
    const QString second = appenv::home() + "/second";
    ASSERT_TRUE(QDir().mkpath(first));
    ASSERT_TRUE(QDir().mkpath(second));
    // With the bookmark gone and both fields empty, whatever is found below was written by this
    // choice.
    QFile::remove(appenv::support() + "/scopedfolder.sf");
    w.backupfolder->setTextValue("");
    w.backupfolder1->setTextValue("");

    // The first dialog after a start opens in the Pictures folder; chosen from the old-style tab.
    FolderAnswer seen;
    answerNextFolderDialog(first, &seen);
    w.backupselector1->click();
    EXPECT_EQ(seen.startedIn, appenv::home() + "/Pictures");
    EXPECT_EQ(seen.prompt, "Select Where You Want to Save the Original Photos In");
    // The fields hold the folder with a closing slash and the bookmark holds it without:
    // "Backups/first one/" against "Backups/first one".
    EXPECT_EQ(w.backupfolder->Text(), first + "/");
    EXPECT_EQ(w.backupfolder1->Text(), first + "/");
    EXPECT_EQ(bookmarkFile(), first.toUtf8());

    // Cancel: the next dialog opens in the folder last chosen, and nothing changes.
    answerNextFolderDialog("", &seen);
    w.backupselector->click();
    EXPECT_EQ(seen.startedIn, first);
    EXPECT_EQ(w.backupfolder->Text(), first + "/");
    EXPECT_EQ(w.backupfolder1->Text(), first + "/");
    EXPECT_EQ(bookmarkFile(), first.toUtf8());

    // A second choice leaves only its own bookmark.
    answerNextFolderDialog(second, &seen);
    w.backupselector->click();
    EXPECT_EQ(w.backupfolder->Text(), second + "/");
    EXPECT_EQ(w.backupfolder1->Text(), second + "/");
    // The whole file is compared, so a bookmark added behind the first one would fail here.
    EXPECT_EQ(bookmarkFile(), second.toUtf8());

    w.backupfolder->setTextValue("");
    w.backupfolder1->setTextValue("");
}

// A home without "Pictures", or a last folder removed since: the dialog opens in the nearest
// folder that is there, with nothing typed into its name field.
TEST(BackupChooser, AMissingStartFolderOpensItsNearestParent) {
    mainmodule& w = window();
    const QString pictures = appenv::home() + "/Pictures";
    const QString aside = appenv::home() + "/Pictures.aside";
    const bool hadPictures = QFileInfo(pictures).isDir();
    // The folder is moved aside and not deleted, so it comes back with whatever it holds.
    if (hadPictures) {
        ASSERT_TRUE(QDir().rename(pictures, aside));
    }
    const FolderItem saved = w.thesavefolder;
    const QString text = w.backupfolder->Text();
    const QString text1 = w.backupfolder1->Text();

    FolderAnswer seen;
    // With no folder chosen before, the start would be Pictures. That is moved away, so its
    // parent, the home, is expected.
    w.thesavefolder.reset();
    answerNextFolderDialog("", &seen);
    w.backupselector->click();
    EXPECT_EQ(seen.startedIn, appenv::home());

    ASSERT_TRUE(QDir().mkpath(appenv::home() + "/kept"));
    // Only "kept" exists, so the search climbs two levels: from "deeper" to "gone", then to
    // "kept".
    w.thesavefolder = appenv::home() + "/kept/gone/deeper";
    // This text differs from the expected empty one, so the check fails if the timer never met a
    // dialog.
    QString typed = "<not asked>";
    QTimer::singleShot(0, [&] {
        if (auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) {
            typed = dialog->findChild<QLineEdit*>("fileNameEdit") ? dialog->findChild<QLineEdit*>("fileNameEdit")->text()
                                                                   : QString();
            seen.startedIn = dialog->directory().absolutePath();
            dialog->reject();
        }
    });
    w.backupselector1->click();
    EXPECT_EQ(seen.startedIn, appenv::home() + "/kept");
    EXPECT_EQ(typed, "");
    EXPECT_EQ(w.backupfolder->Text(), text);
    EXPECT_EQ(w.backupfolder1->Text(), text1);

    w.thesavefolder = saved;
    if (hadPictures) {
        ASSERT_TRUE(QDir().rename(aside, pictures));
    }
}

// The chooser asks through the dialogs every picker uses, and says so when the folder's bookmark
// cannot be written (a folder stands where the file goes).
TEST(BackupChooser, AsksThroughTheUserDialogsAndTellsWhenTheBookmarkIsNotWritten) {
    mainmodule& w = window();
    // The whole set is saved because the replacements below hold references to locals of this test
    // and must not stay behind when it ends.
    const UserDialogs saved = userDialogs();
    const FolderItem savedStart = w.thesavefolder;
    QStringList startedIn, notices;
    QString answer = appenv::home() + "/through the seam";
    ASSERT_TRUE(QDir().mkpath(answer));
    // `answer` is captured by reference, so assigning to it later changes what the next press
    // picks.
    userDialogs().pickBackupFolder = [&](QWidget*, const QString& start) {
        startedIn << start;
        return std::optional<QString>(answer);
    };
    userDialogs().message = [&](QWidget*, const QString& text) { notices << text; };
    // Qt's own dialog, were it opened, is sent away at once.
    bool qtDialog = false;
    // A Qt dialog would hold up the click until someone answered. The timer looks for one every 20
    // ms from within the dialog's event loop and closes it, so the test fails on `qtDialog` and
    // does not hang.
    QTimer guard;
    QObject::connect(&guard, &QTimer::timeout, [&] {
        if (auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) {
            qtDialog = true;
            dialog->reject();
        }
    });
    guard.start(20);
    const QString bookmark = appenv::support() + "/scopedfolder.sf";
    QFile::remove(bookmark);

    w.thesavefolder.reset();
    w.backupselector->click();
    EXPECT_FALSE(qtDialog);
    EXPECT_EQ(startedIn, QStringList{appenv::home() + "/Pictures"});
    EXPECT_EQ(w.backupfolder->Text(), answer + "/");
    EXPECT_EQ(bookmarkFile(), answer.toUtf8());
    EXPECT_TRUE(notices.isEmpty()) << notices.join('|').toStdString();

    ASSERT_TRUE(QFile::remove(bookmark));
    // A folder at the bookmark's path cannot be opened as a file. The folder inside it keeps it
    // from being empty, so a plain removal of an empty folder would not clear the way either.
    ASSERT_TRUE(QDir().mkpath(bookmark + "/in the way"));
    answer = appenv::home() + "/second";
    ASSERT_TRUE(QDir().mkpath(answer));
    w.backupselector1->click();
    EXPECT_EQ(startedIn.value(1), appenv::home() + "/through the seam");
    // The choice still counts when its bookmark is not written: both fields take the new folder
    // and one notice is added.
    EXPECT_EQ(w.backupfolder->Text(), answer + "/");
    EXPECT_EQ(w.backupfolder1->Text(), answer + "/");
    EXPECT_EQ(notices, QStringList{backupFolderNotKeptNotice(bookmark)});

    // Clears the path again, so that later choices can write their bookmark file there.
    QDir(bookmark).removeRecursively();
    userDialogs() = saved;
    w.thesavefolder = savedStart;
    w.backupfolder->setTextValue("");
    w.backupfolder1->setTextValue("");
}

// The dark palette has window 30 under text 230, the light one window 240 under text 0. The
// switches are expected in the highlight colour in the first and in black in the second, whatever
// highlight the light palette carries.
TEST(Appearance, SwitchesTakeTheAccentInTheDarkAndBlackInTheLight) {
    mainmodule& w = window();
    const QPalette original = QApplication::palette();

    QPalette dark = original;
    dark.setColor(QPalette::Window, QColor(30, 30, 30));
    dark.setColor(QPalette::WindowText, QColor(230, 230, 230));
    dark.setColor(QPalette::Highlight, QColor(10, 132, 255));
    QApplication::setPalette(dark);
    // Lets posted events be handled before the colours are read.
    QApplication::processEvents();
    EXPECT_EQ(w.loadpreviewcheck->ButtonColor, QColor(10, 132, 255));
    EXPECT_EQ(w.domultithread->ButtonColor, QColor(10, 132, 255));

    QPalette light = original;
    light.setColor(QPalette::Window, QColor(240, 240, 240));
    light.setColor(QPalette::WindowText, QColor(0, 0, 0));
    QApplication::setPalette(light);
    QApplication::processEvents();
    EXPECT_EQ(w.loadpreviewcheck->ButtonColor, QColor(0, 0, 0));
    EXPECT_EQ(w.domultithread->ButtonColor, QColor(0, 0, 0));

    // The opening handlers of the switches follow the same rule.
    QApplication::setPalette(dark);
    // Called directly, with the colours last seen black, to check that the handlers go by the
    // palette set just before.
    w.loadpreviewcheck_Open();
    w.domultithread_Open();
    EXPECT_EQ(w.loadpreviewcheck->ButtonColor, QColor(10, 132, 255));
    EXPECT_EQ(w.domultithread->ButtonColor, QColor(10, 132, 255));
    QApplication::setPalette(original);
}
