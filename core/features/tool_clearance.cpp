// Clearance offsets of combine tools with the kernel's offset algorithms.
#include "core/features/tool_clearance.h"

#include <cmath>

#include <BRepAdaptor_Surface.hxx>
#include <BRepBuilderAPI_MakeSolid.hxx>
#include <BRepGProp.hxx>
#include <BRepOffsetAPI_MakeOffsetShape.hxx>
#include <BRepOffset_MakeOffset.hxx>
#include <GProp_GProps.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Solid.hxx>

#include "core/features/kernel_error.h"

namespace cad::geometry {
namespace {

constexpr double kOffsetTolerance = 1e-4;
constexpr double kSameDistance = 1e-9;
constexpr double kSquareToAxis = 0.99;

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
