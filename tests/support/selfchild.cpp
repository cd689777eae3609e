/*
 * Spawns the running executable again with a gtest filter and an edited environment, its standard
 * output tied to a pipe. The caller gets the pid and the read end, which waitForGo reads; reaping
 * the child and closing that end are left to the caller.
 */
#include "support/selfchild.h"

#include <QFile>
#include <QFileInfo>
#include <spawn.h>
#include <unistd.h>
#include <vector>

extern char** environ;

SelfChild startSelf(const QByteArray& filter, const QList<QByteArray>& dropPrefixes, const QList<QByteArray>& add,
                    bool ownGroup) {
    int ends[2];
    if (pipe(ends) != 0) return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, ends[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, ends[0]);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    if (ownGroup) {
        // Group 0 means a new group numbered after the child's own pid.
        posix_spawnattr_setpgroup(&attributes, 0);
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    }

    QList<QByteArray> env;
    for (char** e = environ; *e; ++e) {
        const QByteArray entry(*e);
        bool dropped = false;
        for (const QByteArray& prefix : dropPrefixes) dropped = dropped || entry.startsWith(prefix);
        if (!dropped) env << entry;
    }
    // Added after the dropping, so an entry in add survives even when it starts with a dropped
    // prefix.
    env << add;
    std::vector<char*> envp;
    // The pointers lead into env's own buffers, so env must be complete by now and stay unchanged
    // until the spawn.
    for (QByteArray& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    QByteArray self = QFile::encodeName(QFileInfo("/proc/self/exe").canonicalFilePath());
    QByteArray filterArgument = "--gtest_filter=" + filter;
    char* argv[] = {self.data(), filterArgument.data(), nullptr};

    SelfChild child;
    if (posix_spawn(&child.pid, self.constData(), &actions, &attributes, argv, envp.data()) != 0) child.pid = -1;
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    // While this process held a write end, waitForGo would never see the end of the output.
    close(ends[1]);
    child.output = ends[0];
    return child;
}

bool waitForGo(const SelfChild& child) {
    QByteArray seen;
    char c;
    // One byte at a time, so whatever follows "go" stays in the pipe for the caller.
    while (read(child.output, &c, 1) == 1) {
        seen += c;
        if (seen.endsWith("go\n")) return true;
    }
    return false;
}
