#pragma once
// The backup copy of a photo: a plain copy of its bytes with its file dates from before the
// change, under a name not yet taken in the backup folder.

#include <QString>
#include <optional>

// Copies the photo into the folder. The copy is complete (bytes flushed, file dates set) before
// it gets its name, and it never replaces a file already there: a taken name gets the next
// free variant ("IMG_0001 (2).JPG"). Gives the copy's path; nothing when no copy was made,
// and then *why says what stopped it.
std::optional<QString> copyForBackup(const QString& photo, const QString& folder, QString* why = nullptr);

// Where the file system has no unnamed files (memory cards, some network shares) the copy is
// made under a hidden temporary name; tests choose that way here.
void useUnnamedBackupFiles(bool use);
