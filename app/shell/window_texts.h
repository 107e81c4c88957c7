// Texts and checks shared by the main window's top bar, main menu and drops: the wordmark, the
// unit button, the recent-file entries, the release-notes address and what a drop holds.
#pragma once

#include <optional>

#include <QString>
#include <QUrl>

#include "core/base/units.h"

class QMimeData;

namespace cad::ui {

/// The wordmark's rich text: "KESTRAVA" then "CAD", or "CAM" with the EXPERIMENTAL tag.
QString wordmarkText(bool cam);
/// The wordmark's tooltip: the warning on CAM programs, empty for CAD.
QString wordmarkToolTip(bool cam);
/// The unit button's text: the unit's suffix, two blanks and a small down triangle ("mm  ▾").
QString unitButtonText(units::Length unit);
/// The "Open Recent" entry of `path`, numbered from 1: "&<n>  " before the first nine, four
/// blanks before the rest, then the file's base name, three blanks and its folder. Ampersands of
/// the path are doubled so that they show as themselves.
QString recentEntryText(int number, const QString& path);
/// `base` followed by "/releases" when it may be handed to the desktop: an https address with a
/// host, or an http address on this machine (localhost, 127.0.0.1, ::1); empty otherwise.
std::optional<QUrl> releaseNotesUrl(const QString& base);

/// True for the drawing files the import form reads: the suffixes svg, dxf, ai and pdf.
bool isDrawingFile(const QString& path);

/// What a drag or drop onto the view holds, when it is one local regular file of a kind the
/// window takes.
struct DroppedFile {
    enum class Kind { None, Project, Model, Drawing };
    Kind kind = Kind::None;
    QString path;  ///< the local path; empty for None
};
/// Exactly one URL naming a local regular file (followed through links) ending in ".ksd", a model
/// suffix or a drawing suffix, compared ignoring case; anything else is None. Never opens the file.
DroppedFile droppedFile(const QMimeData* data);

}  // namespace cad::ui
