// What the window's file dialogs and drawing previews share: the last folder used for each kind of
// file, the save dialog of a 2D drawing, and a 2D drawing turned into edges for a preview in the view.
#pragma once

#include <functional>
#include <vector>

#include <QString>

#include <TopoDS_Shape.hxx>
#include <gp_Pnt.hxx>
#include <gp_Pnt2d.hxx>

#include "core/sheetmetal/cut_drawing.h"

class QWidget;

namespace cad::ui {

/// The folder last remembered for this kind of file ("exports", "models", "pictures", "drawings",
/// "toolLibraries") when it still exists; else `fallback` when not empty; else the home folder.
QString lastFolder(const QString& kind, const QString& fallback);

/// Remembers the folder that holds `path` for this kind of file; nothing for an empty path.
void rememberFolder(const QString& kind, const QString& path);

/// The save dialog's filter for a drawing format: "SVG drawing (*.svg)" for exactly "svg", else
/// "DXF drawing (*.dxf)".
QString drawingFileFilter(const QString& format);

/// The file a drawing's save dialog proposes: `baseName`.`format` in the remembered "exports"
/// folder, else in the folder of `projectPath` (empty while the project was never saved).
QString proposedDrawingFile(const QString& baseName, const QString& format, const QString& projectPath);

/// The save dialog of a 2D drawing over `parent`: the path chosen (its folder remembered as
/// "exports"), or an empty text when cancelled.
QString chooseDrawingFile(QWidget* parent, const QString& title, const QString& baseName,
                          const QString& format, const QString& projectPath);

/// The drawing's curves (mm) as one compound of edges, each 2D point carried into the model by
/// `mapping`, which must be set. Circles and arcs lie in planes normal to +Z with their radius as
/// is, so the mapping must be a translation for them to match their points. An arc runs
/// counter-clockwise from its start to its end angle (equal angles: a full circle); a polyline's
/// segments shorter than 1e-9 mm are left out. The kernel's failure on a bad curve (a negative
/// radius) is thrown to the caller.
TopoDS_Shape drawingPreviewShape(const std::vector<DrawingCurve>& curves,
                                 const std::function<gp_Pnt(const gp_Pnt2d&)>& mapping);

}  // namespace cad::ui
