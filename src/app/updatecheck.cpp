#include "app/updatecheck.h"

#include <QRegularExpression>
#include <QVersionNumber>
#include <curl/curl.h>
#include <mutex>

QString localVersionText(const QString& version) {
    QString copy;
    int dots = 0;
    for (const QChar c : version) {
        if (c == u'.' && ++dots == 3) break;
        copy += c;
    }
    return copy;
}

bool isVersionNumber(const QString& text) {
    static const QRegularExpression pattern(QStringLiteral("^[0-9]+(\\.[0-9]+)*$"));
    return text.size() <= 24 && pattern.match(text).hasMatch();
}

int compareVersions(const QString& a, const QString& b) {
    return QVersionNumber::compare(QVersionNumber::fromString(a).normalized(),
                                   QVersionNumber::fromString(b).normalized());
}

namespace {

struct Transfer {
    QByteArray body;
    std::size_t maxBytes = 0;
    const std::atomic<bool>* cancel = nullptr;
};

size_t collect(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    const size_t n = size * count;
    if (t->body.size() + n > t->maxBytes) return 0;  // not a version file: give up
    t->body.append(data, qsizetype(n));
    return n;
}

int progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    const auto* t = static_cast<Transfer*>(user);
    return t->cancel && t->cancel->load() ? 1 : 0;
}

void initialiseCurl() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

}  // namespace

HttpReply httpGet(const QString& url, const TransferLimits& limits, const std::atomic<bool>* cancel) {
    initialiseCurl();
    HttpReply reply;
    CURL* curl = curl_easy_init();
    if (!curl) return reply;
    Transfer transfer{{}, limits.maxBytes, cancel};
    const QByteArray address = url.toUtf8();
    curl_easy_setopt(curl, CURLOPT_URL, address.constData());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);  // signals and threads do not mix
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, long(limits.connect.count()));
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, long(limits.total.count()));
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, collect);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &transfer);
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, progress);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &transfer);
    curl_easy_setopt(curl, CURLOPT_USERAGENT, "Tarvolen/" TARVOLEN_VERSION);
    reply.complete = curl_easy_perform(curl) == CURLE_OK;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &reply.status);
    curl_easy_cleanup(curl);
    reply.body = std::move(transfer.body);
    return reply;
}

QString replyVersion(const HttpReply& reply) {
    if (!reply.complete || reply.status != 200) return {};
    const QString text = QString::fromUtf8(reply.body).trimmed();
    return isVersionNumber(text) ? text : QString();
}

UpdateOutcome updateOutcome(const QString& reply, const QString& local) {
    if (reply.isEmpty()) return UpdateOutcome::Unreachable;
    // An installed version that is not a number cannot be compared: nothing is offered.
    if (!isVersionNumber(local) || compareVersions(reply, local) <= 0) return UpdateOutcome::UpToDate;
    return UpdateOutcome::Newer;
}

UpdateCheck::UpdateCheck(const QString& url, QObject* parent, TransferLimits limits)
    : QObject(parent), url(url), limits(limits) {}

UpdateCheck::~UpdateCheck() {
    cancel = true;
    if (worker.joinable()) worker.join();
}

void UpdateCheck::start() {
    if (worker.joinable()) return;
    initialiseCurl();  // once, before any transfer thread runs
    worker = std::thread([this] {
        const QString version = replyVersion(httpGet(url, limits, &cancel));
        // This object outlives the thread (its destructor joins), so the call can be posted to it.
        QMetaObject::invokeMethod(this, [this, version] { emit finished(version); }, Qt::QueuedConnection);
    });
}
