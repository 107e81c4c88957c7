// The steps every milling generator builds its toolpath from: rapids, retracts, polylines fitted
// with lines and arcs, depth levels, ramps along loops, laps, the opening and closing rapids, and
// the geometry of pointed tools.
#pragma once

#include <cstddef>
#include <vector>

#include "core/base/result.h"
#include "core/cam/ring.h"
#include "core/cam/strategy_inputs.h"
#include "core/cam/tool.h"
#include "core/cam/toolpath.h"

namespace cad::cam {

/// The most depth levels, rings, passes, helix turns or pecks a generator lays out (turns and
/// pecks counted per hole); more is refused with a message naming the setting.
inline constexpr double kMaxRepetitions = 10000;

/// A rapid (role rapid) to (x, y, z) mm.
Move rapidMove(double x, double y, double z);

/// A straight feed move to (x, y, z) mm at `feed` mm/min.
Move lineMove(MoveRole role, double x, double y, double z, double feed);

/// An arc to (x, y, z) mm about (cx, cy), its centre's z the end's; `feed` in mm/min.
Move arcMove(bool counterClockwise, MoveRole role, double x, double y, double z, double cx, double cy,
             double feed);

/// The end of the toolpath's last move (drilling cycles skipped); (0, 0, `clearance`) without one.
Point3 lastPosition(const Toolpath& toolpath, const Heights& heights);

/// A rapid straight up to `retract` when the last move ends below it (by more than 1e-9 mm).
void appendRetract(Toolpath& toolpath, const Heights& heights);

/// A rapid to `point` at the `retract` height, unconditionally.
void appendRapidAbove(Toolpath& toolpath, Point2 point, const Heights& heights);

/// Turns `points` into line and arc moves at height `z` (mm), assuming the tool stands at the
/// first point. From each point an arc is tried over 3 to 600 segments: every point within
/// `tolerance` mm of the circle through the first, middle and last point, all turning the same way,
/// less than a full turn (by 0.05 rad), the arc between each two points no farther than
/// `tolerance` beyond the straight piece joining them, radius at most 10000 mm; and one straight
/// move over as many points as it passes within a tenth of `tolerance`. The one that reaches
/// farther is taken (the straight move when as far). No move strays from the polyline by more than
/// `tolerance`, on either side. Feed in mm/min.
void appendFittedPath(Toolpath& toolpath, const Polyline& points, double z, double feed, MoveRole role,
                      double tolerance);
/// As above, with no arc farther than `bulge` mm beyond the straight pieces instead of `tolerance`:
/// an arc then strays at most the larger of `tolerance` and `bulge` from the polyline, for a path
/// that runs along a wall.
void appendFittedPath(Toolpath& toolpath, const Polyline& points, double z, double feed, MoveRole role,
                      double tolerance, double bulge);

/// The cutting heights from `top` down to `bottom`, mm: one level at `bottom` when `top` is not above
/// it or `stepdown` is not above 0; otherwise n = ceil((top - bottom) / stepdown - 1e-9) equal
/// steps, the last exactly at `bottom`. Fails when that takes more than kMaxRepetitions levels.
Result<std::vector<double>> depthLevels(double top, double bottom, double stepdown);

/// The angle in degrees that ramps and helices descend at: `degrees` held within [0.5, 45], so
/// that no entry is flatter than half a degree nor steeper than 45 degrees (a larger setting would
/// make the descent climb); 0.5 when it is not a number.
double entryAngle(double degrees);

/// Where a ramp along a ring ends.
struct RampEnd {
    std::size_t edge = 0;      ///< the ramp ends on the edge from this point to the next
    Point2 point;              ///< the ramp's last point
    bool reachedDepth = true;  ///< false when the ring gave no length to descend along
};

/// Descends from `z0` to `z1` (mm) along the ring from its first point, where the tool is assumed
/// to stand at `z0`, at `angle` degrees clamped to [0.5, 45], wrapping round as often as needed:
/// one straight move (role entry, `feed` mm/min) per edge, the last ending part-way along its edge
/// at `z1`. A ring without length (or that needs more than 100000 edges) appends what it walked
/// and reports `reachedDepth` false with the ring's first point.
RampEnd rampAlongRing(Toolpath& toolpath, const Ring& ring, double z0, double z1, double angle, double feed);

/// One full lap of the ring that starts and ends at `point`, which lies on the edge from
/// ring[edge] to the next point: point, ring[edge + 1], ..., ring[edge], point.
Polyline lapFrom(const Ring& ring, std::size_t edge, Point2 point);

/// Finishes a toolpath opened with a rapid at the clearance height: that rapid takes the x and y of
/// the first later move (staying at (0, 0) when none follows), and a closing rapid rises to
/// `clearance` over the last move's x and y.
void closeFrame(Toolpath& toolpath, const Heights& heights);

/// The depth (mm) at which `rings` vanish under inward sharp offsets (miter joins, limit 4), found
/// by 40 halvings of [0, `reach`]: about the radius of the largest circle inside them.
double vanishingDepth(const RingList& rings, double reach);
/// True when the inward sharp offset of `rings` by `depth` mm still holds some area; one offset at
/// most (none when the rings' box is too narrow for it).
bool survivesInset(const RingList& rings, double depth);

/// A pointed tool's tip: half angle in degrees, tip radius in mm.
struct PointedToolGeometry {
    double halfAngle = 0.0;
    double tipRadius = 0.0;
    bool valid = false;  ///< false when the tool has neither a tip angle nor a taper angle to use
};

/// Half the tip angle when it lies strictly between 0 and 180, else the taper angle when strictly
/// between 0 and 90, else not valid; the tip radius is half the tip diameter (0 when negative).
PointedToolGeometry pointedToolGeometry(const Tool& tool);

}  // namespace cad::cam
