// Text to curves: a sketch text's glyph outlines become ordinary lines and splines tied end to
// end, and the text goes; with the two small helpers the editing operations share (dropping the
// constraints on an entity, moving one geometry).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include <gp_Pnt2d.hxx>
#include <gp_Vec2d.hxx>

#include "core/base/result.h"
#include "core/sketch/constraint.h"
#include "core/sketch/edit_result.h"
#include "core/sketch/entity.h"

namespace cad::sketch {

/// One end of a curve made from an outline.
struct OutlineEnd {
    std::string entity;  ///< the new curve's name
    std::string part;    ///< "start" / "end" of a line, "point0" / "point<last>" of a spline
    gp_Pnt2d position;   ///< millimetres
};

/// Replaces the text entity `name` by its outline curves: straight edges become lines, the others
/// open splines sampled about every 0.12 x the text's height (3 to 14 fit points); edges that give
/// no valid entity are left out. The curves take the text's construction flag and the first free
/// names; the constraints on the text go; ends closer than max(height x 1e-5, 1e-7) are tied by
/// coincident constraints (not checked against the sketch). Errors: "'<name>' isn't text.", the
/// layout's, and "<name> can't be converted to curves: <kernel text>." when the kernel fails.
Result<EditResult> convertToCurves(const std::vector<Entity>& entities,
                                   const std::vector<Constraint>& constraints, const std::string& name);

/// How many fit points a curved outline edge of `length` becomes in a text of `height` (both
/// millimetres): one per 0.12 x height of length plus two, at least 3 and at most 14.
int outlineSampleCount(double length, double height);

/// Ties the ends as the conversion does: each end not yet tied gets a coincident constraint to
/// every later untied end within `tolerance` (millimetres), which then counts as tied; ids are
/// "Coincident" and the first free number from a counter that only rises. Pairs the sketch can't
/// make a constraint of are left out. The ends must name entities of `edit`.
void tieOutlineEnds(EditResult& edit, const std::vector<OutlineEnd>& ends, double tolerance);

/// Erases every constraint with a reference to the entity `name` (whole or any part), keeping the
/// order of the rest; answers how many.
std::size_t removeConstraintsUsing(std::vector<Constraint>& constraints, std::string_view name);

/// The geometry moved by `offset` (millimetres); unmoved when the move does not give exactly one
/// piece.
Geometry translated(const Geometry& geometry, const gp_Vec2d& offset);

}  // namespace cad::sketch
