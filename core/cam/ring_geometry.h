// Plane geometry of closed rings as the toolpath generators measure them: signed area,
// orientation, start point, centroid, distance, perimeter, points along the perimeter, and the
// crossing test for containment.
#pragma once

#include <cstddef>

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

}  // namespace cad::cam
