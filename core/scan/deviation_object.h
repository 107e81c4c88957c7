// Deviation analyses as document objects: a scan compared with a body, the signed distance of
// every scan point and their statistics, computed again only when what they were measured from
// changes.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <TopoDS_Shape.hxx>

#include "core/base/result.h"
#include "core/document/definition_object.h"
#include "core/features/deadline.h"
#include "core/scan/deviation.h"
#include "core/scan/mesh.h"

namespace cad {

namespace scan {

/// The triangles of the shape's faces, meshed by the kernel at `deflection` mm (absolute) and
/// 0.2 rad on a copy of the shape (the shape's own faces keep what they are drawn with), reversed
/// faces turned, welded at max(1e-9 x diagonal, 1e-7) mm; no normals. An empty shape gives an
/// empty mesh. Fails with "Its body couldn't be meshed." on a kernel failure, or when meshing runs
/// past `limit`.
Result<Mesh> shapeToMesh(const TopoDS_Shape& shape, double deflection,
                         std::chrono::nanoseconds limit = geometry::kKernelStepLimit);

}  // namespace scan

/// A scan compared with a body (kind word "Deviation"). Its definition holds "scan", "body",
/// "tolerance" (mm, 0.1 when absent) and "range" (mm, automatic when absent or 0 or less); a key
/// of another JSON type reads as absent.
class DeviationObject : public DefinitionObject {
public:
    /// A deviation with no results yet: nothing is computed until update runs.
    static std::unique_ptr<DeviationObject> create(std::string name, Json definition);

    std::string_view typeName() const override { return "Deviation"; }
    /// The scan's name, then the body's ("" when absent).
    std::vector<std::string> dependencies() const override;
    /// Measures again when the scan's mesh, the body's shape, the scan's placement or the
    /// tolerance differ from what the last measurement used; else nothing. A failure keeps its
    /// text as the error and drops the deviations. True when anything changed.
    bool update(const Document& document) override;

    /// The definition's "scan"; empty when absent.
    std::string scanName() const;
    /// The definition's "body"; empty when absent.
    std::string bodyName() const;
    /// The definition's "tolerance", millimetres; 0.1 when absent or not a finite number.
    double tolerance() const;
    /// Half width of the colour scale, millimetres: "range" when above 0, else the largest
    /// deviation held to 10 x the tolerance, at least 3 x the tolerance.
    double colourRange() const;
    /// The error, or "Within ±<tol> mm: <share>%. Average ..., RMS ..., from <min> to <max> mm."
    std::string summary() const;

    /// One signed distance (mm) per scan vertex, NaN where too far; null before the first
    /// successful update and after a failed one.
    const std::shared_ptr<const std::vector<float>>& deviations() const { return deviations_; }
    const scan::DeviationStats& stats() const { return stats_; }
    /// Why the last update failed; empty after a success.
    const std::string& error() const { return error_; }

    /// How many measurements (distance queries over a whole scan) deviations of this process
    /// have made so far.
    static std::uint64_t measurementCount();

private:
    DeviationObject(std::string name, Json definition);
    bool fail(std::string text);

    std::shared_ptr<const std::vector<float>> deviations_;
    scan::DeviationStats stats_;
    std::string error_;
    // What the deviations were measured from. The mesh is held weakly: a freed mesh never
    // matches a later one at the same address.
    std::weak_ptr<const scan::Mesh> measuredMesh_;
    TopoDS_Shape measuredShape_;
    scan::RigidTransform measuredPlacement_{{0, 0, 0, 0, 0, 0, 0, 0, 0}, {0, 0, 0}};
    double measuredTolerance_ = -1.0;
};

}  // namespace cad
