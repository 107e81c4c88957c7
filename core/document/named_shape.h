// Named shapes: a kernel shape with persistent names for its faces, edges and vertices, so a
// name stored in a later feature finds the same element again after any rebuild.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include <TopAbs_ShapeEnum.hxx>
#include <TopoDS_Shape.hxx>

namespace cad::geometry {

/// A name a builder attached to a face it made, with an optional tie-break key.
struct NameHint {
    TopoDS_Shape shape;
    std::string name;
    std::string origin;
};

/// One face, edge or vertex of a named shape and its name.
struct ElementName {
    TopoDS_Shape shape;
    std::string name;
};

/// The names part of a NamedShape.
struct ElementNames {
    /// Names builders attached since the last reset; emptied by reset.
    std::vector<NameHint> hints;
    /// All faces, then all edges, then all vertices, each in the kernel's map order.
    std::vector<ElementName> entries;

    /// Appends a hint; nothing is checked until reset.
    void addName(const TopoDS_Shape& shape, const std::string& name, const std::string& origin);
    /// Recomputes `entries` for `shape` from the hints, and empties the hints. Names are unique
    /// within each kind; elements sharing a name text are ordered by key, centre rounded to
    /// 0.0001 mm, area (faces), then map order, so equal constructions and copies get equal names.
    /// Kernel exceptions pass through to the caller.
    void reset(const TopoDS_Shape& shape);
    /// The element with that name (tried as given, then normalised), or a null shape.
    TopoDS_Shape element(const std::string& name) const;
    /// The name of the entry holding the same sub-shape, or an empty text.
    std::string nameOf(const TopoDS_Shape& shape) const;
    /// (name, sub-shape) pairs of one kind (TopAbs_FACE, TopAbs_EDGE or TopAbs_VERTEX), in entry order.
    std::vector<std::pair<std::string, TopoDS_Shape>> ofKind(TopAbs_ShapeEnum kind) const;
};

/// A kernel shape (possibly null: an empty body) with the names of its elements.
struct NamedShape {
    TopoDS_Shape shape;
    ElementNames names;
};

/// The canonical form of an edge or vertex name ("Edge(B,A)" -> "Edge(A, B)"); other text unchanged.
std::string normalizeElementName(const std::string& name);

/// Names for a shape that no feature built: prefix + ".top", ".bottom", ".front", ".back",
/// ".left", ".right" for axis-aligned planar faces, prefix + ".face" for the others.
ElementNames nameFacesBySide(const std::string& prefix, const TopoDS_Shape& shape);

}  // namespace cad::geometry
