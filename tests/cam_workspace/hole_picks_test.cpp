// The Holes field of the drilling form in the window, clicked as a person clicks on a bracket at the
// zoom that fits it: on a hole's rim, just beside it where the sketch circle the hole was cut from
// lies nearer than the rim, at its centre, and inside it on nothing. Each click on a hole takes the
// hole's wall, which drills it to its depth; a click on nothing keeps the field picking and says
// what it takes.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <QApplication>
#include <QTest>

#include "app/cam_workspace/hole_picks.h"
#include "core/cam/cam_objects.h"
#include "core/document/sketch_object.h"
#include "core/sketch/sketch_plane.h"
#include "tests/cam_workspace/cam_form_fixture.h"
#include "tests/support/program_folder.h"

namespace cad::ui::test {
namespace {

namespace fs = std::filesystem;

constexpr double kHoleRadius = 3.4;
constexpr double kPlateTop = 8.0;

class HolePicks : public CamFormTest {
protected:
    void SetUp() override
    {
        CamFormTest::SetUp();
        fs::remove_all(toolsFolder());
    }
    void TearDown() override
    {
        CamFormTest::TearDown();
        fs::remove_all(toolsFolder());
    }
    static std::string toolsFolder() { return dataFolder() + "/tools"; }

    /// A bracket: a 100 x 60 x 8 plate, a 40 x 20 pocket 3 deep in its top, and two 6.8 mm holes
    /// through it at (15, 15) and (85, 45), cut from the circles of Sketch3 drawn on the top, which
    /// stays shown; a setup over it on the LinuxCNC mill and the fusion library imported. The
    /// drilling form is then open with the view fitted to the part.
    void openDrillingOnBracket()
    {
        const std::string library = cad::test::besideProgram(KCAD_CAM_TEST_DATA) + "/fusion_export.json";
        call("import_tool_library", {{"path", library}, {"replace", true}});
        call("create_sketch", {{"plane", "XY"}});
        call("add_rectangle", {{"sketch", "Sketch1"}, {"x1", 0}, {"y1", 0}, {"x2", 100}, {"y2", 60}});
        call("extrude", {{"sketch", "Sketch1"}, {"distance", kPlateTop}});
        call("create_sketch", {{"on", "Body1/Extrude1.end"}});
        addRectangle("Sketch2", gp_Pnt(30, 20, kPlateTop), gp_Pnt(70, 40, kPlateTop));
        call("extrude", {{"sketch", "Sketch2"}, {"distance", -3}, {"operation", "cut"}});
        call("create_sketch", {{"on", "Body1/Extrude1.end"}});
        for (const gp_Pnt& centre : holes) {
            const gp_Pnt2d at = inSketch("Sketch3", centre);
            call("add_circle",
                 {{"sketch", "Sketch3"}, {"cx", at.X()}, {"cy", at.Y()}, {"radius", kHoleRadius}});
        }
        call("extrude", {{"sketch", "Sketch3"}, {"distance", -kPlateTop}, {"operation", "cut"}});
        call("set_visibility", {{"object", "Sketch3"}, {"visible", true}});
        call("add_setup", {{"machine", "generic-linuxcnc-mill"}, {"bodies", "Body1"}});
        executed.clear();

        camAction("drillingOperation")->trigger();
        QApplication::processEvents();
        ASSERT_TRUE(window().isFormOpen());
        view().fitAll();
        render();
        ASSERT_EQ(form().activePick(), "geometry");
    }

    gp_Pnt2d inSketch(const char* sketch, const gp_Pnt& point)
    {
        const auto* object = document().findAs<const SketchObject>(sketch);
        EXPECT_NE(object, nullptr) << sketch;
        return object != nullptr ? sketch::toSketch(object->frame(), point) : gp_Pnt2d();
    }
    void addRectangle(const char* sketch, const gp_Pnt& low, const gp_Pnt& high)
    {
        const gp_Pnt2d a = inSketch(sketch, low);
        const gp_Pnt2d b = inSketch(sketch, high);
        call("add_rectangle",
             {{"sketch", sketch}, {"x1", a.X()}, {"y1", a.Y()}, {"x2", b.X()}, {"y2", b.Y()}});
    }

