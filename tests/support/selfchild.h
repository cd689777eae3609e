#pragma once
// This test program started again as a child running only some of its tests: how the crash,
// exit and exiftool-lifetime tests get a process they can kill.

#include <QByteArray>
#include <QList>
#include <sys/types.h>

struct SelfChild {
    pid_t pid = -1;
    int output = -1;  // the child's standard output: "go" once it has reached its moment
};

// Runs the tests the gtest filter names. The environment is this process's, without the
// variables whose names start with one of dropPrefixes, with the entries of add ("NAME=value").
// ownGroup: in a process group of its own, so that what it leaves behind can be told apart.
SelfChild startSelf(const QByteArray& filter, const QList<QByteArray>& dropPrefixes, const QList<QByteArray>& add,
                    bool ownGroup = false);

// Blocks until the child has written "go"; false when it ended before.
bool waitForGo(const SelfChild& child);
