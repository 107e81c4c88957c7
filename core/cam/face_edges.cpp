// Which edges of a picked flat face the material falls away beyond.
#include "core/cam/face_edges.h"

#include <BRepAdaptor_Curve.hxx>
#include <BRepAdaptor_Surface.hxx>
#include <BRepClass3d_SolidClassifier.hxx>
#include <BRepClass_FaceClassifier.hxx>
#include <BRepTools_WireExplorer.hxx>
#include <TopoDS_Edge.hxx>
#include <gp_Vec.hxx>

#include "core/cam/selection.h"

namespace cad::cam {
namespace {

/// How far beyond an edge the body is looked at, mm.
constexpr double kBeyond = 0.01;
/// The classifiers' tolerance, mm.
constexpr double kClassifierTolerance = 1e-7;

/// Whether the body's material falls away beyond the edge's middle, on the side away from the face.
bool fallsAwayBeyond(const TopoDS_Edge& edge, const TopoDS_Face& face, const gp_Dir& normal,
                     BRepClass3d_SolidClassifier& body)
{
    const BRepAdaptor_Curve curve(edge);
    gp_Pnt middle;
    gp_Vec tangent;
    curve.D1((curve.FirstParameter() + curve.LastParameter()) / 2.0, middle, tangent);
    const gp_Vec across = tangent.Crossed(gp_Vec(normal));
    if (across.Magnitude() < 1e-12) {
        return true;
    }
    const gp_Vec step = across.Normalized() * kBeyond;
    const gp_Pnt one = middle.Translated(step);
    const gp_Pnt other = middle.Translated(-step);
    const bool oneOnFace = BRepClass_FaceClassifier(face, one, kClassifierTolerance).State() == TopAbs_IN;
    const bool otherOnFace = BRepClass_FaceClassifier(face, other, kClassifierTolerance).State() == TopAbs_IN;
    if (oneOnFace == otherOnFace) {
        return true;
    }
    body.Perform(oneOnFace ? other : one, kClassifierTolerance);
    return body.State() == TopAbs_OUT;
}

}  // namespace

std::vector<FaceEdge> faceEdges(const TopoDS_Wire& wire, const TopoDS_Face& face, const TopoDS_Shape& body,
                                const SetupOutput& setup)
{
    std::vector<FaceEdge> out;
    const BRepAdaptor_Surface surface(face);
    if (surface.GetType() != GeomAbs_Plane) {
        return out;
    }
    const gp_Dir normal = surface.Plane().Axis().Direction();
    BRepClass3d_SolidClassifier classifier(body);
    for (BRepTools_WireExplorer it(wire, face); it.More(); it.Next()) {
        const std::vector<gp_Pnt> points = edgePoints(it.Current());
        if (points.size() < 2) {
            continue;
        }
        FaceEdge edge;
        for (const gp_Pnt& point : points) {
            const Point3 work = modelToWorkPoint(setup, point);
            edge.points.push_back({work.x, work.y});
        }
        edge.fallsAway = fallsAwayBeyond(it.Current(), face, normal, classifier);
        out.push_back(std::move(edge));
    }
    return out;
}

}  // namespace cad::cam
