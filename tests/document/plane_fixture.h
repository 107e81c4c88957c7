// A document to define planes and sections from: a block, a cylinder, a sphere and a cone as
// bodies with named faces, and a sketch of two parallel lines; plus the checks of a frame.
#pragma once

#include <optional>
#include <string>

#include <gtest/gtest.h>

#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCone.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRepPrimAPI_MakeSphere.hxx>
#include <gp_Ax2.hxx>
#include <gp_Ax3.hxx>

#include "core/document/document.h"
#include "core/document/geometry_object.h"
#include "core/document/sketch_object.h"
#include "core/sketch/sketch_plane.h"

namespace cad::test {

/// "Block": 20 x 10 x 30 from the origin (faces Block.top, .bottom, .left, .right, .front,
/// .back). "Rod": radius 5, height 10, axis +Z through (50, 0, 0) (lateral face Rod.face). "Ball":
/// radius 4 about (0, 50, 0). "Cone": radii 5 and 0 over 10 about (-50, 0, 0). "Big": a box whose
/// diagonal is over 2000 mm; "Tiny": a 2 mm cube. "Sketch1" on XY: Line1 (0, 0)-(40, 0) and
/// Line2 (0, 20)-(40, 20).
class PlaneDocument : public ::testing::Test {
protected:
    PlaneDocument()
    {
        addBody("Block", BRepPrimAPI_MakeBox(20.0, 10.0, 30.0).Shape());
        addBody("Rod", BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(50, 0, 0), gp::DZ()), 5.0, 10.0).Shape());
        addBody("Ball", BRepPrimAPI_MakeSphere(gp_Pnt(0, 50, 0), 4.0).Shape());
        addBody("Cone", BRepPrimAPI_MakeCone(gp_Ax2(gp_Pnt(-50, 0, 0), gp::DZ()), 5.0, 0.0, 10.0).Shape());
        addBody("Big", BRepPrimAPI_MakeBox(gp_Pnt(-500, -500, -500), 1000.0, 1000.0, 1500.0).Shape());
        addBody("Tiny", BRepPrimAPI_MakeBox(2.0, 2.0, 2.0).Shape());
        auto sketch = std::make_unique<SketchObject>("Sketch1", *sketch::originPlane("XY"), "");
        sketch->setEntities(
            {{"Line1", sketch::Line{{0, 0}, {40, 0}}}, {"Line2", sketch::Line{{0, 20}, {40, 20}}}});
        document.addObject(std::move(sketch));
        document.recomputeAll();
    }

    void addBody(const std::string& name, const TopoDS_Shape& shape)
    {
        document.addObject(std::make_unique<GeometryObject>(name, shape));
    }

    Document document;
};

/// Whether the frame has that origin, normal (normalised here) and, when given, X direction, each
/// within 1e-9.
inline ::testing::AssertionResult frameIs(const gp_Ax3& frame, const gp_XYZ& origin, const gp_XYZ& normal,
                                          const std::optional<gp_XYZ>& xDirection = std::nullopt)
{
    const auto text = [](const gp_XYZ& v) {
        return "(" + std::to_string(v.X()) + ", " + std::to_string(v.Y()) + ", " + std::to_string(v.Z()) +
               ")";
    };
    const gp_XYZ n = normal / normal.Modulus();
    if (!frame.Location().XYZ().IsEqual(origin, 1e-9) || !frame.Direction().XYZ().IsEqual(n, 1e-9) ||
        (xDirection && !frame.XDirection().XYZ().IsEqual(*xDirection, 1e-9))) {
        return ::testing::AssertionFailure()
               << "origin " << text(frame.Location().XYZ()) << ", normal " << text(frame.Direction().XYZ())
               << ", x " << text(frame.XDirection().XYZ());
    }
    return ::testing::AssertionSuccess();
}

}  // namespace cad::test
