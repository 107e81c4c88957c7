// Where a chamfer tool may run, and the chamfer's contour runs cut only there: along the edges the
// material falls away from, its cone and body clear of the part beyond the chamfer it cuts (walls
// rising from the face, lower neighbours beside the edge, the other side of a narrow gap).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/base/result.h"
#include "core/cam/material_before.h"
#include "core/cam/ring.h"
#include "core/cam/strategy_inputs.h"
#include "core/cam/tool.h"
#include "core/cam/toolpath.h"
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

/// The part a chamfer tool running along one edge (closed when `edgeClosed`; the face on `side`
/// of it) must keep clear of: every part cell but those of the chamfer's own band (no higher than
/// the face, and within the width of the edge on the face's side, or at the face's height within
/// a cell's diagonal of it on either side). The reach's material must be given; the edge and the
/// reach must outlive it.
class ChamferClearance {
public:
    ChamferClearance(const Polyline& edge, bool edgeClosed, FaceSide side, const ChamferReach& reach);
    /// Whether the tool, its tip at the reach's tip height over `at`, touches a part cell it may
    /// not cut.
    bool touches(Point2 at);

private:
    bool mayCut(std::size_t cell, Point2 centre, double height);
    bool decide(Point2 centre, double height) const;

    const Polyline& edge_;
    FaceSide side_;
    const ChamferReach& reach_;
    WallIndex walls_;
    double diagonal_ = 0.0;
    double width_ = 0.0;
    std::vector<std::int8_t> known_;  ///< per part cell: -1 not asked yet, 0 not of the band, 1 of it
};

/// One tool path split where the tool may not run.
struct ChamferStretches {
    bool whole = true;                ///< the tool may run all along the path
    std::vector<Polyline> stretches;  ///< when not whole: the pieces it may run along, in order
    double leftOut = 0.0;             ///< mm of the path left out where the tool would touch the part
};

/// Splits the tool-centre `path` (closed when `closed`: its last point joins its first) cut along
/// `edge` into the stretches where the tool neither runs along a rising edge nor touches the part
/// (ChamferClearance, with the reach's material). Checked at the path's points and at most 0.2 mm apart
/// along it; a stretch keeps the path's own points between its two ends. Fails only at the
/// evaluation's time limit.
Result<ChamferStretches> chamferStretches(const Polyline& path, bool closed, const Polyline& edge,
                                          bool edgeClosed, FaceSide side, const ChamferReach& reach);

/// The edges of open polylines as closed rings that run each polyline there and back, for a
/// WallIndex that measures the distance to them.
RingList thereAndBack(const std::vector<Polyline>& polylines);

/// What a chamfer's contour runs left out.
struct ChamferOutcome {
    double leftOut = 0.0;       ///< mm of tool path where the tool would touch the part
    bool leadsLeftOff = false;  ///< a run's leads would touch it: the run was made without them
};

/// The side of its edge a face chamfered from `side` of the edge lies on.
FaceSide faceSideOf(CutSide side);

/// Appends the contour run of `run` (loops cut on `run.side`, chains on their line) at `heights`
/// to `path` where the tool may run with `reach` (everywhere without one): a loop it may run all
/// round is cut as it is, any other as the stretches of its tool paths, cut as open chains on
/// their own line. Leads that would touch the part make the run go without them. Appends nothing
/// when nothing is left; fails as contour does, or at the evaluation's time limit.
Result<void> appendChamferRun(Toolpath& path, const Tool& tool, const ContourOptions& run,
                              const Heights& heights, const Feeds& feeds, const Linking& linking,
                              double tolerance, const ChamferReach* reach, ChamferOutcome& outcome);

}  // namespace cad::cam
