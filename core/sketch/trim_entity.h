// Trim: the piece of a curve around a picked point, between its nearest crossings with other
// curves, removed; the sides of rectangles, polygons and slots are trimmed after an explosion.
#pragma once

#include <string>
#include <vector>

#include <gp_Pnt2d.hxx>

#include "core/base/result.h"
#include "core/sketch/constraint.h"
#include "core/sketch/edit_result.h"
#include "core/sketch/entity.h"

namespace cad::sketch {

/// Removes the piece of the line, circle or arc `name` around `point` (sketch coordinates,
/// millimetres) between the nearest crossings on either side: a middle piece splits the curve in
/// two (tied collinear, or concentric and equal), an end piece shortens it, a circle becomes an
/// arc, and a curve nothing bounds (or a line of no length) is deleted with its constraints.
/// Trimmed ends are tied to the curves that cut them where the constraint kinds allow. A
/// rectangle, polygon or slot is exploded first and its piece nearest the point (counting the
/// pieces' end points) is trimmed. Errors: "No entity named '<name>'.", "<name> is projected; it
/// follows its source.", the explosion's, "Trim works on lines, circles and arcs, and the sides of
/// rectangles, polygons and slots.", and the final solve's.
Result<EditResult> trimEntity(const std::vector<Entity>& entities, const std::vector<Constraint>& constraints,
                              const std::string& name, const gp_Pnt2d& point);

}  // namespace cad::sketch
