// Changing a scan's density: quadric-error edge collapses down to a triangle count, one point kept
// per cube of a cloud, and longest-edge splitting up to an edge length.
#include <algorithm>
#include <cmath>
#include <queue>
#include <span>
#include <unordered_map>
#include <unordered_set>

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

void addPlane(EdgeQuadric& q, const Vec3& n, double d, double w)
{
    const double a = n[0];
    const double b = n[1];
    const double c = n[2];
    const std::array<double, 10> plane{a * a, a * b, a * c, a * d, b * b, b * c, b * d, c * c, c * d, d * d};
    for (int i = 0; i < 10; ++i) q[i] += w * plane[i];
}

double quadricError(const EdgeQuadric& q, const Vec3& p)
{
    const double x = p[0];
    const double y = p[1];
    const double z = p[2];
    return q[0] * x * x + 2 * q[1] * x * y + 2 * q[2] * x * z + 2 * q[3] * x + q[4] * y * y +
           2 * q[5] * y * z + 2 * q[6] * y + q[7] * z * z + 2 * q[8] * z + q[9];
}

struct Collapse {
    double cost;
    std::uint32_t a;
    std::uint32_t b;
    std::uint32_t versionA;
    std::uint32_t versionB;
    Vec3 target;
    bool operator>(const Collapse& other) const { return cost > other.cost; }
};

double det3(double a, double b, double c, double d, double e, double f, double g, double h, double i)
{
    return a * (e * i - f * h) - b * (d * i - f * g) + c * (d * h - e * g);
}

/// Whether moving `corner` of triangle `t` to `target` keeps the triangle facing within the
/// fold-over limit.
bool keepsFacing(const Triangle& t, std::uint32_t corner, const Vec3& target,
                 const std::vector<Vec3>& positions)
{
    Vec3 p[3];
    Vec3 moved[3];
    for (int c = 0; c < 3; ++c) {
        p[c] = positions[t[c]];
        moved[c] = t[c] == corner ? target : p[c];
    }
    const Vec3 before = cross(minus(p[1], p[0]), minus(p[2], p[0]));
    const Vec3 after = cross(minus(moved[1], moved[0]), minus(moved[2], moved[0]));
    return dot(before, after) > 0.2 * length(before) * length(after);
}

bool uses(const Triangle& t, std::uint32_t v)
{
    return t[0] == v || t[1] == v || t[2] == v;
}

}  // namespace

CollapseTarget collapseTarget(const std::vector<EdgeQuadric>& quadrics, const std::vector<Vec3>& positions,
                              std::uint32_t a, std::uint32_t b)
{
    EdgeQuadric q;
    for (int i = 0; i < 10; ++i) q[i] = quadrics[a][i] + quadrics[b][i];
    const Vec3& pa = positions[a];
    const Vec3& pb = positions[b];
    const Vec3 mid = scaled(plus(pa, pb), 0.5);
    const double d = det3(q[0], q[1], q[2], q[1], q[4], q[5], q[2], q[5], q[7]);
    const double e = std::abs(q[0]) + std::abs(q[4]) + std::abs(q[7]);
    if (e > 0.0 && std::abs(d) > 1e-9 * e * e * e) {
        const double rx = -q[3];
        const double ry = -q[6];
        const double rz = -q[8];
        const Vec3 solved{det3(rx, q[1], q[2], ry, q[4], q[5], rz, q[5], q[7]) / d,
                          det3(q[0], rx, q[2], q[1], ry, q[5], q[2], rz, q[7]) / d,
                          det3(q[0], q[1], rx, q[1], q[4], ry, q[2], q[5], rz) / d};
        if (length(minus(solved, mid)) <= 2.0 * length(minus(pa, pb)) + 1e-12)
            return {quadricError(q, solved), solved};
    }
    CollapseTarget best{quadricError(q, pa), pa};
    for (const Vec3& p : {pb, mid}) {
        const double cost = quadricError(q, p);
        if (cost < best.cost) best = {cost, p};
    }
    return best;
}

