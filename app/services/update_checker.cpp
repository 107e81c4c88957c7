// The update checker's requests, answers, download and file checks.
#include "app/services/update_checker.h"

#include <algorithm>
#include <string_view>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSettings>
#include <QUrl>
#include <QtConcurrent/QtConcurrentRun>

#include "app/services/installer_launch.h"
#include "app/services/secure_url.h"
#include "app/services/version.h"
#include "core/base/json_reader.h"

namespace cad::ui {
namespace {

/// Reply properties: the answer ran past its limit; a redirect to an insecure address was refused.
constexpr char kTooLong[] = "kcadTooLong";
constexpr char kRefusedRedirect[] = "kcadRefusedRedirect";
constexpr qint64 kDownloadPiece = qint64{1} << 20;

}  // namespace

UpdateChecker::UpdateChecker(QString baseUrl, QString currentVersion, QString downloadDir, QObject* parent)
    : QObject(parent),
      baseUrl_(std::move(baseUrl)),
      currentVersion_(std::move(currentVersion)),
      downloadDir_(std::move(downloadDir))
{
    while (baseUrl_.endsWith(QLatin1Char('/'))) {
        baseUrl_.chop(1);
    }
    network_ = new QNetworkAccessManager(this);
    timer_.setInterval(kCheckIntervalMs);
    connect(&timer_, &QTimer::timeout, this, [this] { check(false); });
    firstCheck_.setSingleShot(true);
    // A coarse timer may fire up to 5 % early, 0.75 s of the delay.
    firstCheck_.setTimerType(Qt::PreciseTimer);
    firstCheck_.setInterval(kFirstCheckMs);
    connect(&firstCheck_, &QTimer::timeout, this, [this] { check(false); });
    autoCheck_ = QSettings().value(QLatin1String(kAutoCheckSetting), true).toBool();
    connect(&verification_, &QFutureWatcher<InstallerProblem>::finished, this, &UpdateChecker::onVerified);
}

UpdateChecker::~UpdateChecker()
{
    // Nothing reaches this object while it goes; a half-written installer is not left behind.
    verification_.disconnect(this);
    for (QNetworkReply* reply : {checkReply_, downloadReply_}) {
        if (reply != nullptr) {
            reply->disconnect(this);
            reply->abort();
        }
    }
    if (downloadFile_ != nullptr) {
        downloadFile_->close();
        downloadFile_->remove();
    }
}

QNetworkRequest UpdateChecker::makeRequest(const QUrl& url) const
{
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::UserAgentHeader,
                      QStringLiteral("KestravaCAD/%1 update-check").arg(currentVersion_));
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::UserVerifiedRedirectPolicy);
    request.setTransferTimeout(kTransferTimeoutMs);
    return request;
}

void UpdateChecker::guardRedirects(QNetworkReply* reply)
{
    connect(reply, &QNetworkReply::redirected, this, [reply](const QUrl& target) {
        if (isSecureServiceUrl(target)) {
            emit reply->redirectAllowed();
            return;
        }
        reply->setProperty(kRefusedRedirect, true);
        reply->abort();
    });
}

// ---- Checking ---------------------------------------------------------------------------------

void UpdateChecker::check(bool manual)
{
    if (checkReply_ != nullptr) {
        return;
    }
    const QUrl url(baseUrl_ + QStringLiteral("/api/releases/latest"), QUrl::StrictMode);
    if (!isSecureServiceUrl(url)) {
        failCheck(tr("Couldn't check for updates: the update service's address isn't a secure web address."),
                  manual);
        return;
    }
    checkAnswer_.clear();
    QNetworkReply* reply = network_->get(makeRequest(url));
    checkReply_ = reply;
    guardRedirects(reply);
    connect(reply, &QNetworkReply::readyRead, this, [this, reply] {
        if (reply->property(kTooLong).toBool()) {
            return;
        }
        checkAnswer_ += reply->read(kMaxAnswerBytes + 1 - checkAnswer_.size());
        if (checkAnswer_.size() > kMaxAnswerBytes) {
            reply->setProperty(kTooLong, true);
            reply->abort();
        }
    });
    connect(reply, &QNetworkReply::finished, this, [this, reply, manual] { onCheckReply(reply, manual); });
    emit changed();
}

