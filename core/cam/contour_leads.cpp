// Contour leads that keep clear of the part: the tool centre's way along a lead (offset as the
// control offsets it when it compensates), the search for a place where the leads fit, and the
// walk a compensating control makes along a loop.
#include "core/cam/contour_leads.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "core/cam/contour.h"
#include "core/cam/ring_geometry.h"

namespace cad::cam {
namespace {

/// The most a chord between two samples of a lead arc strays from the arc, mm.
constexpr double kArcSagitta = 0.0005;
/// The fewest millimetres by which an arc or edge must beat the tool's radius under control
/// compensation.
constexpr double kControlMargin = 0.01;
/// The most edges whose points are tried as lead places, the longest first.
constexpr std::size_t kCandidateEdges = 128;

Point2 along(Point2 point, Point2 direction, double distance)
{
    return {point.x + distance * direction.x, point.y + distance * direction.y};
}

double distanceBetween(Point2 a, Point2 b)
{
    return std::hypot(b.x - a.x, b.y - a.y);
}

/// The unit normal pointing to the open side: left of the path when climbing.
Point2 openNormal(Point2 direction, bool climb)
{
    return climb ? Point2{-direction.y, direction.x} : Point2{direction.y, -direction.x};
}

/// Appends points along the arc about `centre` from `from` to `to` (excluded, included).
void appendArc(Polyline& points, Point2 centre, Point2 from, Point2 to, bool counterClockwise)
{
    const double radius = distanceBetween(centre, from);
    const double a0 = std::atan2(from.y - centre.y, from.x - centre.x);
    const double a1 = std::atan2(to.y - centre.y, to.x - centre.x);
    double sweep = counterClockwise ? a1 - a0 : a0 - a1;
    while (sweep <= 1e-12) {
        sweep += 2.0 * std::numbers::pi;
    }
    const double step = radius > kArcSagitta ? 2.0 * std::acos(1.0 - kArcSagitta / radius) : sweep;
    const double steps = std::clamp(std::ceil(sweep / step), 4.0, 4000.0);
    const auto count = static_cast<int>(steps);
    for (int k = 1; k < count; ++k) {
        const double a = a0 + (counterClockwise ? 1.0 : -1.0) * sweep * k / count;
        points.push_back({centre.x + radius * std::cos(a), centre.y + radius * std::sin(a)});
    }
    points.push_back(to);
}

/// The tool centre's way on the lead-in onto `point`, where the path runs on along `direction`:
/// the programmed lead, or with the control compensating, that lead offset as the control
/// offsets it (the straight lead from its uncompensated start to the offset arc's start).
Polyline leadInPath(Point2 point, Point2 direction, LeadSizes sizes, const LeadRules& rules)
{
    const LeadGeometry lead = leadGeometry(point, direction, true, rules.climb, sizes.radius, sizes.length);
    Polyline points{lead.leadStart};
    if (!rules.control) {
        points.push_back(lead.arcStart);
        if (sizes.radius > 0.0) {
            appendArc(points, lead.centre, lead.arcStart, point, lead.counterClockwise);
        } else {
            points.push_back(point);
        }
        return points;
    }
    const double r = rules.toolRadius;
    const Point2 onPath = along(point, lead.normal, r);
    if (sizes.radius > 0.0) {
        const Point2 arcStart = along(lead.arcStart, direction, r);
        points.push_back(arcStart);
        appendArc(points, lead.centre, arcStart, onPath, lead.counterClockwise);
    } else {
        // The control ends the entry where its offset meets the first edge's offset.
        points.push_back(along(onPath, direction, r));
    }
    return points;
}

/// The tool centre's way on the lead-out from `point`, where the path arrived along `direction`.
Polyline leadOutPath(Point2 point, Point2 direction, LeadSizes sizes, const LeadRules& rules)
{
    const LeadGeometry lead = leadGeometry(point, direction, false, rules.climb, sizes.radius, sizes.length);
    Polyline points;
    if (!rules.control) {
        points.push_back(point);
        if (sizes.radius > 0.0) {
            appendArc(points, lead.centre, point, lead.arcStart, lead.counterClockwise);
        }
        points.push_back(lead.leadStart);
        return points;
    }
    const double r = rules.toolRadius;
    const Point2 onPath = along(point, lead.normal, r);
    points.push_back(onPath);
    if (sizes.radius > 0.0) {
        appendArc(points, lead.centre, onPath, along(lead.arcStart, direction, -r), lead.counterClockwise);
    } else {
        points.push_back(along(onPath, direction, -r));
    }
    points.push_back(lead.leadStart);
    return points;
}

bool leadsFit(Point2 point, Point2 in, Point2 out, LeadSizes sizes, const LeadRules& rules)
{
    return rules.material->keepsClear(leadInPath(point, in, sizes, rules)) &&
           rules.material->keepsClear(leadOutPath(point, out, sizes, rules));
}

/// The sizes to try, the wanted ones first, then shorter ones: halving down to no lead, each
/// made what the rules allow (under control compensation an arc larger than the tool's radius or
/// none, and a straight lead of at least the shortest length).
std::vector<LeadSizes> sizesToTry(LeadSizes wanted, const LeadRules& rules)
{
    std::vector<LeadSizes> out;
    for (const double share : {1.0, 0.5, 0.25, 0.125, 0.0}) {
        LeadSizes sizes{wanted.radius * share, wanted.length * share};
        if (rules.control && sizes.radius < rules.toolRadius + kControlMargin) {
            sizes.radius = 0.0;
        }
        sizes.length = std::max(sizes.length, rules.minLength);
        if (out.empty() || !(out.back() == sizes)) {
            out.push_back(sizes);
        }
    }
    return out;
}

/// A place on the loop to start it: on the edge from vertex `edge` to the next, `share` of the
/// way along it (0: the vertex itself).
struct Place {
    std::size_t edge = 0;
    double share = 0.0;
    Point2 point;
    double distance = 0.0;  ///< from the point the search starts near
};

}  // namespace

Point2 unitFrom(Point2 a, Point2 b)
{
    const double length = std::hypot(b.x - a.x, b.y - a.y);
    return length < 1e-12 ? Point2{1.0, 0.0} : Point2{(b.x - a.x) / length, (b.y - a.y) / length};
}

bool ContourMaterial::open(Point2 point) const
{
    // Inside: within the loop and outside its islands; outside: within none of the loops.
    bool inside = false;
    for (const RingBands& wall : bands) {
        if (wall.contains(point)) {
            if (!openInside) {
                return false;
            }
            inside = !inside;
        }
    }
    return !openInside || inside;
}

bool ContourMaterial::keepsClearOfWalls(const Polyline& points) const
{
    if (points.size() == 1) {
        return clearOfWalls(index, points.front(), clearance);
    }
    for (std::size_t k = 1; k < points.size(); ++k) {
        if (!segmentClearOfWalls(index, points[k - 1], points[k], clearance)) {
            return false;
        }
    }
    return true;
}

bool ContourMaterial::keepsClear(const Polyline& points) const
{
    return points.empty() || (open(points.front()) && keepsClearOfWalls(points));
}

ContourMaterial contourMaterial(RingList walls, bool openInside, double clearance)
{
    ContourMaterial material;
    material.walls = std::move(walls);
    material.openInside = openInside;
    material.clearance = clearance;
    material.index = buildWallIndex(material.walls);
    material.bands.reserve(material.walls.size());
    for (const Ring& wall : material.walls) {
        material.bands.emplace_back(wall);
    }
    return material;
}

std::optional<LeadPlacement> placeLeads(const Ring& loop, Point2 near, LeadSizes wanted,
                                        const LeadRules& rules)
{
    if (rules.material == nullptr || loop.size() < 2) {
        return LeadPlacement{startRingNear(loop, near), wanted};
    }
    const std::size_t count = loop.size();
    const auto edgeLength = [&](std::size_t k) { return distanceBetween(loop[k], loop[(k + 1) % count]); };
    std::vector<Place> places;
    const std::size_t nearest = nearestVertex(loop, near);
    places.push_back({nearest, 0.0, loop[nearest], 0.0});
    std::vector<std::size_t> edges(count);
    for (std::size_t k = 0; k < count; ++k) {
        edges[k] = k;
    }
    std::stable_sort(edges.begin(), edges.end(),
                     [&](std::size_t a, std::size_t b) { return edgeLength(a) > edgeLength(b); });
    edges.resize(std::min(edges.size(), kCandidateEdges));
    std::vector<Place> others;
    for (const std::size_t k : edges) {
        const Point2 a = loop[k];
        const Point2 b = loop[(k + 1) % count];
        for (const double share : {0.0, 0.5, 0.25, 0.75}) {
            const Point2 point{a.x + share * (b.x - a.x), a.y + share * (b.y - a.y)};
            others.push_back({k, share, point, distanceBetween(point, near)});
        }
    }
    std::stable_sort(others.begin(), others.end(),
                     [](const Place& a, const Place& b) { return a.distance < b.distance; });
    places.insert(places.end(), others.begin(), others.end());
    const double shortest = rules.toolRadius + kControlMargin;
    for (const LeadSizes& sizes : sizesToTry(wanted, rules)) {
        for (const Place& place : places) {
            const std::size_t next = (place.edge + 1) % count;
            const std::size_t before = (place.edge + count - 1) % count;
            const Point2 in = unitFrom(place.point, loop[next]);
            const Point2 out = place.share > 0.0 ? in : unitFrom(loop[before], place.point);
            if (rules.control) {
                // The control switches compensation on and off against straight edges.
                const double ahead = edgeLength(place.edge) * (1.0 - place.share);
                const double behind =
                    place.share > 0.0 ? edgeLength(place.edge) * place.share : edgeLength(before);
                if (ahead < shortest || behind < shortest) {
                    continue;
                }
            }
            if (!leadsFit(place.point, in, out, sizes, rules)) {
                continue;
            }
            LeadPlacement placement{{}, sizes};
            placement.loop.reserve(count + 1);
            if (place.share > 0.0) {
                placement.loop.push_back(place.point);
            }
            const std::size_t first = place.share > 0.0 ? next : place.edge;
            for (std::size_t k = 0; k < count; ++k) {
                placement.loop.push_back(loop[(first + k) % count]);
            }
            return placement;
        }
    }
    return std::nullopt;
}

std::optional<LeadSizes> fitLeadOut(Point2 end, Point2 direction, LeadSizes wanted, const LeadRules& rules)
{
    if (rules.material == nullptr) {
        return wanted;
    }
    for (const LeadSizes& sizes : sizesToTry(wanted, rules)) {
        if (rules.material->keepsClear(leadOutPath(end, direction, sizes, rules))) {
            return sizes;
        }
    }
    return std::nullopt;
}

bool linkFits(Point2 from, Point2 to, const LeadRules& rules)
{
    return rules.material == nullptr || rules.material->keepsClear({from, to});
}

std::optional<Point2> controlTrouble(const Ring& input, const LeadRules& rules)
{
    if (rules.material == nullptr) {
        return std::nullopt;
    }
    Ring loop;
    for (const Point2& point : input) {
        if (loop.empty() || distanceBetween(loop.back(), point) > 1e-9) {
            loop.push_back(point);
        }
    }
    while (loop.size() > 1 && distanceBetween(loop.back(), loop.front()) <= 1e-9) {
        loop.pop_back();
    }
    const std::size_t count = loop.size();
    if (count < 3) {
        return std::nullopt;
    }
    const double r = rules.toolRadius;
    std::vector<Point2> directions(count);
    for (std::size_t k = 0; k < count; ++k) {
        directions[k] = unitFrom(loop[k], loop[(k + 1) % count]);
    }
    // At a corner that turns towards the tool, the control ends the edge before it where the two
    // edges' offsets meet: tan(half the turn) × r short of the corner.
    std::vector<double> trims(count, 0.0);
    std::vector<double> turns(count, 0.0);
    std::vector<bool> concave(count, false);
    for (std::size_t k = 0; k < count; ++k) {
        const Point2 a = directions[(k + count - 1) % count];
        const Point2 b = directions[k];
        const double turn = std::atan2(a.x * b.y - a.y * b.x, a.x * b.x + a.y * b.y);
        turns[k] = turn;
        concave[k] = rules.climb ? turn > 1e-9 : turn < -1e-9;
        if (concave[k]) {
            const double half = std::abs(turn) / 2.0;
            trims[k] = half >= std::numbers::pi / 2.0 - 1e-9 ? 1e300 : r * std::tan(half);
        }
    }
    for (std::size_t k = 0; k < count; ++k) {
        const std::size_t next = (k + 1) % count;
        const double left = distanceBetween(loop[k], loop[next]) - trims[k] - trims[next];
        if (left < -1e-6) {
            return loop[k];
        }
        // The offset edge, and round a corner turning away from the tool the arc the control adds.
        const Point2 normal = openNormal(directions[k], rules.climb);
        Polyline way;
        if (!concave[k] && std::abs(turns[k]) > 1e-9) {
            const Point2 previous = openNormal(directions[(k + count - 1) % count], rules.climb);
            way.push_back(along(loop[k], previous, r));
            appendArc(way, loop[k], way.back(), along(loop[k], normal, r), !rules.climb);
        }
        way.push_back(along(along(loop[k], normal, r), directions[k], trims[k]));
        way.push_back(along(along(loop[next], normal, r), directions[k], -trims[next]));
        // The ways join up, so one start on the open side holds for all of them.
        if (!(k == 0 ? rules.material->keepsClear(way) : rules.material->keepsClearOfWalls(way))) {
            return loop[k];
        }
    }
    return std::nullopt;
}

}  // namespace cad::cam
