#pragma once
// The walk over a folder's children that the folder load and the drop share, apart from the
// list: what to do with each photo file and with a counter refresh is handed in.

#include <QFileInfo>
#include <QString>
#include <functional>

// A folder name that stands for an application (".app", any case).
bool isApplicationName(const QString& name);

// A folder that is a package (an application, a bundle, ...) and is never walked into.
bool isPackageFolder(const QFileInfo& folder);

struct FolderWalk {
    // Called for each file whose name has a photo ending; gives true when it added a row.
    std::function<bool(const QString& path, const QString& name)> addPhoto;
    // Called at every tenth child of a walked folder (counted per folder).
    std::function<void()> refreshCounter;
    // When given and true, the walk ends before its next child.
    std::function<bool()> stopped;
};

// Walks the folder (links resolved), descending into sub-folders when asked. An application
// folder is not walked at all; hidden sub-folders are not descended into, and each real folder
// (by device and inode) is walked once per call, however many links lead to it. Gives false
// when the folder was an application and nothing happened.
bool walkFolder(const QString& folder, bool subFolders, const FolderWalk& walk);
