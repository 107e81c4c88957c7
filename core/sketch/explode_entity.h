// Explode: a rectangle, polygon or slot broken into lines and arcs that stay joined and shaped as
// before, the constraints on its sides and corners moved to the matching pieces.
#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

#include <gp_Pnt2d.hxx>

#include "core/base/result.h"
#include "core/sketch/constraint.h"
#include "core/sketch/edit_result.h"
#include "core/sketch/entity.h"

namespace cad::sketch {

/// One further constraint an explosion adds between its pieces.
using ExplosionExtra = ConstraintRequest;

/// The working record of one explosion.
struct Explosion {
    /// For each part name of the exploded shape that survives, the piece (and the piece's part,
    /// empty for a whole piece) it becomes.
    std::map<std::string, Reference> parts;
    /// Pairs of piece ends that become coincident, in order.
    std::vector<std::pair<Reference, Reference>> joins;
    /// Further constraints, in order.
    std::vector<ExplosionExtra> extras;
    /// Names handed out so far.
    std::set<std::string> taken;
    /// The exploded entity's construction flag, which every piece takes.
    bool construction = false;
};

/// Appends a line piece from `start` to `end` named with the next free "Line" number, and its name
/// to `edit.added`; answers the name.
std::string makeLinePiece(Explosion& explosion, EditResult& edit, const gp_Pnt2d& start, const gp_Pnt2d& end);

/// Breaks the entity `name` into pieces: a rectangle into four lines (bottom, right, top, left), a
/// polygon into its edges, a slot into two lines and two clockwise arcs. The pieces are appended
/// in that order with the first free numbers, joined end to end by coincident constraints and
/// kept in shape (horizontal and vertical sides, equal polygon edges, tangent and equal slot caps).
/// Constraints on the shape's sides and corners move to the pieces with their ids; those on the
/// whole shape, or that no longer fit, go. Errors: "No entity named '<name>'.", "<name> is
/// projected; it follows its source.", "<name> is already a simple curve.", "The slot has no
/// length.".
Result<EditResult> explodeEntity(const std::vector<Entity>& entities,
                                 const std::vector<Constraint>& constraints, const std::string& name);

}  // namespace cad::sketch
