// Small sheet-metal parts made straight with the kernel, for the flat pattern and cut path tests.
#pragma once

#include <vector>

#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRepPrimAPI_MakePrism.hxx>
#include <GC_MakeArcOfCircle.hxx>
#include <TopoDS.hxx>
#include <gp_Pnt.hxx>

namespace cad::test {

/// One piece of a closed profile in the XY plane: a line to `to`, or an arc through `through`.
struct ProfileStep {
    ProfileStep(const gp_Pnt& end) : to(end) {}  // NOLINT: a line
    ProfileStep(const gp_Pnt& end, const gp_Pnt& via) : to(end), arc(true), through(via) {}
    gp_Pnt to;
    bool arc = false;
    gp_Pnt through;
};

/// The closed profile from `start` through the steps, extruded `height` mm along Z.
inline TopoDS_Shape extrudedProfile(const gp_Pnt& start, const std::vector<ProfileStep>& steps, double height)
{
    BRepBuilderAPI_MakeWire wire;
    gp_Pnt at = start;
    for (const ProfileStep& step : steps) {
        if (step.arc) {
            wire.Add(BRepBuilderAPI_MakeEdge(GC_MakeArcOfCircle(at, step.through, step.to).Value()).Edge());
        } else {
            wire.Add(BRepBuilderAPI_MakeEdge(at, step.to).Edge());
        }
        at = step.to;
    }
    const TopoDS_Face face = BRepBuilderAPI_MakeFace(wire.Wire(), true).Face();
    return BRepPrimAPI_MakePrism(face, gp_Vec(0, 0, height)).Shape();
}

/// The L of lines (0,50)-(0,0)-(30,0) bent 2 mm thick inward with an inside radius of 2, 40 wide:
/// flats of 46 and 26 mm and one quarter bend about (4, 4).
inline TopoDS_Shape lPart()
{
    const double s = std::sqrt(0.5);
    return extrudedProfile(gp_Pnt(0, 50, 0),
                           {gp_Pnt(0, 4, 0),
                            {gp_Pnt(4, 0, 0), gp_Pnt(4 - 4 * s, 4 - 4 * s, 0)},
                            gp_Pnt(30, 0, 0),
                            gp_Pnt(30, 2, 0),
                            gp_Pnt(4, 2, 0),
                            {gp_Pnt(2, 4, 0), gp_Pnt(4 - 2 * s, 4 - 2 * s, 0)},
                            gp_Pnt(2, 50, 0),
                            gp_Pnt(0, 50, 0)},
                           40.0);
}

}  // namespace cad::test
