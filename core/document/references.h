// Reference texts: how a command argument names geometry ("XY", "Body1/Extrude1.end",
// "Body1@Extrude2/Edge(...)", "Sketch1/Line3.start", "Component1:1/Body1"), the text operations on
// them, and their resolution against the document's current geometry.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <TopoDS_Shape.hxx>
#include <gp_Ax1.hxx>
#include <gp_Ax3.hxx>
#include <gp_Pnt.hxx>
#include <gp_Trsf.hxx>

#include "core/base/result.h"

namespace cad {

class Document;

/// What a reference is.
enum class ReferenceKind {
    Plane,  ///< origin planes, construction planes, fitted planes
    Axis,   ///< origin axes, fitted axes
    Point,  ///< the origin, sketch points, fitted points
    Face,
    Edge,
    Vertex,
    SketchCurve,  ///< one or more curves of a sketch
    Sketch,       ///< a whole sketch
    Body,         ///< a whole body or placed instance, and any solid, shell or compound solid
};

/// What a reference text resolves to: a kernel shape and the plane, axis, point and radius it
/// carries (world coordinates, millimetres). Computed on demand, never cached.
struct ResolvedReference {
    ResolvedReference() = default;
    /// The value of a kernel shape: a planar face carries its plane (origin at its centre of
    /// mass, normal out of the material), a cylinder its axis and radius, a circular edge its
    /// frame, axis, centre and radius, a straight edge its direction and midpoint, a vertex its
    /// point. Kernel exceptions pass through to the caller.
    explicit ResolvedReference(const TopoDS_Shape& shape);

    /// A copy moved by a rigid placement; the shape is copied by the kernel.
    ResolvedReference transformed(const gp_Trsf& placement) const;

    ReferenceKind kind = ReferenceKind::Point;
    /// Null for datum planes and axes, construction planes and fitted planes and axes.
    TopoDS_Shape shape;
    std::optional<gp_Ax3> plane;
    std::optional<gp_Ax1> axis;
    std::optional<gp_Pnt> point;
    /// Radius of a circle, cylinder, sphere or fitted primitive (millimetres); 0 when none.
    double radius = 0.0;
};

/// One reference cut into its parts: object [ "@" feature ] [ "/" element ], each trimmed.
struct ReferenceParts {
    std::string object;
    std::string feature;
    std::string element;
};

/// The text without leading and trailing white space (the C library's isspace set).
std::string_view trimReference(std::string_view text);

/// Whether the trimmed text is a datum word in any letter case: "XY", "XZ", "YZ" (also with
/// "Plane"), "X", "Y", "Z" (also with "Axis"), "Origin".
bool isDatumReference(std::string_view text);

/// Cuts the text at its first "/" (head, element) and the head at its first "@".
ReferenceParts splitReferenceParts(std::string_view text);

/// The most items a reference list may name once its repeats are folded.
inline constexpr std::size_t kMaxReferenceListItems = 10000;

/// The parts of `text` between the `separator`s that stand outside every parenthesis, untrimmed
/// and empty ones kept; the whole text when there is none.
std::vector<std::string_view> splitOutsideParentheses(std::string_view text, char separator);

/// The items of a ";"-separated list: separators inside parentheses do not count; items are
/// trimmed, empty ones dropped and repeats folded into their first place, so a list names each
/// reference once.
std::vector<std::string> splitReferences(std::string_view text);

/// Drops every item that equals an earlier one, keeping the order of first appearance.
void foldRepeats(std::vector<std::string>& items);

/// Success, or "<command>: '<argument>' names more than 10000 references." when the folded list
/// is longer than kMaxReferenceListItems.
Result<void> checkReferenceListSize(std::string_view command, std::string_view argument,
                                    const std::vector<std::string>& items);

/// The name of the object the text points into, as written: empty for a datum, else the trimmed
/// part before the first "/" and of that the trimmed part before the first "@".
std::string referencedObjectName(std::string_view text);

/// The distinct non-empty referencedObjectName of each text, in order of first appearance.
std::vector<std::string> referencedObjects(const std::vector<std::string>& texts);

/// The trimmed text with its object part replaced by the exact name of the object it finds
/// (by other letter case or by label), so stored references match names exactly. Datums and
/// texts that find nothing come back trimmed and otherwise unchanged.
std::string normalizeReference(const Document& document, std::string_view text);

/// normalizeReference for each item of a ";"-list; the text comes back unchanged when no item
/// changed, else the items joined by "; ".
std::string normalizeReferenceList(const Document& document, std::string_view text);

/// Rewrites the references every object stores (a sketch's support and its entities' sources, the
/// references of planes and sections, the ends of connections) to exact names; a project reader
/// calls it once all objects are in the document. Answers the number of objects changed; tells no
/// observer.
int normalizeStoredReferences(Document& document);

/// Resolves a reference text against the document's current geometry. While a body is being
/// rebuilt, its references see the state built so far. Never throws: kernel failures become
/// messages.
Result<ResolvedReference> resolveReference(const Document& document, std::string_view text);

/// resolveReference for a caller that reads the shape and its kind only: a face's or edge's
/// plane, axis, point and radius are not worked out (a face's centre of mass costs an integration
/// over it).
Result<ResolvedReference> resolveReferenceShape(const Document& document, std::string_view text);

/// The plane a reference gives to lay something on (a sketch, a picture): that of a datum or
/// construction plane, a flat face or a whole sketch. resolveReference's message, or "'<text>'
/// isn't a plane or a flat face." for any other reference (a circular edge's frame included).
Result<gp_Ax3> resolvePlaneReference(const Document& document, std::string_view text);

}  // namespace cad