void UpdateChecker::failCheck(const QString& message, bool manual)
{
    errorText_ = message;
    emit changed();
    if (manual) {
        emit checkFailed(errorText_);
    }
}

void UpdateChecker::onCheckReply(QNetworkReply* reply, bool manual)
{
    reply->deleteLater();
    if (checkReply_ == reply) {
        checkReply_ = nullptr;
    }
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (status == 404) {
        errorText_.clear();
        emit changed();
        emit checked(manual);
        return;
    }
    const QString notUnderstood = tr("Couldn't check for updates: the server's answer wasn't understood.");
    if (reply->property(kRefusedRedirect).toBool()) {
        failCheck(tr("Couldn't check for updates: %1")
                      .arg(tr("the service sent the request on to an address that isn't secure")),
                  manual);
        return;
    }
    if (reply->property(kTooLong).toBool()) {
        failCheck(notUnderstood, manual);
        return;
    }
    if (reply->error() != QNetworkReply::NoError) {
        failCheck(tr("Couldn't check for updates: %1").arg(reply->errorString()), manual);
        return;
    }
    checkAnswer_ += reply->read(kMaxAnswerBytes + 1 - checkAnswer_.size());
    std::optional<Release> answer;
    if (checkAnswer_.size() <= kMaxAnswerBytes) {
        const JsonReadResult parsed = readJson(
            std::string_view(checkAnswer_.constData(), static_cast<std::size_t>(checkAnswer_.size())));
        if (parsed.ok()) {
            answer = parseRelease(parsed.value);
        }
    }
    checkAnswer_.clear();
    if (!answer) {
        failCheck(notUnderstood, manual);
        return;
    }
    if (!release_ || release_->version != answer->version) {
        installerPath_.clear();
    }
    release_ = std::move(answer);
    errorText_.clear();
    emit changed();
    emit checked(manual);
    const QString version = QString::fromStdString(release_->version);
    if (releaseStatus() != 0 && version != lastAnnounced_) {
        lastAnnounced_ = version;
        emit foundNewer(QString::fromStdString(release_->label));
    }
}

int UpdateChecker::releaseStatus() const
{
    return release_ && compareVersions(release_->version, currentVersion_.toStdString()) > 0 ? 1 : 0;
}

void UpdateChecker::setAutoCheck(bool on)
{
    autoCheck_ = on;
    QSettings().setValue(QLatin1String(kAutoCheckSetting), on);
    if (!on) {
        timer_.stop();
        firstCheck_.stop();
    } else if (!timer_.isActive()) {
        timer_.start();
    }
}

void UpdateChecker::startAutoChecks()
{
    if (!autoCheck_) {
        return;
    }
    firstCheck_.start();
    timer_.start();
}

// ---- Downloading ------------------------------------------------------------------------------

