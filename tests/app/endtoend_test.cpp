// The whole flow on the program's window, as a user goes through it: Load Folders, a shift of
// every date by two hours, Change Now, and the photos on disk read back with exiftool.

#include "appenvironment.h"

#include "app/commands.h"
#include "mainwindow/mainmodule.h"
#include "mainwindow/userdialogs.h"
#include "platform/filetimes.h"
#include "run/progresswindow.h"
#include "support/fixtures.h"
#include "support/loadwait.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

TEST(EndToEnd, LoadAFolderShiftItsDatesAndChangeNowWritesThePhotos) {
    mainmodule& w = mainmodule::instance();
    const appenv::BuildResources realExiftool;  // the writes go through the program's own exiftool
    const UserDialogs savedListDialogs = userDialogs();

    // Two photos in a folder, with known dates of each kind.
    QTemporaryDir dir;
    const QString folder = dir.filePath("Holiday");
    QDir().mkpath(folder);
    const QStringList photos = {folder + "/a.jpg", folder + "/b.jpg"};
    for (const QString& p : photos) {
        ASSERT_TRUE(fixtures::makeJpegWithExif(p, "2015:03:04 05:06:07", "2015:03:04 05:06:07"));
        ASSERT_TRUE(setFileCreationDate(p, {2014, 1, 2, 3, 4, 5}));
        ASSERT_TRUE(setFileModificationDate(p, {2016, 7, 8, 9, 10, 11}));
    }

    // Load Folders: the folder dialog answers with the folder, no sub folders.
    userDialogs().pickFolder = [&](QWidget*, const QString&) { return std::optional<QString>(folder); };
    userDialogs().askSubFolders = [](QWidget*) { return false; };
    QStringList notices;
    userDialogs().message = [&](QWidget*, const QString& text) { notices << text; };
    w.clearlist();
    ASSERT_TRUE(runCommand(w, CommandSource::Toolbar, Command::LoadFolders));
    ASSERT_TRUE(fixtures::waitForLoad(w));
    ASSERT_EQ(w.filelisting->RowCount(), 2);

    // Add 2 hours to the three dates of every photo (the new-style page), no backup copies.
    w.newoldpanel->setSelectedPanelIndex(0);
    w.enablebackup->setValue(false);
    w.allbatchaddsubtract->setSelectedRowIndex(1);  // "Add"
    w.allhour->SelectRowWithValue("2");
    for (CheckBox* kind : {w.allcreationtime, w.allmodificationtime, w.allexiftime}) kind->setValue(true);
    w.updatealladdsubtract->click();

    // Change Now, then the timer follows the run to its end.
    ASSERT_TRUE(runCommand(w, CommandSource::Toolbar, Command::ChangeNow));
    ASSERT_TRUE(fixtures::waitForRun(w));
    EXPECT_TRUE(w.faillist.get().isEmpty());

    for (const QString& p : photos) {
        SCOPED_TRACE(p.toStdString());
        EXPECT_EQ(fixtures::exiftoolTag(p, "EXIF:DateTimeOriginal"), "2015:03:04 07:06:07");
        EXPECT_EQ(fixtures::exiftoolTag(p, "EXIF:CreateDate"), "2015:03:04 07:06:07");
        EXPECT_EQ(fileCreationDate(p), (DateValue{2014, 1, 2, 5, 4, 5}));
        EXPECT_EQ(fileModificationDate(p), (DateValue{2016, 7, 8, 11, 10, 11}));
    }

    w.clearlist();
    if (progresswindow::exists()) progresswindow::instance().hide();
    w.ProgressWheel1->setVisible(false);
    userDialogs() = savedListDialogs;
}
