// Imported scans as document objects: the mesh or point cloud, the file it came from, its
// placement in the model and its regions, and the state a scan change replaces as a whole.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include <gp_Trsf.hxx>

#include "core/document/document_object.h"
#include "core/scan/mesh.h"
#include "core/scan/segmentation.h"

namespace cad {

namespace scan {

/// The decimal digits of `count` with "," before every group of three from the right
/// (1234567 -> "1,234,567").
std::string groupThousands(std::uint64_t count);
/// `value` in fixed notation with exactly `decimals` decimals, without the process locale
/// (3.14159 with 2 -> "3.14").
std::string formatFixed(double value, int decimals);
/// formatFixed followed by " mm" (0.0123 with 3 -> "0.012 mm").
std::string formatMm(double millimetres, int decimals);

}  // namespace scan

/// What a scan change replaces on a scan, all together. Meshes and segmentations are never
/// changed once made: a change points to new ones, so older states stay valid.
struct ScanState {
    /// In the scan's own coordinates; never null for a scan in a document.
    std::shared_ptr<const scan::Mesh> mesh;
    /// Null when the scan has no regions.
    std::shared_ptr<const scan::Segmentation> regions;
    /// Model point = rotation x scan point + translation (millimetres).
    scan::RigidTransform placement;
    /// Whether the regions colour the scan.
    bool showRegions = true;
};

/// An imported scan (kind word "Scan"): reference material, not a body.
class ScanObject : public DocumentObject {
public:
    /// A scan at the identity placement, without regions, regions shown. `source` is the file's
    /// name with extension, without folders.
    ScanObject(std::string name, std::shared_ptr<const scan::Mesh> mesh, std::string source);

    std::string_view typeName() const override { return "Scan"; }

    /// The mesh, or the point cloud when it has no triangles; null only for a scan without data.
    const std::shared_ptr<const scan::Mesh>& mesh() const { return mesh_; }
    void setMesh(std::shared_ptr<const scan::Mesh> mesh) { mesh_ = std::move(mesh); }
    /// The regions of scan_regions; null when there are none.
    const std::shared_ptr<const scan::Segmentation>& regions() const { return regions_; }
    void setSegmentation(std::shared_ptr<const scan::Segmentation> regions) { regions_ = std::move(regions); }
    /// The file the scan came from: its name with extension.
    const std::string& source() const { return source_; }

    /// The placement as a kernel transformation (rotation rows and translation).
    gp_Trsf placement() const;
    /// "empty", "<n> points" for a point cloud, else "<n> triangles", counts grouped by thousands.
    std::string summary() const;

    /// The mesh, regions, placement and colouring together.
    ScanState state() const { return {mesh_, regions_, transform, showRegions}; }
    /// Replaces all four with those of `state`.
    void setState(const ScanState& state);

    /// Model point = rotation x scan point + translation; the identity at creation.
    scan::RigidTransform transform;
    /// Whether the regions colour the scan; true at creation.
    bool showRegions = true;

private:
    std::shared_ptr<const scan::Mesh> mesh_;
    std::string source_;
    std::shared_ptr<const scan::Segmentation> regions_;
};

}  // namespace cad
