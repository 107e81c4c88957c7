// Keeping unsaved work safe: one locked session folder per window in the data folder's
// "recovery" area with the window's autosaved document, the scan for folders that a crashed or
// killed run left behind, and the backups made before a project file is overwritten.
#pragma once

#include <memory>
#include <vector>

#include <QDateTime>
#include <QString>

class QLockFile;

namespace cad {
class Document;
}

namespace cad::ui {

/// The autosave's delay when `KESTRAVACAD_AUTOSAVE_MS` gives none, ms.
inline constexpr int kDefaultAutosaveMs = 60000;
/// How many backups of one base name remain after a save.
inline constexpr int kBackupsKept = 10;

/// The autosave delay, ms: `KESTRAVACAD_AUTOSAVE_MS` read as an integer the way
/// `qEnvironmentVariableIntValue` reads it (decimal, hexadecimal after "0x", octal after a
/// leading 0) when that gives 1 or more, else `kDefaultAutosaveMs`.
int autosaveIntervalMs();

/// An autosave that another run left behind and that can be restored.
struct RecoveryCandidate {
    /// The left session folder.
    QString folder;
    /// The autosaved project file in it.
    QString autosavePath;
    /// The project the autosave is a copy of; empty for a document that was never saved.
    QString originalPath;
    /// When the autosave was taken, local time (the file's modification time when info.json
    /// does not tell).
    QDateTime savedAt;
};

/// One window's session folder "<data folder>/recovery/<id>" with its lock "session.lock", the
/// autosave "autosave.ksd" and "info.json". Used on one thread.
class AutosaveSession {
public:
    /// Keeps `dataFolder`; touches no file.
    explicit AutosaveSession(QString dataFolder);
    /// Drops the lock (its file goes) but leaves the folder.
    ~AutosaveSession();
    AutosaveSession(const AutosaveSession&) = delete;
    AutosaveSession& operator=(const AutosaveSession&) = delete;

    /// Makes sure the session folder exists and its lock is held; each attempt without a lock
    /// draws a new id. False when the folder cannot be made or the lock cannot be taken.
    bool acquire();
    /// Whether the session folder and its lock are held.
    bool isHeld() const;
    /// The session folder's name; empty until the first attempt to acquire.
    const QString& id() const { return id_; }
    /// The session folder: data folder + "/recovery/" + id.
    QString folder() const;
    /// The autosave file in the session folder.
    QString autosavePath() const;
    /// Writes the document as the session's autosave (generator "KestravaCAD autosave") and
    /// info.json recording `originalPath` and the time: an empty text on success, else
    /// "Could not create the recovery folder in <data folder>.", the project writer's message, or
    /// the check's refusal. The copy is written beside the autosave and read back first; only a
    /// copy that reads back as this very document replaces the autosave, so a recovery always
    /// restores what was there. An info.json that cannot be written is passed over.
    QString write(const Document& document, const QString& originalPath);
    /// Deletes the autosave and info.json of the held session; the folder and lock stay.
    void discard();
    /// Releases the lock and deletes the session folder; nothing when no lock is held.
    void end();

    /// The autosaves of session folders whose lock no running program holds, newest first; an
    /// unheld folder without an autosave is deleted on the way. This session's own folder and
    /// folders of running programs are passed over.
    std::vector<RecoveryCandidate> recoveries() const;
    /// Deletes the candidate's folder with everything in it.
    void removeRecovery(const RecoveryCandidate& candidate) const;

    /// Before `path` is overwritten: copies it into backupFolderOf(path) as
    /// "<base>-<yyyyMMdd-HHmmss>.<suffix>" (its modification time, local), or, when a copy of that
    /// second is there already, as "<base>-<stamp>_<n>.<suffix>" with the first free n from 2;
    /// then deletes that file's oldest backups beyond `keep` (by stamp, then n). Nothing for a path
    /// that is not an existing file; failures are silent.
    void backupFile(const QString& path, int keep) const;
    /// The folder of the backups of the file at `path`: "<backups>/<base>-<key>", the key being
    /// the first 16 hexadecimal digits of the SHA-256 of the file's full path (links resolved), so
    /// files of one base name in two folders keep apart. Bases "", "." and ".." read "_".
    QString backupFolderOf(const QString& path) const;
    /// The data folder + "/backups".
    QString backupsFolder() const;

private:
    QString dataFolder_;
    QString id_;
    std::unique_ptr<QLockFile> lock_;
};

}  // namespace cad::ui
