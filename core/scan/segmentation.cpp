// Covering a scan with regions: seeds taken flattest first grow planes, cylinders, spheres and
// cones; touching regions of one surface are merged; what is left joins a neighbour or becomes a
// freeform region.
#include <algorithm>
#include <cmath>
#include <map>
#include <numbers>
#include <set>
#include <utility>

#include "core/scan/primitive_fit.h"
#include "core/scan/segmentation.h"
#include "core/scan/vec3.h"

namespace cad::scan {

namespace {

// Kinds tried from a seed, in order, with the weight that divides their triangle count.
constexpr std::pair<FitKind, double> kTrials[] = {
    {FitKind::Plane, 1.0}, {FitKind::Cylinder, 1.25}, {FitKind::Sphere, 1.5}, {FitKind::Cone, 1.5}};
constexpr std::size_t kMinRegionTriangles = 6;

struct Thresholds {
    double minArea = 0.0;
    double distance = 0.0;
    double angle = 0.0;
};

// The seeds, flattest neighbourhood first: 1 - the smallest cosine between a triangle's normal and
// its neighbours', as a float, then the triangle index.
std::vector<std::uint32_t> seedOrder(const Mesh& mesh, const Adjacency& adjacency)
{
    const std::size_t count = mesh.triangles.size();
    std::vector<Vec3> normals(count);
    for (std::size_t t = 0; t < count; ++t) normals[t] = unitOrZero(mesh.triangleNormal(t));
    std::vector<std::pair<float, std::uint32_t>> keys(count);
    for (std::size_t t = 0; t < count; ++t) {
        double smallest = 1.0;
        for (const std::uint32_t next : adjacency.neighbours[t]) {
            if (next != noAdjacentTriangle) smallest = std::min(smallest, dot(normals[t], normals[next]));
        }
        keys[t] = {static_cast<float>(1.0 - smallest), static_cast<std::uint32_t>(t)};
    }
    std::sort(keys.begin(), keys.end());
    std::vector<std::uint32_t> order(count);
    for (std::size_t i = 0; i < count; ++i) order[i] = keys[i].second;
    return order;
}

// Grows regions from the seeds in order; triangles in no region stay -1.
void growRegions(const Mesh& mesh, const Adjacency& adjacency, const Thresholds& limits, const StopTest& stop,
                 Segmentation& out)
{
    const std::size_t count = mesh.triangles.size();
    std::vector<std::uint8_t> free(count, 1);
    std::vector<std::uint8_t> tried(count, 0);
    for (const std::uint32_t seed : seedOrder(mesh, adjacency)) {
        if (!free[seed] || tried[seed]) continue;
        if (stop && stop()) return;
        std::optional<RegionFit> best;
        double bestScore = 0.0;
        for (const auto& [kind, weight] : kTrials) {
            Result<RegionFit> region = fitRegion(mesh, adjacency, seed, static_cast<std::int32_t>(kind),
                                                 limits.distance, limits.angle, &free);
            if (!region.ok() || region->fit.rms > limits.distance) continue;
            const double score = static_cast<double>(region->triangles.size()) / weight;
            if (score > bestScore) {
                best = std::move(region).value();
                bestScore = score;
            }
            // A large plane ends the trials at once.
            if (kind == FitKind::Plane && best &&
                trianglesArea(mesh, best->triangles) > 50.0 * limits.minArea)
                break;
        }
        if (best && best->triangles.size() >= kMinRegionTriangles &&
            trianglesArea(mesh, best->triangles) >= limits.minArea) {
            const auto index = static_cast<std::int32_t>(out.regions.size());
            for (const std::uint32_t t : best->triangles) {
                out.regionOf[t] = index;
                free[t] = 0;
            }
            out.regions.push_back(best->fit);
            continue;
        }
        tried[seed] = 1;
        if (best) {
            for (const std::uint32_t t : best->triangles) tried[t] = 1;
        }
    }
}

// Whether two regions' fits may be one surface before their triangles are refitted together.
bool mayMerge(const Fit& a, const Fit& b)
{
    const auto kind = static_cast<FitKind>(a.kind);
    if ((kind == FitKind::Cylinder || kind == FitKind::Sphere) &&
        std::abs(a.radius - b.radius) > 0.05 * std::max(a.radius, b.radius)) {
        return false;
    }
    if (kind != FitKind::Sphere && std::abs(dot(a.axis, b.axis)) < std::cos(5.0 * std::numbers::pi / 180.0)) {
        return false;
    }
    return true;
}

// Merges touching regions of one kind whose triangles fit one primitive within the tolerance,
// lowest pair first, until no pair merges. A merge keeps the lower index; the last region moves
// into the freed one.
void mergeRegions(const Mesh& mesh, const Adjacency& adjacency, double distanceTolerance,
                  const StopTest& stop, Segmentation& out)
{
    const std::size_t count = mesh.triangles.size();
    std::vector<std::vector<std::uint32_t>> members(out.regions.size());
    std::vector<std::set<std::int32_t>> touching(out.regions.size());
    for (std::size_t t = 0; t < count; ++t) {
        const std::int32_t l = out.regionOf[t];
        if (l < 0) continue;
        members[static_cast<std::size_t>(l)].push_back(static_cast<std::uint32_t>(t));
        for (const std::uint32_t next : adjacency.neighbours[t]) {
            if (next == noAdjacentTriangle) continue;
            const std::int32_t m = out.regionOf[next];
            if (m >= 0 && m != l) {
                touching[static_cast<std::size_t>(l)].insert(m);
                touching[static_cast<std::size_t>(m)].insert(l);
            }
        }
    }
    // A pair that did not merge does not merge while neither region changes: remember it by
    // the regions' contents.
    std::vector<std::uint64_t> content(out.regions.size());
    for (std::size_t r = 0; r < content.size(); ++r) content[r] = r;
    std::uint64_t nextContent = content.size();
    std::set<std::pair<std::uint64_t, std::uint64_t>> refused;

    const auto tryMerge = [&](std::int32_t l, std::int32_t m) {
        const auto li = static_cast<std::size_t>(l);
        const auto mi = static_cast<std::size_t>(m);
        const std::pair<std::uint64_t, std::uint64_t> key{std::min(content[li], content[mi]),
                                                          std::max(content[li], content[mi])};
        if (refused.count(key) != 0) return false;
        std::vector<std::uint32_t> both;
        Result<Fit> fit = Error{""};
        if (mayMerge(out.regions[li], out.regions[mi])) {
            both.reserve(members[li].size() + members[mi].size());
            std::merge(members[li].begin(), members[li].end(), members[mi].begin(), members[mi].end(),
                       std::back_inserter(both));
            fit = fitPrimitive(mesh, both, out.regions[li].kind);
        }
        if (!fit.ok() || fit->rms > distanceTolerance) {
            refused.insert(key);
            return false;
        }
        for (const std::uint32_t t : members[mi]) out.regionOf[t] = l;
        members[li] = std::move(both);
        members[mi].clear();
        out.regions[li] = fit.value();
        content[li] = nextContent++;
        for (const std::int32_t x : touching[mi]) {
            auto& around = touching[static_cast<std::size_t>(x)];
            around.erase(m);
            if (x != l) {
                around.insert(l);
                touching[li].insert(x);
            }
        }
        touching[li].erase(m);
        touching[mi].clear();
        const std::size_t last = out.regions.size() - 1;
        if (mi != last) {
            out.regions[mi] = out.regions[last];
            members[mi] = std::move(members[last]);
            content[mi] = content[last];
            for (const std::uint32_t t : members[mi]) out.regionOf[t] = m;
            for (const std::int32_t x : touching[last]) {
                auto& around = touching[static_cast<std::size_t>(x)];
                around.erase(static_cast<std::int32_t>(last));
                around.insert(m);
            }
            touching[mi] = std::move(touching[last]);
        }
        out.regions.pop_back();
        members.pop_back();
        touching.pop_back();
        content.pop_back();
        return true;
    };

    for (bool merged = true; merged;) {
        if (stop && stop()) return;
        merged = false;
        for (std::int32_t l = 0; l < static_cast<std::int32_t>(out.regions.size()) && !merged; ++l) {
            const auto li = static_cast<std::size_t>(l);
            // A copy: a merge changes the sets, and the sweep starts over after one.
            const std::set<std::int32_t> around = touching[li];
            for (const std::int32_t m : around) {
                if (m <= l || out.regions[static_cast<std::size_t>(m)].kind != out.regions[li].kind) continue;
                if (tryMerge(l, m)) {
                    merged = true;
                    break;
                }
            }
        }
    }
}

// Gives every triangle left out a region: a connected piece of them joins the region it shares
// the most edges with, or becomes a freeform region when it is large enough or touches none.
void placeLeftovers(const Mesh& mesh, const Adjacency& adjacency, double minArea, Segmentation& out)
{
    const std::size_t count = mesh.triangles.size();
    std::vector<std::uint8_t> visited(count, 0);
    std::vector<std::uint32_t> piece;
    for (std::size_t b = 0; b < count; ++b) {
        if (out.regionOf[b] >= 0 || visited[b]) continue;
        piece.assign(1, static_cast<std::uint32_t>(b));
        visited[b] = 1;
        std::map<std::int32_t, std::size_t> shared;
        for (std::size_t i = 0; i < piece.size(); ++i) {
            for (const std::uint32_t next : adjacency.neighbours[piece[i]]) {
                if (next == noAdjacentTriangle) continue;
                if (out.regionOf[next] >= 0) {
                    ++shared[out.regionOf[next]];
                } else if (!visited[next]) {
                    visited[next] = 1;
                    piece.push_back(next);
                }
            }
        }
        std::int32_t target = -1;
        const bool large = piece.size() >= kMinRegionTriangles && trianglesArea(mesh, piece) >= minArea;
        if (!large && !shared.empty()) {
            std::size_t most = 0;
            for (const auto& [region, edges] : shared) {
                if (edges > most) {
                    most = edges;
                    target = region;
                }
            }
        }
        if (target < 0) {
            Fit freeform;
            freeform.kind = static_cast<std::int32_t>(FitKind::Freeform);
            freeform.origin = mesh.triangleCentroid(b);
            Vec3 sum{0.0, 0.0, 0.0};
            for (const std::uint32_t t : piece) sum = plus(sum, mesh.triangleNormal(t));
            freeform.axis = unitOrZero(sum);
            target = static_cast<std::int32_t>(out.regions.size());
            out.regions.push_back(freeform);
        }
        for (const std::uint32_t t : piece) out.regionOf[t] = target;
    }
}

}  // namespace

Segmentation segmentMesh(const Mesh& mesh, double sensitivity, const StopTest& stop)
{
    Segmentation out;
    if (mesh.triangles.empty()) return out;
    out.regionOf.assign(mesh.triangles.size(), -1);
    const double e = sensitivity >= 0.0 ? std::min(sensitivity, 1.0) : 0.0;
    const Adjacency adjacency = buildAdjacency(mesh);
    const double noise = mesh.noiseLevel(adjacency);
    const double spacing = mesh.typicalSpacing();
    Thresholds limits;
    limits.minArea = mesh.area() * ((1.0 - e) * 0.004 + 0.0003);
    limits.distance = std::max(0.05 * spacing, 3.0 * noise) * (1.6 - e);
    limits.angle = 30.0 - 15.0 * e;
    growRegions(mesh, adjacency, limits, stop, out);
    if (stop && stop()) return out;
    mergeRegions(mesh, adjacency, limits.distance, stop, out);
    if (stop && stop()) return out;
    placeLeftovers(mesh, adjacency, limits.minArea, out);
    return out;
}

}  // namespace cad::scan
