// Steps that trim and extend take on an edit being built: constraint-list surgery when an end of
// an entity goes away or moves to another entity, turning a clockwise arc counter-clockwise, tying
// a cut end to what cut it, and the final solve.
#pragma once

#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "core/base/result.h"
#include "core/sketch/constraint.h"
#include "core/sketch/edit_result.h"
#include "core/sketch/sketch_curves.h"

namespace cad::sketch {

/// The constraints, in order, without those that refer to `entity` with a part in `parts`, and,
/// when `dropWhole` is set, without its whole-entity fix, equal, midpoint and length constraints.
/// Whole-entity ties of every other kind, and references to other entities, do not matter.
std::vector<Constraint> dropConstraintsOn(const std::vector<Constraint>& constraints, std::string_view entity,
                                          const std::set<std::string>& parts, bool dropWhole);

/// Every reference to `from` whose part equals `part` (any part when `part` is "*") names `to`;
/// parts stay as they were.
void renameReferences(std::vector<Constraint>& constraints, std::string_view from, const std::string& to,
                      std::string_view part);

/// When `name` is an arc with a negative sweep: the same points as a counter-clockwise arc (start
/// at the old end, in [0, 360), sweep made positive), and the references to its "start" and "end"
/// swapped so constraints stay on the same physical points. Anything else is left alone.
void reverseArc(EditResult& edit, std::string_view name);

/// Solves the edit's constraints on its entities in place; on failure the edit is unchanged and the
/// error is "That would leave the sketch's constraints unsatisfiable: " and the solver's message.
Result<void> solveEdited(EditResult& edit);

/// Ties the end point `end` ({entity, "start" or "end"}) to the curve that made `cut` with a
/// coincident constraint, when canAttachTo allows it and the sketch accepts it.
void attachToCut(EditResult& edit, const Reference& end, const Cut& cut);

}  // namespace cad::sketch
