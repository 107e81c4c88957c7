// Offset: copies of chosen curves at a distance, each on its own (lines shifted sideways,
// circles, arcs, rectangles, polygons and slots grown or shrunk) or, for lines and arcs joined
// end to end, the whole chain as one piece whose copies meet again; the copies stay tied to the
// curves they came from.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include <gp_Pnt2d.hxx>
#include <gp_Vec2d.hxx>

#include "core/base/result.h"
#include "core/sketch/connected_chain.h"
#include "core/sketch/constraint.h"
#include "core/sketch/edit_result.h"
#include "core/sketch/entity.h"

namespace cad::sketch {

/// One link's offset copy while a chain is offset.
struct OffsetPiece {
    bool isLine = true;
    gp_Pnt2d start{0, 0};    ///< first point in the chain's direction
    gp_Pnt2d end{0, 0};      ///< last point in the chain's direction
    gp_Pnt2d center{0, 0};   ///< arcs: the link's centre
    double radius = 0.0;     ///< arcs: the offset radius, millimetres
    double direction = 1.0;  ///< arcs: +1 when the chain runs through the arc counter-clockwise
    double sweep = 0.0;      ///< arcs: the link's sweep magnitude, degrees
    gp_Vec2d along{0, 0};    ///< lines: the link's oriented end minus its oriented start
};

/// Offset copies of the named entities at `distance` (millimetres, signed), toward `toward` when
/// given. Two or more names that form one chain of lines and arcs are offset as a chain
/// (offsetChain); otherwise each name is copied on its own, in order. The copies are appended with
/// the first free names of their kind and tied to their originals (refused ties are left out).
/// Errors: "Choose what to offset.", "The offset distance must not be zero.", "No entity named
/// '<name>'.", "<name> has no length.", "Offsetting <name> inward by that much leaves nothing.",
/// "Offset works on lines, circles, arcs, rectangles, polygons and slots (not <Kind>s yet).", and
/// those of offsetChain.
Result<EditResult> offsetEntities(const std::vector<Entity>& entities,
                                  const std::vector<Constraint>& constraints,
                                  const std::vector<std::string>& names, double distance,
                                  const std::optional<gp_Pnt2d>& toward);

/// Offsets a chain (as orderChain gives it) on `edit`'s lists: every copy on one side (left of
/// travel for a positive distance, or the side whose copies pass nearest `toward`), neighbouring
/// copies cut back or extended to meet, then tied to their links, to each other and by one
/// distance dimension. Errors: "<name> has no length." (a line link of no length, before anything
/// else), "Offsetting <name> that far inward leaves nothing.", "The offset copies of <name> and
/// <name> don't meet.", "Offsetting <name> that far turns it inside out.".
Result<EditResult> offsetChain(EditResult edit, const std::vector<ChainLink>& chain, bool closed,
                               double distance, const std::optional<gp_Pnt2d>& toward);

/// Where the carriers of two pieces (a line piece's infinite line, an arc piece's full circle)
/// cross, the crossing nearest `hint` (the earlier of equally near ones); nothing when they don't.
std::optional<gp_Pnt2d> meetingPoint(const OffsetPiece& a, const OffsetPiece& b, const gp_Pnt2d& hint);

/// Where a line piece's infinite line crosses an arc piece's circle: none, or two points (the same
/// one twice when it touches; within 1e-9 of touching counts as touching).
std::vector<gp_Pnt2d> lineCircleIntersections(const OffsetPiece& line, const OffsetPiece& arc);

/// How close the chain's copies offset by `t` (millimetres) to side `s` (+1 left of travel, -1
/// right) pass to `point`; the largest finite double when no link has a copy.
double distanceToOffsetChain(const std::vector<ChainLink>& chain, const std::vector<Entity>& entities,
                             double t, const gp_Pnt2d& point, int s);

/// ((p - a)·(b - a)) / max(|b - a|², 1e-24): where p projects onto the segment's line.
double segmentParameter(const gp_Pnt2d& a, const gp_Pnt2d& b, const gp_Pnt2d& p);
/// a + u (b - a).
gp_Pnt2d segmentPoint(const gp_Pnt2d& a, const gp_Pnt2d& b, double u);
/// The direction from `center` to `point`, degrees in [0, 360).
double angleAbout(const gp_Pnt2d& center, const gp_Pnt2d& point);

}  // namespace cad::sketch
