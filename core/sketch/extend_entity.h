// Extend: a line or arc lengthened at the end nearest a picked point until it meets the next
// curve in its way.
#pragma once

#include <string>
#include <vector>

#include <gp_Pnt2d.hxx>

#include "core/base/result.h"
#include "core/sketch/constraint.h"
#include "core/sketch/edit_result.h"
#include "core/sketch/entity.h"

namespace cad::sketch {

/// Moves the end of the line or arc `name` nearer to `point` (the end on a tie) along the line's
/// direction or the arc's circle to the nearest crossing beyond it (up to ten million millimetres
/// for a line), drops the constraints on that end and the whole-entity fix, equal, midpoint and
/// length ties, and ties the end to the curve it meets where the constraint kinds allow. Errors:
/// "No entity named '<name>'.", "<name> is projected; it follows its source.", "Extend works on
/// lines and arcs.", "<name> has no length.", "There's nothing in the way of <name>'s <end or
/// start> to extend it to.", and the final solve's.
Result<EditResult> extendEntity(const std::vector<Entity>& entities,
                                const std::vector<Constraint>& constraints, const std::string& name,
                                const gp_Pnt2d& point);

}  // namespace cad::sketch
