// Face names carried through a kernel operation: along the operation's history, then through the
// merging of faces that lie on one surface.
#pragma once

#include <vector>

#include <TopTools_MapOfShape.hxx>
#include <TopoDS_Shape.hxx>

#include "core/document/named_shape.h"

class BRepBuilderAPI_MakeShape;

namespace cad::geometry {

/// The records moved onto the operation's result: each modified face's images in the order the
/// kernel lists them, an unchanged face itself, nothing for a deleted face.
std::vector<NameHint> carryThrough(BRepBuilderAPI_MakeShape& operation, const std::vector<NameHint>& records);

/// The named faces of a named shape as records with an empty origin, in its name order.
std::vector<NameHint> faceRecords(const NamedShape& shape);

/// The edges between two faces of a periodic surface (a cylinder, a cone...) that run along the
/// closing direction and whose faces together go round more than once: the turns of a helical
/// strip, such as the crest of a thread. Merging across them would need a face wrapping round
/// its surface more than once, which the kernel's merging can't make (it never returns).
TopTools_MapOfShape edgesThatWouldWrap(const TopoDS_Shape& shape);

/// Whether merging could change the shape, erring towards yes: two faces that share an edge and
/// may lie on one surface (the same surface, two parallel planes, two cylinders, cones, spheres or
/// tori, or any other kind of surface), two edges that alone meet at a vertex and bound the same
/// faces, or an internal or external edge in a face. No for faces that meet only faces of
/// another elementary kind or planes across an angle, such as a plate with holes.
bool mayMergeSameDomain(const TopoDS_Shape& shape);

/// `shape` with the faces that lie on one surface merged (and the edges between them), each record
/// not removed by the merge added to `names` on its merged image (or itself when unchanged). Faces
/// are not merged across edgesThatWouldWrap. A shape that mayMergeSameDomain rules out comes back
/// as it is, without the kernel's merge.
TopoDS_Shape mergeSameDomain(const TopoDS_Shape& shape, const std::vector<NameHint>& records,
                             ElementNames& names);

/// The one solid of the shape alone when it holds exactly one (dropping a wrapping compound and
/// stray faces), else the shape itself; `solids` is set to the count.
TopoDS_Shape singleSolidOrWhole(const TopoDS_Shape& shape, int& solids);

}  // namespace cad::geometry
