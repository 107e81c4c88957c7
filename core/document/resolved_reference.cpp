// What a kernel shape carries as a reference (plane, axis, point, radius by its surface or curve
// type), and resolved values moved by a placement.
#include <BRepAdaptor_Curve.hxx>
#include <BRepAdaptor_Surface.hxx>
#include <BRepBuilderAPI_Transform.hxx>
#include <BRepGProp.hxx>
#include <BRep_Tool.hxx>
#include <GProp_GProps.hxx>
#include <Precision.hxx>
#include <TopoDS.hxx>
#include <gp_Circ.hxx>
#include <gp_Cone.hxx>
#include <gp_Cylinder.hxx>
#include <gp_Elips.hxx>
#include <gp_Pln.hxx>
#include <gp_Sphere.hxx>
#include <gp_Torus.hxx>

#include "core/document/face_normal.h"
#include "core/document/reference_resolution.h"
#include "core/document/references.h"

namespace cad {

namespace {

/// Straight edges whose ends are closer than this (millimetres) have no direction.
constexpr double kDegenerateLength = 1e-9;

gp_Pnt surfaceCentre(const TopoDS_Face& face)
{
    GProp_GProps props;
    BRepGProp::SurfaceProperties(face, props);
    return props.CentreOfMass();
}

void describeFace(const TopoDS_Face& face, ResolvedReference& out)
{
    out.kind = ReferenceKind::Face;
    const BRepAdaptor_Surface surface(face, Standard_True);
    switch (surface.GetType()) {
        case GeomAbs_Plane: {
            const std::optional<gp_Ax3> frame = geometry::planarFaceFrame(face);
            if (!frame) break;
            const gp_Pnt centre = surfaceCentre(face);
            out.plane = gp_Ax3(centre, frame->Direction(), frame->XDirection());
            out.point = centre;
            break;
        }
        case GeomAbs_Cylinder:
            out.axis = surface.Cylinder().Axis();
            out.point = surfaceCentre(face);
            out.radius = surface.Cylinder().Radius();
            break;
        case GeomAbs_Cone:
            out.axis = surface.Cone().Axis();
            out.point = surfaceCentre(face);
            break;
        case GeomAbs_Sphere:
            out.point = surface.Sphere().Location();
            out.radius = surface.Sphere().Radius();
            break;
        case GeomAbs_Torus:
            out.axis = surface.Torus().Axis();
            out.point = surfaceCentre(face);
            break;
        default:
            out.point = surfaceCentre(face);
            break;
    }
}

void describeEdge(const TopoDS_Edge& edge, ResolvedReference& out)
{
    out.kind = ReferenceKind::Edge;
    if (BRep_Tool::Degenerated(edge)) {
        return;
    }
    const BRepAdaptor_Curve curve(edge);
    switch (curve.GetType()) {
        case GeomAbs_Line: {
            const double first = curve.FirstParameter();
            const double last = curve.LastParameter();
            if (Precision::IsInfinite(first) || Precision::IsInfinite(last)) {
                break;
            }
            const gp_Pnt start = curve.Value(first);
            const gp_Pnt end = curve.Value(last);
            out.point = gp_Pnt((start.XYZ() + end.XYZ()) / 2.0);
            if (start.Distance(end) > kDegenerateLength) {
                out.axis = gp_Ax1(start, gp_Dir(gp_Vec(start, end)));
            }
            break;
        }
        case GeomAbs_Circle: {
            const gp_Circ circle = curve.Circle();
            out.plane = gp_Ax3(circle.Position());
            out.axis = circle.Axis();
            out.point = circle.Location();
            out.radius = circle.Radius();
            break;
        }
        case GeomAbs_Ellipse:
            out.axis = curve.Ellipse().Axis();
            out.point = curve.Ellipse().Location();
            break;
        default:
            break;
    }
}

}  // namespace

bool& describesShapes()
{
    thread_local bool describes = true;
    return describes;
}

ResolvedReference::ResolvedReference(const TopoDS_Shape& shape) : kind(ReferenceKind::Body), shape(shape)
{
    if (shape.IsNull()) {
        return;
    }
    if (!describesShapes()) {
        if (shape.ShapeType() == TopAbs_FACE) {
            kind = ReferenceKind::Face;
        } else if (shape.ShapeType() == TopAbs_EDGE) {
            kind = ReferenceKind::Edge;
        } else if (shape.ShapeType() == TopAbs_VERTEX) {
            kind = ReferenceKind::Vertex;
        }
        return;
    }
    switch (shape.ShapeType()) {
        case TopAbs_FACE:
            describeFace(TopoDS::Face(shape), *this);
            break;
        case TopAbs_EDGE:
            describeEdge(TopoDS::Edge(shape), *this);
            break;
        case TopAbs_VERTEX:
            kind = ReferenceKind::Vertex;
            point = BRep_Tool::Pnt(TopoDS::Vertex(shape));
            break;
        default:
            break;  // solids, shells, compounds and wires: the caller sets the kind
    }
}

ResolvedReference ResolvedReference::transformed(const gp_Trsf& placement) const
{
    ResolvedReference out = *this;
    if (!shape.IsNull()) {
        out.shape = BRepBuilderAPI_Transform(shape, placement, Standard_True).Shape();
    }
    if (plane) {
        out.plane = plane->Transformed(placement);
    }
    if (axis) {
        out.axis = axis->Transformed(placement);
    }
    if (point) {
        out.point = point->Transformed(placement);
    }
    return out;
}

}  // namespace cad
