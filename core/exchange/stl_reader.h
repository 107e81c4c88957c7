// Reading an STL model as one body: the triangle count checked in one pass over the file before
// anything is built, the kernel's STL reader, and meshToSolid.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "core/base/result.h"
#include "core/base/units.h"
#include "core/exchange/exchange_body.h"
#include "core/features/deadline.h"

namespace cad {

/// The most triangles the model import makes into a solid.
inline constexpr std::int64_t kMaxImportTriangles = 150000;

/// What one pass over an STL file finds, by the rules of the kernel's STL reader.
struct StlTriangleCount {
    /// The triangles the kernel's reader keeps: every complete record except those with two
    /// corners at the same point (as 32-bit floats).
    std::int64_t triangles = 0;
    /// False when the file cannot be opened or read, holds a line longer than 64 KiB, or a binary
    /// part declares more triangles than the bytes after it hold (the kernel's reader would size
    /// its tables by that number).
    bool readable = false;
};

/// Counts the triangles of the STL file at `path` (UTF-8) without building anything: binary or
/// ASCII as the kernel tells them apart, each part of a file made of several, read once in blocks.
StlTriangleCount countStlTriangles(const std::string& path);

/// The STL file at `path` (UTF-8) as one body named after the file's stem: its numbers are in
/// `unit` and are scaled to millimetres; the triangles go through meshToSolid with a tolerance of
/// 0.0001 of the unit. Fails "No file at <path>.", "Couldn't read <path> as STL.", "<path> has <n>
/// triangles; up to <max> can be made into a solid. Reduce the mesh first." (decided before
/// anything is built), or "<path>: " and meshToSolid's message.
Result<std::vector<ExchangeBody>> readStlFile(const std::string& path, units::Length unit,
                                              std::int64_t maxTriangles,
                                              std::chrono::nanoseconds limit = geometry::kKernelStepLimit);

}  // namespace cad
