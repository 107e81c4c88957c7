// Handing over to a downloaded installer: the name it is saved under, and starting it as a
// process of its own that outlives the program.
#pragma once

#include <QString>

class QUrl;

namespace cad::ui {

/// The file name a release's installer is saved under: the last segment of the download
/// address's decoded path when it is a plain name (letters, digits, ".", "_", "+" and "-", not
/// starting with "." or "-", at most 200 characters) ending in ".AppImage" (any letter case);
/// else "KestravaCAD-v<version>-x86_64.AppImage", each character of the version outside that set
/// replaced by "_" and the version cut to 64 characters.
QString installerFileName(const QUrl& url, const QString& version);

/// Makes the installer executable for its owner (its other permissions stay) and starts it with
/// no arguments in a session of its own, detached from the program, which need not wait for it.
/// An empty text when it started; else why not (the system's message).
QString launchInstaller(const QString& path);

}  // namespace cad::ui
