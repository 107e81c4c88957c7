// The history of a picked face, edge or vertex: the steps that made it and the features that
// later changed it, read from its persistent name and the states the last rebuild recorded.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include <TopoDS_Shape.hxx>

namespace cad {

class Document;
class GeometryObject;

/// Names of history steps, each once, in document order.
struct ElementHistory {
    /// The steps that made the element's faces, each preceded by the sketches it read.
    std::vector<std::string> creators;
    /// The active features of the body, not among the creators, that changed one of its faces.
    std::vector<std::string> modifiers;
};

/// The history steps an element name stands on ("Edge(Extrude1.end, Fillet1.round(...))" stands
/// on Extrude1 and Fillet1): the text before the first "." of each face name it is made of, cut
/// before any "[", each once, in order. A plain object name stands on itself.
std::vector<std::string> stepsOfElement(std::string_view elementName);

/// The history of `element`, a sub-shape of the body's current state; both lists are empty when
/// it is not one. Features without a recorded state are never listed as modifiers.
ElementHistory elementHistory(const Document& document, const GeometryObject& body,
                              const TopoDS_Shape& element);

}  // namespace cad
