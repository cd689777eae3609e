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
