#pragma once
// Where the program looks for exiftool, its one start at opening, and the long-lived exiftool
// each writing thread keeps.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>

// The file "exiftool" in the folder "exiftool" of the resources folder.
QString exiftoolLocation();

// Whether a file is at that place (links followed).
bool exiftoolPresent();

// Creates the application-support folder when missing, then starts exiftool with "-ver"
// without waiting for it. Gives whether a process was started.
bool startengine();

// Runs one exiftool command through the calling thread's long-lived exiftool (-stay_open),
// started on first use and started again when it has died. Gives what exiftool printed for the
// command (its errors included), or nothing when no exiftool would answer. Arguments holding a
// line break cannot travel this way: nothing is run for them.
std::optional<QByteArray> runInLongLivedExiftool(const QStringList& arguments);

// The same in two steps, so that the caller works (or sleeps) while exiftool works: the command
// is handed over now, its reply read later. One command at a time per thread: its reply is read
// before the next is sent.
class LongLivedExiftool;
struct ExiftoolCommand {
    LongLivedExiftool* exiftool = nullptr;
    QByteArray text;
    unsigned number = 0;
};
std::optional<ExiftoolCommand> sendToLongLivedExiftool(const QStringList& arguments);
std::optional<QByteArray> awaitExiftoolReply(const ExiftoolCommand& command);

// The update run's workers 1 to 4 each have a long-lived exiftool kept from run to run and ended
// with the program. prepareWorkerExiftool starts worker n's when it does not run; called on the
// main thread before the run's workers start, it is loaded by their first command.
inline constexpr int kExiftoolWorkers = 4;
void prepareWorkerExiftool(int worker);

// While it lives, the calling thread's exiftool is worker n's. The main thread may hand a worker's
// first command over during the run's opening; the worker reads its reply.
class WorkerExiftool {
public:
    explicit WorkerExiftool(int worker);
    ~WorkerExiftool();
    WorkerExiftool(const WorkerExiftool&) = delete;
    WorkerExiftool& operator=(const WorkerExiftool&) = delete;

private:
    int previous;
};

// Whether a reply says the one file of its command was written.
bool exiftoolReplyWrote(const QByteArray& reply);

// Ends the calling thread's long-lived exiftool, if it has one; the next command starts another.
void endExiftoolOfThisThread();

// Ends every thread's long-lived exiftool, each after the command it is working on. Also done
// at program exit.
void endAllExiftools();
