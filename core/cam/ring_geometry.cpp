// Plane geometry of closed rings.
#include "core/cam/ring_geometry.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace cad::cam {

namespace {

/// Twice the signed area.
double twiceArea(const Ring& ring)
{
    double sum = 0.0;
    const std::size_t count = ring.size();
    for (std::size_t k = 0; k < count; ++k) {
        const Point2 a = ring[k];
        const Point2 b = ring[(k + 1) % count];
        sum += a.x * b.y - b.x * a.y;
    }
    return sum;
}

double distance(Point2 a, Point2 b)
{
    return std::hypot(b.x - a.x, b.y - a.y);
}

}  // namespace

double ringArea(const Ring& ring)
{
    return twiceArea(ring) / 2.0;
}

Ring orientRing(Ring ring, bool counterClockwise)
{
    if ((ringArea(ring) > 0.0) != counterClockwise) {
        std::reverse(ring.begin(), ring.end());
    }
    return ring;
}

Ring startRingNear(Ring ring, Point2 point)
{
    const std::size_t nearest = nearestVertex(ring, point);
    std::rotate(ring.begin(), ring.begin() + static_cast<std::ptrdiff_t>(nearest), ring.end());
    return ring;
}

std::size_t nearestVertex(const Ring& ring, Point2 point)
{
    if (ring.size() < 2) {
        return 0;
    }
    std::size_t nearest = 0;
    double best = std::numeric_limits<double>::max();
    for (std::size_t i = 0; i < ring.size(); ++i) {
        const double dx = ring[i].x - point.x;
        const double dy = ring[i].y - point.y;
        const double d = dx * dx + dy * dy;
        if (d < best) {
            best = d;
            nearest = i;
        }
    }
    return nearest;
}

Point2 ringCentroid(const Ring& ring)
{
    const double a2 = twiceArea(ring);
    if (std::abs(a2) < 1e-12) {
        return ring.front();
    }
    double x = 0.0;
    double y = 0.0;
    const std::size_t count = ring.size();
    for (std::size_t k = 0; k < count; ++k) {
        const Point2 a = ring[k];
        const Point2 b = ring[(k + 1) % count];
        const double c = a.x * b.y - b.x * a.y;
        x += (a.x + b.x) * c;
        y += (a.y + b.y) * c;
    }
    return {x / (3.0 * a2), y / (3.0 * a2)};
}

double distanceToRing(const Ring& ring, Point2 point)
{
    double best = std::numeric_limits<double>::max();
    const std::size_t count = ring.size();
    for (std::size_t k = 0; k < count; ++k) {
        const Point2 a = ring[k];
        const Point2 b = ring[(k + 1) % count];
        const double dx = b.x - a.x;
        const double dy = b.y - a.y;
        const double t = std::clamp(
            ((point.x - a.x) * dx + (point.y - a.y) * dy) / std::max(dx * dx + dy * dy, 1e-18), 0.0, 1.0);
        best = std::min(best, std::hypot(a.x + t * dx - point.x, a.y + t * dy - point.y));
    }
    return best;
}

double ringPerimeter(const Ring& ring)
{
    double sum = 0.0;
    const std::size_t count = ring.size();
    for (std::size_t k = 0; k < count; ++k) {
        sum += distance(ring[k], ring[(k + 1) % count]);
    }
    return sum;
}

Point2 pointAlongRing(const Ring& ring, double fraction)
{
    const double f = std::fmod(std::max(0.0, fraction), 1.0);
    double remaining = f * ringPerimeter(ring);
    const std::size_t count = ring.size();
    for (std::size_t k = 0; k < count; ++k) {
        const Point2 a = ring[k];
        const Point2 b = ring[(k + 1) % count];
        const double edge = distance(a, b);
        if (edge >= remaining) {
            if (edge <= 1e-12) {
                return a;
            }
            const double t = std::min(1.0, remaining / edge);
            return {a.x + t * (b.x - a.x), a.y + t * (b.y - a.y)};
        }
        remaining -= edge;
    }
    return ring.front();
}

RingList closedRings(const RingList& rings)
{
    RingList out;
    out.reserve(rings.size());
    for (const Ring& ring : rings) {
        if (ring.size() >= 3) {
            out.push_back(ring);
        }
    }
    return out;
}

bool containsPoint(const Ring& ring, Point2 point)
{
    bool inside = false;
    const std::size_t count = ring.size();
    for (std::size_t k = 0; k < count; ++k) {
        const Point2 a = ring[k];
        const Point2 b = ring[(k + 1) % count];
        if ((a.y > point.y) != (b.y > point.y) &&
            point.x < a.x + (point.y - a.y) * (b.x - a.x) / (b.y - a.y)) {
            inside = !inside;
        }
    }
    return inside;
}

bool insideRegion(const RingList& rings, Point2 point)
{
    bool inside = false;
    for (const Ring& ring : rings) {
        if (containsPoint(ring, point)) {
            inside = !inside;
        }
    }
    return inside;
}

RingBands::RingBands(const Ring& ring) : ring_(&ring)
{
    const std::size_t count = ring.size();
    if (count == 0) {
        start_.assign(2, 0);
        return;
    }
    double maxY = ring.front().y;
    minY_ = maxY;
    for (const Point2& p : ring) {
        minY_ = std::min(minY_, p.y);
        maxY = std::max(maxY, p.y);
    }
    // About two edges per band on average; the mapping from height to band only has to grow with
    // the height, so every height an edge spans falls in one of the bands its ends fall in or
    // between.
    count_ = std::max<std::size_t>(1, count / 2);
    scale_ = maxY > minY_ ? static_cast<double>(count_) / (maxY - minY_) : 0.0;
    std::vector<std::uint32_t> perBand(count_ + 1, 0);
    const auto span = [&](std::size_t k) {
        const double a = ring[k].y;
        const double b = ring[(k + 1) % count].y;
        return std::pair{bandOf(std::min(a, b)), bandOf(std::max(a, b))};
    };
    for (std::size_t k = 0; k < count; ++k) {
        const auto [low, high] = span(k);
        for (std::size_t band = low; band <= high; ++band) {
            ++perBand[band + 1];
        }
    }
    for (std::size_t band = 0; band < count_; ++band) {
        perBand[band + 1] += perBand[band];
    }
    start_ = perBand;
    edges_.resize(perBand[count_]);
    for (std::size_t k = 0; k < count; ++k) {
        const auto [low, high] = span(k);
        for (std::size_t band = low; band <= high; ++band) {
            edges_[perBand[band]++] = static_cast<std::uint32_t>(k);
        }
    }
}

std::size_t RingBands::bandOf(double y) const
{
    const double at = (y - minY_) * scale_;
    if (!(at > 0.0)) {
        return 0;
    }
    return std::min(count_ - 1, static_cast<std::size_t>(at));
}

bool RingBands::contains(Point2 point) const
{
    const Ring& ring = *ring_;
    const std::size_t count = ring.size();
    bool inside = false;
    const std::size_t band = bandOf(point.y);
    for (std::uint32_t e = start_[band]; e < start_[band + 1]; ++e) {
        const std::size_t k = edges_[e];
        const Point2 a = ring[k];
        const Point2 b = ring[(k + 1) % count];
        if ((a.y > point.y) != (b.y > point.y) &&
            point.x < a.x + (point.y - a.y) * (b.x - a.x) / (b.y - a.y)) {
            inside = !inside;
        }
    }
    return inside;
}

}  // namespace cad::cam
