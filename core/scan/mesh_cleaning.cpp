// Taking debris out of a scan: empty, repeated and edge-overloading triangles, loose pieces much
// smaller than the largest, and the stray points of a cloud.
#include <algorithm>
#include <set>
#include <unordered_map>

#include "core/scan/adjacency.h"
#include "core/scan/cell_key.h"
#include "core/scan/repair.h"
#include "core/scan/scan_deadline.h"
#include "core/scan/vec3.h"

namespace cad::scan {
namespace {

std::uint64_t edgeKey(std::uint32_t a, std::uint32_t b)
{
    return a < b ? (static_cast<std::uint64_t>(a) << 32) | b : (static_cast<std::uint64_t>(b) << 32) | a;
}

struct CellKeyHash {
    std::size_t operator()(const CellKey& key) const { return static_cast<std::size_t>(cellHash(key)); }
};

}  // namespace

void Mesh::removeTriangles(const std::vector<std::uint8_t>& flags, RepairSummary& summary)
{
    std::size_t kept = 0;
    for (std::size_t t = 0; t < triangles.size(); ++t) {
        if (t < flags.size() && flags[t] != 0) continue;
        triangles[kept++] = triangles[t];
    }
    summary.trianglesRemoved += triangles.size() - kept;
    triangles.resize(kept);
    const std::size_t before = vertices.size();
    removeUnreferencedVertices();
    summary.pointsRemoved += before - vertices.size();
}

RepairSummary removeDefects(Mesh& mesh)
{
    RepairSummary summary;
    if (mesh.triangles.empty()) return summary;
    const double s = mesh.typicalSpacing();
    const double smallest = 1e-8 * s * s;
    std::set<Triangle> seen;
    std::unordered_map<std::uint64_t, std::uint32_t> uses;
    uses.reserve(mesh.triangles.size() * 2);
    std::vector<std::uint8_t> flags(mesh.triangles.size(), 0);
    for (std::size_t t = 0; t < mesh.triangles.size(); ++t) {
        pollDeadline(t);
        const Triangle& tri = mesh.triangles[t];
        if (!(0.5 * length(mesh.triangleNormal(t)) > smallest)) {
            flags[t] = 1;
            continue;
        }
        Triangle key = tri;
        std::sort(key.begin(), key.end());
        if (!seen.insert(key).second) {
            flags[t] = 1;
            continue;
        }
        bool overloading = false;
        for (int e = 0; e < 3; ++e) {
            const auto found = uses.find(edgeKey(tri[e], tri[(e + 1) % 3]));
            if (found != uses.end() && found->second > 1) overloading = true;
        }
        if (overloading) {
            flags[t] = 1;
            continue;
        }
        for (int e = 0; e < 3; ++e) ++uses[edgeKey(tri[e], tri[(e + 1) % 3])];
    }
    mesh.removeTriangles(flags, summary);
    mesh.computeNormals();
    return summary;
}

RepairSummary removeSmallPieces(Mesh& mesh, double share)
{
    if (mesh.triangles.empty()) return removeOutliers(mesh, 0.0);
    stopPastDeadline();
    const Adjacency adjacency = buildAdjacency(mesh);
    std::size_t pieces = 0;
    stopPastDeadline();
    const std::vector<std::uint32_t> piece = connectedComponents(mesh, adjacency, &pieces);
    stopPastDeadline();
    if (pieces <= 1) return {};
    std::vector<std::uint64_t> sizes(pieces, 0);
    for (const std::uint32_t p : piece) ++sizes[p];
    const double threshold = std::max(static_cast<double>(sizes[0]) * share, 1.0);
    std::vector<std::uint8_t> flags(mesh.triangles.size(), 0);
    for (std::size_t t = 0; t < piece.size(); ++t) {
        if (static_cast<double>(sizes[piece[t]]) < threshold) flags[t] = 1;
    }
    RepairSummary summary;
    mesh.removeTriangles(flags, summary);
    mesh.computeNormals();
    return summary;
}

RepairSummary removeOutliers(Mesh& mesh, double radius)
{
    RepairSummary summary;
    const std::size_t n = mesh.vertices.size();
    if (n < 10) return summary;
    const double r = radius > 0.0 ? radius : 2.5 * mesh.typicalSpacing();
    auto keyOf = [r](const Vec3& p) {
        return CellKey{cellIndex(p[0], r), cellIndex(p[1], r), cellIndex(p[2], r)};
    };
    std::unordered_map<CellKey, std::vector<std::uint32_t>, CellKeyHash> grid;
    grid.reserve(n / 4 + 16);
    for (std::size_t i = 0; i < n; ++i) {
        pollDeadline(i);
        grid[keyOf(toDouble(mesh.vertices[i]))].push_back(static_cast<std::uint32_t>(i));
    }
    // A point a triangle uses stays whatever its neighbours: dropping it would break the triangle.
    std::vector<std::uint8_t> keep(n, 0);
    for (const Triangle& t : mesh.triangles) keep[t[0]] = keep[t[1]] = keep[t[2]] = 1;
    const double r2 = r * r;
    for (std::size_t i = 0; i < n; ++i) {
        pollDeadline(i);
        if (keep[i] != 0) continue;
        const Vec3 p = toDouble(mesh.vertices[i]);
        const CellKey centre = keyOf(p);
        int count = 0;
        for (int dx = -1; dx <= 1 && count < 4; ++dx) {
            for (int dy = -1; dy <= 1 && count < 4; ++dy) {
                for (int dz = -1; dz <= 1 && count < 4; ++dz) {
                    // Saturated cells keep their neighbours from wrapping round the index range.
                    const auto step = [](std::int64_t c, int d) {
                        if (d > 0 && c == std::numeric_limits<std::int64_t>::max()) return c;
                        if (d < 0 && c == std::numeric_limits<std::int64_t>::min()) return c;
                        return c + d;
                    };
                    const auto found =
                        grid.find({step(centre.x, dx), step(centre.y, dy), step(centre.z, dz)});
                    if (found == grid.end()) continue;
                    for (const std::uint32_t j : found->second) {
                        if (j == i) continue;
                        const Vec3 d = minus(toDouble(mesh.vertices[j]), p);
                        if (dot(d, d) <= r2 && ++count >= 4) break;
                    }
                }
            }
        }
        if (count >= 4) keep[i] = 1;
    }
    const bool carryNormals = mesh.normals.size() == n;
    std::vector<std::uint32_t> newIndex(n, 0);
    std::size_t kept = 0;
    for (std::size_t i = 0; i < n; ++i) {
        if (keep[i] == 0) continue;
        newIndex[i] = static_cast<std::uint32_t>(kept);
        mesh.vertices[kept] = mesh.vertices[i];
        if (carryNormals) mesh.normals[kept] = mesh.normals[i];
        ++kept;
    }
    if (kept == n) return summary;
    mesh.vertices.resize(kept);
    if (carryNormals) {
        mesh.normals.resize(kept);
    } else {
        mesh.normals.clear();
    }
    for (Triangle& t : mesh.triangles) {
        for (std::uint32_t& c : t) c = newIndex[c];
    }
    summary.pointsRemoved = n - kept;
    return summary;
}

}  // namespace cad::scan
