// extract_scan: one surface of a scan fitted as a plane, cylinder, cone or sphere, kept as a
// fitted-primitive object that follows the scan.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "core/base/result.h"
#include "core/commands/command_record.h"
#include "core/document/document_object.h"
#include "core/scan/mesh.h"

namespace cad {

class Document;

namespace scan {

/// The triangle whose centroid is nearest to `point` (the lowest index among equals); nothing for
/// a mesh without triangles.
std::optional<std::uint32_t> nearestTriangle(const Mesh& mesh, const Vec3& point);

}  // namespace scan

/// Gathers the triangles the record points at (a `region`, a `triangle`, a list of `triangles`
/// or a `point` in the model, grown while the surface stays within `tolerance` and `angle`), fits
/// `kind` to them and makes the fitted-primitive object in the scan's own coordinates. Writes the
/// scan's exact name, the chosen name and, for a point, the found `triangle` into the record.
/// Growing from many seeds stops with a message past the kernel step limit.
Result<std::unique_ptr<DocumentObject>> extractScan(Document& document, CommandRecord& record, std::string& message);

}  // namespace cad
