// The record every model import and export passes around: a body on its way into or out of a
// model file, with its name and the colours the file gave it.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <Quantity_Color.hxx>
#include <TopoDS_Shape.hxx>

namespace cad {

/// A face whose colour differs from its body's.
struct FaceColour {
    /// A face of the body's shape, placed as in the shape.
    TopoDS_Shape face;
    /// Colour text, "#rrggbb".
    std::string colour;
};

/// One body in a model file.
struct ExchangeBody {
    /// UTF-8 display name: on import the part name from the file (or the file's stem), on export
    /// the body's label, or its object name when the label is empty.
    std::string name;
    /// The shape placed in model coordinates, lengths in millimetres.
    TopoDS_Shape shape;
    /// Colour text, empty when the body has none: on import the file's, on export the body's look.
    std::string colour;
    /// Faces whose colour differs from `colour`, in the order they were met (on export, in the
    /// order of the body's face names).
    std::vector<FaceColour> faceColours;
};

}  // namespace cad
