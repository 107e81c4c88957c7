// The adaptive clearing strategy: per connected area, a plan of cuts that each take about the
// optimal load beyond what is already cleared, grown out from a helix bore at the area's deepest
// point and finished along the walls; the plan is replayed at every depth level with safe links.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "core/base/result.h"
#include "core/cam/ring.h"
#include "core/cam/strategy_inputs.h"
#include "core/cam/tool.h"
#include "core/cam/toolpath.h"

namespace cad::cam {

/// What planning saw, for the caller's notes and for measuring.
struct AdaptiveReport {
    std::vector<std::string> notes;  ///< remarks on what is not cleared
    int steps = 0;                   ///< engagement steps over all areas
    std::size_t peakVertices = 0;    ///< most vertices the cleared region held after a step
};

/// The adaptive toolpath, or the reason there is none. `tolerance` (mm) is the arc-fitting
/// tolerance; planning works to max(0.02 × load, tolerance). Every move at depth (entry, plunge,
/// cut, link, the arcs fitted to them) keeps the tool centre the tool's radius plus the allowance
/// from the walls, less half the tolerance; the wall pass runs at most half the tolerance farther
/// out. `report`, when given, receives the notes and the planning figures.
Result<Toolpath> adaptive(const Tool& tool, const AdaptiveOptions& options, const Heights& heights,
                          const Feeds& feeds, const Linking& linking, double tolerance,
                          AdaptiveReport* report = nullptr);

/// The centre and radius (mm) of the largest circle found inside an area (outer ring and holes).
struct DeepestPoint {
    Point2 centre;
    double radius = 0.0;
};

/// Searches the inward offsets of `area` for the depth where it vanishes (doubling up to 100000 mm,
/// then 40 halvings) and takes the centroid of what is left just before (a point of it where the
/// centroid falls outside, as for a bent or ring-shaped area); the rings are first simplified
/// within half the `tolerance` (mm).
DeepestPoint deepestPoint(const RingList& area, double tolerance);

/// A closed counter-clockwise polygon on the circle, its chords within `tolerance` mm (16 to 720
/// points, the first on +x).
Ring circlePath(Point2 centre, double radius, double tolerance);

/// The open pieces of the front `front` (closed tool-centre paths) to cut: inside `area`, outside
/// the band `band` about the previous front, joined where Clipper cut a loop at its start, and no
/// shorter than 0.05 × `load` mm. Climb milling keeps the paths' own orientation.
std::vector<Polyline> engagementCuts(const RingList& front, const RingList& area, const RingList& band,
                                     bool climb, double load);

/// True when an odd number of the paths hold `point` strictly inside (a point on an edge is
/// outside); paths of fewer than three points are skipped.
bool strictlyInsideRegion(const RingList& paths, Point2 point);

}  // namespace cad::cam
