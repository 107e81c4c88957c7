// Holes of a scan mesh: finding the closed chains of border edges, their size across, and closing
// them with least-area patches that are split, flipped and faired to the scan's own density.
#include <algorithm>
#include <cmath>
#include <limits>
#include <unordered_map>

#include "core/scan/adjacency.h"
#include "core/scan/repair.h"
#include "core/scan/scan_deadline.h"
#include "core/scan/vec3.h"

namespace cad::scan {
namespace {

constexpr std::size_t kSplitLimit = 200000;
constexpr std::size_t kLeastAreaLimit = 300;

std::uint64_t edgeKey(std::uint32_t a, std::uint32_t b)
{
    return a < b ? (static_cast<std::uint64_t>(a) << 32) | b : (static_cast<std::uint64_t>(b) << 32) | a;
}

/// The least-area triangulation of the polygon r (4 to 300 vertices).
std::vector<Triangle> leastAreaTriangles(const Mesh& mesh, const std::vector<std::uint32_t>& r)
{
    const std::size_t n = r.size();
    std::vector<double> cost(n * n, 0.0);
    std::vector<std::uint32_t> choice(n * n, 0);
    std::vector<Vec3> at(n);
    for (std::size_t i = 0; i < n; ++i) at[i] = toDouble(mesh.vertices[r[i]]);
    for (std::size_t gap = 2; gap < n; ++gap) {
        stopPastDeadline();
        for (std::size_t a = 0; a + gap < n; ++a) {
            const std::size_t b = a + gap;
            double best = 0.0;
            std::size_t bestK = a + 1;
            for (std::size_t k = a + 1; k < b; ++k) {
                const double c = triangleArea(at[a], at[k], at[b]) + cost[a * n + k] + cost[k * n + b];
                if (k == a + 1 || c < best) {
                    best = c;
                    bestK = k;
                }
            }
            cost[a * n + b] = best;
            choice[a * n + b] = static_cast<std::uint32_t>(bestK);
        }
    }
    std::vector<Triangle> out;
    std::vector<std::pair<std::size_t, std::size_t>> stack{{0, n - 1}};
    while (!stack.empty()) {
        const auto [a, b] = stack.back();
        stack.pop_back();
        if (b - a < 2) continue;
        const std::size_t k = choice[a * n + b];
        out.push_back({r[a], r[k], r[b]});
        stack.emplace_back(a, k);
        stack.emplace_back(k, b);
    }
    return out;
}

double angleAt(const Vec3& corner, const Vec3& p, const Vec3& q)
{
    const double c = dot(unitOrZero(minus(p, corner)), unitOrZero(minus(q, corner)));
    return std::acos(std::clamp(c, -1.0, 1.0));
}

/// One pass of edge flips over the patch; returns how many edges it flipped.
std::size_t flipPass(const Mesh& mesh, std::vector<Triangle>& patch)
{
    std::unordered_map<std::uint64_t, std::vector<std::uint32_t>> edges;
    for (std::size_t t = 0; t < patch.size(); ++t) {
        for (int e = 0; e < 3; ++e)
            edges[edgeKey(patch[t][e], patch[t][(e + 1) % 3])].push_back(static_cast<std::uint32_t>(t));
    }
    std::vector<std::uint8_t> touched(patch.size(), 0);
    std::size_t flips = 0;
    for (const auto& [key, users] : edges) {
        if (users.size() != 2 || touched[users[0]] != 0 || touched[users[1]] != 0) continue;
        Triangle& t1 = patch[users[0]];
        Triangle& t2 = patch[users[1]];
        const auto lo = static_cast<std::uint32_t>(key >> 32);
        const auto hi = static_cast<std::uint32_t>(key & 0xFFFFFFFFu);
        int k = 0;
        while (k < 3 && !((t1[k] == lo && t1[(k + 1) % 3] == hi) || (t1[k] == hi && t1[(k + 1) % 3] == lo)))
            ++k;
        if (k == 3) continue;
        const std::uint32_t h = t1[k];
        const std::uint32_t p = t1[(k + 1) % 3];
        const std::uint32_t b = t1[(k + 2) % 3];
        std::uint32_t i = noAdjacentTriangle;
        for (const std::uint32_t c : t2) {
            if (c != h && c != p) i = c;
        }
        if (i == noAdjacentTriangle || b == i || edges.count(edgeKey(b, i)) != 0) continue;
        const Vec3 H = toDouble(mesh.vertices[h]);
        const Vec3 P = toDouble(mesh.vertices[p]);
        const Vec3 B = toDouble(mesh.vertices[b]);
        const Vec3 I = toDouble(mesh.vertices[i]);
        if (!(angleAt(B, H, P) + angleAt(I, H, P) > 3.141592654589793)) continue;
        const Vec3 n = plus(cross(minus(P, H), minus(B, H)), cross(minus(H, P), minus(I, P)));
        if (!(dot(cross(minus(I, H), minus(B, H)), n) > 0.0 && dot(cross(minus(P, I), minus(B, I)), n) > 0.0))
            continue;
        t1 = {h, i, b};
        t2 = {i, p, b};
        touched[users[0]] = touched[users[1]] = 1;
        ++flips;
    }
    return flips;
}

/// Splits, flips and fairs the patch of one hole; vertices from `firstNew` on are the patch's own.
void refinePatch(Mesh& mesh, std::vector<Triangle>& patch, double targetArea, std::size_t firstNew)
{
    for (int iteration = 0; iteration < 12; ++iteration) {
        stopPastDeadline();
        std::vector<Triangle> next;
        next.reserve(patch.size() * 3);
        bool split = false;
        for (const Triangle& t : patch) {
            const Vec3 a = toDouble(mesh.vertices[t[0]]);
            const Vec3 b = toDouble(mesh.vertices[t[1]]);
            const Vec3 c = toDouble(mesh.vertices[t[2]]);
            if (triangleArea(a, b, c) > 2.0 * targetArea && next.size() + patch.size() < kSplitLimit) {
                const auto g = static_cast<std::uint32_t>(mesh.vertices.size());
                mesh.vertices.push_back(toFloat(
                    {(a[0] + b[0] + c[0]) / 3.0, (a[1] + b[1] + c[1]) / 3.0, (a[2] + b[2] + c[2]) / 3.0}));
                next.push_back({t[0], t[1], g});
                next.push_back({t[1], t[2], g});
                next.push_back({t[2], t[0], g});
                split = true;
            } else {
                next.push_back(t);
            }
        }
        patch = std::move(next);
        for (int pass = 0; pass < 8; ++pass) {
            stopPastDeadline();
            if (flipPass(mesh, patch) == 0) break;
        }
        if (!split) break;
    }
    if (mesh.vertices.size() <= firstNew) return;
    const std::size_t count = mesh.vertices.size() - firstNew;
    std::vector<std::vector<std::uint32_t>> around(count);
    for (const Triangle& t : patch) {
        for (int c = 0; c < 3; ++c) {
            if (t[c] < firstNew) continue;
            auto& list = around[t[c] - firstNew];
            for (const int o : {(c + 1) % 3, (c + 2) % 3}) {
                if (std::find(list.begin(), list.end(), t[o]) == list.end()) list.push_back(t[o]);
            }
        }
    }
    for (int sweep = 0; sweep < 60; ++sweep) {
        stopPastDeadline();
        for (std::size_t v = 0; v < count; ++v) {
            if (around[v].empty()) continue;
            Vec3 sum{0.0, 0.0, 0.0};
            for (const std::uint32_t u : around[v]) sum = plus(sum, toDouble(mesh.vertices[u]));
            mesh.vertices[firstNew + v] = toFloat(scaled(sum, 1.0 / static_cast<double>(around[v].size())));
        }
    }
}

}  // namespace

double triangleArea(const Vec3& a, const Vec3& b, const Vec3& c)
{
    return 0.5 * length(cross(minus(b, a), minus(c, a)));
}

std::vector<std::vector<std::uint32_t>> boundaryLoops(const Mesh& mesh)
{
    std::vector<std::vector<std::uint32_t>> loops;
    if (mesh.triangles.empty()) return loops;
    const Adjacency adjacency = buildAdjacency(mesh);
    std::vector<std::pair<std::uint32_t, std::uint32_t>> edges;
    for (std::size_t t = 0; t < mesh.triangles.size(); ++t) {
        pollDeadline(t);
        for (int e = 0; e < 3; ++e) {
            if (adjacency.neighbours[t][e] == noAdjacentTriangle) {
                edges.emplace_back(mesh.triangles[t][e], mesh.triangles[t][(e + 1) % 3]);
            }
        }
    }
    if (edges.empty()) return loops;
    // The border edges starting at each vertex, in list order, with a cursor past the visited ones.
    const std::size_t n = mesh.vertices.size();
    std::vector<std::uint32_t> offsets(n + 1, 0);
    for (const auto& edge : edges) ++offsets[edge.first + 1];
    for (std::size_t v = 0; v < n; ++v) offsets[v + 1] += offsets[v];
    std::vector<std::uint32_t> byStart(edges.size());
    std::vector<std::uint32_t> cursor(offsets.begin(), offsets.end() - 1);
    for (std::size_t e = 0; e < edges.size(); ++e)
        byStart[cursor[edges[e].first]++] = static_cast<std::uint32_t>(e);
    std::copy(offsets.begin(), offsets.end() - 1, cursor.begin());
    std::vector<std::uint8_t> visited(edges.size(), 0);
    for (std::size_t first = 0; first < edges.size(); ++first) {
        if (visited[first] != 0) continue;
        std::vector<std::uint32_t> loop;
        std::size_t current = first;
        while (true) {
            visited[current] = 1;
            loop.push_back(edges[current].first);
            const std::uint32_t end = edges[current].second;
            if (end == edges[first].first) {
                if (loop.size() >= 3) loops.push_back(std::move(loop));
                break;
            }
            std::uint32_t& at = cursor[end];
            while (at < offsets[end + 1] && visited[byStart[at]] != 0) ++at;
            if (at == offsets[end + 1]) break;
            current = byStart[at];
        }
    }
    return loops;
}

double Mesh::loopSpan(const std::vector<std::uint32_t>& loop) const
{
    if (loop.empty()) return 0.0;
    Vec3 sum{0.0, 0.0, 0.0};
    for (const std::uint32_t v : loop) sum = plus(sum, toDouble(vertices[v]));
    const Vec3 centre = scaled(sum, 1.0 / static_cast<double>(loop.size()));
    std::uint32_t far = loop[0];
    double farthest = -1.0;
    for (const std::uint32_t v : loop) {
        const Vec3 d = minus(toDouble(vertices[v]), centre);
        if (dot(d, d) > farthest) {
            farthest = dot(d, d);
            far = v;
        }
    }
    double span = 0.0;
    for (const std::uint32_t v : loop)
        span = std::max(span, length(minus(toDouble(vertices[v]), toDouble(vertices[far]))));
    return span;
}

std::uint64_t estimateFillTriangles(const Mesh& mesh, const std::vector<std::vector<std::uint32_t>>& holes,
                                    const std::vector<std::uint64_t>& chosen, bool flat)
{
    const double s = mesh.typicalSpacing();
    // The triangle each patch is split down to: curved patches to about the scan's own triangle,
    // flat caps to edges of 1.5 x the spacing.
    const double piece = flat ? 0.43 * (1.5 * s) * (1.5 * s) : std::sqrt(3.0) * 0.25 * s * s;
    std::vector<std::uint8_t> counted(holes.size(), 0);
    double total = 0.0;
    for (const std::uint64_t number : chosen) {
        if (number >= holes.size() || counted[number] != 0) continue;
        counted[number] = 1;
        const std::vector<std::uint32_t>& loop = holes[number];
        // The area the loop spans: half the length of the sum of its edges' cross products.
        Vec3 sum{0.0, 0.0, 0.0};
        for (std::size_t k = 0; k < loop.size(); ++k) {
            sum = plus(sum, cross(toDouble(mesh.vertices[loop[k]]),
                                  toDouble(mesh.vertices[loop[(k + 1) % loop.size()]])));
        }
        double patch = 0.5 * length(sum) / piece;
        if (!flat) patch = std::min(patch, static_cast<double>(kSplitLimit));
        total += std::max(patch, static_cast<double>(loop.size() - 2));
    }
    return total >= 1.8e19 ? std::numeric_limits<std::uint64_t>::max()
                           : static_cast<std::uint64_t>(std::ceil(total));
}

RepairSummary fillHolesCurved(Mesh& mesh, double maxSpan, const std::vector<std::uint64_t>* holeNumbers)
{
    RepairSummary summary;
    if (mesh.triangles.empty()) return summary;
    const double s = mesh.typicalSpacing();
    const double targetArea = std::sqrt(3.0) * 0.25 * s * s;
    const std::vector<std::vector<std::uint32_t>> holes = boundaryLoops(mesh);
    std::vector<std::uint8_t> listed(holes.size(), 0);
    if (holeNumbers != nullptr) {
        for (const std::uint64_t number : *holeNumbers) {
            if (number < holes.size()) listed[number] = 1;
        }
    }
    for (std::size_t i = 0; i < holes.size(); ++i) {
        stopPastDeadline();
        if (holeNumbers != nullptr) {
            if (listed[i] == 0) {
                ++summary.holesLeftOpen;
                continue;
            }
        } else if (maxSpan > 0.0 && mesh.loopSpan(holes[i]) > maxSpan) {
            ++summary.holesLeftOpen;
            continue;
        }
        const std::vector<std::uint32_t> r(holes[i].rbegin(), holes[i].rend());
        const std::size_t n = r.size();
        std::vector<Triangle> patch;
        std::size_t firstNew = mesh.vertices.size();
        if (n == 3) {
            patch.push_back({r[0], r[1], r[2]});
        } else if (n > kLeastAreaLimit) {
            Vec3 sum{0.0, 0.0, 0.0};
            for (const std::uint32_t v : r) sum = plus(sum, toDouble(mesh.vertices[v]));
            const auto centre = static_cast<std::uint32_t>(mesh.vertices.size());
            mesh.vertices.push_back(toFloat(scaled(sum, 1.0 / static_cast<double>(n))));
            for (std::size_t k = 0; k < n; ++k) patch.push_back({r[k], r[(k + 1) % n], centre});
        } else {
            patch = leastAreaTriangles(mesh, r);
        }
        refinePatch(mesh, patch, targetArea, firstNew);
        mesh.triangles.insert(mesh.triangles.end(), patch.begin(), patch.end());
        summary.trianglesAdded += patch.size();
        ++summary.holesFilled;
    }
    mesh.computeNormals();
    return summary;
}

}  // namespace cad::scan
