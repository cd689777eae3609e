#include "dateengine/exiftool.h"

#include "platform/filetimes.h"
#include "platform/paths.h"
#include "platform/process.h"

#include <QCoreApplication>
#include <QFile>
#include <QRegularExpression>
#include <QThread>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <set>
#include <thread>
#include <sys/stat.h>

namespace {

// Every thread's long-lived exiftool, so that all can be ended together.
struct Registry {
    std::mutex mutex;
    std::set<LongLivedExiftool*> all;
};
Registry& registry() {
    static Registry* r = [] {
        std::atexit(endAllExiftools);
        return new Registry;  // outlives the threads that end after it
    }();
    return *r;
}

}  // namespace

class LongLivedExiftool {
public:
    LongLivedExiftool() {
        Registry& r = registry();
        std::lock_guard lock(r.mutex);
        r.all.insert(this);
    }
    ~LongLivedExiftool() {
        {
            Registry& r = registry();
            std::lock_guard lock(r.mutex);
            r.all.erase(this);
        }
        end();
    }

    // Hands the command over and returns at once; its number is the reply's mark.
    std::optional<unsigned> send(const QByteArray& command) {
        std::lock_guard lock(mutex_);
        // A different or replaced exiftool (moved, updated) is started anew.
        const auto program = programIdentity();
        if (process_ && program != program_) endLocked();
        // One that died (or never spoke) gets one fresh start for the same command.
        for (int attempt = 0; attempt < 2; ++attempt) {
            if (!startLocked(program)) return std::nullopt;
            const unsigned number = ++commands_;
            if (process_->send(command + "-execute" + QByteArray::number(number) + '\n')) return number;
            process_.reset();
        }
        return std::nullopt;
    }

    // Reads the reply to the command last sent; one that died on it gets the command once more.
    std::optional<QByteArray> await(const QByteArray& command, unsigned number) {
        std::lock_guard lock(mutex_);
        if (process_ && number == commands_)
            if (auto reply = process_->receiveThroughLine("{ready" + QByteArray::number(number) + '}')) return reply;
        process_.reset();
        if (!startLocked(programIdentity())) return std::nullopt;
        const QByteArray again = QByteArray::number(++commands_);
        if (process_->send(command + "-execute" + again + '\n'))
            if (auto reply = process_->receiveThroughLine("{ready" + again + '}')) return reply;
        process_.reset();
        return std::nullopt;
    }

    // Started now when it does not run (or runs from another exiftool file), so that it has
    // loaded by the time its first command comes.
    void prepare() {
        std::lock_guard lock(mutex_);
        const auto program = programIdentity();
        if (process_ && (program != program_ || starter_ != std::this_thread::get_id())) endLocked();
        startLocked(program);
    }

    // A process gets SIGINT when the thread that started it ends, so one started by a thread
    // that is ending is ended now, after its last command.
    void endIfStartedByThisThread() {
        std::lock_guard lock(mutex_);
        if (starter_ == std::this_thread::get_id()) endLocked();
    }

    void end() {
        std::lock_guard lock(mutex_);
        endLocked();
    }

private:
    bool startLocked(const QByteArray& program) {
        if (process_) return true;
        program_ = program;
        starter_ = std::this_thread::get_id();
        process_ = Conversation::start(exiftoolLocation(), {QStringLiteral("-stay_open"), QStringLiteral("True"),
                                                            QStringLiteral("-@"), QStringLiteral("-")});
        return bool(process_);
    }

    void endLocked() {
        if (!process_) return;
        process_->send("-stay_open\nFalse\n");
        process_.reset();
    }

    static QByteArray programIdentity() {
        struct stat st {};
        if (::stat(QFile::encodeName(exiftoolLocation()).constData(), &st) != 0) return {};
        return exiftoolLocation().toUtf8() + '|' + QByteArray::number(qulonglong(st.st_dev)) + '|' +
               QByteArray::number(qulonglong(st.st_ino)) + '|' + QByteArray::number(qlonglong(st.st_size)) + '|' +
               QByteArray::number(qlonglong(st.st_mtim.tv_sec)) + '.' + QByteArray::number(qlonglong(st.st_mtim.tv_nsec));
    }

