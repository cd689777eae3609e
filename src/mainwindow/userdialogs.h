#pragma once
// The dialogs every subsystem asks through (notices, questions, pickers). By default they are Qt's, shown modally; tests put
// their own answers in place.

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class QWidget;

struct UserDialogs {
    // The open panel: the picked files, nothing when cancelled.
    std::function<std::optional<QStringList>(QWidget* parent, const QString& startFolder)> pickFiles;
    // The folder dialog: the chosen folder, nothing when cancelled.
    std::function<std::optional<QString>(QWidget* parent, const QString& startFolder)> pickFolder;
    // The same for the backup folder, which it asks for by its own prompt.
    std::function<std::optional<QString>(QWidget* parent, const QString& startFolder)> pickBackupFolder;
    // "Load All Sub Folders": true only for "Yes".
    std::function<bool(QWidget* parent)> askSubFolders;
    // A message box with one text and no title.
    std::function<void(QWidget* parent, const QString& text)> message;
    // A question with "Yes" and "No": true for "Yes".
    std::function<bool(QWidget* parent, const QString& title, const QString& text)> askYesNo;
    // A question with the question icon, no title, "Yes" and "No" (Escape): true for "Yes".
    std::function<bool(QWidget* parent, const QString& question)> askQuestion;
    // The folders-only panel of the sandboxed build, opened on the folder: true when confirmed.
    std::function<bool(QWidget* parent, const QString& folder, const QString& title, const QString& message,
                       const QString& prompt)>
        grantFolder;
};

// The dialogs in use; members may be replaced.
UserDialogs& userDialogs();

// Qt's dialogs as the loaders show them.
UserDialogs qtUserDialogs();

// The folder a dialog starts in: the given path (its folder when it names a file) when it is
// not empty, else the user's Pictures folder; a folder that is gone gives its nearest existing
// parent.
QString dialogStartFolder(const QString& currentpath);

// The open panel's file filter: the photo endings in any case.
QString photoNameFilter();
