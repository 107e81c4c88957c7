// Moving sketch geometry: one geometry under a rigid motion of the sketch plane, and chosen
// entities slid by a vector with the rest of the sketch re-solved around them.
#pragma once

#include <string>
#include <vector>

#include <gp_Trsf.hxx>
#include <gp_Vec2d.hxx>

#include "core/base/result.h"
#include "core/sketch/constraint.h"
#include "core/sketch/edit_result.h"
#include "core/sketch/entity.h"

namespace cad::sketch {

/// The pieces `geometry` becomes under `transform` (a rotation about Z and a translation in the
/// plane, applied to points (x, y, 0)): one piece of the same kind, except a rectangle turned by an
/// angle that is not a multiple of 90 degrees, which becomes its four sides as lines (bottom,
/// right, top, left). Angles of arcs, polygons and texts turn with the transform.
std::vector<Geometry> transformGeometry(const Geometry& geometry, const gp_Trsf& transform);

/// Slides the named entities by `offset` (millimetres) and re-solves the sketch with them held,
/// so that geometry constrained to them follows; fix constraints on them fix the new position.
/// A name given more than once moves once. Errors: "Choose what to move.", "No entity named
/// '<name>'.", "<name> is projected: it follows what it was projected from.", "<name> can't be
/// moved.", "The sketch's constraints keep <name or them> from moving there.".
Result<EditResult> moveEntities(const std::vector<Entity>& entities,
                                const std::vector<Constraint>& constraints,
                                const std::vector<std::string>& names, const gp_Vec2d& offset);

}  // namespace cad::sketch
