// Document snapshots for command tests: the observable state of a document and of every object
// in it as JSON, so that a test can assert "failed, and nothing changed" and "undo gives back
// exactly the state before". Object kinds add their own state through describers.
#pragma once

#include <functional>

#include <gtest/gtest.h>

#include <TopoDS_Shape.hxx>
#include <gp_Ax3.hxx>
#include <gp_Trsf.hxx>

#include "core/base/json.h"
#include "core/document/document.h"
#include "core/document/named_shape.h"

namespace cad::test {

/// The state of a document at one moment.
struct DocumentSnapshot {
    /// Everything a command can change: settings, parameters, and each object in document order
    /// with its fields; shapes by their geometry (volume, area, element counts, placement and
    /// bounding box) and their named elements, each with its centre. The object id counter and
    /// the name counters only grow and are left out.
    Json state;
    /// The kernel identity of each shape the objects hold: equal only for the very same shapes.
    Json identity;

    bool operator==(const DocumentSnapshot&) const = default;
};

/// Where a describer writes one object's state and the identity of the shapes it holds.
struct ObjectDescription {
    Json& state;
    Json& identity;
};

/// Adds to the description of every object it knows; ignores the others.
using ObjectDescriber = std::function<void(const DocumentObject& object, ObjectDescription& out)>;

/// Registers a describer for the rest of the process, after the built-in ones (for object
/// classes that only a test defines). Register once, e.g. from a function-local static.
void addObjectDescriber(ObjectDescriber describer);

/// A describer for the objects of class T.
template <class T>
ObjectDescriber describerFor(std::function<void(const T&, ObjectDescription&)> describe)
{
    return [describe = std::move(describe)](const DocumentObject& object, ObjectDescription& out) {
        if (const auto* typed = dynamic_cast<const T*>(&object)) {
            describe(*typed, out);
        }
    };
}

DocumentSnapshot takeSnapshot(const Document& document);

/// Equal state; the kernel shapes may be new ones of the same geometry (a rebuilt body). Numbers
/// that are not whole compare within 1e-9 of their size, and never closer than 1e-9 of the model
/// size (the largest bounding-box coordinate, at least 1 mm): what recomputing leaves of rounding.
::testing::AssertionResult sameState(const DocumentSnapshot& expected, const DocumentSnapshot& actual);
/// Equal state and the very same kernel shapes: nothing was touched.
::testing::AssertionResult untouched(const DocumentSnapshot& expected, const DocumentSnapshot& actual);

// Building blocks for describers. Numbers are rounded so that recomputing the same geometry
// compares equal.

/// Volume (mm³), area (mm²), the numbers of solids, faces, edges and vertices, the placement
/// (the shape's own location: 12 numbers, row by row) and the bounding box ("box": lowest x, y,
/// z, then highest, mm, from the exact geometry); null for a null shape.
Json describeShape(const TopoDS_Shape& shape);
/// describeShape plus the element names in entry order, and the centre (mm) of each named face,
/// edge and vertex by name ("centres": "faces", "edges", "vertices"): a body moved or two names
/// swapped shows.
Json describeNamedShape(const geometry::NamedShape& shape);
/// The shape's kernel identity: its shared data, location and orientation.
Json shapeIdentity(const TopoDS_Shape& shape);
/// Origin, normal and X direction.
Json describeFrame(const gp_Ax3& frame);
/// The 12 numbers of the transformation matrix, row by row; rounded like `rounded` unless
/// `round` is false.
Json describeTrsf(const gp_Trsf& transformation, bool round = true);
/// `value` rounded to 1e-6.
double rounded(double value);

}  // namespace cad::test
