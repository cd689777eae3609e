#pragma once
// The update check: asks the maker's server for the newest version number, off the main thread.

#include <QByteArray>
#include <QObject>
#include <QString>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <thread>

// The installed version as the check compares it: the text cut before its third ".".
QString localVersionText(const QString& version);

// Digits and dots, such as "2.6.4": what a version file must hold to count.
bool isVersionNumber(const QString& text);

// Versions compare by their numbers ("2.10.0" is newer than "2.6.4"; "2.6.4.0" equals "2.6.4").
int compareVersions(const QString& a, const QString& b);

struct HttpReply {
    bool complete = false;  // the transfer ended without an error
    long status = 0;
    QByteArray body;
};

struct TransferLimits {
    std::chrono::milliseconds connect{5000};
    std::chrono::milliseconds total{10000};
    std::size_t maxBytes = 1024;  // a version file is a few characters
};

// One GET over http or https, following no redirect; stops early when cancel becomes true.
HttpReply httpGet(const QString& url, const TransferLimits& limits = {}, const std::atomic<bool>* cancel = nullptr);

// The version a reply names: its text, trimmed, when the server answered 200 with a version
// number; otherwise "" (no answer, an error page, a redirect).
QString replyVersion(const HttpReply& reply);

enum class UpdateOutcome { Unreachable, UpToDate, Newer };
UpdateOutcome updateOutcome(const QString& replyVersion, const QString& localVersion);

// One request for the version file on a thread of its own; finished arrives on the thread
// the check was made on. Destroying the check stops the transfer and waits for the thread.
class UpdateCheck : public QObject {
    Q_OBJECT
public:
    UpdateCheck(const QString& url, QObject* parent = nullptr, TransferLimits limits = {});
    ~UpdateCheck() override;
    void start();

signals:
    void finished(const QString& replyVersion);

private:
    QString url;
    TransferLimits limits;
    std::atomic<bool> cancel{false};
    std::thread worker;
};
