// Writing bodies as one STL file: the exact shapes meshed by the kernel's mesher, scaled into the
// chosen unit, and their triangles written by the program's one STL writer.
#pragma once

#include <chrono>
#include <string>
#include <vector>

#include <TopoDS_Shape.hxx>

#include "core/base/result.h"
#include "core/base/units.h"
#include "core/exchange/exchange_body.h"
#include "core/features/deadline.h"

namespace cad {

/// How bodies are meshed and written as STL.
struct StlExportOptions {
    /// Largest distance between the exact surface and its triangles, in millimetres.
    double deflection = 0.01;
    /// Largest angle between the normals of neighbouring triangles on a curved surface, radians.
    double angularDeflection = 0.35;
    /// Binary STL when true, ASCII STL when false.
    bool binary = true;
    /// The unit the file's numbers are written in.
    units::Length unit = units::Length::Millimeters;
};

/// The triangles of every meshed face of `shape` as the bytes of one STL file, empty when there
/// is none: each face's triangles placed by its location and turned over where the face is
/// reversed, a facet's normal the unit cross product of its first two sides (zero for a facet
/// without area). The binary header reads "STL Exported by OpenCASCADE [www.opencascade.com]",
/// as the files this program always wrote; an ASCII file starts "solid " and ends "endsolid".
std::string meshedShapeStlBytes(const TopoDS_Shape& shape, bool binary);

/// Meshes the bodies' shapes together (a copy, scaled by 1 / millimetres of `unit`, with a linear
/// deflection of the larger of the scaled deflection and 0.0001 in that unit) and writes the
/// triangles as one STL file at `path` (UTF-8), beside it first and moved over it once complete.
/// Names and colours are not written. Fails "Nothing to export.", "The shapes couldn't be
/// meshed.", "Couldn't write <path>." or, past the time limit, "Meshing the shapes took too long
/// (more than 30 s); give a larger deflection.".
Result<bool> writeStlFile(const std::vector<ExchangeBody>& bodies, const std::string& path,
                          const StlExportOptions& options,
                          std::chrono::nanoseconds limit = geometry::kKernelStepLimit);

}  // namespace cad
