// Which edges of a picked flat face the material falls away beyond (a wall or bevel going down, a
// hole) and which have a wall rising from the face (a boss's foot, a step up): only the first are
// edges to chamfer.
#pragma once

#include <vector>

#include <TopoDS_Face.hxx>
#include <TopoDS_Shape.hxx>
#include <TopoDS_Wire.hxx>

#include "core/cam/cam_outputs.h"
#include "core/cam/ring.h"

namespace cad::cam {

/// One edge of a face's wire: its points in work coordinates in the order the wire runs, and
/// whether the body's material falls away beyond it.
struct FaceEdge {
    Polyline points;
    bool fallsAway = true;
};

/// The edges of `wire` on the flat `face`, in the order wirePolygon walks them, each told apart by
/// the body (model coordinates) just beyond its middle, 0.01 mm off the edge in the face's plane:
/// outside the body, the material falls away; inside or on it, a wall rises or the face goes on.
/// An edge whose side away from the face can't be told is taken to fall away.
std::vector<FaceEdge> faceEdges(const TopoDS_Wire& wire, const TopoDS_Face& face, const TopoDS_Shape& body,
                                const SetupOutput& setup);

}  // namespace cad::cam
