// An imported drawing made into new sketch entities: scaled by a factor or to a width, placed on a
// target point, curves replaced by the sketch's own kinds under free names, and ends that meet
// tied by coincident constraints.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include <gp_Pnt2d.hxx>

#include "core/base/result.h"
#include "core/exchange/imported_drawing.h"
#include "core/sketch/constraint.h"
#include "core/sketch/entity.h"

namespace cad {

/// What lands on the target point: the drawing's own origin, the lower-left corner of its bounds
/// or their centre.
enum class DrawingPlacement : std::int32_t { File = 0, Corner = 1, Center = 2 };

/// How a drawing is scaled and placed in the sketch.
struct DrawingImportOptions {
    double scale = 1.0;  ///< drawing millimetres to sketch millimetres; not above 0 counts as 1
    double width = 0.0;  ///< when above 0: the wanted width in the sketch, millimetres; replaces scale
    DrawingPlacement placement = DrawingPlacement::Corner;
    double x = 0.0;  ///< target point, sketch millimetres
    double y = 0.0;
    bool construction = false;  ///< every new entity is construction geometry
};

/// The most sketch geometry one import makes, what a sketch still solves and extrudes in good
/// time: a line, arc, circle, point or text counts one, a spline (slower to solve and to build)
/// kSplineWeight.
inline constexpr std::uint64_t kMaxImportedGeometry = 5000;
inline constexpr std::uint64_t kSplineWeight = 4;

/// The new entities and coincident constraints, in the order they were made, the size of the
/// drawing's bounds after scaling (millimetres), and how many curves were left out because a
/// number of theirs was not finite or lay beyond the model's range (before or after scaling).
struct DrawingImportResult {
    std::vector<sketch::Entity> entities;
    std::vector<sketch::Constraint> constraints;
    double width = 0.0;
    double height = 0.0;
    std::uint64_t dropped = 0;
};

/// The bounds of a drawing: circles and arcs count as their full circle, every other curve by
/// its points (a Bezier's control points included).
struct DrawingBounds {
    double minX = 1.7976931348623157e308;
    double minY = 1.7976931348623157e308;
    double maxX = -1.7976931348623157e308;
    double maxY = -1.7976931348623157e308;

    void add(const ImportedCurve& curve);
    bool empty() const { return minX > maxX; }
};

/// The distance of `point` from the straight line through `a` and `b`; from `a` when the two are
/// closer than 1e-12.
double pointToLineDistance(const gp_Pnt2d& point, const gp_Pnt2d& a, const gp_Pnt2d& b);

/// The drawing as new entities and constraints for a sketch that holds `entities` and
/// `constraints` (read only: their names and ids are not reused). Curves that reach beyond
/// units::kMaxModelLength are left out and counted, and the bounds are those of the curves kept;
/// so are entities that scaling and placing take out of that range. Fails "The drawing is
/// empty.", "Every curve of the drawing is out of range: ...", "The drawing has no width to
/// scale.", "Nothing in the drawing became sketch geometry." or, past kMaxImportedGeometry,
/// "That drawing would put <n> curves into the sketch (<m> counting each spline as 4); one
/// import puts at most 5000. Simplify the drawing, or import it in parts.".
Result<DrawingImportResult> drawingToSketch(const ImportedDrawing& drawing,
                                            const DrawingImportOptions& options,
                                            const std::vector<sketch::Entity>& entities,
                                            const std::vector<sketch::Constraint>& constraints);

}  // namespace cad
