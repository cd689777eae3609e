#include "app/updatecheck.h"

#include "platform/latelibrary.h"

#include <QRegularExpression>
#include <QVersionNumber>
// Plain declarations: the calls go through the table below, which the type checks' macros
// would rename.
#define CURL_DISABLE_TYPECHECK
#include <curl/curl.h>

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

// Loaded by the first check, not by every start of the program.
#define CURL_FUNCTIONS(X)                                                                           \
    X(curl_global_init) X(curl_easy_init) X(curl_easy_setopt) X(curl_easy_perform) X(curl_easy_getinfo) \
    X(curl_easy_cleanup)
LATE_LIBRARY_TABLE(CurlApi, "libcurl.so.4", CURL_FUNCTIONS);

// The library, initialised once; null when it cannot be loaded.
const CurlApi* curlApi() {
    static const CurlApi* const api = [] {
        const CurlApi* loaded = CurlApi::get();
        if (loaded) loaded->curl_global_init(CURL_GLOBAL_DEFAULT);
        return loaded;
    }();
    return api;
}

}  // namespace

HttpReply httpGet(const QString& url, const TransferLimits& limits, const std::atomic<bool>* cancel) {
    HttpReply reply;
    // Without the library the check fails as an unreachable server does.
    const CurlApi* api = curlApi();
    if (!api) return reply;
    CURL* curl = api->curl_easy_init();
    if (!curl) return reply;
    Transfer transfer{{}, limits.maxBytes, cancel};
    const QByteArray address = url.toUtf8();
    api->curl_easy_setopt(curl, CURLOPT_URL, address.constData());
    api->curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    api->curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
    api->curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);  // signals and threads do not mix
    api->curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, long(limits.connect.count()));
    api->curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, long(limits.total.count()));
    api->curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, collect);
    api->curl_easy_setopt(curl, CURLOPT_WRITEDATA, &transfer);
    api->curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    api->curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, progress);
    api->curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &transfer);
    api->curl_easy_setopt(curl, CURLOPT_USERAGENT, "Tarvolen/" TARVOLEN_VERSION);
    reply.complete = api->curl_easy_perform(curl) == CURLE_OK;
    api->curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &reply.status);
    api->curl_easy_cleanup(curl);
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
    worker = std::thread([this] {
        const QString version = replyVersion(httpGet(url, limits, &cancel));
        // This object outlives the thread (its destructor joins), so the call can be posted to it.
        QMetaObject::invokeMethod(this, [this, version] { emit finished(version); }, Qt::QueuedConnection);
    });
}
