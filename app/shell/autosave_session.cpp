// The autosave session folder and its lock, the scan for left autosaves, and project backups.
#include "app/shell/autosave_session.h"

#include <algorithm>
#include <cstdio>
#include <tuple>
#include <vector>

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLockFile>
#include <QRegularExpression>
#include <QUuid>

#include "app/shell/data_folder.h"
#include "core/base/json_members.h"
#include "core/base/json_reader.h"
#include "core/project/project_archive.h"

namespace cad::ui {
namespace {

const QString kLockName = QStringLiteral("session.lock");
const QString kAutosaveName = QStringLiteral("autosave.ksd");
const QString kInfoName = QStringLiteral("info.json");
/// The new autosave while it is checked; it replaces the autosave only once it reads back.
const QString kCheckedName = QStringLiteral("autosave.new.ksd");
constexpr qint64 kMaxInfoBytes = 64 * 1024;

/// A lock file as sessions use it: never stale by age, only when its owner is gone.
std::unique_ptr<QLockFile> sessionLock(const QString& folder)
{
    auto lock = std::make_unique<QLockFile>(folder + '/' + kLockName);
    lock->setStaleLockTime(0);
    return lock;
}

/// Whether a running program holds the session folder's lock. A lock file whose owner is gone
/// (also one killed by SIGKILL) is removed on the way: only a live owner keeps the file's native
/// lock, which the removal needs. This takes no lock of its own, so a scan writes nothing to disk
/// for the folders it passes.
bool heldByRunningProgram(const QString& folder)
{
    const QString lockPath = folder + '/' + kLockName;
    if (!QFileInfo::exists(lockPath)) {
        return false;
    }
    return !sessionLock(folder)->removeStaleLockFile() && QFileInfo::exists(lockPath);
}

/// What info.json in `folder` tells of the candidate; the candidate keeps its values where the
/// file is missing, too large, not an object, or a member is missing or of another kind.
void readInfo(const QString& folder, RecoveryCandidate& candidate)
{
    const QFileInfo info(folder + '/' + kInfoName);
    if (!info.isFile() || info.size() > kMaxInfoBytes) {
        return;
    }
    QFile file(info.filePath());
    if (!file.open(QIODevice::ReadOnly)) {
        return;
    }
    const QByteArray bytes = file.read(kMaxInfoBytes);
    const JsonReadResult json =
        readJson(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
    if (!json.ok() || !json.value.is_object()) {
        return;
    }
    candidate.originalPath = QString::fromStdString(memberText(json.value, "originalPath"));
    const QDateTime savedAt =
        QDateTime::fromString(QString::fromStdString(memberText(json.value, "savedAt")), Qt::ISODate);
    if (savedAt.isValid()) {
        candidate.savedAt = savedAt.toLocalTime();
    }
}

/// Empty when the project file at `path` opens as `document` (the same document text); else why not.
QString checkReadsBack(const QString& path, const Document& document)
{
    const Result<std::unique_ptr<Document>> reopened = loadProject(localFilePath(path));
    if (!reopened.ok()) {
        return QCoreApplication::translate("cad::ui::MainWindow", "The autosaved copy doesn't open: %1")
            .arg(QString::fromStdString(reopened.error()));
    }
    if (documentToJsonText(*reopened.value()) != documentToJsonText(document)) {
        return QCoreApplication::translate("cad::ui::MainWindow",
                                           "The autosaved copy doesn't open as the same document; the last "
                                           "autosave is kept.");
    }
    return {};
}

/// Puts `from` in the place of `to` in one step (same folder).
bool replaceFile(const QString& from, const QString& to)
{
    return std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

}  // namespace

int autosaveIntervalMs()
{
    bool ok = false;
    const int value = qEnvironmentVariableIntValue("KESTRAVACAD_AUTOSAVE_MS", &ok);
    return ok && value >= 1 ? value : kDefaultAutosaveMs;
}

AutosaveSession::AutosaveSession(QString dataFolder) : dataFolder_(std::move(dataFolder)) {}

AutosaveSession::~AutosaveSession() = default;

bool AutosaveSession::acquire()
{
    if (isHeld()) {
        return true;
    }
    id_ = QUuid::createUuid().toString(QUuid::WithoutBraces);
    if (!QDir().mkpath(folder())) {
        return false;
    }
    std::unique_ptr<QLockFile> lock = sessionLock(folder());
    if (!lock->tryLock(0)) {
        return false;
    }
    lock_ = std::move(lock);
    return true;
}

bool AutosaveSession::isHeld() const
{
    return lock_ != nullptr;
}

QString AutosaveSession::folder() const
{
    return dataFolder_ + QStringLiteral("/recovery/") + id_;
}

QString AutosaveSession::autosavePath() const
{
    return folder() + '/' + kAutosaveName;
}

QString AutosaveSession::write(const Document& document, const QString& originalPath)
{
    if (!acquire()) {
        return QCoreApplication::translate("cad::ui::MainWindow",
                                           "Could not create the recovery folder in %1.")
            .arg(QDir::toNativeSeparators(dataFolder_));
    }
    const QString written = folder() + '/' + kCheckedName;
    if (Result<void> saved = saveProject(document, localFilePath(written), "KestravaCAD autosave");
        !saved.ok()) {
        QFile::remove(written);
        return QString::fromStdString(saved.error());
    }
    if (QString refused = checkReadsBack(written, document); !refused.isEmpty()) {
        QFile::remove(written);
        return refused;
    }
    if (!replaceFile(written, autosavePath())) {
        QFile::remove(written);
        return QCoreApplication::translate("cad::ui::MainWindow", "Could not write the autosave in %1.")
            .arg(QDir::toNativeSeparators(folder()));
    }
    const QJsonObject info{{"originalPath", originalPath},
                           {"savedAt", QDateTime::currentDateTimeUtc().toString(Qt::ISODate)}};
    QFile file(folder() + '/' + kInfoName);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        file.write(QJsonDocument(info).toJson(QJsonDocument::Indented));
    }
    return {};
}

void AutosaveSession::discard()
{
    if (!isHeld()) {
        return;
    }
    QFile::remove(autosavePath());
    QFile::remove(folder() + '/' + kInfoName);
}

void AutosaveSession::end()
{
    if (!isHeld()) {
        return;
    }
    lock_->unlock();
    lock_.reset();
    QDir(folder()).removeRecursively();
}

std::vector<RecoveryCandidate> AutosaveSession::recoveries() const
{
    std::vector<RecoveryCandidate> found;
    // Links are passed over: deleting through one would reach whatever it points at.
    const QFileInfoList folders =
        QDir(dataFolder_ + QStringLiteral("/recovery"))
            .entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::NoSymLinks);
    for (const QFileInfo& entry : folders) {
        if (entry.fileName() == id_) {
            continue;
        }
        const QString folder = entry.filePath();
        if (heldByRunningProgram(folder)) {
            continue;
        }
        RecoveryCandidate candidate;
        candidate.folder = folder;
        candidate.autosavePath = folder + '/' + kAutosaveName;
        const QFileInfo autosave(candidate.autosavePath);
        if (!autosave.isFile()) {
            QDir(folder).removeRecursively();
            continue;
        }
        candidate.savedAt = autosave.lastModified();
        readInfo(folder, candidate);
        found.push_back(std::move(candidate));
    }
    std::stable_sort(found.begin(), found.end(), [](const RecoveryCandidate& a, const RecoveryCandidate& b) {
        return a.savedAt > b.savedAt;
    });
    return found;
}

void AutosaveSession::removeRecovery(const RecoveryCandidate& candidate) const
{
    QDir(candidate.folder).removeRecursively();
}

void AutosaveSession::backupFile(const QString& path, int keep) const
{
    const QFileInfo file(path);
    if (!file.isFile()) {
        return;
    }
    const QString folder = backupFolderOf(path);
    if (!QDir().mkpath(folder)) {
        return;
    }
    const QString base = file.completeBaseName();
    const QString ending = file.suffix().isEmpty() ? QString() : '.' + file.suffix();
    const QString stamp = file.lastModified().toLocalTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    // A second save within the same second of modification time gets a copy of its own.
    QString target = folder + '/' + base + '-' + stamp + ending;
    for (int n = 2; QFileInfo::exists(target); ++n) {
        target = folder + '/' + base + '-' + stamp + '_' + QString::number(n) + ending;
    }
    QFile::copy(path, target);

    // Only this file's backups count, oldest first; any other file in the folder stays.
    const QRegularExpression backupName('^' + QRegularExpression::escape(base) +
                                        QStringLiteral("-(\\d{8}-\\d{6})(?:_(\\d{1,9}))?") +
                                        QRegularExpression::escape(ending) + '$');
    std::vector<std::tuple<QString, int, QString>> backups;  // stamp, n, file name
    for (const QFileInfo& entry : QDir(folder).entryInfoList(QDir::Files | QDir::Hidden)) {
        const QRegularExpressionMatch match = backupName.match(entry.fileName());
        if (match.hasMatch()) {
            const int n = match.captured(2).isEmpty() ? 1 : match.captured(2).toInt();
            backups.emplace_back(match.captured(1), n, entry.fileName());
        }
    }
    std::sort(backups.begin(), backups.end());
    for (std::size_t i = 0; i + static_cast<std::size_t>(std::max(keep, 0)) < backups.size(); ++i) {
        QFile::remove(folder + '/' + std::get<2>(backups[i]));
    }
}

QString AutosaveSession::backupFolderOf(const QString& path) const
{
    const QFileInfo file(path);
    const QString base = file.completeBaseName();
    // A name of only dots and the suffix would otherwise name the backups folder or its parent.
    const bool plainBase = !base.isEmpty() && base != QStringLiteral(".") && base != QStringLiteral("..");
    const QString canonical = file.canonicalFilePath();
    const QString full = canonical.isEmpty() ? file.absoluteFilePath() : canonical;
    const QByteArray key =
        QCryptographicHash::hash(full.toUtf8(), QCryptographicHash::Sha256).toHex().left(16);
    return backupsFolder() + '/' + (plainBase ? base : QStringLiteral("_")) + '-' + QString::fromLatin1(key);
}

QString AutosaveSession::backupsFolder() const
{
    return dataFolder_ + QStringLiteral("/backups");
}

}  // namespace cad::ui
