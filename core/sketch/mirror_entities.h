// Mirror: copies of chosen entities reflected across a line of the sketch (a line, a rectangle
// side, a polygon edge or an axis), tied to their originals by symmetric constraints.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include <gp_Pnt2d.hxx>
#include <gp_Vec2d.hxx>

#include "core/base/result.h"
#include "core/sketch/constraint.h"
#include "core/sketch/edit_result.h"
#include "core/sketch/entity.h"

namespace cad::sketch {

/// A mirror line: a point on it and its unit direction (sketch coordinates).
struct MirrorAxis {
    gp_Pnt2d point{0, 0};
    gp_Vec2d direction{1, 0};
};

/// The reflection of `point` across the axis.
gp_Pnt2d mirrorPoint(const gp_Pnt2d& point, const MirrorAxis& axis);

/// The reflected geometry of one entity; `axisAngle` is the axis direction in degrees and
/// `axisAligned` whether it is horizontal or vertical. Nothing for a text, and for a rectangle
/// when the axis is not axis-aligned (it would no longer be an upright rectangle). Arcs keep the
/// sign of their sweep (their start is the reflection of the original's end); a polygon's
/// rotation becomes 2 x axisAngle - rotation.
std::optional<Geometry> mirrorGeometry(const Geometry& geometry, const MirrorAxis& axis, double axisAngle,
                                       bool axisAligned);

/// Mirrored copies of the named entities across `line`, appended with the first free names of
/// their kind and tied to their originals by symmetric constraints about the line (refused ties
/// are left out). The mirror line itself is skipped when named; a rectangle across a slanted line
/// becomes four untied lines. Errors: "Choose what to mirror.", "'<line>' isn't a line to mirror
/// across.", "No entity named '<name>'.", "Text can't be mirrored (its letters would read
/// backwards): convert it to outlines first.".
Result<EditResult> mirrorEntities(const std::vector<Entity>& entities,
                                  const std::vector<Constraint>& constraints,
                                  const std::vector<std::string>& names, const Reference& line);

}  // namespace cad::sketch