RepairSummary decimate(Mesh& mesh, std::uint64_t target)
{
    RepairSummary summary;
    const std::size_t triangleCount = mesh.triangles.size();
    if (triangleCount == 0 || target >= triangleCount || target < 4) return summary;
    const std::size_t n = mesh.vertices.size();
    std::vector<Vec3> positions(n);
    for (std::size_t v = 0; v < n; ++v) positions[v] = toDouble(mesh.vertices[v]);
    std::vector<EdgeQuadric> quadrics(n, EdgeQuadric{});
    std::vector<std::vector<std::uint32_t>> around(n);
    std::vector<Triangle>& tris = mesh.triangles;
    for (std::size_t t = 0; t < triangleCount; ++t) {
        pollDeadline(t);
        const Vec3& a = positions[tris[t][0]];
        const Vec3 m = cross(minus(positions[tris[t][1]], a), minus(positions[tris[t][2]], a));
        const double l = length(m);
        const Vec3 unit = l > 0.0 ? scaled(m, 1.0 / l) : Vec3{0.0, 0.0, 0.0};
        for (const std::uint32_t c : tris[t]) {
            addPlane(quadrics[c], unit, -dot(unit, a), l / 2.0);
            around[c].push_back(static_cast<std::uint32_t>(t));
        }
    }
    {
        const Adjacency adjacency = buildAdjacency(mesh);
        for (std::size_t t = 0; t < triangleCount; ++t) {
            pollDeadline(t);
            for (int e = 0; e < 3; ++e) {
                if (adjacency.neighbours[t][e] != noAdjacentTriangle) continue;
                const Vec3& p = positions[tris[t][e]];
                const Vec3 g = minus(positions[tris[t][(e + 1) % 3]], p);
                const Vec3 k = unitOrZero(cross(g, mesh.triangleNormal(t)));
                const double w = 10.0 * dot(g, g);
                addPlane(quadrics[tris[t][e]], k, -dot(k, p), w);
                addPlane(quadrics[tris[t][(e + 1) % 3]], k, -dot(k, p), w);
            }
        }
    }
    std::priority_queue<Collapse, std::vector<Collapse>, std::greater<>> queue;
    std::vector<std::uint32_t> versions(n, 0);
    auto push = [&](std::uint32_t a, std::uint32_t b) {
        const CollapseTarget found = collapseTarget(quadrics, positions, a, b);
        const double cost = found.cost > 0.0 ? found.cost : 0.0;
        queue.push({cost, a, b, versions[a], versions[b], found.position});
    };
    {
        std::unordered_set<std::uint64_t> seen;
        seen.reserve(triangleCount * 2);
        for (std::size_t k = 0; k < tris.size(); ++k) {
            pollDeadline(k);
            const Triangle& t = tris[k];
            for (int e = 0; e < 3; ++e) {
                if (seen.insert(edgeKey(t[e], t[(e + 1) % 3])).second) push(t[e], t[(e + 1) % 3]);
            }
        }
    }
    std::vector<std::uint8_t> alive(triangleCount, 1);
    std::size_t live = triangleCount;
    // Marks stamped per collapse, in place of sets of vertices.
    std::vector<std::uint32_t> markA(n, 0);
    std::vector<std::uint32_t> markB(n, 0);
    std::uint32_t stamp = 0;
    std::vector<std::uint32_t> ring;
    std::uint64_t steps = 0;
    while (!queue.empty() && live > target) {
        pollDeadline(steps++);
        const Collapse entry = queue.top();
        queue.pop();
        const std::uint32_t a = entry.a;
        const std::uint32_t b = entry.b;
        if (entry.versionA != versions[a] || entry.versionB != versions[b]) continue;
        std::size_t shared = 0;
        for (const std::uint32_t t : around[b]) {
            if (alive[t] != 0 && uses(tris[t], a)) ++shared;
        }
        if (shared == 0) continue;
        ++stamp;
        for (const std::uint32_t t : around[a]) {
            if (alive[t] == 0) continue;
            for (const std::uint32_t c : tris[t]) {
                if (c != a) markA[c] = stamp;
            }
        }
        std::size_t common = 0;
        for (const std::uint32_t t : around[b]) {
            if (alive[t] == 0) continue;
            for (const std::uint32_t c : tris[t]) {
                if (c == b || markB[c] == stamp) continue;
                markB[c] = stamp;
                if (markA[c] == stamp) ++common;
            }
        }
        // R_a includes b, which the walk over b's ring never meets.
        if (common != shared) continue;
        bool folds = false;
        for (const std::uint32_t v : {a, b}) {
            for (const std::uint32_t t : around[v]) {
                if (alive[t] == 0 || (uses(tris[t], a) && uses(tris[t], b))) continue;
                if (!keepsFacing(tris[t], v, entry.target, positions)) {
                    folds = true;
                    break;
                }
            }
            if (folds) break;
        }
        if (folds) continue;
        positions[a] = entry.target;
        for (int i = 0; i < 10; ++i) quadrics[a][i] += quadrics[b][i];
        for (const std::uint32_t t : around[b]) {
            if (alive[t] == 0) continue;
            if (uses(tris[t], a)) {
                alive[t] = 0;
                --live;
                continue;
            }
            for (std::uint32_t& c : tris[t]) {
                if (c == b) c = a;
            }
            around[a].push_back(t);
        }
        around[b].clear();
        around[b].shrink_to_fit();
        ++versions[a];
        ++versions[b];
        auto& list = around[a];
        list.erase(std::remove_if(list.begin(), list.end(), [&](std::uint32_t t) { return alive[t] == 0; }),
                   list.end());
        ring.clear();
        for (const std::uint32_t t : list) {
            for (const std::uint32_t c : tris[t]) {
                if (c != a) ring.push_back(c);
            }
        }
        std::sort(ring.begin(), ring.end());
        ring.erase(std::unique(ring.begin(), ring.end()), ring.end());
        for (const std::uint32_t w : ring) push(a, w);
    }
    std::size_t kept = 0;
    for (std::size_t t = 0; t < triangleCount; ++t) {
        if (alive[t] != 0) tris[kept++] = tris[t];
    }
    tris.resize(kept);
    for (std::size_t v = 0; v < n; ++v) mesh.vertices[v] = toFloat(positions[v]);
    mesh.normals.clear();
    mesh.removeUnreferencedVertices();
    mesh.computeNormals();
    summary.trianglesRemoved = triangleCount - kept;
    summary.pointsRemoved = n - mesh.vertices.size();
    return summary;
}

