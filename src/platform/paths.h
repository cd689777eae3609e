#pragma once
// The program's special folders.

#include <QString>

// The resources folder: "resources" beside the executable (the build tree) when it exists,
// otherwise the installed one, "../share/tarvolen/resources" from the executable's folder.
QString resourcesFolder();

// Points the resources folder elsewhere (tests put stand-in tools there); empty restores it.
void setResourcesFolderOverride(const QString& folder);

// The application-support folder: the user's data location plus the bundle identifier.
// Created when missing; returns its path either way.
QString applicationSupportFolder();

// The user's Pictures folder.
QString picturesFolder();

// Where a dialog meant for `folder` can open: the folder itself when it exists, else its nearest
// existing parent; the home folder when nothing of the path exists or it is empty.
QString nearestExistingFolder(const QString& folder);
