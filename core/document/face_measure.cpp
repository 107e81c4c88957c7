// Area and centre of flat faces with straight edges, by the shoelace sum over the ends of each
// edge's line in the plane's own parameters.
#include "core/document/face_measure.h"

#include <array>
#include <cmath>

#include <BRep_CurveRepresentation.hxx>
#include <BRep_GCurve.hxx>
#include <BRep_ListIteratorOfListOfCurveRepresentation.hxx>
#include <BRep_TEdge.hxx>
#include <BRep_Tool.hxx>
#include <ElSLib.hxx>
#include <Geom2d_Line.hxx>
#include <Geom2d_TrimmedCurve.hxx>
#include <Geom_Line.hxx>
#include <Geom_Plane.hxx>
#include <Geom_TrimmedCurve.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Edge.hxx>
#include <gp_Pln.hxx>
#include <gp_Pnt2d.hxx>

namespace cad::geometry {
namespace {

using Ends = std::array<gp_Pnt2d, 2>;

/// Whether a placement moves without scaling or mirroring, so that plane parameters keep their
/// lengths.
bool isRigid(const TopLoc_Location& location)
{
    if (location.IsIdentity()) return true;
    const gp_Trsf trsf = location.Transformation();
    return !trsf.IsNegative() && std::abs(trsf.ScaleFactor() - 1.0) <= 1e-12;
}

bool isLine2d(const Handle(Geom2d_Curve) & curve)
{
    if (curve.IsNull()) return false;
    if (curve->IsKind(STANDARD_TYPE(Geom2d_Line))) return true;
    const Handle(Geom2d_TrimmedCurve) trimmed = Handle(Geom2d_TrimmedCurve)::DownCast(curve);
    return !trimmed.IsNull() && trimmed->BasisCurve()->IsKind(STANDARD_TYPE(Geom2d_Line));
}

bool isLine3d(const Handle(Geom_Curve) & curve)
{
    if (curve.IsNull()) return false;
    if (curve->IsKind(STANDARD_TYPE(Geom_Line))) return true;
    const Handle(Geom_TrimmedCurve) trimmed = Handle(Geom_TrimmedCurve)::DownCast(curve);
    return !trimmed.IsNull() && trimmed->BasisCurve()->IsKind(STANDARD_TYPE(Geom_Line));
}

/// The ends, in the plane's parameters, of the curve the face holds for `edge` on `surface`
/// (placed by `faceLocation`); nothing when it holds none, or one that is not a line.
std::optional<std::optional<Ends>> storedEnds(const TopoDS_Edge& edge, const Handle(Geom_Surface) & surface,
                                              const TopLoc_Location& faceLocation)
{
    const Handle(BRep_TEdge) tedge = Handle(BRep_TEdge)::DownCast(edge.TShape());
    if (tedge.IsNull()) return std::optional<Ends>();
    const TopLoc_Location location = faceLocation.Predivided(edge.Location());
    for (BRep_ListIteratorOfListOfCurveRepresentation it(tedge->Curves()); it.More(); it.Next()) {
        const Handle(BRep_CurveRepresentation)& representation = it.Value();
        if (!representation->IsCurveOnSurface(surface, location)) continue;
        // A closed edge (a seam) has two curves on one surface; a plane has no seams.
        if (representation->IsCurveOnClosedSurface()) return std::optional<Ends>();
        const Handle(BRep_GCurve) curve = Handle(BRep_GCurve)::DownCast(representation);
        const Handle(Geom2d_Curve)& pcurve = representation->PCurve();
        if (curve.IsNull() || !isLine2d(pcurve)) return std::optional<Ends>();
        double first = 0.0;
        double last = 0.0;
        curve->Range(first, last);
        return std::optional<Ends>(Ends{pcurve->Value(first), pcurve->Value(last)});
    }
    return std::nullopt;
}

/// The ends of `edge`'s own line laid onto `plane` (both in model coordinates), as the kernel
/// lays an edge onto a plane that holds no curve of it.
std::optional<Ends> projectedEnds(const TopoDS_Edge& edge, const gp_Pln& plane)
{
    TopLoc_Location location;
    double first = 0.0;
    double last = 0.0;
    const Handle(Geom_Curve) curve = BRep_Tool::Curve(edge, location, first, last);
    if (!isLine3d(curve) || !isRigid(location)) return std::nullopt;
    Ends ends;
    for (int i = 0; i < 2; ++i) {
        gp_Pnt point = curve->Value(i == 0 ? first : last);
        if (!location.IsIdentity()) point.Transform(location.Transformation());
        double u = 0.0;
        double v = 0.0;
        ElSLib::Parameters(plane, point, u, v);
        ends[static_cast<std::size_t>(i)] = gp_Pnt2d(u, v);
    }
    return ends;
}

}  // namespace

std::optional<FaceMeasure> polygonFaceMeasure(const TopoDS_Face& face)
{
    if (face.IsNull()) return std::nullopt;
    TopLoc_Location faceLocation;
    const Handle(Geom_Surface)& surface = BRep_Tool::Surface(face, faceLocation);
    const Handle(Geom_Plane) geomPlane = Handle(Geom_Plane)::DownCast(surface);
    if (geomPlane.IsNull() || !isRigid(faceLocation)) return std::nullopt;
    // A rigid placement keeps the plane's parameters: curves on the surface and the placed plane
    // share them.
    gp_Pln plane = geomPlane->Pln();
    if (!faceLocation.IsIdentity()) plane.Transform(faceLocation.Transformation());

    // The shoelace sums over the directed edges, each closed loop adding its signed area; corners
    // are taken from the first one so that the sums keep the face's own precision.
    bool started = false;
    gp_Pnt2d origin;
    double twiceArea = 0.0;
    double momentU = 0.0;
    double momentV = 0.0;
    for (TopExp_Explorer it(face, TopAbs_EDGE); it.More(); it.Next()) {
        const TopoDS_Edge& edge = TopoDS::Edge(it.Current());
        const TopAbs_Orientation orientation = edge.Orientation();
        if ((orientation != TopAbs_FORWARD && orientation != TopAbs_REVERSED) ||
            BRep_Tool::Degenerated(edge)) {
            return std::nullopt;
        }
        const std::optional<std::optional<Ends>> stored = storedEnds(edge, surface, faceLocation);
        const std::optional<Ends> ends = stored ? *stored : projectedEnds(edge, plane);
        if (!ends) return std::nullopt;
        gp_Pnt2d a = (*ends)[0];
        gp_Pnt2d b = (*ends)[1];
        if (orientation == TopAbs_REVERSED) std::swap(a, b);
        if (!started) {
            origin = a;
            started = true;
        }
        const double au = a.X() - origin.X();
        const double av = a.Y() - origin.Y();
        const double bu = b.X() - origin.X();
        const double bv = b.Y() - origin.Y();
        const double cross = au * bv - bu * av;
        twiceArea += cross;
        momentU += cross * (au + bu);
        momentV += cross * (av + bv);
    }
    if (!started || !std::isfinite(twiceArea) || std::abs(twiceArea) <= 1e-300) return std::nullopt;
    const double u = origin.X() + momentU / (3.0 * twiceArea);
    const double v = origin.Y() + momentV / (3.0 * twiceArea);
    return FaceMeasure{ElSLib::Value(u, v, plane), std::abs(twiceArea) / 2.0};
}

}  // namespace cad::geometry