void UpdateChecker::download()
{
    if (!release_ || downloadReply_ != nullptr || verifying_) {
        return;
    }
    if (!installerPath_.isEmpty() && QFileInfo::exists(installerPath_)) {
        startVerification(installerPath_, Purpose::AlreadyThere);
        return;
    }
    // A kept installer that has gone is not offered any more, whatever becomes of this download.
    installerPath_.clear();
    const QUrl url(QString::fromStdString(release_->url), QUrl::StrictMode);
    if (!isSecureServiceUrl(url)) {
        failDownload(
            {},
            tr("The update couldn't be downloaded: %1").arg(tr("its address isn't a secure web address")));
        return;
    }
    // Without a key nothing downloaded could be installed: say so before fetching it.
    if (QSettings().value(QLatin1String(kUpdateKeySetting)).toString().isEmpty()) {
        failDownload({}, problemText(InstallerProblem::NoKey));
        return;
    }
    if (!QDir::isAbsolutePath(downloadDir_) || !QDir().mkpath(downloadDir_)) {
        failDownload({}, tr("Couldn't save the update: %1").arg(tr("the updates folder can't be made")));
        return;
    }
    const QString name = installerFileName(url, QString::fromStdString(release_->version));
    const QString part = QDir(downloadDir_).filePath(name + QStringLiteral(".part"));
    // A new file of our own: whatever lay at that name (a link too) goes first.
    QFile::remove(part);
    downloadFile_ = new QFile(part, this);
    if (!downloadFile_->open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        const QString message = tr("Couldn't save the update: %1").arg(downloadFile_->errorString());
        delete downloadFile_;
        downloadFile_ = nullptr;
        failDownload({}, message);
        return;
    }
    progress_ = 0.0;
    errorText_.clear();
    downloaded_ = 0;
    downloadFailure_.clear();
    QNetworkReply* reply = network_->get(makeRequest(url));
    downloadReply_ = reply;
    reply->setReadBufferSize(kDownloadPiece);
    guardRedirects(reply);
    connect(reply, &QNetworkReply::readyRead, this, &UpdateChecker::onDownloadData);
    connect(reply, &QNetworkReply::downloadProgress, this, [this](qint64 received, qint64 total) {
        double progress = 0.0;
        if (total > 0) {
            progress = static_cast<double>(received) / static_cast<double>(total);
        } else if (release_ && release_->size > 0) {
            progress = static_cast<double>(received) / static_cast<double>(release_->size);
        }
        progress_ = std::clamp(progress, 0.0, 1.0);
        emit changed();
    });
    connect(reply, &QNetworkReply::finished, this, &UpdateChecker::onDownloadFinished);
    emit changed();
}

bool UpdateChecker::writeDownloaded()
{
    if (downloadReply_ == nullptr || downloadFile_ == nullptr || !downloadFailure_.isEmpty()) {
        return downloadFailure_.isEmpty();
    }
    const qint64 limit = release_ && release_->size > 0 ? release_->size : kMaxInstallerBytes;
    while (downloadReply_->bytesAvailable() > 0) {
        const QByteArray piece = downloadReply_->read(kDownloadPiece);
        if (downloaded_ + piece.size() > limit) {
            downloadFailure_ = tr(
                "The download didn't match the published installer (it may have been damaged). Try again.");
            return false;
        }
        if (downloadFile_->write(piece) != piece.size()) {
            downloadFailure_ = tr("Couldn't save the update: %1").arg(downloadFile_->errorString());
            return false;
        }
        downloaded_ += piece.size();
    }
    return true;
}

void UpdateChecker::onDownloadData()
{
    if (!writeDownloaded() && downloadReply_ != nullptr) {
        downloadReply_->abort();
    }
}

void UpdateChecker::onDownloadFinished()
{
    QNetworkReply* reply = downloadReply_;
    if (reply == nullptr) {
        return;
    }
    reply->deleteLater();
    QString part;
    if (downloadFile_ != nullptr) {
        writeDownloaded();
        part = downloadFile_->fileName();
        if (!downloadFile_->flush() && downloadFailure_.isEmpty()) {
            downloadFailure_ = tr("Couldn't save the update: %1").arg(downloadFile_->errorString());
        }
        downloadFile_->close();
        delete downloadFile_;
        downloadFile_ = nullptr;
    }
    downloadReply_ = nullptr;
    if (!downloadFailure_.isEmpty()) {
        failDownload(part, downloadFailure_);
        return;
    }
    if (reply->property(kRefusedRedirect).toBool()) {
        failDownload(part, tr("The update couldn't be downloaded: %1")
                               .arg(tr("the service sent the request on to an address that isn't secure")));
        return;
    }
    if (reply->error() != QNetworkReply::NoError) {
        failDownload(part, tr("The update couldn't be downloaded: %1").arg(reply->errorString()));
        return;
    }
    startVerification(part, Purpose::Downloaded);
}

