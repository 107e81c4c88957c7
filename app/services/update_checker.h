// The update checker: asks the maker's update service for the latest release, tells whether it
// is newer than the running program, downloads its installer into the updates folder and checks
// it (length, SHA-256 digest, Ed25519 signature), again whenever it is about to be used. Network
// access is asynchronous on the GUI thread; files are checked on a worker thread.
#pragma once

#include <optional>

#include <QFutureWatcher>
#include <QObject>
#include <QString>
#include <QTimer>

#include "app/services/installer_check.h"
#include "app/services/update_release.h"

class QFile;
class QNetworkAccessManager;
class QNetworkReply;
class QNetworkRequest;
class QUrl;

namespace cad::ui {

/// The maker's web site: the update service's default address and where installers can be got.
inline constexpr char kMakerSite[] = "https://kestravacad.com";
/// The setting that holds the Base64 of the Ed25519 public key installers must be signed with.
inline constexpr char kUpdateKeySetting[] = "updates/publicKey";
/// The setting that turns automatic checks on and off (default on).
inline constexpr char kAutoCheckSetting[] = "updates/autoCheck";

class UpdateChecker : public QObject {
    Q_OBJECT

public:
    using Release = UpdateRelease;

    /// Delay of the first automatic check after `startAutoChecks`, ms.
    static constexpr int kFirstCheckMs = 15000;
    /// Interval of the later automatic checks, ms (6 hours).
    static constexpr int kCheckIntervalMs = 21600000;
    /// No data moving for this long abandons a request, ms.
    static constexpr int kTransferTimeoutMs = 30000;
    /// The longest answer to a check that is read, bytes.
    static constexpr qint64 kMaxAnswerBytes = qint64{1} << 20;
    /// The longest installer downloaded when the release gives no size, bytes.
    static constexpr qint64 kMaxInstallerBytes = qint64{4} << 30;

    /// Keeps the service's address (every trailing "/" removed), the running version and the
    /// folder that receives installers; reads the automatic-check setting. Sends nothing and
    /// starts no timer.
    UpdateChecker(QString baseUrl, QString currentVersion, QString downloadDir, QObject* parent = nullptr);
    ~UpdateChecker() override;

    /// Starts a check unless one is in flight; `manual` when the user asked for it.
    void check(bool manual);
    /// Downloads and checks the stored release's installer, unless none is stored or a download
    /// or a check of the file is under way. An installer already downloaded is checked again
    /// instead of downloaded.
    void download();
    /// Checks the downloaded installer again, off the GUI thread, just before it is run:
    /// `installerConfirmed` when it passes; otherwise it is deleted and the failure shown.
    void confirmInstaller();
    /// Stores the automatic-check setting; off stops the pending and the periodic checks, on
    /// starts the periodic timer when it isn't running (no check at once).
    void setAutoCheck(bool on);
    /// When automatic checks are on: the first check `kFirstCheckMs` from now, and the periodic
    /// timer. Else nothing.
    void startAutoChecks();
    /// 1 when a stored release ranks above the running version, else 0.
    int releaseStatus() const;

    const QString& baseUrl() const { return baseUrl_; }
    const QString& currentVersion() const { return currentVersion_; }
    const QString& downloadDir() const { return downloadDir_; }
    bool autoCheck() const { return autoCheck_; }
    bool checking() const { return checkReply_ != nullptr; }
    bool downloading() const { return downloadReply_ != nullptr; }
    /// Whether a downloaded file is being checked.
    bool verifying() const { return verifying_; }
    const std::optional<Release>& release() const { return release_; }
    const QString& installerPath() const { return installerPath_; }
    const QString& errorText() const { return errorText_; }
    /// Download progress from 0 to 1.
    double progress() const { return progress_; }
    /// The single-shot delay before the first automatic check.
    QTimer& firstCheckTimer() { return firstCheck_; }
    /// The periodic check timer.
    QTimer& periodicTimer() { return timer_; }

signals:
    /// After every change of what the dialog shows.
    void changed();
    /// A check ended with an understood answer (a release record, or "none published").
    void checked(bool manual);
    /// A check the user asked for failed; the message equals `errorText`.
    void checkFailed(const QString& message);
    /// An answer brought a release newer than the running version, not yet announced in this run.
    void foundNewer(const QString& label);
    /// A download ended: the installer's path when `ok`, else the failure message.
    void downloadFinished(bool ok, const QString& message);
    /// `confirmInstaller` found the installer at `path` fit to run.
    void installerConfirmed(const QString& path);

private:
    /// Why the last file check was started.
    enum class Purpose { Downloaded, AlreadyThere, Install };

    QNetworkRequest makeRequest(const QUrl& url) const;
    /// Follows a redirect only to a secure address; marks the reply and aborts it otherwise.
    void guardRedirects(QNetworkReply* reply);
    void onCheckReply(QNetworkReply* reply, bool manual);
    void failCheck(const QString& message, bool manual);
    void onDownloadData();
    void onDownloadFinished();
    /// Ends a download or a check of its file that failed: removes `path` (when given), shows
    /// `message` and, when `announce`, emits `downloadFinished` with it.
    void failDownload(const QString& path, const QString& message, bool announce = true);
    /// Writes what the download reply holds to the ".part" file; false, with `downloadFailure_`
    /// set, when the download must stop (too long, or the file can't be written).
    bool writeDownloaded();
    /// Checks `path` against the stored release on a worker thread.
    void startVerification(const QString& path, Purpose purpose);
    void onVerified();
    QString problemText(InstallerProblem problem) const;

    QString baseUrl_;
    QString currentVersion_;
    QString downloadDir_;
    QNetworkAccessManager* network_ = nullptr;
    QTimer timer_;
    QTimer firstCheck_;
    bool autoCheck_ = true;
    QNetworkReply* checkReply_ = nullptr;
    QByteArray checkAnswer_;
    QNetworkReply* downloadReply_ = nullptr;
    QFile* downloadFile_ = nullptr;
    qint64 downloaded_ = 0;
    /// Set when the download was stopped on purpose, with the message to show.
    QString downloadFailure_;
    std::optional<Release> release_;
    QString lastAnnounced_;
    double progress_ = 0.0;
    QString installerPath_;
    QString errorText_;
    QFutureWatcher<InstallerProblem> verification_;
    bool verifying_ = false;
    QString verifiedPath_;
    /// The release version the file being checked belongs to.
    std::string verifiedVersion_;
    Purpose verifiedPurpose_ = Purpose::Downloaded;
};

}  // namespace cad::ui
