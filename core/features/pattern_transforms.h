// The rigid motions that place the copies of a pattern, one per copy besides the source: in a row
// or grid, about an axis, or along a path. Free of documents, shared by sketch and feature patterns.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include <TopoDS_Shape.hxx>
#include <gp.hxx>
#include <gp_Ax1.hxx>
#include <gp_Dir.hxx>
#include <gp_Pnt.hxx>
#include <gp_Trsf.hxx>
#include <gp_Vec.hxx>

#include "core/document/result.h"

namespace cad::geometry {

/// Translations of a row (along `direction`) or grid (rows along `secondDirection`): for row i
/// from 0 and column j from 0, skipping (0, 0), j x spacing x direction + i x spacing2 x
/// secondDirection, the first direction running fastest. Columns: max(count, 1); rows: count2
/// when a second direction is given and count2 > 1, else 1. Directions are unit vectors; spacings
/// in millimetres (negative: the other way). The list holds columns x rows - 1 entries: callers
/// bound the counts.
std::vector<gp_Trsf> rectangularTransforms(const gp_Vec& direction, std::int32_t count, double spacing,
                                           const std::optional<gp_Vec>& secondDirection, std::int32_t count2,
                                           double spacing2);

/// Rotations about `axis` (right-hand rule) by k x step for k = 1 .. count - 1; the step is
/// angle / count for a full turn (|angle| within 1e-9 of 360 degrees), else angle / (count - 1).
/// Empty for a count below 2.
std::vector<gp_Trsf> circularTransforms(const gp_Ax1& axis, std::int32_t count, double angle);

/// Motions that carry copies along the wire the path's edges join into, from the end nearer
/// `anchor`: copy k (1 .. count - 1) sits k x spacing (millimetres; 0 or less: the whole path shared
/// evenly) along the path. With `follow` a copy also turns by the rotation that takes the path's
/// direction at that end to its direction at the copy; where the two run exactly against each
/// other it turns half a turn about `normal` (when that is square to the path there). Fails with
/// the joining's messages, "The path has no length.", "The copies don't fit on the path at that
/// spacing." or "Couldn't place a copy along the path.". Empty for a count below 2.
Result<std::vector<gp_Trsf>> pathTransforms(const std::vector<TopoDS_Shape>& path, std::int32_t count,
                                            double spacing, bool follow, const gp_Pnt& anchor,
                                            const gp_Dir& normal = gp::DZ());

}  // namespace cad::geometry
