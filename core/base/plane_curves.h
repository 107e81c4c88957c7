// The 2D curves of edges on planar faces, worked out once per rebuild: a boolean on a body lends
// the edges that earlier booleans made the curves it would otherwise work out again at every step,
// and takes them back as soon as the kernel is done.
#pragma once

#include <cstddef>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include <BRep_CurveRepresentation.hxx>
#include <BRep_TEdge.hxx>
#include <Geom2d_Curve.hxx>
#include <Geom_Surface.hxx>
#include <TopLoc_Location.hxx>
#include <TopoDS_Shape.hxx>
#include <TopoDS_TShape.hxx>

namespace cad::geometry {

/// While one is open on a thread, the boolean step keeps what it learns about the edges its
/// results bring: the kernel stores no 2D curve for an edge on a plane (it works one out from the
/// 3D curve whenever it needs it), and in the mode that leaves its inputs untouched it works them
/// out again at each boolean, for every edge of every planar face it meets, a plate's holes at
/// every step of a history. A curve kept here is the one the kernel works out, and is lent to the
/// edge only for the kernel's run (Loan): no shape ever shows it outside a run.
class PlaneCurves {
public:
    PlaneCurves();
    ~PlaneCurves();
    PlaneCurves(const PlaneCurves&) = delete;
    PlaneCurves& operator=(const PlaneCurves&) = delete;

    /// The innermost one open on the calling thread, or null.
    static PlaneCurves* innermost();

    /// Notes the edges of `result` that are not edges of `before` (a boolean's input body) as made
    /// in this scope: only those are ever lent curves, so no shape from before the scope is touched.
    void noteMade(const TopoDS_Shape& before, const TopoDS_Shape& result);

    /// How many curves were worked out and kept so far.
    std::size_t curvesKept() const { return kept_; }

    /// The curves lent to the edges of one body for one kernel run. Lending and giving back write
    /// into edges that checks held for later may read: both wait until no such check runs (lend
    /// and give back between the runs' overlaps, never during one).
    class Loan {
    public:
        /// A loan from the calling thread's innermost scope; it lends nothing without one.
        Loan();
        /// Gives back whatever is still lent.
        ~Loan();
        Loan(const Loan&) = delete;
        Loan& operator=(const Loan&) = delete;

        /// Lends each made edge of `body` (noteMade) lying on a planar face of it the curve the
        /// kernel would work out there, unless the edge holds a curve on that plane already.
        void lend(const TopoDS_Shape& body);

        /// Takes the curves back from the edges they were lent to, each edge left exactly as it
        /// was, and from the copies of those edges the kernel put into `result` (may be null).
        void giveBack(const TopoDS_Shape& result);

    private:
        struct Lent {
            Handle(BRep_TEdge) edge;
            Handle(BRep_CurveRepresentation) representation;
            bool modified = false;
            bool checked = false;
        };
        PlaneCurves* scope_;
        std::vector<Lent> lent_;
        std::unordered_set<const Geom2d_Curve*> curves_;
    };

private:
    /// A curve of a made edge on one plane; null when the edge held its own curve there.
    struct Curve {
        Handle(Geom_Surface) surface;
        TopLoc_Location location;
        Handle(Geom2d_Curve) curve;
    };
    struct Made {
        Handle(TopoDS_TShape) edge;
        std::vector<Curve> curves;
    };

    std::unordered_map<const TopoDS_TShape*, Made> made_;
    std::size_t kept_ = 0;
    PlaneCurves* outer_ = nullptr;
};

}  // namespace cad::geometry
