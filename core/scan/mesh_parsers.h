// The scan file parsers before their final step: meshes as the file holds them, triangle meshes
// not yet welded (every STL facet still has three corners of its own). The readers of
// mesh_readers.h weld their results; readMeshData drops the file's bytes in between.
#pragma once

#include <string_view>

#include "core/base/result.h"
#include "core/scan/mesh.h"

namespace cad::scan {

/// The message for a coordinate that is infinite, not a number, or beyond single precision.
inline constexpr const char* kNotANumberMessage = "The scan has a point that isn't a number.";

Result<Mesh> parseStl(std::string_view contents);
Result<Mesh> parseObj(std::string_view contents);
Result<Mesh> parsePly(std::string_view contents);

/// Whether the double values of a point stay finite when stored in single precision.
bool isStorablePoint(const double* xyz);

}  // namespace cad::scan
