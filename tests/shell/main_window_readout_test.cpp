// Tests of the selection readout in the status line, driven by real clicks into the main
// window's 3D view: a face, a corner, circular edges, several faces with Shift, empty space, a
// construction plane and a body deleted after it was picked; after a change the selection is
// found again by name, and what is gone leaves it.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include <QApplication>
#include <QCursor>
#include <QTest>

#include <StdSelect_BRepOwner.hxx>

#include "app/rendering/document_presenter.h"
#include "core/document/document.h"
#include "core/document/geometry_object.h"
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
    run(CommandRecord("add_circle")
            .set("sketch", std::string("Round"))
            .set("cx", 0.0)
            .set("cy", 0.0)
            .set("diameter", 10.0));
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
    EXPECT_TRUE(readout().endsWith(kJoin + "Arc" + kJoin + "R 5 mm" + kJoin + "7.854 mm"))
        << readout().toStdString();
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
    EXPECT_FALSE(readoutShown());
    EXPECT_EQ(readout(), "");
    EXPECT_EQ(view().context()->NbSelected(), 0);
}

TEST_F(MainWindowReadout, AfterEveryChangeTheSelectionIsFoundAgainByName)
{
    // A 20 x 20 x 10 box with a 10 x 10 boss 5 high in the middle of its top (the sketch on the
    // top face has its origin at the face's centre).
    run(CommandRecord("create_box").set("width", 20.0).set("depth", 20.0).set("height", 10.0));
    run(CommandRecord("create_sketch").set("on", std::string("Box1/Box1.top")));
    run(CommandRecord("add_rectangle")
            .set("sketch", std::string("Sketch1"))
            .set("x1", -5.0)
            .set("y1", -5.0)
            .set("x2", 5.0)
            .set("y2", 5.0));
    run(CommandRecord("extrude")
            .set("sketch", std::string("Sketch1"))
            .set("distance", 5.0)
            .set("operation", std::string("join")));
    fit();
    const QPointF bossTop = at(gp_Pnt(10, 10, 15));
    click(bossTop);
    ASSERT_TRUE(readout().startsWith("Box1 \u203a Extrude1.end" + kJoin + "Plane" + kJoin + "100 mm"))
        << readout().toStdString();

    // The mouse rests over the boss while it grows: what it hovers is found again in the new shape.
    QCursor::setPos(view().mapToGlobal(bossTop.toPoint()));
    QTest::mouseMove(&view(), bossTop.toPoint());
    render();
    QApplication::processEvents();
    const bool hovering = view().underMouse();
    // The boss grows: its top is still selected, drawn where it is now, read from the new shape.
    run(CommandRecord("edit_feature").set("feature", std::string("Extrude1")).set("distance", 8.0));
    if (hovering) {
        const auto* grown = dynamic_cast<const GeometryObject*>(window().document().findByNameExact("Box1"));
        ASSERT_TRUE(view().context()->HasDetected());
        const Handle(StdSelect_BRepOwner) hovered =
            Handle(StdSelect_BRepOwner)::DownCast(view().context()->DetectedOwner());
        ASSERT_FALSE(hovered.IsNull());
        EXPECT_FALSE(grown->shape().names.nameOf(hovered->Shape()).empty())
            << "the hover is on the grown body";
    }
    EXPECT_EQ(view().context()->NbSelected(), 1);
    const std::vector<SelectionEntry> entries = window().presenter()->selection();
    ASSERT_EQ(entries.size(), 1u);
    const auto* box = dynamic_cast<const GeometryObject*>(window().document().findByNameExact("Box1"));
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(entries[0].element.IsSame(box->shape().names.element("Extrude1.end")));
    EXPECT_TRUE(readout().startsWith("Box1 \u203a Extrude1.end")) << readout().toStdString();
    screenshot("readout_after_change");

    // A click where the mouse already was picks what is there now, not the face before the change.
    click(bossTop);
    EXPECT_FALSE(readout().contains("\u203a ?")) << readout().toStdString();
    EXPECT_TRUE(readout().startsWith("Box1 \u203a Extrude1.")) << readout().toStdString();
    click(bossTop);
    run(CommandRecord("edit_feature").set("feature", std::string("Extrude1")).set("distance", 5.0));

    // The feature that made the selected face is deleted: the selection and its readout go.
    ASSERT_TRUE(readoutShown());
    run(CommandRecord("delete_object").set("object", std::string("Extrude1")));
    EXPECT_EQ(view().context()->NbSelected(), 0);
    EXPECT_FALSE(readoutShown());
    EXPECT_EQ(readout(), "");
    screenshot("readout_face_deleted");
}

}  // namespace
}  // namespace cad::ui::test