RepairSummary thinPoints(Mesh& mesh, double cube)
{
    RepairSummary summary;
    if (!(cube > 0.0)) return summary;
    struct Hash {
        std::size_t operator()(const CellKey& key) const { return static_cast<std::size_t>(cellHash(key)); }
    };
    std::unordered_set<CellKey, Hash> taken;
    const std::size_t n = mesh.vertices.size();
    taken.reserve(n);
    const bool carryNormals = mesh.normals.size() == n;
    std::size_t kept = 0;
    for (std::size_t i = 0; i < n; ++i) {
        pollDeadline(i);
        const Point3f& p = mesh.vertices[i];
        const CellKey key{cellIndex(p[0], cube), cellIndex(p[1], cube), cellIndex(p[2], cube)};
        if (!taken.insert(key).second) continue;
        mesh.vertices[kept] = p;
        if (carryNormals) mesh.normals[kept] = mesh.normals[i];
        ++kept;
    }
    mesh.vertices.resize(kept);
    if (carryNormals) {
        mesh.normals.resize(kept);
    } else {
        mesh.normals.clear();
    }
    summary.pointsRemoved = n - kept;
    return summary;
}

RepairSummary refine(Mesh& mesh, double size, std::uint64_t firstTriangle)
{
    RepairSummary summary;
    if (mesh.triangles.empty() || !(size > 0.0)) return summary;
    const std::size_t before = mesh.triangles.size();
    const double limit = size * size;
    struct Candidate {
        double squared;
        std::uint32_t a;
        std::uint32_t b;
    };
    for (int pass = 0; pass < 64; ++pass) {
        std::vector<Candidate> candidates;
        for (std::size_t t = firstTriangle; t < mesh.triangles.size(); ++t) {
            pollDeadline(t - firstTriangle);
            const Triangle& tri = mesh.triangles[t];
            Candidate longest{-1.0, 0, 0};
            for (int e = 0; e < 3; ++e) {
                const Vec3 d =
                    minus(toDouble(mesh.vertices[tri[(e + 1) % 3]]), toDouble(mesh.vertices[tri[e]]));
                if (dot(d, d) > longest.squared) longest = {dot(d, d), tri[e], tri[(e + 1) % 3]};
            }
            if (longest.squared > limit) candidates.push_back(longest);
        }
        if (candidates.empty()) break;
        std::sort(candidates.begin(), candidates.end(),
                  [](const Candidate& x, const Candidate& y) { return x.squared > y.squared; });
        // The triangles on each candidate edge only, gathered in two sweeps (count, then fill).
        std::unordered_map<std::uint64_t, std::uint32_t> slotOf;
        slotOf.reserve(candidates.size() * 2);
        for (const Candidate& candidate : candidates) {
            slotOf.emplace(edgeKey(candidate.a, candidate.b), static_cast<std::uint32_t>(slotOf.size()));
        }
        std::vector<std::uint32_t> offsets(slotOf.size() + 1, 0);
        const auto forEachCandidateEdge = [&](const auto& visit) {
            for (std::size_t t = 0; t < mesh.triangles.size(); ++t) {
                pollDeadline(t);
                const Triangle& tri = mesh.triangles[t];
                for (int e = 0; e < 3; ++e) {
                    const auto found = slotOf.find(edgeKey(tri[e], tri[(e + 1) % 3]));
                    if (found != slotOf.end()) visit(found->second, static_cast<std::uint32_t>(t));
                }
            }
        };
        forEachCandidateEdge([&](std::uint32_t slot, std::uint32_t) { ++offsets[slot + 1]; });
        for (std::size_t k = 1; k < offsets.size(); ++k) offsets[k] += offsets[k - 1];
        std::vector<std::uint32_t> users(offsets.back());
        std::vector<std::uint32_t> fill(offsets.begin(), offsets.end() - 1);
        forEachCandidateEdge([&](std::uint32_t slot, std::uint32_t t) { users[fill[slot]++] = t; });
        std::vector<std::uint8_t> touched(mesh.triangles.size(), 0);
        std::vector<Triangle> added;
        for (const Candidate& candidate : candidates) {
            const std::uint32_t slot = slotOf.at(edgeKey(candidate.a, candidate.b));
            const std::span<const std::uint32_t> on(users.data() + offsets[slot],
                                                    offsets[slot + 1] - offsets[slot]);
            if (std::any_of(on.begin(), on.end(), [&](std::uint32_t t) { return touched[t] != 0; })) continue;
            const auto m = static_cast<std::uint32_t>(mesh.vertices.size());
            mesh.vertices.push_back(toFloat(scaled(
                plus(toDouble(mesh.vertices[candidate.a]), toDouble(mesh.vertices[candidate.b])), 0.5)));
            for (const std::uint32_t t : on) {
                touched[t] = 1;
                Triangle& tri = mesh.triangles[t];
                for (int j = 0; j < 3; ++j) {
                    const std::uint32_t d = tri[j];
                    const std::uint32_t e = tri[(j + 1) % 3];
                    if ((d == candidate.a && e == candidate.b) || (d == candidate.b && e == candidate.a)) {
                        const std::uint32_t c = tri[(j + 2) % 3];
                        tri = {d, m, c};
                        added.push_back({m, e, c});
                        break;
                    }
                }
            }
        }
        mesh.triangles.insert(mesh.triangles.end(), added.begin(), added.end());
    }
    mesh.normals.clear();
    mesh.computeNormals();
    summary.trianglesAdded = mesh.triangles.size() - before;
    return summary;
}

}  // namespace cad::scan
