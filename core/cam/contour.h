// The contour strategy: closed outlines cut level by level at an offset outside, inside or on
// them, with leads, ramps, holding tabs, finishing and spring passes and cutter compensation in
// the control; open chains cut on the chain itself.
#pragma once

#include <string>
#include <vector>

#include "core/base/result.h"
#include "core/cam/ring.h"
#include "core/cam/strategy_inputs.h"
#include "core/cam/tool.h"
#include "core/cam/toolpath.h"

namespace cad::cam {

/// The contour toolpath, or the reason there is none. `tolerance` (mm) is the arc tolerance of the
/// offsets and of the arc fitting. Leads and links keep the tool clear of the part: a lead that
/// doesn't fit where the loop would start moves along the loop, or is shortened (said in `notes`,
/// when given).
Result<Toolpath> contour(const Tool& tool, const ContourOptions& options, const Heights& heights,
                         const Feeds& feeds, const Linking& linking, double tolerance,
                         std::vector<std::string>* notes = nullptr);

/// The loops offset to leave `stock` mm (plus the tool radius unless the control offsets it) on
/// the wall, each oriented so that the wall lies on the tool's right when climbing. Inside, the
/// islands are taken out of each loop first and the holes left round them are not followed;
/// outside, loops the tool can't pass between are cut round together, in the first one's place.
RingList contourLoops(const ContourOptions& options, double toolRadius, double stock, double tolerance);

/// A lead onto or off the wall at P, where the path runs on in the unit direction T.
struct LeadGeometry {
    Point2 arcStart;        ///< where the quarter arc starts (lead-in) or ends (lead-out); P without an arc
    Point2 centre;          ///< the arc's centre
    bool counterClockwise;  ///< the arc's direction: counter-clockwise exactly when climbing
    Point2 leadStart;       ///< the far end of the straight lead, square to the wall
    Point2 normal;          ///< unit normal at P pointing away from the wall
};

/// The lead at `point` for a path running on along `direction` (unit): an arc of `radius` mm
/// tangent at the point, and a straight lead of `length` mm square to the wall beyond it.
LeadGeometry leadGeometry(Point2 point, Point2 direction, bool leadIn, bool climb, double radius,
                          double length);

/// One piece of a lap split at the tabs: its points and the height it is cut at.
struct TabPiece {
    Polyline points;
    double z = 0.0;
};

/// Splits the lap into pieces at the `count` tabs, each `width` mm long along the lap and centred
/// at (k + 0.5) / count of its length: pieces inside a tab at `tabTop`, the others at `z`. One
/// piece at `z` when `count` < 1 or `z` is not below `tabTop`.
std::vector<TabPiece> splitForTabs(const Polyline& lap, double z, double tabTop, int count, double width);

/// The whole length of an open polyline, mm.
double polylineLength(const Polyline& points);

}  // namespace cad::cam
