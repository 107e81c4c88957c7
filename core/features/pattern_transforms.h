// The geometry of patterns, free of documents and shared by sketch and feature patterns: the rigid
// motions that place the copies (in a row or grid, about an axis, along a path, and a mirror),
// transformed copies of named shapes, and the two ways copies meet a body (copies of tools, or
// copies of the whole body).
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <TopoDS_Shape.hxx>
#include <gp.hxx>
#include <gp_Ax1.hxx>
#include <gp_Ax2.hxx>
#include <gp_Dir.hxx>
#include <gp_Pnt.hxx>
#include <gp_Trsf.hxx>
#include <gp_Vec.hxx>

#include "core/base/result.h"
#include "core/document/named_shape.h"
#include "core/features/boolean_step.h"

namespace cad {

/// One tool of a feature pattern: the tool with its face names, and whether its copies are cut
/// from the body (else joined to it).
struct PatternTool {
    geometry::NamedShape shape;
    bool cut = false;
};

namespace geometry {

/// The transforms of a pattern, the first copy after the source first; entry k places the copy
/// numbered k + 2 (the source is number 1 and is never in the list).
using TransformList = std::vector<gp_Trsf>;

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

/// The reflection in the plane through the frame's location normal to its main direction.
gp_Trsf mirrorTransform(const gp_Ax2& frame);

/// A transformed copy of the shape; each named face's image takes the face's name followed by
/// `suffix` ("Extrude1.end" + "@Pattern1.2"); other elements get default names. Kernel exceptions
/// pass through to the caller. The memory, when given, records the copy's names.
NamedShape transformNamed(const NamedShape& source, const gp_Trsf& transform, const std::string& suffix,
                          NameMemory* memory = nullptr);

/// The body after a pattern's copies, and the copies it had to leave out.
struct RepeatedCopies {
    NamedShape shape;
    /// Numbers of the copies left out (2 is the first after the source), rising, each once.
    std::vector<std::int32_t> missing;
    /// Why the first copy left out could not be made.
    std::string reason;
};

/// One copy combined with the body so far (joined or cut), and why it failed.
using CombineStep = std::function<Combination(const NamedShape& body, const NamedShape& copy,
                                              CombineOperation code, NameMemory* memory)>;

/// "Copy 3 is missing: <reason>" or "Copies 3, 5 and 7 are missing: <reason>"; empty when no copy is.
std::string missingCopiesText(const RepeatedCopies& copies);

/// The body with the copies of each tool at each transform (suffix "@<name>.<k + 2>") joined or
/// cut in turn. When every tool cuts, all copies are made first and cut in one boolean (memory
/// step "copies"); only when the kernel can't make that cut are they cut one by one. A cut copy
/// the kernel cannot make is left out and listed; a cut that would remove the whole body, a run
/// past its time limit, and a joined copy that fails stop the pattern with their message. Copy
/// by copy the memories get one step per copy and tool ("copy<k + 2>.<tool>"). `combine`, when
/// given, makes every step copy by copy through it; it defaults to the boolean step with its time
/// limits.
Result<RepeatedCopies> repeatTools(const NamedShape& body, const std::vector<PatternTool>& tools,
                                   const TransformList& transforms, const std::string& name,
                                   const NameMemorySource& memories = {}, const CombineStep& combine = {});

/// The body joined with a copy of itself at each transform (copies are always made of the body
/// passed in, never of copies). The memories get one step per copy ("copy<k + 2>").
Result<NamedShape> repeatBody(const NamedShape& body, const TransformList& transforms,
                              const std::string& name, const NameMemorySource& memories = {});

}  // namespace geometry
}  // namespace cad
