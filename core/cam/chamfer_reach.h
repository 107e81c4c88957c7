// Where a chamfer tool may run: along the edges the material falls away from, its cone and body
// clear of the part beyond the chamfer it cuts (walls rising from the face, lower neighbours
// beside the edge, the other side of a narrow gap).
#pragma once

#include <vector>

#include "core/base/result.h"
#include "core/cam/material_before.h"
#include "core/cam/ring.h"
#include "core/cam/wall_index.h"

namespace cad::cam {

/// The chamfer tool at the depth it cuts, and what it must keep clear of. Lengths and heights in
/// mm, work coordinates.
struct ChamferReach {
    const MaterialBefore* material = nullptr;  ///< the part seen from above; none: not checked
    const WallIndex* rising = nullptr;  ///< edges of picked faces where a wall rises; none: no such edges
    double tipRadius = 0.0;
    double slope = 1.0;   ///< tan of the cone's half angle
    double radius = 0.0;  ///< the tool's radius
    double tip = 0.0;     ///< the tip's height as it cuts
    double top = 0.0;     ///< the chamfered face's height
    double width = 0.0;   ///< the chamfer's width across the face
    double offset = 0.0;  ///< how far outside the edge the tool's axis runs (0 on the edge)
};

/// Which side of its edge a chamfered face lies on.
enum class FaceSide {
    Inside,   ///< inside the closed edge (an outline chamfered from outside)
    Outside,  ///< outside it (a hole chamfered from within)
    Both,     ///< either (the tool runs on the edge)
};

/// One tool path split where the tool may not run.
struct ChamferStretches {
    bool whole = true;                ///< the tool may run all along the path
    std::vector<Polyline> stretches;  ///< when not whole: the pieces it may run along, in order
    double leftOut = 0.0;             ///< mm of the path left out where the tool would touch the part
};

/// Splits the tool-centre `path` (closed when `closed`: its last point joins its first) cut along
/// `edge` (closed when `edgeClosed`; the face on `side` of it) into the stretches where the tool
/// neither runs along a rising edge nor touches the part: the chamfer's own band (part no higher
/// than the face, within the width of the edge on the face's side, or within a cell's diagonal of
/// it on either side) is what it may cut. Checked at the path's points and at most 0.2 mm apart
/// along it; a stretch keeps the path's own points between its two ends. Fails only at the
/// evaluation's time limit.
Result<ChamferStretches> chamferStretches(const Polyline& path, bool closed, const Polyline& edge,
                                          bool edgeClosed, FaceSide side, const ChamferReach& reach);

/// The edges of open polylines as closed rings that run each polyline there and back, for a
/// WallIndex that measures the distance to them.
RingList thereAndBack(const std::vector<Polyline>& polylines);

}  // namespace cad::cam
