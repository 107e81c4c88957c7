// Clearance offsets of combine tools with the kernel's offset algorithms.
#include "core/features/tool_clearance.h"

#include <cmath>

#include <BRepAdaptor_Curve.hxx>
#include <BRepAdaptor_Surface.hxx>
#include <BRepBuilderAPI_MakeSolid.hxx>
#include <BRepGProp.hxx>
#include <BRepOffsetAPI_MakeOffsetShape.hxx>
#include <BRepOffset_Analyse.hxx>
#include <BRepOffset_Interval.hxx>
#include <BRepOffset_MakeOffset.hxx>
#include <BRep_Tool.hxx>
#include <GProp_GProps.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_IndexedDataMapOfShapeListOfShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Solid.hxx>

#include "core/base/kernel_error.h"
#include "core/features/shape_info.h"

namespace cad::geometry {
namespace {

constexpr double kOffsetTolerance = 1e-4;
constexpr double kSameDistance = 1e-9;
constexpr double kSquareToAxis = 0.99;

/// The kernel's criterion of tangency in its offsets: four times the arc sine of the tolerance.
const double kTangencyAngle = 4.0 * std::asin(kOffsetTolerance);

/// Whether the kernel's offset can take the tool. An invalid tool is refused, and so is one where
/// two curved faces meet at a sharp edge that is not a circle: two holes that run into each
/// other, two pins joined side by side. There the kernel's offset runs for most of a minute and
/// then crashes or fails. Circles (a cylinder meeting a cone or a chamfer, a hole's rim) are fine.
bool offsetCanTake(const TopoDS_Shape& tool)
{
    if (!isValidShape(tool)) return false;
    const BRepOffset_Analyse analysis(tool, kTangencyAngle);
    TopTools_IndexedDataMapOfShapeListOfShape edgeFaces;
    TopExp::MapShapesAndUniqueAncestors(tool, TopAbs_EDGE, TopAbs_FACE, edgeFaces);
    for (int i = 1; i <= edgeFaces.Extent(); ++i) {
        const TopoDS_Edge& edge = TopoDS::Edge(edgeFaces.FindKey(i));
        const TopTools_ListOfShape& faces = edgeFaces(i);
        if (faces.Extent() != 2 || BRep_Tool::Degenerated(edge)) continue;
        bool curved = true;
        for (const TopoDS_Shape& face : faces) {
            curved = curved && BRepAdaptor_Surface(TopoDS::Face(face)).GetType() != GeomAbs_Plane;
        }
        if (!curved || BRepAdaptor_Curve(edge).GetType() == GeomAbs_Circle) continue;
        for (const BRepOffset_Interval& interval : analysis.Type(edge)) {
            if (interval.Type() == ChFiDS_Concave || interval.Type() == ChFiDS_Convex) return false;
        }
    }
    return true;
}

/// A shell made into a solid when the kernel can; any other shape as it is.
TopoDS_Shape solidOf(const TopoDS_Shape& shape)
{
    if (shape.ShapeType() != TopAbs_SHELL) return shape;
    BRepBuilderAPI_MakeSolid solid(TopoDS::Shell(shape));
    if (!solid.IsDone()) return shape;
    TopoDS_Shape made = solid.Solid();
    return made;
}

}  // namespace

Result<TopoDS_Shape> offsetTool(const TopoDS_Shape& tool, double distance)
{
    if (std::abs(distance) < kSameDistance) return tool;
    return guardKernel<TopoDS_Shape>("The clearance couldn't be added: ", [&]() -> Result<TopoDS_Shape> {
        if (!offsetCanTake(tool))
            return Error{"The geometry kernel couldn't grow the tool by the clearance."};
        BRepOffsetAPI_MakeOffsetShape offset;
        offset.PerformByJoin(tool, distance, kOffsetTolerance, BRepOffset_Skin, false, false,
                             GeomAbs_Intersection, false);
        if (!offset.IsDone() || offset.Shape().IsNull()) {
            return Error{"The geometry kernel couldn't grow the tool by the clearance."};
        }
        return solidOf(offset.Shape());
    });
}

Result<TopoDS_Shape> growTool(const TopoDS_Shape& tool, double radial, double axial, const gp_Dir& axis)
{
    if (std::abs(radial - axial) < kSameDistance) return offsetTool(tool, radial);
    return guardKernel<TopoDS_Shape>("The clearances couldn't be added: ", [&]() -> Result<TopoDS_Shape> {
        if (!offsetCanTake(tool))
            return Error{"The geometry kernel couldn't grow the tool by the clearances."};
        BRepOffset_MakeOffset offset;
        offset.Initialize(tool, radial, kOffsetTolerance, BRepOffset_Skin, false, false, GeomAbs_Intersection,
                          false, false);
        for (TopExp_Explorer it(tool, TopAbs_FACE); it.More(); it.Next()) {
            const TopoDS_Face& face = TopoDS::Face(it.Current());
            const BRepAdaptor_Surface surface(face);
            if (surface.GetType() == GeomAbs_Plane &&
                std::abs(surface.Plane().Axis().Direction().Dot(axis)) > kSquareToAxis) {
                offset.SetOffsetOnFace(face, axial);
            }
        }
        offset.MakeOffsetShape();
        if (!offset.IsDone() || offset.Shape().IsNull()) {
            return Error{"The geometry kernel couldn't grow the tool by the clearances."};
        }
        return solidOf(offset.Shape());
    });
}

std::optional<gp_Dir> mainAxisDirection(const TopoDS_Shape& shape)
{
    std::optional<gp_Dir> best;
    double bestArea = 0.0;
    for (TopExp_Explorer it(shape, TopAbs_FACE); it.More(); it.Next()) {
        const TopoDS_Face& face = TopoDS::Face(it.Current());
        const BRepAdaptor_Surface surface(face);
        const GeomAbs_SurfaceType type = surface.GetType();
        if (type != GeomAbs_Cylinder && type != GeomAbs_Cone) continue;
        GProp_GProps props;
        BRepGProp::SurfaceProperties(face, props);
        if (props.Mass() > bestArea) {
            bestArea = props.Mass();
            best = type == GeomAbs_Cylinder ? surface.Cylinder().Axis().Direction()
                                            : surface.Cone().Axis().Direction();
        }
    }
    return best;
}

}  // namespace cad::geometry