void UpdateChecker::failDownload(const QString& path, const QString& message, bool announce)
{
    if (!path.isEmpty()) {
        QFile::remove(path);
    }
    errorText_ = message;
    progress_ = 0.0;
    emit changed();
    if (announce) {
        emit downloadFinished(false, errorText_);
    }
}

// ---- Checking the file ------------------------------------------------------------------------

void UpdateChecker::confirmInstaller()
{
    if (installerPath_.isEmpty() || verifying_ || downloadReply_ != nullptr || !release_) {
        return;
    }
    startVerification(installerPath_, Purpose::Install);
}

void UpdateChecker::startVerification(const QString& path, Purpose purpose)
{
    InstallerExpectation expected;
    expected.path = QFile::encodeName(path).toStdString();
    expected.size = release_->size;
    expected.sha256 = release_->sha256;
    expected.signature = release_->signature;
    expected.publicKey = QSettings().value(QLatin1String(kUpdateKeySetting)).toString().toStdString();
    verifying_ = true;
    verifiedPath_ = path;
    verifiedVersion_ = release_->version;
    verifiedPurpose_ = purpose;
    verification_.setFuture(QtConcurrent::run([expected] { return checkInstaller(expected); }));
    emit changed();
}

void UpdateChecker::onVerified()
{
    verifying_ = false;
    const InstallerProblem problem = verification_.result();
    const QString path = verifiedPath_;
    // A check that brought another release meanwhile leaves this file without a use.
    const bool current = release_ && release_->version == verifiedVersion_;
    switch (verifiedPurpose_) {
        case Purpose::Downloaded: {
            if (!current) {
                failDownload(path,
                             tr("The update couldn't be downloaded: %1").arg(tr("a newer release came out")));
                return;
            }
            if (problem != InstallerProblem::None) {
                failDownload(path, problemText(problem));
                return;
            }
            const QString final = path.chopped(5);
            QFile::remove(final);
            if (!QFile::rename(path, final)) {
                failDownload(path, tr("The downloaded update couldn't be saved."));
                return;
            }
            installerPath_ = final;
            progress_ = 1.0;
            emit changed();
            emit downloadFinished(true, installerPath_);
            return;
        }
        case Purpose::AlreadyThere:
        case Purpose::Install:
            if (!current || path != installerPath_) {
                emit changed();
                return;
            }
            if (problem != InstallerProblem::None) {
                installerPath_.clear();
                failDownload(path, problemText(problem), verifiedPurpose_ == Purpose::AlreadyThere);
                return;
            }
            emit changed();
            if (verifiedPurpose_ == Purpose::AlreadyThere) {
                emit downloadFinished(true, path);
            } else {
                emit installerConfirmed(path);
            }
            return;
    }
}

QString UpdateChecker::problemText(InstallerProblem problem) const
{
    switch (problem) {
        case InstallerProblem::None:
            return {};
        case InstallerProblem::NoKey:
            return QStringLiteral("No update signing key is set, so updates can't be installed.");
        case InstallerProblem::Unreadable:
            return tr("The downloaded update couldn't be read.");
        case InstallerProblem::WrongSize:
            return tr("The download was incomplete. Try again.");
        case InstallerProblem::WrongDigest:
            return tr(
                "The download didn't match the published installer (it may have been damaged). Try again.");
        case InstallerProblem::BadSignature:
            break;
    }
    return QStringLiteral(
               "The downloaded installer isn't validly signed, so it wasn't run. Download it again, "
               "or get it from %1.")
        .arg(QLatin1String(kMakerSite));
}

}  // namespace cad::ui
