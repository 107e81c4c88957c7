// Bounding boxes, element kinds, body summaries and the validity test of kernel shapes.
#include "core/features/shape_info.h"

#include <atomic>

#include <BRepAdaptor_Curve.hxx>
#include <BRepAdaptor_Surface.hxx>
#include <BRepBndLib.hxx>
#include <BRepGProp.hxx>
#include <BRep_Tool.hxx>
#include <Bnd_Box.hxx>
#include <GProp_GProps.hxx>
#include <TopExp.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopoDS.hxx>

#include "core/base/kernel_error.h"
#include "core/features/validity_check.h"

namespace cad::geometry {

const char* surfaceTypeName(GeomAbs_SurfaceType type)
{
    switch (type) {
        case GeomAbs_Plane:
            return "Plane";
        case GeomAbs_Cylinder:
            return "Cylinder";
        case GeomAbs_Cone:
            return "Cone";
        case GeomAbs_Sphere:
            return "Sphere";
        case GeomAbs_Torus:
            return "Torus";
        case GeomAbs_BezierSurface:
            return "Bezier surface";
        case GeomAbs_BSplineSurface:
            return "B-spline surface";
        case GeomAbs_SurfaceOfRevolution:
            return "Surface of revolution";
        case GeomAbs_SurfaceOfExtrusion:
            return "Surface of extrusion";
        case GeomAbs_OffsetSurface:
            return "Offset surface";
        default:
            return "Surface";
    }
}

const char* curveTypeName(GeomAbs_CurveType type)
{
    switch (type) {
        case GeomAbs_Line:
            return "Line";
        case GeomAbs_Circle:
            return "Circle";
        case GeomAbs_Ellipse:
            return "Ellipse";
        case GeomAbs_Hyperbola:
            return "Hyperbola";
        case GeomAbs_Parabola:
            return "Parabola";
        case GeomAbs_BezierCurve:
            return "Bezier curve";
        case GeomAbs_BSplineCurve:
            return "B-spline curve";
        case GeomAbs_OffsetCurve:
            return "Offset curve";
        default:
            return "Curve";
    }
}

BoundingBox boundingBox(const TopoDS_Shape& shape)
{
    BoundingBox result;
    if (shape.IsNull()) return result;
    return withKernelGuard(
        [&] {
            Bnd_Box box;
            BRepBndLib::AddOptimal(shape, box, Standard_False, Standard_False);
            if (box.IsVoid()) return result;
            box.Get(result.xmin, result.ymin, result.zmin, result.xmax, result.ymax, result.zmax);
            result.empty = false;
            return result;
        },
        [](const std::string&) { return BoundingBox{}; });
}

ShapeKindInfo shapeKind(const TopoDS_Shape& shape)
{
    ShapeKindInfo info;
    if (shape.IsNull()) return info;
    // An element the kernel cannot measure keeps what was found before.
    withKernelGuard(
        [&] {
            switch (shape.ShapeType()) {
                case TopAbs_FACE: {
                    info.kind = "Face";
                    info.geometry =
                        surfaceTypeName(BRepAdaptor_Surface(TopoDS::Face(shape), Standard_True).GetType());
                    GProp_GProps props;
                    BRepGProp::SurfaceProperties(shape, props, Standard_False, Standard_False);
                    info.measure = props.Mass();
                    break;
                }
                case TopAbs_EDGE: {
                    info.kind = "Edge";
                    info.geometry = curveTypeName(BRepAdaptor_Curve(TopoDS::Edge(shape)).GetType());
                    GProp_GProps props;
                    BRepGProp::LinearProperties(shape, props, Standard_False, Standard_False);
                    info.measure = props.Mass();
                    break;
                }
                case TopAbs_VERTEX:
                    info.kind = "Vertex";
                    info.point = BRep_Tool::Pnt(TopoDS::Vertex(shape));
                    break;
                default:
                    info.kind = "Shape";
                    break;
            }
        },
        [](const std::string&) {});
    return info;
}

ShapeSummary shapeSummary(const TopoDS_Shape& shape)
{
    ShapeSummary summary;
    if (shape.IsNull()) return summary;
    // Sizes the kernel cannot compute stay 0; the box and counts are still given.
    withKernelGuard(
        [&] {
            GProp_GProps volume;
            BRepGProp::VolumeProperties(shape, volume, Standard_False, Standard_False, Standard_False);
            summary.volume = volume.Mass();
            GProp_GProps area;
            BRepGProp::SurfaceProperties(shape, area, Standard_False, Standard_False);
            summary.area = area.Mass();
        },
        [](const std::string&) {});
    summary.box = boundingBox(shape);
    summary.solids = countSubShapes(shape, TopAbs_SOLID);
    summary.faces = countSubShapes(shape, TopAbs_FACE);
    summary.edges = countSubShapes(shape, TopAbs_EDGE);
    summary.vertices = countSubShapes(shape, TopAbs_VERTEX);
    return summary;
}

namespace {
std::atomic<bool> parallelKernel{true};
}  // namespace

void setKernelParallel(bool parallel)
{
    parallelKernel = parallel;
}

bool kernelParallel()
{
    return parallelKernel;
}

bool isValidShape(const TopoDS_Shape& shape)
{
    const Handle(Deadline) deadline = new Deadline(kKernelStepLimit);
    return checkValidity(shape, *deadline) == Validity::Valid;
}

std::int32_t countSubShapes(const TopoDS_Shape& shape, TopAbs_ShapeEnum type)
{
    if (shape.IsNull()) return 0;
    TopTools_IndexedMapOfShape map;
    TopExp::MapShapes(shape, type, map);
    return map.Extent();
}

}  // namespace cad::geometry
