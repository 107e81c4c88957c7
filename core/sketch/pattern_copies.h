// Pattern copies: moved copies of chosen sketch entities, one set per rigid motion of the sketch
// plane, with the shape constraints among the chosen entities copied onto each set.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include <gp_Trsf.hxx>

#include "core/base/result.h"
#include "core/sketch/constraint.h"
#include "core/sketch/edit_result.h"
#include "core/sketch/entity.h"

namespace cad::sketch {

/// The most entities one pattern may copy: the number of copies besides the chosen entities
/// times the number of chosen entities.
inline constexpr std::size_t kMaxPatternEntities = 10000;

/// Success when `copies` copies of `chosen` entities stay within kMaxPatternEntities; otherwise
/// "That pattern would copy <n> entities; a pattern may copy at most 10000.".
Result<void> checkPatternSize(std::size_t copies, std::size_t chosen);

/// Appends, for each transform in order (rotations about Z and translations in the plane), a moved
/// copy of each named entity (taken from `entities`, never from earlier copies) under the first
/// free name of its kind, with the chosen entity's construction flag and no source or group; a
/// rectangle turned by an angle that is not a multiple of 90 degrees becomes four lines. The
/// coincident, tangent, equal, parallel, perpendicular, concentric, midpoint and collinear
/// constraints whose references all name chosen entities (each copied as one piece) are copied
/// onto each set of copies, with ids of their stem and one run-wide growing number; copies the
/// constraint factory refuses are left out. Errors: "Choose what to pattern.", "A pattern needs at
/// least two copies.", "No entity named '<name>'.", checkPatternSize's refusal and the entity
/// check's complaint about a copy (a non-finite position).
Result<EditResult> patternCopies(const std::vector<Entity>& entities,
                                 const std::vector<Constraint>& constraints,
                                 const std::vector<std::string>& names,
                                 const std::vector<gp_Trsf>& transforms);

}  // namespace cad::sketch
