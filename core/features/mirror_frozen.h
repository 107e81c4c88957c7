// Shapes that no profile makes: a named body mirrored across a plane (stored shapes are read by
// core/features/brep_text.h).
#pragma once

#include <string>

#include <TopoDS_Shape.hxx>
#include <gp_Ax2.hxx>

#include "core/base/result.h"
#include "core/document/named_shape.h"

namespace cad::geometry {

/// A copy of `source` mirrored in the plane of `frame` (through its origin, square to its main
/// direction), each face named `featureName` + "." + its name in the source.
Result<NamedShape> mirrorShape(const NamedShape& source, const gp_Ax2& frame, const std::string& featureName,
                               NameMemory* memory = nullptr);

}  // namespace cad::geometry
