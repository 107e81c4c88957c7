// The report service's transport over Qt Network: each post makes its own manager, request and
// event loop on the calling thread, verifies TLS, bounds the time and the answer, and tells a
// failure in one of five plain sentences or "the request failed (error N)".
#include "app/services/service_transport.h"

#include <QByteArray>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSettings>
#include <QString>
#include <QTimer>
#include <QUrl>

#include "app/services/secure_url.h"
#include "app/services/update_checker.h"

namespace cad {
namespace {

constexpr qsizetype kLongestHost = 255;
constexpr qsizetype kLongestPath = 1023;

std::string failureText(QNetworkReply::NetworkError code, bool timedOut)
{
    if (timedOut) {
        return kServiceTimedOut;
    }
    switch (code) {
        case QNetworkReply::TimeoutError:
            return kServiceTimedOut;
        case QNetworkReply::HostNotFoundError:
            return kServiceNameNotResolved;
        case QNetworkReply::ConnectionRefusedError:
        case QNetworkReply::NetworkSessionFailedError:
        case QNetworkReply::TemporaryNetworkFailureError:
        case QNetworkReply::ProxyConnectionRefusedError:
        case QNetworkReply::ProxyNotFoundError:
            return kServiceCannotConnect;
        case QNetworkReply::SslHandshakeFailedError:
            return kServiceNotVerified;
        default:
            return "the request failed (error " + std::to_string(static_cast<int>(code)) + ")";
    }
}

class QtNetworkServer final : public ServiceServer {
public:
    QtNetworkServer(std::string baseUrl, std::string userAgent, ServiceTimeouts timeouts)
        : baseUrl_(std::move(baseUrl)), userAgent_(std::move(userAgent)), timeouts_(timeouts)
    {
        while (!baseUrl_.empty() && baseUrl_.back() == '/') {
            baseUrl_.pop_back();
        }
    }

    ServiceReply post(const std::string& path, const nlohmann::json& body) const override
    {
        ServiceReply reply;
        const QUrl url(QString::fromUtf8(baseUrl_ + path), QUrl::StrictMode);
        if (!url.isValid() || url.host().size() > kLongestHost || url.path().size() > kLongestPath ||
            url.hasFragment() || !ui::isSecureServiceUrl(url)) {
            reply.error = kServiceAddressInvalid;
            return reply;
        }
        const std::string text = body.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);

        QNetworkAccessManager manager;
        QNetworkRequest request(url);
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
        request.setRawHeader(QByteArrayLiteral("Accept"), QByteArrayLiteral("application/json"));
        request.setHeader(QNetworkRequest::UserAgentHeader, QString::fromUtf8(userAgent_));
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
        request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
        request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);

        QNetworkReply* network =
            manager.post(request, QByteArray(text.data(), static_cast<qsizetype>(text.size())));
        QEventLoop loop;
        QTimer timer;
        timer.setSingleShot(true);
        bool timedOut = false;
        bool cut = false;
        QByteArray answer;
        auto keepWaiting = [&] { timer.start(timeouts_.idleMs); };
        QObject::connect(&timer, &QTimer::timeout, &loop, [&] {
            timedOut = true;
            network->abort();
        });
        QObject::connect(network, &QNetworkReply::requestSent, &loop, keepWaiting);
        QObject::connect(network, &QNetworkReply::uploadProgress, &loop, keepWaiting);
        QObject::connect(network, &QNetworkReply::metaDataChanged, &loop, keepWaiting);
        QObject::connect(network, &QNetworkReply::readyRead, &loop, [&] {
            keepWaiting();
            if (cut) {
                return;
            }
            answer += network->readAll();
            if (answer.size() > kServiceAnswerLimit) {
                cut = true;
                reply.status = network->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
                network->abort();
            }
        });
        QObject::connect(network, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        timer.start(timeouts_.connectMs);
        if (!network->isFinished()) {
            loop.exec();
        }
        timer.stop();

        if (cut) {
            return reply;  // a cut answer does not parse: status only
        }
        const QVariant status = network->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        if (!status.isValid() || timedOut) {
            reply.error = failureText(network->error(), timedOut);
            return reply;
        }
        reply.status = status.toInt();
        answer += network->readAll();
        if (answer.size() > kServiceAnswerLimit) {
            return reply;
        }
        nlohmann::json parsed = nlohmann::json::parse(answer.constBegin(), answer.constEnd(), nullptr, false);
        if (!parsed.is_discarded()) {
            reply.answer = std::move(parsed);
        }
        return reply;
    }

private:
    std::string baseUrl_;
    std::string userAgent_;
    ServiceTimeouts timeouts_;
};

}  // namespace

std::string reportServiceBaseUrl()
{
    QString base = QSettings().value(QLatin1String(kReportUrlSetting)).toString().trimmed();
    while (base.endsWith(QLatin1Char('/'))) {
        base.chop(1);
    }
    const QUrl url(base, QUrl::StrictMode);
    if (base.isEmpty() || !ui::isSecureServiceUrl(url) || url.hasQuery() || url.hasFragment()) {
        return ui::kMakerSite;
    }
    return base.toStdString();
}

std::unique_ptr<ServiceServer> makeServiceServer(std::string baseUrl, std::string userAgent,
                                                 ServiceTimeouts timeouts)
{
    return std::make_unique<QtNetworkServer>(std::move(baseUrl), std::move(userAgent), timeouts);
}

}  // namespace cad
