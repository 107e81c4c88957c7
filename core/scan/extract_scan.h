// extract_scan: one surface of a scan fitted as a plane, cylinder, cone or sphere, kept as a
// fitted-primitive object that follows the scan.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/base/result.h"
#include "core/commands/command_record.h"
#include "core/document/document_object.h"
#include "core/scan/mesh.h"

namespace cad {

namespace geometry {
class Deadline;
}

class Document;

namespace scan {

class Adjacency;
struct Segmentation;

/// The triangle whose centroid is nearest to `point` (the lowest index among equals); nothing for
/// a mesh without triangles.
std::optional<std::uint32_t> nearestTriangle(const Mesh& mesh, const Vec3& point);

/// The triangles extract_scan fits for `seeds` (at least one): a first seed inside a region of
/// `regions` (may be null) of the same kind takes that region whole, every other seed grows a
/// region of `kind` within `tolerance` mm and `angle` degrees; ascending, each once. The first
/// growth that fails gives its text; growing past `deadline` (when given) stops with a message.
Result<std::vector<std::uint32_t>> growExtractRegion(const Mesh& mesh, const Adjacency& adjacency,
                                                     const Segmentation* regions,
                                                     const std::vector<std::uint32_t>& seeds,
                                                     std::int32_t kind, double tolerance, double angle,
                                                     const geometry::Deadline* deadline = nullptr);

}  // namespace scan

/// Gathers the triangles the record points at (a `region`, a `triangle`, a list of `triangles`
/// or a `point` in the model, grown while the surface stays within `tolerance` and `angle`), fits
/// `kind` to them and makes the fitted-primitive object in the scan's own coordinates. Writes the
/// scan's exact name, the chosen name and, for a point, the found `triangle` into the record.
/// Growing from many seeds stops with a message past the kernel step limit.
Result<std::unique_ptr<DocumentObject>> extractScan(Document& document, CommandRecord& record,
                                                    std::string& message);

}  // namespace cad
