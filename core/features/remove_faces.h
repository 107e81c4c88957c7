// Face names carried through a kernel operation's history onto a new shape, and the removal of
// faces from a body with the faces around them closing the gap.
#pragma once

#include <string>
#include <vector>

#include <BRepTools_History.hxx>
#include <TopoDS_Face.hxx>
#include <TopoDS_Shape.hxx>

#include "core/base/result.h"
#include "core/document/named_shape.h"

namespace cad::geometry {

/// `shape` with the face names of `old` carried over through `history` (may be null: then a face
/// keeps its name where `shape` holds the very same face). A face the history lists as removed
/// loses its name; a modified face gives its name to each image `shape` holds. Every face left
/// without a name is named `baseName`, and the names are completed with `reset` (using `memory`
/// when given). Kernel exceptions pass through to the caller.
NamedShape nameThroughHistory(const NamedShape& old, const TopoDS_Shape& shape,
                              const Handle(BRepTools_History) & history, const std::string& baseName,
                              NameMemory* memory = nullptr);

/// The body without `faces`, the faces around them grown or shrunk to close the gap. Surviving
/// faces keep their names; faces made anew are named `featureName` + ".healed".
Result<NamedShape> removeFaces(const NamedShape& body, const std::vector<TopoDS_Face>& faces,
                               const std::string& featureName, NameMemory* memory = nullptr);

}  // namespace cad::geometry
