// Growing one region of a primitive kind from a seed triangle: a patch of like normals is fitted
// first, then triangles that lie on the fit join across edges, with refits as the region grows.
#include <algorithm>
#include <cmath>

#include "core/scan/parallel_ranges.h"
#include "core/scan/prefetch.h"
#include "core/scan/primitive_fit.h"
#include "core/scan/segmentation.h"
#include "core/scan/vec3.h"

namespace cad::scan {

namespace {

const double kPi = std::acos(-1.0);
// Seed patches grow over neighbours whose normals are within 25 degrees.
const double kPatchCos = std::cos(25.0 * kPi / 180.0);
constexpr std::size_t kPlanePatch = 30;
constexpr std::size_t kCurvedPatch = 150;
constexpr int kPasses = 4;
// A growing region is refitted once it has doubled and holds more than this many triangles.
constexpr std::size_t kRefitAbove = 400;
// A region up to this many triangles is filtered on the calling thread.
constexpr std::size_t kTestAlone = 50000;

// The visited marks of this thread's region growing.
thread_local VisitMarks tMarks;

// This thread's marks, looked up once by a caller: the compiler would otherwise look up a
// thread-local's address again at every use in a long loop.
#if defined(__GNUC__)
[[gnu::noinline]]
#endif
VisitMarks&
threadMarks()
{
    return tMarks;
}

bool isAllowed(const std::vector<std::uint8_t>* allowed, std::uint32_t t)
{
    return allowed == nullptr || (*allowed)[t] != 0;
}

// Before the neighbours of entry i of `list` are looked at: the neighbours of an entry further on,
// the marks and corner indices of those of an entry half as far on, and so on.
void prefetchAround(const Mesh& mesh, const Adjacency& adjacency, const VisitMarks& marks,
                    const std::vector<std::uint32_t>& list, std::size_t i)
{
    if (i + kPrefetchAhead < list.size()) prefetch(&adjacency.neighbours[list[i + kPrefetchAhead]]);
    if (i + kPrefetchAhead / 2 < list.size()) {
        for (const std::uint32_t next : adjacency.neighbours[list[i + kPrefetchAhead / 2]]) {
            if (next == noAdjacentTriangle) continue;
            prefetch(&marks.stamps[next]);
            prefetch(&mesh.triangles[next]);
        }
    }
    // The corners of those that will be tested (not yet visited), a quarter as far on.
    if (i + kPrefetchAhead / 4 >= list.size()) return;
    for (const std::uint32_t next : adjacency.neighbours[list[i + kPrefetchAhead / 4]]) {
        if (next != noAdjacentTriangle && !marks.visited(next)) prefetchCorners(mesh, next);
    }
}

// The unit normal of the fitted surface at `c`.
Vec3 surfaceNormal(const Fit& fit, const Vec3& c)
{
    const Vec3 d = minus(c, fit.origin);
    switch (static_cast<FitKind>(fit.kind)) {
        case FitKind::Cylinder:
            return unitOrZero(minus(d, scaled(fit.axis, dot(d, fit.axis))));
        case FitKind::Cone: {
            const Vec3 radial = unitOrZero(minus(d, scaled(fit.axis, dot(d, fit.axis))));
            return unitOrZero(
                minus(scaled(radial, std::cos(fit.angle)), scaled(fit.axis, std::sin(fit.angle))));
        }
        case FitKind::Sphere:
            return unitOrZero(d);
        default:
            return fit.axis;
    }
}

}  // namespace

void VisitMarks::fit(std::size_t triangles)
{
    if (stamps.size() == triangles) return;
    stamps.assign(triangles, 0);
    current = 0;
}

void VisitMarks::advance()
{
    if (++current == 0) {
        std::fill(stamps.begin(), stamps.end(), 0u);
        current = 1;
    }
}

fitsTriangle::fitsTriangle(const Mesh& mesh, double distanceTolerance, double cosAngle)
    : mesh(&mesh),
      distanceTolerance(distanceTolerance),
      cosAngle(cosAngle),
      angle(std::acos(std::clamp(cosAngle, -1.0, 1.0))),
      // The slack only widens the limit, and the cosine falls over 0 to pi / 2; 1e-15 is more than
      // the rounding of two cosines near 1.
      passingCos(std::cos(std::min(kPi / 2.0, angle)) + 1e-15)
{
}

bool fitsTriangle::operator()(std::uint32_t t, const Fit& fit) const
{
    const Triangle& tri = mesh->triangles[t];
    const Vec3 corners[3] = {toDouble(mesh->vertices[tri[0]]), toDouble(mesh->vertices[tri[1]]),
                             toDouble(mesh->vertices[tri[2]])};
    // A plane's distance inline, as Fit::distance has it.
    const bool plane = fit.kind == static_cast<std::int32_t>(FitKind::Plane);
    for (const Vec3& corner : corners) {
        const double distance = plane ? dot(minus(corner, fit.origin), fit.axis) : fit.distance(corner);
        if (std::abs(distance) > distanceTolerance) return false;
    }
    const Vec3 n = cross(minus(corners[1], corners[0]), minus(corners[2], corners[0]));
    const double area2 = length(n);
    const Vec3 unit = area2 > 0.0 ? scaled(n, 1.0 / area2) : Vec3{0.0, 0.0, 0.0};
    // A plane's normal is the same everywhere: only a curved surface's needs the centroid.
    const Vec3 surface =
        plane ? fit.axis
              : surfaceNormal(fit, scaled(plus(corners[0], plus(corners[1], corners[2])), 1.0 / 3.0));
    const double along = std::abs(dot(unit, surface));
    if (along >= passingCos) return true;
    const double longest =
        std::max({length(minus(corners[1], corners[0])), length(minus(corners[2], corners[1])),
                  length(minus(corners[0], corners[2]))});
    // Triangles small against the distance tolerance get slack in their normal's direction.
    double slack = kPi / 2.0;
    if (longest > 0.0) {
        const double height = area2 / longest;
        if (height > 0.0) slack = std::atan(2.0 * distanceTolerance / height);
    }
    const double limit = std::min(kPi / 2.0, angle + slack);
    return along >= std::cos(limit);
}

double trianglesArea(const Mesh& mesh, const std::vector<std::uint32_t>& triangleList)
{
    double sum = 0.0;
    for (const std::uint32_t t : triangleList) sum += 0.5 * length(mesh.triangleNormal(t));
    return sum;
}

namespace {

/// fitRegion, with the refit of the finished region left out unless `fitFinished`: its fit is
/// then the one the last pass grew with.
Result<RegionFit> growRegion(const Mesh& mesh, const Adjacency& adjacency, std::uint32_t seed,
                             std::int32_t kind, double distanceTolerance, double angleTolerance,
                             const std::vector<std::uint8_t>* allowed, bool fitFinished)
{
    if (seed >= mesh.triangles.size()) return Error{"That isn't on the scan."};
    if (kind == static_cast<std::int32_t>(FitKind::Freeform)) {
        return Error{"Pick a plane, cylinder, cone or sphere to fit."};
    }
    CAD_ASSERT(adjacency.neighbours.size() == mesh.triangles.size());
    CAD_ASSERT(allowed == nullptr || allowed->size() == mesh.triangles.size());
    const double cosTolerance = std::cos(angleTolerance * kPi / 180.0);
    const std::size_t patchSize =
        kind == static_cast<std::int32_t>(FitKind::Plane) ? kPlanePatch : kCurvedPatch;
    VisitMarks& marks = threadMarks();
    marks.fit(mesh.triangles.size());
    marks.advance();
    marks.visit(seed);

    // The seed patch: neighbours whose normals lie close to the one they were reached from.
    std::vector<std::uint32_t> list{seed};
    for (std::size_t i = 0; i < list.size() && list.size() < patchSize; ++i) {
        const Vec3 n = unitOrZero(mesh.triangleNormal(list[i]));
        for (const std::uint32_t next : adjacency.neighbours[list[i]]) {
            if (next == noAdjacentTriangle || marks.visited(next) || !isAllowed(allowed, next)) continue;
            if (dot(unitOrZero(mesh.triangleNormal(next)), n) >= kPatchCos) {
                marks.visit(next);
                list.push_back(next);
            }
        }
    }
    FitScratch scratch;
    Result<Fit> first = fitPrimitive(mesh, list, kind, scratch);
    if (!first.ok()) return Error{first.error()};
    Fit fit = std::move(first).value();
    std::size_t lastFitSize = list.size();
    const fitsTriangle fits(mesh, distanceTolerance, cosTolerance);
    const auto refit = [&] {
        Result<Fit> again = fitPrimitive(mesh, list, kind, scratch);
        if (again.ok()) fit = std::move(again).value();
        lastFitSize = list.size();
    };

    std::vector<std::uint8_t> keep;
    for (int pass = 0; pass < kPasses; ++pass) {
        marks.advance();
        // Keep the seed and what still lies on the fit; a long list is tested on worker threads,
        // each triangle on its own.
        keep.resize(list.size());
        const auto test = [&](std::size_t begin, std::size_t end) {
            for (std::size_t i = begin; i < end; ++i) {
                prefetchListed(mesh, list, i);
                keep[i] = list[i] == seed || fits(list[i], fit) ? 1 : 0;
            }
        };
        if (list.size() < kTestAlone) {
            test(0, list.size());
        } else {
            runInRanges(list.size(), workerCount(0), test);
        }
        // The kept ones close up in place, in their order.
        std::size_t filteredSize = 0;
        for (std::size_t i = 0; i < list.size(); ++i) {
            if (keep[i] != 0) {
                marks.visit(list[i]);
                list[filteredSize++] = list[i];
            }
        }
        list.resize(filteredSize);
        // Grow across edges onto triangles that lie on the fit.
        for (std::size_t i = 0; i < list.size(); ++i) {
            prefetchAround(mesh, adjacency, marks, list, i);
            for (const std::uint32_t next : adjacency.neighbours[list[i]]) {
                if (next == noAdjacentTriangle || marks.visited(next) || !isAllowed(allowed, next)) continue;
                if (fits(next, fit)) {
                    marks.visit(next);
                    list.push_back(next);
                }
            }
            if (list.size() >= 2 * lastFitSize && list.size() > kRefitAbove) refit();
        }
        const bool finished = pass + 1 == kPasses || (pass != 0 && list.size() == filteredSize);
        if (finished && !fitFinished) break;
        refit();
        if (finished) break;
    }
    return RegionFit{std::move(list), fit};
}

}  // namespace

Result<RegionFit> fitRegion(const Mesh& mesh, const Adjacency& adjacency, std::uint32_t seed,
                            std::int32_t kind, double distanceTolerance, double angleTolerance,
                            const std::vector<std::uint8_t>* allowed)
{
    return growRegion(mesh, adjacency, seed, kind, distanceTolerance, angleTolerance, allowed, true);
}

Result<std::vector<std::uint32_t>> growRegionTriangles(const Mesh& mesh, const Adjacency& adjacency,
                                                       std::uint32_t seed, std::int32_t kind,
                                                       double distanceTolerance, double angleTolerance)
{
    Result<RegionFit> grown =
        growRegion(mesh, adjacency, seed, kind, distanceTolerance, angleTolerance, nullptr, false);
    if (!grown) return Error{grown.error()};
    return std::move(grown->triangles);
}

}  // namespace cad::scan
