// The scan file parsers before their final step: meshes as the file holds them, triangle meshes
// not yet welded (every STL facet still has three corners of its own). The readers of
// mesh_readers.h weld their results; readMeshData drops the file's bytes in between.
#pragma once

#include <cstddef>
#include <string_view>

#include "core/base/result.h"
#include "core/exchange/stl_records.h"
#include "core/scan/mesh.h"

namespace cad::scan {

/// The message for a coordinate that is infinite, not a number, or beyond single precision.
inline constexpr const char* kNotANumberMessage = "The scan has a point that isn't a number.";

/// The most triangles and points a scan file may give (as read, before welding): what a 1 GB
/// binary STL holds. A text line of a few bytes can ask for a triangle of twelve, so the parsers
/// stop there rather than let a file grow many times its size in memory.
inline constexpr std::size_t kMaxScanTriangles = 20'000'000;
inline constexpr std::size_t kMaxScanPoints = 60'000'000;
inline constexpr const char* kTooLargeMessage =
    "The scan has more than 20,000,000 triangles or 60,000,000 points; reduce it before importing it.";

/// Whether one more triangle and one more point still fit within the limits above.
inline bool roomForMore(const Mesh& mesh)
{
    return mesh.triangles.size() < kMaxScanTriangles && mesh.vertices.size() < kMaxScanPoints;
}

Result<Mesh> parseStl(std::string_view contents);
/// Appends the facets of binary STL records (50 bytes each; a part record at the end is left out)
/// to `mesh`, three new corners a facet: what parseStl does after the header, for readers that
/// take the records from the file a piece at a time.
Result<void> appendStlFacets(std::string_view records, Mesh& mesh);
Result<Mesh> parseObj(std::string_view contents);
Result<Mesh> parsePly(std::string_view contents);

/// Whether the double values of a point stay finite when stored in single precision.
bool isStorablePoint(const double* xyz);

}  // namespace cad::scan
