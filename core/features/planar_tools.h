// Planar helpers shared by the sketch region and thin-wall builders: a sheet face around curves
// with a probe point outside them, splitting it by curves, and joining curves into wires.
#pragma once

#include <memory>
#include <vector>

#include <BRepAlgoAPI_Splitter.hxx>
#include <TopoDS_Edge.hxx>
#include <TopoDS_Face.hxx>
#include <TopoDS_Wire.hxx>
#include <gp_Ax3.hxx>
#include <gp_Pnt.hxx>

namespace cad::geometry {

/// A face on a plane covering some curves with a margin on every side, and a point in that
/// margin, outside everything the curves enclose.
struct PlaneSheet {
    TopoDS_Face face;
    gp_Pnt probe;
};

/// The sheet around `curves` (any shape of edges on the plane): their bounding box projected to
/// plane coordinates, grown by 0.1 x the larger extent + 1 mm; the probe lies half a margin
/// beyond the lower-left corner. A null face when the curves have no extent.
PlaneSheet planeSheet(const gp_Ax3& plane, const TopoDS_Shape& curves);

/// The sheet split by the edges (non-destructive); null when the kernel failed.
std::unique_ptr<BRepAlgoAPI_Splitter> splitSheet(const TopoDS_Face& sheet,
                                                 const std::vector<TopoDS_Edge>& edges);

/// Whether the point lies inside the face (tolerance 1e-7 mm, gap check 0.1 mm).
bool faceContains(const TopoDS_Face& face, const gp_Pnt& point);

/// The edges joined end to end into wires where their ends lie within 1e-6 mm.
std::vector<TopoDS_Wire> connectEdges(const std::vector<TopoDS_Edge>& edges);

/// The point at the middle of the edge's parameter range.
gp_Pnt edgeMiddle(const TopoDS_Edge& edge);

}  // namespace cad::geometry
