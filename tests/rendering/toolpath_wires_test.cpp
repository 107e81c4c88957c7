// Toolpaths turned into the view's wires: where cutting and rapid polylines start, end and meet,
// how finely arcs are drawn, how drilling cycles are walked, and the placement into the model.
#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

#include <gtest/gtest.h>

#include <BRepTools_WireExplorer.hxx>
#include <BRep_Tool.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Iterator.hxx>
#include <TopoDS_Vertex.hxx>
#include <TopoDS_Wire.hxx>
#include <gp_Pnt.hxx>

#include "app/rendering/toolpath_wires.h"
#include "core/cam/toolpath_building.h"

namespace cad::ui {
namespace {

using cam::MoveRole;
using Polyline = std::vector<gp_Pnt>;

cam::Move rapid(double x, double y, double z)
{
    return cam::rapidMove(x, y, z);
}
cam::Move feed(double x, double y, double z)
{
    return cam::lineMove(MoveRole::Cut, x, y, z, 500);
}

/// The wires of a compound, each as its points in order; none for a null shape.
std::vector<Polyline> polylines(const TopoDS_Shape& compound)
{
    std::vector<Polyline> out;
    if (compound.IsNull()) {
        return out;
    }
    for (TopoDS_Iterator it(compound); it.More(); it.Next()) {
        Polyline line;
        const TopoDS_Wire wire = TopoDS::Wire(it.Value());
        for (BRepTools_WireExplorer edges(wire); edges.More(); edges.Next()) {
            if (line.empty()) {
                line.push_back(BRep_Tool::Pnt(edges.CurrentVertex()));
            }
            const TopoDS_Edge& edge = edges.Current();
            TopExp_Explorer vertices(edge, TopAbs_VERTEX);
            const gp_Pnt a = BRep_Tool::Pnt(TopoDS::Vertex(vertices.Current()));
            vertices.Next();
            const gp_Pnt b = BRep_Tool::Pnt(TopoDS::Vertex(vertices.Current()));
            line.push_back(a.Distance(line.back()) < 1e-9 ? b : a);
        }
        out.push_back(line);
    }
    return out;
}

void expectLine(const Polyline& line, const std::vector<gp_Pnt>& points)
{
    ASSERT_EQ(line.size(), points.size());
    for (std::size_t i = 0; i < points.size(); ++i) {
        EXPECT_LT(line[i].Distance(points[i]), 1e-9)
            << i << ": " << line[i].X() << " " << line[i].Y() << " " << line[i].Z();
    }
}

TEST(ToolpathWires, PolylinesBreakWhereTheKindOfTravelChanges)
{
    // Rapid to A, feed to B and C, rapid to D: cutting A-B-C, rapid C-D.
    const ToolpathWires wires =
        toolpathShapes({rapid(0, 0, 5), feed(10, 0, 5), feed(10, 10, 5), rapid(0, 10, 20)}, {});
    const auto cutting = polylines(wires.cutting);
    const auto rapids = polylines(wires.rapid);
    ASSERT_EQ(cutting.size(), 1u);
    ASSERT_EQ(rapids.size(), 1u);
    expectLine(cutting[0], {{0, 0, 5}, {10, 0, 5}, {10, 10, 5}});
    expectLine(rapids[0], {{10, 10, 5}, {0, 10, 20}});

    // One rapid draws nothing; neither does an empty toolpath.
    const ToolpathWires single = toolpathShapes({rapid(1, 2, 3)}, {});
    EXPECT_TRUE(single.cutting.IsNull());
    EXPECT_TRUE(single.rapid.IsNull());
    EXPECT_TRUE(toolpathShapes({}, {}).cutting.IsNull());

    // Equal points are taken once; the placement carries every point into the model.
    gp_Trsf placement;
    placement.SetTranslation(gp_Vec(100, 0, -1));
    const auto moved = polylines(
        toolpathShapes({rapid(0, 0, 5), feed(0, 0, 0), feed(0, 0, 0), feed(4, 0, 0)}, placement).cutting);
    ASSERT_EQ(moved.size(), 1u);
    expectLine(moved[0], {{100, 0, 4}, {100, 0, -1}, {104, 0, -1}});

    // Toolpaths added to one builder do not join: each starts where its first move ends.
    ToolpathWireBuilder builder{gp_Trsf()};
    builder.add({rapid(0, 0, 5), feed(0, 0, 0), feed(5, 0, 0)});
    builder.add({rapid(20, 0, 5), feed(20, 0, 0)});
    const auto apart = polylines(builder.finish().cutting);
    ASSERT_EQ(apart.size(), 2u);
    expectLine(apart[1], {{20, 0, 5}, {20, 0, 0}});
}

TEST(ToolpathWires, ArcsAreDrawnInSegmentsAboutFourTenthsLong)
{
    struct Case {
        double radius;
        double endAngle;  // from the start at angle 0, counter-clockwise; 0 is a full turn
        std::size_t segments;
    };
    for (const Case& c : {Case{10, 0, 157}, Case{0.1, std::numbers::pi / 2, 4}, Case{5, std::numbers::pi, 39},
                          Case{1000, 0, 720}}) {
        const double r = c.radius;
        const cam::Toolpath path = {rapid(r, 0, 1),
                                    cam::arcMove(true, MoveRole::Cut, r * std::cos(c.endAngle),
                                                 r * std::sin(c.endAngle), 1, 0, 0, 500)};
        const auto cutting = polylines(toolpathShapes(path, {}).cutting);
        ASSERT_EQ(cutting.size(), 1u) << r;
        EXPECT_EQ(cutting[0].size(), c.segments + 1) << r;
        if (r <= 1000) {
            for (const gp_Pnt& p : cutting[0]) {
                EXPECT_NEAR(std::hypot(p.X(), p.Y()), r, 1e-9);
            }
        }
    }
    // A clockwise arc runs the other way round; its z moves evenly.
    const auto down = polylines(
        toolpathShapes({rapid(10, 0, 0), cam::arcMove(false, MoveRole::Cut, 0, 10, -4, 0, 0, 500)}, {})
            .cutting);
    ASSERT_EQ(down.size(), 1u);
    EXPECT_EQ(down[0].size(), 118u);  // three quarters: trunc(1.5π × 10 / 0.4) = 117 segments
    EXPECT_LT(down[0][1].Y(), 0.0);
    EXPECT_NEAR(down[0][59].Z(), -2.0, 0.05);

    // Coordinates past what the kernel can measure give at most a dropped polyline.
    const ToolpathWires far =
        toolpathShapes({rapid(1e300, 0, 0), cam::arcMove(true, MoveRole::Cut, -1e300, 0, 0, 0, 0, 500)}, {});
    EXPECT_TRUE(far.rapid.IsNull());
}

TEST(ToolpathWires, DrillCyclesApproachPlungeAndLeaveEachHole)
{
    cam::DrillCycle cycle;
    cycle.holes = {{10, 0, 0}, {20, 0, 0}, {30, 0, 0}};
    cycle.retract = 2;
    cycle.bottom = -5;
    const ToolpathWires wires = toolpathShapes({rapid(0, 0, 10), cycle}, {});
    const auto plunges = polylines(wires.cutting);
    ASSERT_EQ(plunges.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        expectLine(plunges[i], {{10.0 * (i + 1), 0, 2}, {10.0 * (i + 1), 0, -5}});
    }
    const auto rapids = polylines(wires.rapid);
    ASSERT_EQ(rapids.size(), 4u);
    // The approach at the height of the last move, then down to R; between holes at R.
    expectLine(rapids[0], {{0, 0, 10}, {10, 0, 10}, {10, 0, 2}});
    expectLine(rapids[1], {{10, 0, -5}, {10, 0, 2}, {20, 0, 2}});
    expectLine(rapids[3], {{30, 0, -5}, {30, 0, 2}});
}

TEST(ToolpathWires, StepsThatAreNotFiniteAreSkipped)
{
    constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
    constexpr double kInf = std::numeric_limits<double>::infinity();
    cam::DrillCycle cycle;
    cycle.holes = {{kNaN, 0, 0}, {5, 5, 0}};
    cycle.retract = 1;
    cycle.bottom = -1;
    cam::DrillCycle broken = cycle;
    broken.retract = kInf;
    const ToolpathWires wires =
        toolpathShapes({rapid(kNaN, 0, 0), rapid(0, 0, 1), feed(kInf, 0, 0), feed(3, 0, 1),
                        cam::arcMove(true, MoveRole::Cut, 3, 0, 1, kNaN, 0, 500), broken, cycle},
                       {});
    const auto cutting = polylines(wires.cutting);
    ASSERT_EQ(cutting.size(), 2u);
    expectLine(cutting[0], {{0, 0, 1}, {3, 0, 1}});
    expectLine(cutting[1], {{5, 5, 1}, {5, 5, -1}});
}

}  // namespace
}  // namespace cad::ui
