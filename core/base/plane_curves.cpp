// Keeping the 2D curves of made edges on planes, and lending them to the edges for one kernel run.
#include "core/base/plane_curves.h"

#include <string>

#include <BRep_Builder.hxx>
#include <BRep_ListIteratorOfListOfCurveRepresentation.hxx>
#include <BRep_Tool.hxx>
#include <Geom_Plane.hxx>
#include <Geom_RectangularTrimmedSurface.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Edge.hxx>
#include <TopoDS_Face.hxx>

#include "core/base/deferred_checks.h"
#include "core/base/kernel_error.h"

namespace cad::geometry {
namespace {

thread_local PlaneCurves* tInnermostCurves = nullptr;

/// Whether the kernel works out curves on the surface itself: a plane, trimmed or not.
bool onPlane(const Handle(Geom_Surface) & surface)
{
    if (const Handle(Geom_RectangularTrimmedSurface) trimmed =
            Handle(Geom_RectangularTrimmedSurface)::DownCast(surface)) {
        return !Handle(Geom_Plane)::DownCast(trimmed->BasisSurface()).IsNull();
    }
    return !Handle(Geom_Plane)::DownCast(surface).IsNull();
}

/// Whether the edge holds a curve of its own on the surface at that place.
bool holdsCurveOn(const BRep_TEdge& edge, const Handle(Geom_Surface) & surface,
                  const TopLoc_Location& location)
{
    for (BRep_ListIteratorOfListOfCurveRepresentation it(edge.Curves()); it.More(); it.Next()) {
        if (it.Value()->IsCurveOnSurface(surface, location)) return true;
    }
    return false;
}

}  // namespace

PlaneCurves::PlaneCurves() : outer_(tInnermostCurves)
{
    tInnermostCurves = this;
}

PlaneCurves::~PlaneCurves()
{
    tInnermostCurves = outer_;
}

PlaneCurves* PlaneCurves::innermost()
{
    return tInnermostCurves;
}

void PlaneCurves::noteMade(const TopoDS_Shape& before, const TopoDS_Shape& result)
{
    std::unordered_set<const TopoDS_TShape*> earlier;
    for (TopExp_Explorer it(before, TopAbs_EDGE); it.More(); it.Next()) {
        earlier.insert(it.Current().TShape().get());
    }
    for (TopExp_Explorer it(result, TopAbs_EDGE); it.More(); it.Next()) {
        const Handle(TopoDS_TShape)& edge = it.Current().TShape();
        if (!earlier.contains(edge.get())) made_.try_emplace(edge.get(), Made{edge, {}});
    }
}

PlaneCurves::Loan::Loan() : scope_(PlaneCurves::innermost()) {}

PlaneCurves::Loan::~Loan()
{
    if (!lent_.empty()) giveBack(TopoDS_Shape());
}

void PlaneCurves::Loan::lend(const TopoDS_Shape& body)
{
    if (scope_ == nullptr || scope_->made_.empty() || body.IsNull()) return;
    // A check held for later may be reading these edges until its overlap ends.
    DeferredChecks::waitForRunningChecks();
    for (TopExp_Explorer faces(body, TopAbs_FACE); faces.More(); faces.Next()) {
        const TopoDS_Face& face = TopoDS::Face(faces.Current());
        TopLoc_Location facePlace;
        const Handle(Geom_Surface)& surface = BRep_Tool::Surface(face, facePlace);
        if (surface.IsNull() || !onPlane(surface)) continue;
        for (TopExp_Explorer edges(face, TopAbs_EDGE); edges.More(); edges.Next()) {
            const TopoDS_Edge& edge = TopoDS::Edge(edges.Current());
            const auto made = scope_->made_.find(edge.TShape().get());
            if (made == scope_->made_.end()) continue;
            // Where the kernel looks a curve up: the face's place as seen from the edge's.
            const TopLoc_Location place = facePlace.Predivided(edge.Location());
            Curve* known = nullptr;
            for (Curve& curve : made->second.curves) {
                if (curve.surface == surface && curve.location.IsEqual(place)) known = &curve;
            }
            if (known == nullptr) {
                // The curve as the kernel works it out when it needs one; none when the edge has
                // its own or the kernel fails to work it out (the run then meets that itself).
                const Handle(Geom2d_Curve) worked = withKernelGuard(
                    [&] {
                        Standard_Boolean stored = Standard_False;
                        double first = 0.0;
                        double last = 0.0;
                        const Handle(Geom2d_Curve) curve =
                            BRep_Tool::CurveOnSurface(edge, face, first, last, &stored);
                        return stored ? Handle(Geom2d_Curve)() : curve;
                    },
                    [](const std::string&) { return Handle(Geom2d_Curve)(); });
                made->second.curves.push_back({surface, place, worked});
                if (!worked.IsNull()) ++scope_->kept_;
                known = &made->second.curves.back();
            }
            const Handle(BRep_TEdge) tedge = Handle(BRep_TEdge)::DownCast(edge.TShape());
            if (known->curve.IsNull() || tedge.IsNull() || tedge->Locked() ||
                holdsCurveOn(*tedge, surface, place)) {
                continue;
            }
            // Stored as the kernel stores a curve it works out, with the edge's flags and
            // tolerance as they were.
            const bool modified = tedge->Modified();
            const bool checked = tedge->Checked();
            BRep_Builder().UpdateEdge(edge, known->curve, surface, facePlace, BRep_Tool::Tolerance(edge));
            tedge->Modified(modified);
            tedge->Checked(checked);
            lent_.push_back({tedge, tedge->Curves().Last(), modified, checked});
            curves_.insert(known->curve.get());
        }
    }
}

void PlaneCurves::Loan::giveBack(const TopoDS_Shape& result)
{
    if (lent_.empty()) return;
    DeferredChecks::waitForRunningChecks();
    for (const Lent& lent : lent_) {
        BRep_ListOfCurveRepresentation& representations = lent.edge->ChangeCurves();
        for (BRep_ListIteratorOfListOfCurveRepresentation it(representations); it.More(); it.Next()) {
            if (it.Value() == lent.representation) {
                representations.Remove(it);
                break;
            }
        }
        lent.edge->Modified(lent.modified);
        lent.edge->Checked(lent.checked);
    }
    lent_.clear();
    // A copy of a lent edge (a piece of one the run split) holds the curve too.
    std::unordered_set<const TopoDS_TShape*> seen;
    for (TopExp_Explorer it(result, TopAbs_EDGE); it.More(); it.Next()) {
        if (!seen.insert(it.Current().TShape().get()).second) continue;
        const Handle(BRep_TEdge) tedge = Handle(BRep_TEdge)::DownCast(it.Current().TShape());
        if (tedge.IsNull()) continue;
        BRep_ListOfCurveRepresentation& representations = tedge->ChangeCurves();
        for (BRep_ListIteratorOfListOfCurveRepresentation r(representations); r.More();) {
            const Handle(BRep_CurveRepresentation)& representation = r.Value();
            if (representation->IsCurveOnSurface() && curves_.contains(representation->PCurve().get())) {
                representations.Remove(r);
            } else {
                r.Next();
            }
        }
    }
    curves_.clear();
}

}  // namespace cad::geometry
