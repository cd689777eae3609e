#pragma once
// A main window of its own for each test, on a fresh home, with every dialog answered by the
// test: what a notice or a question said goes into `messages`, pickers hand back what the test
// put in `filesToPick` / `folderToPick`. Folders' fixtures derive from it for their own bits.

#include "app/app.h"
#include "mainwindow/mainmodule.h"
#include "support/fixtures.h"
#include "support/loadwait.h"

#include <QStringList>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <optional>

class WindowTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    std::unique_ptr<App> app;
    std::unique_ptr<mainmodule> w;
    QStringList messages;                    // every notice and question, in order
    std::function<void()> onMessage;         // runs inside a notice, as the user would look at it
    bool answerYes = true;                   // the answer to every Yes/No question
    QStringList startFolders;                // where each picker started
    std::optional<QStringList> filesToPick;  // what the open panel hands back
    std::optional<QString> folderToPick;     // what the folder dialog hands back
    bool subFolders = false;                 // the answer to "Load All Sub Folders"

    void SetUp() override;
    void TearDown() override;

    QString path(const QString& relative) const { return dir.filePath(relative); }
    // A JPEG (a HEIC for a .heic name), with the EXIF DateTimeDigitized given, if any.
    QString photo(const QString& relative, const QString& digitized = {});

    QString cell(int row, int column) const { return w->filelisting->CellTextAt(row, column); }
    QStringList column(int c) const;

    template <class T>
    T* control(const QString& name) const {
        T* c = qobject_cast<T*>(w->control(name));
        EXPECT_TRUE(c) << name.toStdString();
        return c;
    }

private:
    void answerDialogs();
};
