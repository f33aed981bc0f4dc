#include "services/shell/connectivity_service.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPromise>
#include <QTimer>

#include <memory>
#include <optional>

namespace {

using network_service_detail::Clock;

// Connecting, sending and waiting for the headers each get this long.
constexpr int kStepTimeoutMs = 2000;
constexpr auto kRememberFor = std::chrono::seconds(3);

struct RememberedResult
{
    bool reachable = false;
    Clock::time_point takenAt{};
};

struct ProbeSettings
{
    QUrl url;
    std::function<Clock::time_point()> clock;
    std::optional<RememberedResult> remembered;
};

// Only touched on the UI thread, like every caller of the probe.
ProbeSettings& settings()
{
    static ProbeSettings shared;
    return shared;
}

Clock::time_point now()
{
    return settings().clock ? settings().clock() : Clock::now();
}

bool isReachableStatus(const QVariant& status)
{
    if (!status.isValid())
        return false;
    const int code = status.toInt();
    return code == 204 || code == 200;
}

// One request with its own client, settled once by whichever comes first:
// the response headers, the end of the reply, or the overall deadline.
class Probe
{
public:
    Probe() : client_(new QNetworkAccessManager) { promise_.start(); }

    QFuture<bool> future() { return promise_.future(); }

    static void start(const std::shared_ptr<Probe>& probe, const QUrl& url)
    {
        QNetworkRequest request(url);
        // Without traffic for this long the reply ends with an error; that
        // bounds the connection and the wait for the headers.
        request.setTransferTimeout(kStepTimeoutMs);
        // A captive portal's redirect is not the endpoint answering.
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
        request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);

        QNetworkReply* reply = probe->client_->get(request);
        probe->reply_ = reply;
        QObject::connect(reply, &QNetworkReply::metaDataChanged, probe->client_, [probe, reply] {
            const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
            if (status.isValid())
                probe->settle(isReachableStatus(status));
        });
        QObject::connect(reply, &QNetworkReply::finished, probe->client_, [probe, reply] {
            probe->settle(isReachableStatus(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute)));
        });
        // A server that trickles bytes never trips the transfer time-out.
        QTimer::singleShot(3 * kStepTimeoutMs, probe->client_, [probe] { probe->settle(false); });
    }

private:
    void settle(bool reachable)
    {
        if (settled_)
            return;
        settled_ = true;
        settings().remembered = RememberedResult{reachable, now()};
        promise_.addResult(reachable);
        promise_.finish();
        // The body says nothing more; drop the connection at once. abort()
        // finishes the reply right here, which lands in settle() again and
        // returns above.
        if (reply_ && reply_->isRunning())
            reply_->abort();
        client_->deleteLater();
    }

    QPromise<bool> promise_;
    QNetworkAccessManager* client_;
    QNetworkReply* reply_ = nullptr;
    bool settled_ = false;
};

// The build's probe address, or PELMAR_CONNECTIVITY_PROBE_URL when that holds
// an http(s) URL: a program pointed at a local cloud probes that cloud.
QUrl startupProbeUrl()
{
    const QUrl fromEnvironment(qEnvironmentVariable("PELMAR_CONNECTIVITY_PROBE_URL"), QUrl::StrictMode);
    const QString scheme = fromEnvironment.scheme().toLower();
    if (fromEnvironment.isValid() && !fromEnvironment.host().isEmpty() &&
        (scheme == QStringLiteral("https") || scheme == QStringLiteral("http")))
        return fromEnvironment;
    return QUrl(QString::fromLatin1(NetworkService::kProbeUrl));
}

} // namespace

QFuture<bool> NetworkService::hasInternet()
{
    const auto& remembered = settings().remembered;
    if (remembered && now() - remembered->takenAt <= kRememberFor)
        return QtFuture::makeReadyFuture(remembered->reachable);

    auto probe = std::make_shared<Probe>();
    QFuture<bool> future = probe->future();
    static const QUrl atStartup = startupProbeUrl();
    const QUrl url = settings().url.isEmpty() ? atStartup : settings().url;
    Probe::start(probe, url);
    return future;
}

namespace network_service_detail {

void setProbeUrl(const QUrl& url)
{
    settings().url = url;
}

void setClock(std::function<Clock::time_point()> clock)
{
    settings().clock = std::move(clock);
}

void forgetRememberedResult()
{
    settings().remembered.reset();
}

} // namespace network_service_detail
