// Plane cuts through a scan mesh: a crossing point per cut edge, a segment per cut triangle, and
// the segments chained into polylines; and the area of triangles lying flat along a plane.
#include "core/scan/plane_section.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <deque>
#include <unordered_map>

#include "core/scan/vec3.h"

namespace cad::scan {
namespace {

constexpr std::uint32_t kNoIndex = 0xFFFFFFFFu;

/// An edge's key: the smaller vertex index in the upper 32 bits, the larger in the lower.
std::uint64_t edgeKey(std::uint32_t a, std::uint32_t b)
{
    const std::uint32_t low = std::min(a, b);
    const std::uint32_t high = std::max(a, b);
    return (static_cast<std::uint64_t>(low) << 32) | high;
}

/// The crossings of the cut: a point per crossed edge and, per crossing, the segments ending on it.
struct Crossings {
    std::unordered_map<std::uint64_t, std::uint32_t> indexOfKey;
    std::vector<Vec3> points;
    /// Per segment: its two crossings, in the edge order of its triangle.
    std::vector<std::array<std::uint32_t, 2>> segments;
    /// Segments ending on crossing c: segmentsAt[offsets[c]] up to offsets[c + 1], in segment order.
    std::vector<std::uint32_t> offsets;
    std::vector<std::uint32_t> segmentsAt;

    void indexSegments()
    {
        offsets.assign(points.size() + 1, 0);
        for (const auto& s : segments) {
            ++offsets[s[0] + 1];
            ++offsets[s[1] + 1];
        }
        for (std::size_t c = 0; c < points.size(); ++c) offsets[c + 1] += offsets[c];
        segmentsAt.assign(offsets.back(), 0);
        std::vector<std::uint32_t> fill(offsets.begin(), offsets.end() - 1);
        for (std::uint32_t s = 0; s < segments.size(); ++s) {
            segmentsAt[fill[segments[s][0]]++] = s;
            segmentsAt[fill[segments[s][1]]++] = s;
        }
    }

    /// The first unvisited segment ending on `crossing`, marked visited, or kNoIndex.
    std::uint32_t takeSegment(std::uint32_t crossing, std::vector<char>& visited) const
    {
        for (std::uint32_t i = offsets[crossing]; i < offsets[crossing + 1]; ++i) {
            const std::uint32_t s = segmentsAt[i];
            if (!visited[s]) {
                visited[s] = 1;
                return s;
            }
        }
        return kNoIndex;
    }

    std::uint32_t otherEnd(std::uint32_t segment, std::uint32_t crossing) const
    {
        const auto& s = segments[segment];
        return s[0] == crossing ? s[1] : s[0];
    }
};

Crossings findCrossings(const Mesh& mesh, const Vec3& origin, const Vec3& unitNormal)
{
    const Bounds box = mesh.bounds();
    const double eps = std::max(1e-12 * (box.empty() ? 0.0 : box.diagonal()), 1e-9);
    std::vector<double> side(mesh.vertices.size());
    for (std::size_t v = 0; v < mesh.vertices.size(); ++v) {
        const double s = dot(minus(toDouble(mesh.vertices[v]), origin), unitNormal);
        side[v] = std::abs(s) < eps ? eps : s;
    }
    Crossings out;
    for (const Triangle& t : mesh.triangles) {
        const bool p0 = side[t[0]] > 0.0;
        const bool p1 = side[t[1]] > 0.0;
        const bool p2 = side[t[2]] > 0.0;
        if (p0 == p1 && p1 == p2) continue;
        std::array<std::uint32_t, 2> found{kNoIndex, kNoIndex};
        int count = 0;
        for (int e = 0; e < 3; ++e) {
            const std::uint32_t a = t[static_cast<std::size_t>(e)];
            const std::uint32_t b = t[static_cast<std::size_t>((e + 1) % 3)];
            if ((side[a] > 0.0) == (side[b] > 0.0)) continue;
            const auto [entry, added] =
                out.indexOfKey.try_emplace(edgeKey(a, b), static_cast<std::uint32_t>(out.points.size()));
            if (added) {
                const Vec3 pa = toDouble(mesh.vertices[a]);
                const Vec3 pb = toDouble(mesh.vertices[b]);
                out.points.push_back(plus(pa, scaled(minus(pb, pa), side[a] / (side[a] - side[b]))));
            }
            if (count < 2) found[static_cast<std::size_t>(count)] = entry->second;
            ++count;
        }
        if (count == 2) out.segments.push_back(found);
    }
    out.indexSegments();
    return out;
}

}  // namespace

std::vector<SectionPolyline> sectionByPlane(const Mesh& mesh, const Vec3& origin, const Vec3& normal)
{
    std::vector<SectionPolyline> result;
    if (mesh.triangles.empty()) return result;
    const Crossings crossings = findCrossings(mesh, origin, unitOrZero(normal));
    std::vector<char> visited(crossings.segments.size(), 0);
    std::deque<std::uint32_t> chain;
    for (std::uint32_t first = 0; first < crossings.segments.size(); ++first) {
        if (visited[first]) continue;
        visited[first] = 1;
        chain.assign(crossings.segments[first].begin(), crossings.segments[first].end());
        for (std::uint32_t s = crossings.takeSegment(chain.back(), visited); s != kNoIndex;
             s = crossings.takeSegment(chain.back(), visited)) {
            chain.push_back(crossings.otherEnd(s, chain.back()));
        }
        for (std::uint32_t s = crossings.takeSegment(chain.front(), visited); s != kNoIndex;
             s = crossings.takeSegment(chain.front(), visited)) {
            chain.push_front(crossings.otherEnd(s, chain.front()));
        }
        SectionPolyline polyline;
        if (chain.size() >= 4 && chain.back() == chain.front()) {
            polyline.closed = true;
            chain.pop_back();
        }
        for (const std::uint32_t c : chain) {
            const Vec3& p = crossings.points[c];
            if (!polyline.points.empty() && length(minus(p, polyline.points.back())) <= 1e-9) continue;
            polyline.points.push_back(p);
        }
        if (polyline.points.size() >= 2) result.push_back(std::move(polyline));
    }
    return result;
}

double flatAreaNearPlane(const Mesh& mesh, const Vec3& origin, const Vec3& normal, double band)
{
    const Vec3 n = unitOrZero(normal);
    double area = 0.0;
    for (std::size_t t = 0; t < mesh.triangles.size(); ++t) {
        bool inBand = true;
        for (const std::uint32_t v : mesh.triangles[t]) {
            inBand = inBand && std::abs(dot(minus(toDouble(mesh.vertices[v]), origin), n)) <= band;
        }
        if (!inBand) continue;
        const Vec3 tn = mesh.triangleNormal(t);
        const double l = length(tn);
        if (l > 0.0 && std::abs(dot(tn, n)) >= l * kFlatFaceCosine) area += 0.5 * l;
    }
    return area;
}

}  // namespace cad::scan
