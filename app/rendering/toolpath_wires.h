// Toolpaths as kernel shapes for the 3D view: the cutting moves and the rapid moves each as a
// compound of polylines, carried from work coordinates into the model.
#pragma once

#include <vector>

#include <TopoDS_Shape.hxx>
#include <gp_Pnt.hxx>
#include <gp_Trsf.hxx>

#include "core/cam/toolpath.h"

namespace cad::ui {

/// The two shapes of a toolpath; each a compound of wires, or null when it has none.
struct ToolpathWires {
    TopoDS_Shape cutting;
    TopoDS_Shape rapid;
};

/// The polylines of a toolpath in model coordinates (mm), each of two points or more.
struct ToolpathPolylines {
    std::vector<std::vector<gp_Pnt>> cutting;
    std::vector<std::vector<gp_Pnt>> rapid;
};

/// Collects the polylines of one or more toolpaths: points of one kind (cutting or rapid) join
/// into one polyline until the kind changes, where the two polylines meet.
class ToolpathWireBuilder {
public:
    /// A builder placing every point by `placement` (work coordinates into the model).
    explicit ToolpathWireBuilder(const gp_Trsf& placement);

    /// Adds every step of `toolpath`. Its first move only starts a polyline, so nothing joins it
    /// to an earlier toolpath. Arcs become segments about 0.4 mm long (4 to 720 per arc); a
    /// drilling cycle draws per hole the approach, the rapid to R, the plunge and the way back.
    /// Steps with coordinates that are not finite are skipped.
    void add(const cam::Toolpath& toolpath);
    /// Adds a point in work coordinates (mm) of the kind given; points within 1e-7 mm of the
    /// polyline's last are dropped.
    void addPoint(const cam::Point3& point, bool rapid);
    /// Ends the polyline being collected (when it has two points or more) as one of its kind,
    /// keeping its last point as the start of the next.
    void flush();
    /// Flushes and answers the two compounds, a wire per polyline.
    ToolpathWires finish();
    /// Flushes and answers the polylines themselves, for a view that draws them as lines.
    ToolpathPolylines finishPolylines();

private:
    gp_Trsf placement_;
    ToolpathPolylines polylines_;
    std::vector<gp_Pnt> polyline_;
    bool rapidMode_ = true;
    bool started_ = false;
    cam::Point3 last_;
};

/// The wires of one toolpath placed by `placement`.
ToolpathWires toolpathShapes(const cam::Toolpath& toolpath, const gp_Trsf& placement);

}  // namespace cad::ui