    /// A left click in the view at the point, as the mouse makes it.
    void clickAt(const QPointF& position)
    {
        QTest::mouseClick(&view(), Qt::LeftButton, Qt::NoModifier, position.toPoint());
        QApplication::processEvents();
        render();
    }

    const gp_Pnt holes[2] = {gp_Pnt(15, 15, kPlateTop), gp_Pnt(85, 45, kPlateTop)};
    /// What a client names the two holes' walls by.
    const std::string walls[2] = {"Body1/Extrude3.side.Circle1", "Body1/Extrude3.side.Circle2"};
};

TEST_F(HolePicks, ClicksOnAHolesRimTakeTheHoleEvenWhereItsSketchCircleIsNearer)
{
    openDrillingOnBracket();
    chooseInCombo("Tool", "T7  6.8 drill  (6.8 mm)");

    // On the rim of the first hole, at its front.
    const gp_Pnt front(holes[0].X(), holes[0].Y() - kHoleRadius, kPlateTop);
    clickAt(at(front));
    EXPECT_EQ(form().picks("geometry"), std::vector<std::string>{walls[0]});

    // Just outside the rim of the second: the top face lies under the pointer and the sketch
    // circle nearer than the rim, so that a click there is a click on the sketch circle.
    const QPointF rim = at(gp_Pnt(holes[1].X(), holes[1].Y() - kHoleRadius, kPlateTop));
    const QPointF centre = at(holes[1]);
    const QPointF outward = (rim - centre) / std::hypot(rim.x() - centre.x(), rim.y() - centre.y());
    std::optional<QPointF> besideRim;
    for (int pixels = 1; pixels <= 6 && !besideRim; ++pixels) {
        const QPointF place = rim + outward * pixels;
        if (card().picker().pickAt(place) == std::optional<std::string>("Sketch3/Circle2")) besideRim = place;
    }
    ASSERT_TRUE(besideRim)
        << "no place beside the rim where the sketch circle is what lies under the pointer";
    clickAt(*besideRim);
    EXPECT_EQ(form().picks("geometry"), (std::vector<std::string>{walls[0], walls[1]}));
    screenshot("hole_picks_rims");

    // Both holes drill to their depth: no complaint about a hole without depth, and OK makes the
    // operation a client makes with the walls.
    type("Speed (rpm)", "3000");
    type("Feed (per min)", "300");
    waitForPreview();
    EXPECT_FALSE(form().messageIsError()) << form().message().toStdString();
    clickOk();
    ASSERT_EQ(executed.size(), 1u);
    EXPECT_EQ(executed[0].string("geometry").value_or(""), walls[0] + "; " + walls[1]);
    const auto* drilling = document().findAs<const CamOperation>(executed[0].string("name").value_or(""));
    ASSERT_NE(drilling, nullptr);
    EXPECT_EQ(drilling->error, "");
}

TEST_F(HolePicks, AClickAtAHolesCentreTakesTheHoleAndOnNothingKeepsPickingWithAHint)
{
    openDrillingOnBracket();

    // The centre point of the sketch circle is what lies under the pointer there.
    ASSERT_EQ(card().picker().pickAt(at(holes[0])), std::optional<std::string>("Sketch3/Circle1.center"));
    clickAt(at(holes[0]));
    EXPECT_EQ(form().picks("geometry"), std::vector<std::string>{walls[0]});
    type("Speed (rpm)", "3000");
    type("Feed (per min)", "300");
    waitForPreview();
    ASSERT_FALSE(form().messageIsError()) << form().message().toStdString();

    // Seen from above, 2 mm off the second hole's centre there is nothing: the view looks
    // through the hole.
    view().setStandardView(V3d_TypeOfOrientation_Zup_Top);
    view().fitAll();
    render();
    const QPointF inside = at(gp_Pnt(holes[1].X() + 2.0, holes[1].Y(), kPlateTop));
    ASSERT_EQ(card().picker().pickAt(inside), std::nullopt);
    clickAt(inside);
    EXPECT_EQ(form().picks("geometry"), std::vector<std::string>{walls[0]});
    EXPECT_EQ(form().activePick(), "geometry");
    EXPECT_TRUE(card().picker().isActive());
    QPushButton* holesField = pickButton("Holes");
    ASSERT_NE(holesField, nullptr);
    EXPECT_TRUE(holesField->isChecked());
    // What the field takes shows in the form's message line, as a notice.
    EXPECT_EQ(form().message(), "Holes' walls, circles or points");
    EXPECT_FALSE(form().messageIsError());
    screenshot("hole_picks_nothing_under_the_pointer");

    // The field still takes the next click.
    clickAt(at(gp_Pnt(holes[1].X(), holes[1].Y() - kHoleRadius, kPlateTop)));
    EXPECT_EQ(form().picks("geometry"), (std::vector<std::string>{walls[0], walls[1]}));
}

TEST_F(HolePicks, WhatAPickOnAHoleStandsFor)
{
    openDrillingOnBracket();
    // A circle of the hole's size away from the holes, and one round the first hole but larger.
    call("create_sketch", {{"on", "Body1/Extrude1.end"}});
    for (const auto& [centre, radius] :
         {std::pair{gp_Pnt(50, 10, kPlateTop), kHoleRadius}, std::pair{holes[0], 5.0}}) {
        const gp_Pnt2d at = inSketch("Sketch4", centre);
        call("add_circle", {{"sketch", "Sketch4"}, {"cx", at.X()}, {"cy", at.Y()}, {"radius", radius}});
    }
    const struct {
        const char* picked;
        std::string taken;
    } cases[] = {
        {"Body1/Edge(Extrude1.end, Extrude3.side.Circle1)", walls[0]},    // the top rim
        {"Body1/Edge(Extrude1.start, Extrude3.side.Circle1)", walls[0]},  // the bottom rim
        {"Body1/Vertex(Extrude1.end, Extrude3.side.Circle1)", walls[0]},  // a point of the rim
        {"Sketch3/Circle2", walls[1]},                                    // the circle it was cut from
        {"Sketch3/Circle2.center", walls[1]},
        {"Body1/Extrude3.side.Circle2", walls[1]},  // the wall itself
        {"Body1/Extrude1.end", "Body1/Extrude1.end"},
        {"Sketch2/Line1", "Sketch2/Line1"},
        {"Sketch4/Circle1", "Sketch4/Circle1"},
        {"Sketch4/Circle2", "Sketch4/Circle2"},
        {"Sketch4/Circle2.center", walls[0]},  // the centre of the first hole's rim, all the same
        {"Body9/Extrude3.side.Circle1", "Body9/Extrude3.side.Circle1"},
        {"XY", "XY"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.picked);
        EXPECT_EQ(holeWallOf(document(), {"Body1"}, c.picked), c.taken);
    }
    // Bodies the setup doesn't machine offer no holes.
    EXPECT_EQ(holeWallOf(document(), {}, "Sketch3/Circle2"), "Sketch3/Circle2");

    // The bore's Holes field takes the hole's wall for a click on its rim too.
    camAction("boreOperation")->trigger();
    QApplication::processEvents();
    ASSERT_EQ(form().activePick(), "geometry");
    clickAt(at(gp_Pnt(holes[0].X(), holes[0].Y() - kHoleRadius, kPlateTop)));
    EXPECT_EQ(form().picks("geometry"), std::vector<std::string>{walls[0]});
}

}  // namespace
}  // namespace cad::ui::test