    std::mutex mutex_;
    std::unique_ptr<Conversation> process_;
    QByteArray program_;  // the exiftool file the process was started from
    std::thread::id starter_;
    unsigned commands_ = 0;
};

namespace {

// The update run's workers each keep theirs from run to run, started by the main thread so that
// it lives on when a worker ends; any other thread has its own.
LongLivedExiftool& ofWorker(int worker) {
    static LongLivedExiftool* workers = new LongLivedExiftool[kExiftoolWorkers];
    return workers[worker - 1];
}

thread_local int workerOfThisThread = 0;

LongLivedExiftool& ofThisThread() {
    if (workerOfThisThread > 0) return ofWorker(workerOfThisThread);
    thread_local LongLivedExiftool exiftool;
    return exiftool;
}

QByteArray commandText(const QStringList& arguments) {
    QByteArray command;
    for (const QString& a : arguments) command += QFile::encodeName(a) + '\n';
    return command;
}

bool carriesLineBreak(const QStringList& arguments) {
    for (const QString& a : arguments)
        if (a.contains(u'\n') || a.contains(u'\r')) return true;
    return false;
}

}  // namespace

QString exiftoolLocation() { return resourcesFolder() + QStringLiteral("/exiftool/exiftool"); }

bool exiftoolPresent() { return fileExists(exiftoolLocation()); }

bool startengine() {
    applicationSupportFolder();
    if (!exiftoolPresent()) return false;
    return launchAndReap(exiftoolLocation(), {QStringLiteral("-ver")});
}

std::optional<ExiftoolCommand> sendToLongLivedExiftool(const QStringList& arguments) {
    if (carriesLineBreak(arguments)) return std::nullopt;
    ExiftoolCommand command;
    command.text = commandText(arguments);
    command.exiftool = &ofThisThread();
    const auto number = command.exiftool->send(command.text);
    if (!number) return std::nullopt;
    command.number = *number;
    return command;
}

std::optional<QByteArray> awaitExiftoolReply(const ExiftoolCommand& command) {
    return command.exiftool->await(command.text, command.number);
}

std::optional<QByteArray> runInLongLivedExiftool(const QStringList& arguments) {
    const auto command = sendToLongLivedExiftool(arguments);
    if (!command) return std::nullopt;
    return awaitExiftoolReply(*command);
}

void prepareWorkerExiftool(int worker) {
    if (worker < 1 || worker > kExiftoolWorkers || !exiftoolPresent()) return;
    ofWorker(worker).prepare();
}

WorkerExiftool::WorkerExiftool(int worker) : previous(workerOfThisThread) {
    if (worker >= 1 && worker <= kExiftoolWorkers) workerOfThisThread = worker;
}

WorkerExiftool::~WorkerExiftool() {
    // The main thread lives as long as the program: what it started stays for the worker.
    const QCoreApplication* app = QCoreApplication::instance();
    const bool mainThread = app && app->thread() == QThread::currentThread();
    if (workerOfThisThread > 0 && !mainThread) ofWorker(workerOfThisThread).endIfStartedByThisThread();
    workerOfThisThread = previous;
}

bool exiftoolReplyWrote(const QByteArray& reply) {
    static const QRegularExpression counts(QStringLiteral(R"(^\s*1 image files? (updated|unchanged)\s*$)"),
                                           QRegularExpression::MultilineOption);
    return counts.match(QString::fromUtf8(reply)).hasMatch();
}

void endExiftoolOfThisThread() { ofThisThread().end(); }

void endAllExiftools() {
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    for (LongLivedExiftool* e : r.all) e->end();
}
