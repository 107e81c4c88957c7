// The hole tool in the real window over a 40 x 40 x 20 box: the snap kinds the hover names near a
// corner, an edge's middle, elsewhere on an edge and at a sketch point; priorities before
// distances; a face seen edge-on passed over; clicks that place holes; Move mode's drags; and
// the pick modes given back.
#include <gtest/gtest.h>

#include <cmath>

#include <QLineF>
#include <QSignalSpy>
#include <QTest>

#include <Graphic3d_Camera.hxx>
#include <V3d_View.hxx>

#include "app/panels/hole_tool.h"
#include "core/sketch/sketch_plane.h"
#include "tests/panels/real_input.h"
#include "tests/shell/main_window_fixture.h"

namespace cad::ui::test {
namespace {

QPointF unit(const QPointF& vector)
{
    const double length = std::hypot(vector.x(), vector.y());
    return length > 0.0 ? vector / length : QPointF();
}

class HoleToolTest : public MainWindowTest {
protected:
    HoleToolTest() { serveMcp_ = true; }

    void SetUp() override
    {
        MainWindowTest::SetUp();
        resizeView(QSize(1200, 760));
        ASSERT_FALSE(callTool("create_box", {{"width", 40}, {"depth", 40}, {"height", 20}}).isError);
        view().setStandardView(V3d_XposYnegZpos);
        fit();
        ASSERT_NE(window().holeTool(), nullptr);
    }
    void TearDown() override
    {
        tool().stop();
        MainWindowTest::TearDown();
    }

