// Tests of the selection readout in the status line, driven by real clicks into the main
// window's 3D view: a face, a corner, circular edges, several faces with Shift, empty space, a
// construction plane and a body deleted after it was picked.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/document/document.h"
#include "core/document/plane_objects.h"
#include "tests/shell/main_window_fixture.h"

namespace cad::ui::test {
namespace {

const QString kJoin = "   \u00b7   ";

class MainWindowReadout : public MainWindowTest {
protected:
    QString readout() { return label("hud")->text(); }
    bool readoutShown() { return label("hud")->isVisible(); }
    CommandRecord sketch(const char* name)
    {
        return CommandRecord("create_sketch").set("plane", std::string("XY")).set("name", std::string(name));
    }
    void line(const char* sketchName, double x1, double y1, double x2, double y2)
    {
        run(CommandRecord("add_line")
                .set("sketch", std::string(sketchName))
                .set("x1", x1)
                .set("y1", y1)
                .set("x2", x2)
                .set("y2", y2));
    }
    /// A point of empty space in the view, away from the overlays and the view cube.
    QPointF emptySpace() { return QPointF(40, view().height() / 2.0); }
};

TEST_F(MainWindowReadout, BoxFaceCornerSeveralFacesAndEmptySpace)
{
    run(CommandRecord("create_box").set("width", 10.0).set("depth", 10.0).set("height", 10.0));
    fit();
    EXPECT_FALSE(readoutShown());

    click(at(gp_Pnt(5, 5, 10)));
    EXPECT_EQ(readout(), "Box1 \u203a Box1.top" + kJoin + "Plane" + kJoin + "100 mm\u00b2");
    EXPECT_TRUE(readoutShown());
    screenshot("readout_face");

    click(at(gp_Pnt(10, 10, 10)));
    EXPECT_TRUE(readout().startsWith("Box1 \u203a ")) << readout().toStdString();
    EXPECT_TRUE(readout().endsWith(kJoin + "(10 mm, 10 mm, 10 mm)")) << readout().toStdString();

    // The three faces the camera looks at, by their centres.
    const gp_Dir towardsEye = view().view()->Camera()->Direction().Reversed();
    const std::vector<std::pair<gp_Dir, gp_Pnt>> faces{
        {gp_Dir(1, 0, 0), {10, 5, 5}}, {gp_Dir(-1, 0, 0), {0, 5, 5}}, {gp_Dir(0, 1, 0), {5, 10, 5}},
        {gp_Dir(0, -1, 0), {5, 0, 5}}, {gp_Dir(0, 0, 1), {5, 5, 10}}, {gp_Dir(0, 0, -1), {5, 5, 0}}};
    int shifted = 0;
    click(emptySpace());
    for (const auto& [normal, centre] : faces) {
        if (normal.Dot(towardsEye) > 0.2) {
            click(at(centre), Qt::ShiftModifier);
            ++shifted;
        }
    }
    ASSERT_EQ(shifted, 3);
    EXPECT_EQ(readout(), "3 items selected");
    screenshot("readout_three");

    click(emptySpace());
    EXPECT_FALSE(readoutShown());
    EXPECT_EQ(readout(), "");
}

TEST_F(MainWindowReadout, CircleAndArcEdgesOfExtrudedProfiles)
{
    // A circle of diameter 10 at the origin, and a quarter disc of radius 5 about (20, 0).
    run(sketch("Round"));
    run(CommandRecord("add_circle").set("sketch", std::string("Round")).set("cx", 0.0).set("cy", 0.0).set(
        "diameter", 10.0));
    run(CommandRecord("extrude").set("sketch", std::string("Round")).set("distance", 10.0));
    run(sketch("Quarter"));
    line("Quarter", 20, 0, 25, 0);
    run(CommandRecord("add_arc")
            .set("sketch", std::string("Quarter"))
            .set("cx", 20.0)
            .set("cy", 0.0)
            .set("radius", 5.0)
            .set("start_angle", 0.0)
            .set("sweep_angle", 90.0));
    line("Quarter", 20, 5, 20, 0);
    run(CommandRecord("extrude").set("sketch", std::string("Quarter")).set("distance", 10.0));
    ASSERT_EQ(window().document().findByNameExact("Body2")->typeName(), "Body");
    fit();

    const double r = 5.0 / std::sqrt(2.0);
    click(at(gp_Pnt(r, -r, 10)));
    EXPECT_TRUE(readout().startsWith("Body1 \u203a ")) << readout().toStdString();
    EXPECT_TRUE(readout().endsWith(kJoin + "Circle" + kJoin + "\u00d8 10 mm")) << readout().toStdString();
    screenshot("readout_circle");

    click(at(gp_Pnt(20 + r, r, 10)));
    EXPECT_TRUE(readout().startsWith("Body2 \u203a ")) << readout().toStdString();
    EXPECT_TRUE(readout().endsWith(kJoin + "Arc" + kJoin + "R 5 mm" + kJoin + "7.854 mm")) << readout().toStdString();
}

TEST_F(MainWindowReadout, PickedPlaneOrDeletedBodyReadsNothing)
{
    run(CommandRecord("create_box").set("width", 10.0).set("depth", 10.0).set("height", 10.0));
    run(CommandRecord("add_plane").set("references", std::string("XY")).set("distance", -30.0));
    const auto* plane = dynamic_cast<const PlaneObject*>(window().document().findByNameExact("Plane1"));
    ASSERT_NE(plane, nullptr);
    fit();

    click(at(gp_Pnt(5, 5, 10)));
    ASSERT_TRUE(readoutShown());
    const double corner = 0.8 * plane->size;
    click(at(gp_Pnt(-corner, -corner, -30)));
    EXPECT_EQ(view().context()->NbSelected(), 1) << "the plane is picked";
    EXPECT_FALSE(readoutShown());
    EXPECT_EQ(readout(), "");

    click(at(gp_Pnt(5, 5, 10)));
    ASSERT_TRUE(readoutShown());
    run(CommandRecord("delete_object").set("object", std::string("Box1")));
    window().updateSelectionFromView();
    EXPECT_FALSE(readoutShown());
    EXPECT_EQ(readout(), "");
}

}  // namespace
}  // namespace cad::ui::test
