#pragma once
// A run in a process of its own: this test program started again with only the child test,
// which lists the photos of a folder, stages stagedFor(i) on row i and runs Change Now. The
// parent may kill it, or have it answer the exit question with "Yes" after a while.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <sys/types.h>

#include "support/selfchild.h"

using ChildRun = SelfChild;  // its output says "go" once the run has started

// exitAfterMs < 0: the run goes to its end. scale: the pauses' factor.
ChildRun startChildRun(const QString& folder, double scale, bool multithread, int exitAfterMs = -1);

// Waits for the child and gives its exit status (128 + signal when a signal ended it).
int waitForChild(const ChildRun& child);

// Makes this process the reaper of its orphaned grandchildren (the exiftool a killed run left),
// and waits for all of them.
void adoptOrphans();
void reapOrphans();

// The photos of the folder in the order the child lists them.
QStringList childPhotos(const QString& folder);
