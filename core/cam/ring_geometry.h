// Plane geometry of closed rings as the toolpath generators measure them: signed area,
// orientation, start point, centroid, distance, perimeter, points along the perimeter, and the
// crossing test for containment.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/cam/ring.h"

namespace cad::cam {

/// Signed area, mm²: half the sum over all edges (closing edge included) of x_k y_k+1 - x_k+1 y_k;
/// positive for a counter-clockwise ring; 0 for an empty ring.
double ringArea(const Ring& ring);

/// The ring, reversed when its orientation differs from the one wanted. A ring of zero area
/// counts as clockwise.
Ring orientRing(Ring ring, bool counterClockwise);

/// The ring rotated to start at its vertex nearest `point` (the earliest of equally near ones),
/// keeping the cyclic order. Rings of fewer than two points come back unchanged.
Ring startRingNear(Ring ring, Point2 point);

/// The index of the ring's vertex nearest `point` (the earliest of equally near ones): where
/// startRingNear starts the ring. 0 for rings of fewer than two points.
std::size_t nearestVertex(const Ring& ring, Point2 point);

/// The area centroid; the first point when the ring has (almost) no area (|2A| < 1e-12 mm²).
/// Not for empty rings.
Point2 ringCentroid(const Ring& ring);

/// Smallest distance from `point` to any edge of the ring, closing edge included, mm; the largest
/// double for an empty ring.
double distanceToRing(const Ring& ring, Point2 point);

/// Sum of the edge lengths, closing edge included, mm; 0 for an empty ring.
double ringPerimeter(const Ring& ring);

/// The point the fraction `fraction` of the perimeter along the ring from its first point; the
/// fraction is first taken as fmod(max(0, fraction), 1). Not for empty rings.
Point2 pointAlongRing(const Ring& ring, double fraction);

/// A copy of the list without the rings of fewer than three points, the others in their order.
RingList closedRings(const RingList& rings);

/// The crossing test: a horizontal ray towards +x from `point` crosses the ring's edges (closing
/// edge included) an odd number of times. An empty ring contains nothing.
bool containsPoint(const Ring& ring, Point2 point);

/// True when an odd number of the rings contain `point` by the crossing test.
bool insideRegion(const RingList& rings, Point2 point);

/// A ring's edges sorted into horizontal bands, for asking the crossing test of many points: an
/// edge can only be crossed by a ray at a height its own span covers, so each point tests the
/// edges of its band alone and gets exactly containsPoint's answer.
class RingBands {
public:
    explicit RingBands(const Ring& ring);
    /// containsPoint(ring, point), for the ring this was made from (which must outlive it).
    bool contains(Point2 point) const;

private:
    std::size_t bandOf(double y) const;

    const Ring* ring_;
    double minY_ = 0.0;
    double scale_ = 0.0;  ///< bands per mm
    std::size_t count_ = 1;
    std::vector<std::uint32_t> start_;  ///< per band, where its edges begin in `edges_`
    std::vector<std::uint32_t> edges_;  ///< index of each edge's first point, band after band
};

}  // namespace cad::cam
