// What fitting asks of a mesh: the points and normals that stand for a list of triangles, and an
// estimate of the scan's noise from planes fitted to small patches.
#include <algorithm>
#include <cmath>

#include "core/scan/adjacency.h"
#include "core/scan/mesh.h"
#include "core/scan/parallel_ranges.h"
#include "core/scan/primitive_fit.h"
#include "core/scan/vec3.h"

namespace cad::scan {

namespace {

// Lists up to this many triangles are made into points on the calling thread.
constexpr std::size_t kFillAlone = 100'000;
// Triangles in a noise patch (it may end up to two above).
constexpr std::size_t kPatchSize = 24;
// About this many patches are fitted.
constexpr std::size_t kNoisePatches = 1500;

}  // namespace

void Mesh::fitPoints(const std::vector<std::uint32_t>& triangleList, std::vector<Vec3>& points,
                     std::vector<Vec3>& pointNormals) const
{
    collectFitPoints(*this, triangleList, points, &pointNormals);
}

void collectFitPoints(const Mesh& mesh, const std::vector<std::uint32_t>& triangleList,
                      std::vector<Vec3>& points, std::vector<Vec3>* pointNormals)
{
    const std::vector<Triangle>& triangles = mesh.triangles;
    for (const std::uint32_t t : triangleList) CAD_ASSERT(t < triangles.size());
    // Every entry is written below: room kept from an earlier list is reused as it is, neither
    // copied nor zeroed again (a million points is 24 MB to zero at each refit of a region).
    const auto makeRoom = [n = triangleList.size()](std::vector<Vec3>& values) {
        if (n > values.capacity()) values.clear();
        values.resize(n);
    };
    makeRoom(points);
    if (pointNormals != nullptr) makeRoom(*pointNormals);
    // Every entry is its own: a long list is filled on worker threads.
    const auto fill = [&](std::size_t begin, std::size_t end) {
        for (std::size_t i = begin; i < end; ++i) points[i] = mesh.triangleCentroid(triangleList[i]);
        if (pointNormals == nullptr) return;
        for (std::size_t i = begin; i < end; ++i)
            (*pointNormals)[i] = unitOrZero(mesh.triangleNormal(triangleList[i]));
    };
    if (triangleList.size() < kFillAlone) {
        fill(0, triangleList.size());
    } else {
        runInRanges(triangleList.size(), workerCount(0), fill);
    }
    if (triangleList.empty() || triangleList.size() >= kCentroidsOnlyFrom) return;
    std::vector<std::uint32_t> corners;
    corners.reserve(3 * triangleList.size());
    for (const std::uint32_t t : triangleList)
        corners.insert(corners.end(), triangles[t].begin(), triangles[t].end());
    std::sort(corners.begin(), corners.end());
    corners.erase(std::unique(corners.begin(), corners.end()), corners.end());
    const bool perVertex = mesh.normals.size() == mesh.vertices.size();
    const Vec3 first = pointNormals != nullptr ? pointNormals->front() : Vec3{0.0, 0.0, 0.0};
    for (const std::uint32_t v : corners) {
        points.push_back(toDouble(mesh.vertices[v]));
        if (pointNormals != nullptr) pointNormals->push_back(perVertex ? toDouble(mesh.normals[v]) : first);
    }
}

double Mesh::noiseLevel(const Adjacency& adjacency) const
{
    const double spacing = typicalSpacing();
    if (triangles.empty()) return 0.1 * spacing;
    CAD_ASSERT(adjacency.neighbours.size() == triangles.size());
    const std::size_t step = std::max<std::size_t>(triangles.size() / kNoisePatches, 1);
    std::vector<double> kept;
    std::vector<std::uint32_t> patch;
    std::vector<Vec3> points;
    for (std::size_t seed = 0; seed < triangles.size(); seed += step) {
        patch.assign(1, static_cast<std::uint32_t>(seed));
        for (std::size_t i = 0; i < patch.size() && patch.size() < kPatchSize; ++i) {
            for (const std::uint32_t next : adjacency.neighbours[patch[i]]) {
                if (next == noAdjacentTriangle || std::find(patch.begin(), patch.end(), next) != patch.end())
                    continue;
                patch.push_back(next);
            }
        }
        points.clear();
        for (const std::uint32_t t : patch) {
            for (const std::uint32_t v : triangles[t]) points.push_back(toDouble(vertices[v]));
        }
        const Result<Fit> plane = fitPlane(points);
        if (plane.ok() && !std::isnan(plane->rms)) kept.push_back(plane->rms);
    }
    if (kept.empty()) return 0.1 * spacing;
    const auto at = kept.begin() + static_cast<std::ptrdiff_t>(kept.size() / 5);
    std::nth_element(kept.begin(), at, kept.end());
    return std::max(*at, 1e-4 * spacing);
}

}  // namespace cad::scan
