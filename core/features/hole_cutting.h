// Cutting a hole feature's holes: one revolved tool per placement (drill with its point,
// counterbore or countersink, a modelled thread joined on), its faces named by their role, and
// one cut of all tools from the body.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include <Bnd_Box.hxx>
#include <TopoDS_Shape.hxx>
#include <gp_Dir.hxx>
#include <gp_Pnt.hxx>

#include "core/base/result.h"
#include "core/document/named_shape.h"
#include "core/features/hole_spec.h"

namespace cad {

/// Where one hole goes.
struct HolePlacement {
    /// The sketch point or circle it sits on ("Point1", "Circle2"); the hole's faces are named
    /// after it.
    std::string name;
    /// Where the hole's axis meets the sketch plane, world coordinates, mm.
    gp_Pnt position;
    /// Drilling direction, a unit vector.
    gp_Dir direction;
    /// The feature the hole's faces are named after when it is not the cutting feature (a
    /// pattern's copy: "Hole1@Pattern1.2"); empty: the cutting feature.
    std::string feature = {};
};

}  // namespace cad

namespace cad::geometry {

/// How far above the sketch plane every hole tool starts, mm, so its top never lies on the
/// body's face.
inline constexpr double kHoleToolLead = 0.05;

/// The cross-section of a hole's tool in a half-plane through its axis, as (r, z) points: r from
/// the axis, z the depth along the drilling direction (negative above the sketch plane);
/// `toolDepth` is where the full diameter ends. Closed back to the first point along the axis.
std::vector<std::pair<double, double>> holeProfile(const ResolvedHole& hole, double toolDepth);

/// One hole's tool at the placement, its faces named "<feature>.<word>(<placement>)" with the
/// words top, floor, bottom, counterbore, wall, tip and countersink.
Result<NamedShape> holeTool(const HolePlacement& placement, const ResolvedHole& hole, double toolDepth,
                            const std::string& featureName);

/// How far one has to go from the point along the direction to leave the shape's bounding box
/// (mm); 0 for an empty shape or when the box lies wholly behind the point.
double throughLength(const TopoDS_Shape& shape, const gp_Pnt& point, const gp_Dir& direction);

/// The same from the shape's bounding box, made once for many points.
double throughLength(const Bnd_Box& box, const gp_Pnt& point, const gp_Dir& direction);

/// Whether the hole's tool at the placement lies wholly outside the box, so that its hole can cut
/// nothing of a body inside it: the quick test made before any tool is built.
bool holeMissesBox(const Bnd_Box& box, const HolePlacement& placement, const ResolvedHole& hole);

/// The body with all holes of one feature cut in one boolean, or the first refusal: no body, no
/// placements, sizes the hole can't have (no diameter or depth, a counterbore no wider than the
/// drill or as deep as the hole, a countersink no wider than the drill, with an angle outside
/// (0°, 180°) or reaching the drill radius at the hole's depth, a blind hole's point of 180° or
/// more), a tool or thread that can't be built, the boolean's own message. Inputs are read only.
/// With a memory, the cut's faces keep their names from the memory's last build (see NameMemory).
Result<NamedShape> cutHoles(const NamedShape& body, const std::vector<HolePlacement>& placements,
                            const ResolvedHole& hole, const std::string& featureName,
                            NameMemory* memory = nullptr);

}  // namespace cad::geometry
