// Small sheet-metal parts made straight with the kernel, for the flat pattern and cut path tests.
#pragma once

#include <cmath>
#include <vector>

#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRepOffsetAPI_ThruSections.hxx>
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

/// The cross-section of a corner bent round the Z axis at height z: legs of `leg` mm along -Y
/// (at x = r) and -X (at y = r), joined by a quarter arc of inside radius r, `wall` mm thick
/// measured across the section.
inline TopoDS_Wire cornerSection(double r, double wall, double leg, double z)
{
    const double s = std::sqrt(0.5);
    const double R = r + wall;
    BRepBuilderAPI_MakeWire wire;
    const auto line = [&](const gp_Pnt& a, const gp_Pnt& b) {
        wire.Add(BRepBuilderAPI_MakeEdge(a, b).Edge());
    };
    const auto arc = [&](const gp_Pnt& a, const gp_Pnt& via, const gp_Pnt& b) {
        wire.Add(BRepBuilderAPI_MakeEdge(GC_MakeArcOfCircle(a, via, b).Value()).Edge());
    };
    line(gp_Pnt(r, -leg, z), gp_Pnt(r, 0, z));
    arc(gp_Pnt(r, 0, z), gp_Pnt(r * s, r * s, z), gp_Pnt(0, r, z));
    line(gp_Pnt(0, r, z), gp_Pnt(-leg, r, z));
    line(gp_Pnt(-leg, r, z), gp_Pnt(-leg, R, z));
    line(gp_Pnt(-leg, R, z), gp_Pnt(0, R, z));
    arc(gp_Pnt(0, R, z), gp_Pnt(R * s, R * s, z), gp_Pnt(R, 0, z));
    line(gp_Pnt(R, 0, z), gp_Pnt(R, -leg, z));
    line(gp_Pnt(R, -leg, z), gp_Pnt(r, -leg, z));
    return wire.Wire();
}

/// The rounded corner of a hopper: two flats sloping out at `taper` radians from the vertical,
/// `thickness` mm thick, their legs `leg` mm long, joined by a conical bend round the Z axis whose
/// inside radius is `radius` at z = 0 and grows with the taper up to z = `height`.
inline TopoDS_Shape hopperCorner(double radius, double taper, double thickness, double leg, double height)
{
    const double wall = thickness / std::cos(taper);
    BRepOffsetAPI_ThruSections loft(true, true);
    loft.AddWire(cornerSection(radius, wall, leg, 0.0));
    loft.AddWire(cornerSection(radius + height * std::tan(taper), wall, leg, height));
    loft.Build();
    return loft.Shape();
}

}  // namespace cad::test
