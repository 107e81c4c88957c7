// Selection geometry: an operation's picked references turned into what its strategy works on, in
// the setup's work coordinates: areas to clear, outlines to follow, or holes; with the heights of
// everything picked, for "selection" as a top or bottom.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <TopoDS_Edge.hxx>
#include <TopoDS_Face.hxx>
#include <TopoDS_Wire.hxx>
#include <gp_Dir.hxx>
#include <gp_Pnt.hxx>

#include "core/base/result.h"
#include "core/cam/cam_outputs.h"
#include "core/cam/ring.h"
#include "core/cam/strategy_inputs.h"

namespace cad {
class Document;
}

namespace cad::cam {

/// The heights seen so far, mm (work coordinates).
struct HeightRange {
    bool any = false;
    double lowest = 0.0;
    double highest = 0.0;

    void add(double height);
};

/// What the outline strategies follow.
struct OutlineSelection {
    RingList loops;
    std::vector<Polyline> chains;
    RingList innerLoops;  ///< chamfer, contour: the inner loops of picked faces (contour's islands)
    /// Chamfer: the edges of picked faces' loops where a wall rises from the face (a loop all of
    /// whose edges rise, such as a boss's foot, is left out of `loops` and `innerLoops`).
    std::vector<Polyline> risingEdges;
};

/// A model point in work coordinates (mm).
Point3 modelToWorkPoint(const SetupOutput& setup, const gp_Pnt& point);
/// A model direction in the setup's axes.
gp_Dir modelToSetupDirection(const SetupOutput& setup, const gp_Dir& direction);

/// While one lives on this thread, selectAreas gives the same references, picked for a setup of
/// the same axes and work zero under the same entity pins, from the first such selection instead
/// of resolving them again. Only for passes in which the picked geometry stays as it is: a setup's
/// operations following a change of the setup recompute nothing but themselves.
class AreaSelectionMemo {
public:
    AreaSelectionMemo();
    ~AreaSelectionMemo();
    AreaSelectionMemo(const AreaSelectionMemo&) = delete;
    AreaSelectionMemo& operator=(const AreaSelectionMemo&) = delete;

    struct Entries;

private:
    AreaSelectionMemo* outer_;
    std::unique_ptr<Entries> entries_;
    friend Result<RingList> selectAreas(const Document&, const std::vector<std::string>&, const std::string&,
                                        const SetupOutput&, HeightRange&);
};

/// The area strategies' ("pocket", "adaptive", "vcarve") boundaries: floors, regions or closed edge loops.
Result<RingList> selectAreas(const Document& document, const std::vector<std::string>& references,
                             const std::string& strategy, const SetupOutput& setup, HeightRange& range);
/// The outline strategies' ("contour", "chamfer", "trace") loops and chains.
Result<OutlineSelection> selectOutlines(const Document& document, const std::vector<std::string>& references,
                                        const std::string& strategy, const SetupOutput& setup,
                                        HeightRange& range);
/// The hole strategies' ("drilling", "bore", "thread_mill") holes: walls, circles and points, a
/// hole's wall and its circle merged into one hole.
Result<std::vector<DrillHole>> selectHoles(const Document& document,
                                           const std::vector<std::string>& references,
                                           const std::string& strategy, const SetupOutput& setup,
                                           HeightRange& range);

/// The edge's points in model coordinates, in the edge's direction within its shape: a line's
/// two ends, any other curve sampled at 0.002 mm deflection.
std::vector<gp_Pnt> edgePoints(const TopoDS_Edge& edge);
/// The wire's points in connection order on the face, in work coordinates, the first not repeated.
Ring wirePolygon(const TopoDS_Wire& wire, const TopoDS_Face& face, const SetupOutput& setup);
/// Joins point lists that meet within 0.001 mm into chains (consuming `lists`): closed ones to
/// `closed`, the others to `open`, every point's work z into `range`.
void chainEdges(std::vector<std::vector<gp_Pnt>>& lists, const SetupOutput& setup, RingList& closed,
                std::vector<Polyline>& open, HeightRange& range);
/// The work z of a flat face level in the setup, or why it isn't one.
Result<double> faceLevel(const TopoDS_Face& face, const SetupOutput& setup);
/// The first hole whose centre lies within 0.001 mm of (x, y) in X and in Y, or null.
DrillHole* findHoleAt(std::vector<DrillHole>& holes, double x, double y);

}  // namespace cad::cam
