// The PDF page reader: the first page's resources and contents, and a content interpreter that
// keeps only geometry (the transformation matrix, path construction, painting and forms).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/base/result.h"
#include "core/exchange/imported_drawing.h"
#include "core/exchange/pdf_file.h"

namespace cad {

/// The painted paths of the first page of a PDF file as Line and Bezier curves in millimetres
/// (one PDF unit is 25.4/72 mm, y up), with `format` ("PDF" or "Illustrator"). Fails with
/// "<path> has no PDF objects I can read.", "<path> has no pages.", "<path> has no vector paths on
/// its first page." or drawingTooLargeMessage when the page's operators and curves pass the
/// drawing budget.
Result<ImportedDrawing> readPdfDrawing(std::string data, const std::string& path, const std::string& format);

namespace pdf {

/// Forms drawn inside forms deeper than this are not drawn.
inline constexpr int kMaxFormDepth = 8;

/// The state one page reading shares between its content and every form it draws.
struct ContentState {
    File* file = nullptr;              ///< where forms are loaded from
    CurveCollector* output = nullptr;  ///< painted curves; every operator and curve made spends from it
    std::vector<ImportedCurve> path;   ///< the path under construction, millimetres
    double currentX = 0.0;             ///< the current point, transformed, millimetres
    double currentY = 0.0;
    double startX = 0.0;  ///< the current subpath's start, transformed, millimetres
    double startY = 0.0;
    bool subpathOpen = false;  ///< an "m" began a subpath not yet painted

    /// Adds a Line back to the subpath start when a subpath is open and the current point is more
    /// than 1e-9 mm from it; the current point becomes the start either way.
    void closeSubpath();
    /// Moves the path's (finite) curves to the output; the path is emptied, no subpath is open.
    void paintPath();
    /// Runs the form XObject `name` of `resources` under its /Matrix then `ctm`, one level deeper.
    void drawForm(const std::string& name, const Object& resources, const Affine2d& ctm, int depth);
    /// Adds a curve to the path; false once the budget is spent.
    bool addToPath(ImportedCurve curve);
};

/// Interprets `content` with `resources` (a dictionary) under `ctm`. Nothing is done past
/// kMaxFormDepth; stops once the state's budget is spent.
void runContent(ContentState& state, std::string_view content, const Object& resources, Affine2d ctm,
                int depth);

}  // namespace pdf
}  // namespace cad
