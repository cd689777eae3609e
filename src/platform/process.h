#pragma once
// Starting other programs: an argument list handed over unchanged, no shell; standard input,
// output, error, environment and working directory are the program's own.

#include <QString>
#include <QStringList>
#include <optional>

// Starts the program and waits, without a time-out, until it has ended. Gives its exit status
// (128 + the signal number when a signal ended it), or nothing when it could not be started.
std::optional<int> launchAndWait(const QString& program, const QStringList& arguments);

// Starts the program without waiting for it; it is reaped when it ends, so it leaves no zombie.
// Its standard output goes nowhere. False when it could not be started.
bool launchAndReap(const QString& program, const QStringList& arguments);