    HoleTool& tool() { return *window().holeTool(); }
    ObjectId box() { return window().document().objectNamed("Box1")->id(); }
    /// A screen step of `pixels` from the model point towards the top face's middle.
    QPointF inward(const gp_Pnt& point, double pixels)
    {
        return at(point) + pixels * unit(at(gp_Pnt(20, 20, 20)) - at(point));
    }
    QString labelAt(const QPointF& position)
    {
        const std::optional<HoleTool::Placement> placement = tool().placementAt(position);
        return placement ? placement->label : QStringLiteral("(none)");
    }
};

TEST_F(HoleToolTest, SnapsByKindAndDistance)
{
    const PickModes before{false, true, true};
    window().presenter()->setPickModes(before);
    tool().start();
    EXPECT_EQ(window().presenter()->pickModes(), (PickModes{true, false, false})) << "faces only";
    QSignalSpy hovers(&tool(), &HoleTool::hoverTextChanged);

    // The hover names what a click would snap to, in the window's tooltip.
    realMove(view(), inward(gp_Pnt(40, 0, 20), 4));
    ASSERT_FALSE(hovers.isEmpty());
    EXPECT_EQ(hovers.last().at(0).toString(), "Corner");
    EXPECT_FALSE(tool().snapMarker().IsNull());
    screenshot("hole_tool_corner");
    realMove(view(), inward(gp_Pnt(20, 0, 20), 3));
    EXPECT_EQ(hovers.last().at(0).toString(), "Midpoint");
    realMove(view(), inward(gp_Pnt(8, 0, 20), 3));
    EXPECT_EQ(hovers.last().at(0).toString(), "On edge");
    realMove(view(), at(gp_Pnt(20, 25, 20)));
    EXPECT_EQ(hovers.last().at(0).toString(), "") << "the bare face";
    EXPECT_FALSE(tool().snapMarker().IsNull()) << "the marker shows where the hole goes";

    // Priority before distance: a corner 11 px away beats an edge 2 px away; an edge 9 px away
    // is out of reach. (Points on the top face, their feet on the front edge straight across.)
    const double pixelsPerMm = QLineF(at(gp_Pnt(12, 0, 20)), at(gp_Pnt(12, 1, 20))).length();
    ASSERT_GT(pixelsPerMm, 2.0);
    const double twoPixels = 2.0 / pixelsPerMm;
    double back = 0.0;
    while (QLineF(at(gp_Pnt(40 - back, twoPixels, 20)), at(gp_Pnt(40, 0, 20))).length() < 10.9) back += 0.01;
    const QPointF nearCorner = at(gp_Pnt(40 - back, twoPixels, 20));
    ASSERT_LT(QLineF(nearCorner, at(gp_Pnt(40, 0, 20))).length(), 11.5);
    ASSERT_NEAR(QLineF(nearCorner, at(gp_Pnt(40 - back, 0, 20))).length(), 2.0, 0.05);
    const std::optional<HoleTool::Placement> snapped = tool().placementAt(nearCorner);
    ASSERT_TRUE(snapped.has_value());
    EXPECT_EQ(snapped->label, "Corner");
    EXPECT_LT(snapped->point.Distance(gp_Pnt(40, 0, 20)), 1e-6);
    EXPECT_EQ(snapped->body, box());
    EXPECT_EQ(labelAt(at(gp_Pnt(12, 7.0 / pixelsPerMm, 20))), "On edge");
    EXPECT_EQ(labelAt(at(gp_Pnt(12, 9.0 / pixelsPerMm, 20))), "");

    // A sketch point on the top face; hidden, it is not snapped to.
    ASSERT_FALSE(callTool("create_sketch", {{"origin_x", 0},
                                            {"origin_y", 0},
                                            {"origin_z", 20},
                                            {"normal_x", 0},
                                            {"normal_y", 0},
                                            {"normal_z", 1},
                                            {"x_dir_x", 1},
                                            {"x_dir_y", 0},
                                            {"x_dir_z", 0}})
                     .isError);
    ASSERT_FALSE(callTool("add_point", {{"sketch", "Sketch1"}, {"x", 25}, {"y", 28}}).isError);
    render();
    realMove(view(), at(gp_Pnt(25, 28, 20)) + QPointF(2, 1));
    EXPECT_EQ(hovers.last().at(0).toString(), "Sketch point");
    screenshot("hole_tool_sketch_point");
    ASSERT_FALSE(callTool("set_visibility", {{"object", "Sketch1"}, {"visible", false}}).isError);
    EXPECT_EQ(labelAt(at(gp_Pnt(25, 28, 20)) + QPointF(2, 1)), "");

    // A click places a hole where the hover said.
    QSignalSpy picked(&tool(), &HoleTool::picked);
    realClick(view(), inward(gp_Pnt(40, 0, 20), 4));
    ASSERT_EQ(picked.count(), 1);
    EXPECT_EQ(picked.last().at(0).value<ObjectId>(), box());
    EXPECT_LT(picked.last().at(2).value<gp_Pnt>().Distance(gp_Pnt(40, 0, 20)), 1e-6);
    realClick(view(), at(gp_Pnt(80, -60, 0)));
    EXPECT_EQ(picked.count(), 1) << "nothing there";

    tool().stop();
    EXPECT_EQ(window().presenter()->pickModes(), before);
    EXPECT_EQ(hovers.last().at(0).toString(), "");
    EXPECT_TRUE(tool().snapMarker().IsNull());
}

TEST_F(HoleToolTest, FaceSeenEdgeOnIsPassedOver)
{
    // Looking along +y and a little down: the top face is a sliver seen almost edge-on
    // (cosine 0.05), the back face behind it is seen face on.
    view().view()->SetProj(0.0, -1.0, 0.05);
    fit();
    tool().start();
    const std::optional<HoleTool::Placement> placement = tool().placementAt(at(gp_Pnt(20, 20, 20)));
    ASSERT_TRUE(placement.has_value());
    ASSERT_FALSE(placement->face.IsNull());
    const std::optional<gp_Ax3> plane = sketch::planeOfFace(placement->face);
    ASSERT_TRUE(plane.has_value());
    EXPECT_NEAR(std::abs(plane->Direction().Y()), 1.0, 1e-9) << "the back face, not the top";
    EXPECT_NEAR(placement->point.Y(), 40.0, 1e-6);
}

TEST_F(HoleToolTest, MoveModeDragsHoles)
{
    tool().start();
    const gp_Pnt hole(10, 10, 20);
    gp_Ax3 top(gp_Pnt(0, 0, 20), gp_Dir(0, 0, 1), gp_Dir(1, 0, 0));
    tool().setHoles({{"Point1", hole}}, top, box());
    tool().setMoveMode(true);
    QSignalSpy moved(&tool(), &HoleTool::moved);
    QSignalSpy picked(&tool(), &HoleTool::picked);

    // A press 12 px or more from every hole starts no drag; moves only change the cursor.
    const QPointF dot = at(hole);
    EXPECT_TRUE(tool().mousePress(dot + QPointF(12.0, 0.0), Qt::NoModifier));
    EXPECT_EQ(tool().draggedEntity(), "");
    tool().mouseMove(dot + QPointF(30.0, 0.0), Qt::NoModifier);
    tool().mouseRelease(dot + QPointF(30.0, 0.0), Qt::NoModifier);
    EXPECT_EQ(moved.count(), 0);
    EXPECT_EQ(picked.count(), 0);
    EXPECT_EQ(view().cursor().shape(), Qt::ArrowCursor);
    tool().mouseMove(dot + QPointF(5.0, 0.0), Qt::NoModifier);
    EXPECT_EQ(view().cursor().shape(), Qt::OpenHandCursor);

    // A real drag from the dot to the middle of the top face.
    const QPoint from = screenPoint(view(), dot);
    const QPoint to = screenPoint(view(), at(gp_Pnt(20, 20, 20)));
    // Each step is handled by the window before the next one is sent.
    xdotool({"mousemove", QString::number(from.x()), QString::number(from.y())});
    xdotool({"mousedown", "1"});
    xdotool(
        {"mousemove", QString::number((from.x() + to.x()) / 2), QString::number((from.y() + to.y()) / 2)});
    xdotool({"mousemove", QString::number(to.x()), QString::number(to.y())});
    xdotool({"mouseup", "1"});
    ASSERT_GE(moved.count(), 2) << "during the drag and at its end";
    EXPECT_EQ(moved.last().at(0).toString(), "Point1");
    const gp_Pnt end = moved.last().at(1).value<gp_Pnt>();
    EXPECT_NEAR(end.Z(), 20.0, 1e-6);
    EXPECT_LT(end.Distance(gp_Pnt(20, 20, 20)), 1.0);
    EXPECT_EQ(tool().draggedEntity(), "");
    EXPECT_EQ(picked.count(), 0);

    // Start again forgets the holes, the plane and the body.
    tool().stop();
    EXPECT_EQ(tool().holes().size(), 1u) << "kept until the next start";
    tool().start();
    EXPECT_TRUE(tool().holes().empty());
    EXPECT_FALSE(tool().plane().has_value());
    EXPECT_EQ(tool().body(), 0u);
}

}  // namespace
}  // namespace cad::ui::test
