// The record every model import and export passes around: a body on its way into or out of a
// model file, with its name and the colours the file gave it.
#pragma once

#include <string>
#include <vector>

#include <TopoDS_Shape.hxx>

class Quantity_Color;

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
    /// Colour text, empty when the body has none. Only import fills it.
    std::string colour;
    /// Faces whose colour differs from `colour`, in the order they were met. Only import fills it.
    std::vector<FaceColour> faceColours;
};

/// "#rrggbb" in lower case from the colour's sRGB components (each clamped to 0..1, times 255,
/// rounded half away from zero).
std::string colourText(const Quantity_Color& colour);

}  // namespace cad
