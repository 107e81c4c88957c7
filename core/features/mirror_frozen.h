// Shapes that no profile makes: a named body mirrored across a plane, and a shape read from the
// kernel's B-rep text.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include <TopoDS_Shape.hxx>
#include <gp_Ax2.hxx>

#include "core/document/named_shape.h"
#include "core/document/result.h"

namespace cad::geometry {

/// The longest B-rep text read (256 MiB).
inline constexpr std::size_t kMaxBrepText = std::size_t{256} << 20;

/// A copy of `source` mirrored in the plane of `frame` (through its origin, square to its main
/// direction), each face named `featureName` + "." + its name in the source.
Result<NamedShape> mirrorShape(const NamedShape& source, const gp_Ax2& frame, const std::string& featureName,
                               NameMemory* memory = nullptr);

/// The shape a B-rep text holds. Any failure of the read is a message, never an exception:
/// texts longer than kMaxBrepText, texts whose table counts exceed what the text can hold, and
/// texts without a shape give "The frozen shape couldn't be read."; a read that throws gives
/// "The frozen shape couldn't be read: " and its text.
Result<TopoDS_Shape> readBrepText(std::string_view text);

}  // namespace cad::geometry
