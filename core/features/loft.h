// Lofting a solid through a series of sections (faces, and a point at either end), with the holes
// carried through when every section has as many, and faces named after the feature and the first
// section's curves.
#pragma once

#include <string>
#include <vector>

#include <TopoDS_Face.hxx>
#include <TopoDS_Shape.hxx>

#include "core/base/result.h"
#include "core/document/named_shape.h"
#include "core/features/profile_regions.h"

namespace cad::geometry {

/// The kernel's tolerance for lofting, millimetres.
inline constexpr double kLoftPrecision = 1e-6;

/// One section of a loft: a face, or a point (a vertex) at either end.
struct LoftSection {
    /// Null when the section is a point.
    TopoDS_Face face;
    /// A vertex; null when the section is a face.
    TopoDS_Shape point;
    /// The curve names of a sketch region's edges; empty for a face of a body and for a point.
    std::vector<NamedEdge> curves;
};

/// The solid through the sections in order, ruled (straight between neighbours) or smooth. The
/// outer wires are lofted; when every section has the same number of holes (paired by their order
/// in each face) each run of holes is lofted too and cut out. Faces are named feature + ".start"
/// and ".end" (when the kernel gives them) and, for the edges of the first section,
/// ".side.<curve>" (outer wire) and ".inner.<curve>" (holes), without the curve part for an edge
/// without a name. Points may only be first or last; a result the kernel's check rejects fails
/// with "The loft doesn't make a valid solid.". Names follow the earlier builds' through
/// `memories` ("profile" for the outer loft, "hole<j>" for cutting out run j).
Result<NamedShape> loftSections(const std::vector<LoftSection>& sections, bool ruled,
                                const std::string& featureName, const NameMemorySource& memories = {});

}  // namespace cad::geometry
