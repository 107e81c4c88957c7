// Dividing a scan into regions: growing one region of a chosen primitive kind from a seed
// triangle, and covering a whole mesh with planes, cylinders, cones, spheres and freeform pieces.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "core/base/result.h"
#include "core/scan/adjacency.h"
#include "core/scan/fit.h"
#include "core/scan/mesh.h"

namespace cad::scan {

/// The region of every triangle and one fit per region. Made once and never changed.
struct Segmentation {
    /// Per triangle: the index of its region in `regions`, or -1 for none.
    std::vector<std::int32_t> regionOf;
    /// One fit per region; its kind is the region's kind.
    std::vector<Fit> regions;
};

/// A grown region: its triangles (the seed's kept ones first, then the grown ones in the order
/// they joined) and the fit of them.
struct RegionFit {
    std::vector<std::uint32_t> triangles;
    Fit fit;
};

/// Visited marks of region growing, kept per thread: a triangle is visited when its stamp equals
/// the current stamp, so a pass is forgotten by advancing the stamp.
struct VisitMarks {
    std::vector<std::uint32_t> stamps;
    std::uint32_t current = 0;

    /// Makes the marks fit a mesh of `triangles` triangles (all unvisited when resized).
    void fit(std::size_t triangles);
    /// Forgets every visit.
    void advance();
    bool visited(std::uint32_t t) const { return stamps[t] == current; }
    void visit(std::uint32_t t) { stamps[t] = current; }
};

/// Whether a triangle lies on a fitted surface: every corner within the distance tolerance, and
/// its normal within the angle tolerance of the surface's (either way round), with slack for
/// triangles small against the distance tolerance.
struct fitsTriangle {
    /// `distanceTolerance` in millimetres; `cosAngle` the cosine of the angle tolerance.
    fitsTriangle(const Mesh& mesh, double distanceTolerance, double cosAngle);
    bool operator()(std::uint32_t t, const Fit& fit) const;

    const Mesh* mesh;
    double distanceTolerance;
    double cosAngle;
    /// The angle tolerance in radians, and a cosine above which a normal passes whatever the
    /// triangle's slack (that of no slack, with room for rounding).
    double angle;
    double passingCos;
};

/// Grows a region of `kind` from `seed`: a small patch of like normals is fitted, then triangles
/// on the fit join across edges, with refits as the region grows, in at most four passes.
/// `allowed` (one entry per triangle, 0 forbids) limits which triangles may join; null allows
/// all. Tolerances: `distanceTolerance` mm, `angleTolerance` degrees.
Result<RegionFit> fitRegion(const Mesh& mesh, const Adjacency& adjacency, std::uint32_t seed,
                            std::int32_t kind, double distanceTolerance, double angleTolerance,
                            const std::vector<std::uint8_t>* allowed = nullptr);

/// The triangles fitRegion grows (allowing all), without the refit of the finished region that
/// only its fit needs.
Result<std::vector<std::uint32_t>> growRegionTriangles(const Mesh& mesh, const Adjacency& adjacency,
                                                       std::uint32_t seed, std::int32_t kind,
                                                       double distanceTolerance, double angleTolerance);

/// The sum of the listed triangles' areas, square millimetres.
double trianglesArea(const Mesh& mesh, const std::vector<std::uint32_t>& triangleList);

/// Asked between steps of a long computation: true to stop it.
using StopTest = std::function<bool()>;

/// Covers `mesh` with regions: grown from the flattest seeds first as planes, cylinders, spheres
/// or cones, touching regions of one surface merged, and the pieces left joined to a neighbour or
/// made freeform regions. `sensitivity` from 0 to 1 (held to that range): higher finds more and
/// smaller regions. A mesh without triangles gives an empty segmentation. `stop`, when given, is
/// asked before each seed and each merging sweep; once it answers true the work ends at once and
/// the segmentation is unfinished (the caller discards it).
Segmentation segmentMesh(const Mesh& mesh, double sensitivity, const StopTest& stop = {});

}  // namespace cad::scan
