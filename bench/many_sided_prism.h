// The many-faced body of the measuring benchmarks: a prism on a regular polygon, one face per side
// besides its top and bottom.
#pragma once

#include <cmath>
#include <numbers>

#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakePolygon.hxx>
#include <BRepPrimAPI_MakePrism.hxx>
#include <TopoDS_Face.hxx>
#include <TopoDS_Shape.hxx>

namespace cad::bench {

/// A prism 10 mm tall on a regular polygon of `sides` sides and radius 50 mm centred at (x, 0, 0):
/// sides + 2 faces.
inline TopoDS_Shape manySidedPrism(int sides, double x)
{
    BRepBuilderAPI_MakePolygon polygon;
    for (int i = 0; i < sides; ++i) {
        const double angle = 2.0 * std::numbers::pi * i / sides;
        polygon.Add(gp_Pnt(x + 50.0 * std::cos(angle), 50.0 * std::sin(angle), 0.0));
    }
    polygon.Close();
    const TopoDS_Face base = BRepBuilderAPI_MakeFace(polygon.Wire(), Standard_True).Face();
    return BRepPrimAPI_MakePrism(base, gp_Vec(0, 0, 10)).Shape();
}

}  // namespace cad::bench
