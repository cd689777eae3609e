#include "dateengine/exiftool.h"

#include "platform/filetimes.h"
#include "platform/paths.h"
#include "platform/process.h"

#include <QFile>
#include <QRegularExpression>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <set>
#include <sys/stat.h>

namespace {

class LongLivedExiftool;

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

    std::optional<QByteArray> run(const QStringList& arguments) {
        std::lock_guard lock(mutex_);
        // A different or replaced exiftool (moved, updated) is started anew.
        const auto program = programIdentity();
        if (process_ && program != program_) endLocked();
        QByteArray command;
        for (const QString& a : arguments) command += QFile::encodeName(a) + '\n';
        // One that died (or never spoke) gets one fresh start for the same command.
        for (int attempt = 0; attempt < 2; ++attempt) {
            if (!process_) {
                program_ = program;
                process_ = Conversation::start(exiftoolLocation(), {QStringLiteral("-stay_open"), QStringLiteral("True"),
                                                                    QStringLiteral("-@"), QStringLiteral("-")});
            }
            if (!process_) return std::nullopt;
            const QByteArray number = QByteArray::number(++commands_);
            if (process_->send(command + "-execute" + number + '\n'))
                if (auto reply = process_->receiveThroughLine("{ready" + number + '}')) return reply;
            process_.reset();
        }
        return std::nullopt;
    }

    void end() {
        std::lock_guard lock(mutex_);
        endLocked();
    }

private:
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
    unsigned commands_ = 0;
};

LongLivedExiftool& ofThisThread() {
    thread_local LongLivedExiftool exiftool;
    return exiftool;
}

}  // namespace

QString exiftoolLocation() { return resourcesFolder() + QStringLiteral("/exiftool/exiftool"); }

bool exiftoolPresent() { return fileExists(exiftoolLocation()); }

bool startengine() {
    applicationSupportFolder();
    if (!exiftoolPresent()) return false;
    return launchAndReap(exiftoolLocation(), {QStringLiteral("-ver")});
}

std::optional<QByteArray> runInLongLivedExiftool(const QStringList& arguments) {
    for (const QString& a : arguments)
        if (a.contains(u'\n') || a.contains(u'\r')) return std::nullopt;
    return ofThisThread().run(arguments);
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
