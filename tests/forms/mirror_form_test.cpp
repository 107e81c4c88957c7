// Tests of the Mirror form in the real window: two bodies mirrored about YZ in one undo step, a
// placed component mirrored into an opposite-hand component, a plain body refused as a component,
// no preview for features, and an OK whose second mirror fails taken back whole.
#include <gtest/gtest.h>

#include <QAction>

#include <V3d_TypeOfOrientation.hxx>

#include "core/commands/command_stack.h"
#include "core/document/assembly_objects.h"
#include "core/document/geometry_object.h"
#include "tests/forms/pattern_forms_fixture.h"

namespace cad::ui::test {
namespace {

class MirrorForm : public PatternFormsTest {
protected:
    /// Opens the form, chooses `what` and picks the bodies under the top-view points.
    void openWith(const QString& what, const std::vector<gp_Pnt>& points)
    {
        topView();
        logged.clear();
        window().findChild<QAction*>("mirrorFeature")->trigger();
        ASSERT_TRUE(window().isFormOpen());
        choose(what);
        activate(what);
        for (const gp_Pnt& point : points) clickAt(point);
    }
    /// Clicks the YZ plane the picker shows, seen from +X.
    void pickYZ()
    {
        activate("Plane");
        view().setStandardView(V3d_Xpos);
        view().fitAll();
        render();
        const double size = card().picker().planeSize();
        clickAt(gp_Pnt(0, 0.6 * size, 0.6 * size));
        ASSERT_EQ(form().picks("plane"), std::vector<std::string>{"YZ"});
    }
    /// A logged mirror record without the names the command chose for what it made.
    CommandRecord asSent(CommandRecord record)
    {
        record.erase("name").erase("body");
        return record;
    }
    /// The bounding boxes of the named bodies' shapes.
    PieceBox extentOf(const std::string& body)
    {
        const auto* object = document().findAs<GeometryObject>(body);
        PieceBox extent{};
        if (object == nullptr) {
            ADD_FAILURE() << "no body " << body;
            return extent;
        }
        Bnd_Box box;
        BRepBndLib::AddOptimal(object->shape().shape, box, false, false);
        box.Get(extent[0], extent[1], extent[2], extent[3], extent[4], extent[5]);
        return extent;
    }
};

TEST_F(MirrorForm, TwoBodiesAboutYZAreTwoMirrorsInOneUndoStep)
{
    call("create_box", {{"width", 10}, {"depth", 10}, {"height", 10}, {"x", 5}});
    call("create_box", {{"width", 10}, {"depth", 10}, {"height", 10}, {"x", 30}});
    openWith("Bodies", {gp_Pnt(10, 5, 10), gp_Pnt(35, 5, 10)});
    ASSERT_EQ(form().picks("bodies"), (std::vector<std::string>{"Box1", "Box2"}));
    pickYZ();
    ASSERT_TRUE(okButton()->isEnabled()) << form().message().toStdString();
    const std::vector<PieceBox> pieces = previewPieces();
    ASSERT_EQ(pieces.size(), 2u);
    EXPECT_NEAR(pieces[0][0], -15.0, 1e-6);
    EXPECT_NEAR(pieces[0][3], -5.0, 1e-6);
    EXPECT_NEAR(pieces[1][0], -40.0, 1e-6);
    screenshot("mirror_form_bodies_preview");

    QTest::mouseClick(okButton(), Qt::LeftButton);
    EXPECT_FALSE(window().isFormOpen());
    ASSERT_EQ(logged.size(), 2u);
    EXPECT_EQ(asSent(logged[0]), mcpRecord("mirror_body", {{"source", "Box1"}, {"plane", "YZ"}}))
        << logged[0].toText();
    EXPECT_EQ(asSent(logged[1]), mcpRecord("mirror_body", {{"source", "Box2"}, {"plane", "YZ"}}))
        << logged[1].toText();
    const std::vector<std::string> made = bodies();
    ASSERT_EQ(made.size(), 4u);
    EXPECT_NEAR(extentOf(made[2])[0], -15.0, 1e-6);
    EXPECT_NEAR(extentOf(made[3])[3], -30.0, 1e-6);
    call("undo");
    EXPECT_EQ(bodies(), (std::vector<std::string>{"Box1", "Box2"})) << "one undo takes both mirrors";
}

TEST_F(MirrorForm, APlacedComponentBecomesAnOppositeHandComponent)
{
    call("create_box", {{"width", 10}, {"depth", 10}, {"height", 10}, {"x", 5}});
    call("create_box", {{"width", 10}, {"depth", 10}, {"height", 10}, {"x", 30}});
    call("make_component", {{"bodies", "Box2"}});
    const auto* instance = document().findAs<InstanceObject>("Component1:1");
    ASSERT_NE(instance, nullptr);
    const std::string component = instance->componentId;
    const DocumentObject* placed = document().objectNamed(component);
    ASSERT_NE(placed, nullptr);
    const std::string label = placed->label().empty() ? placed->name() : placed->label();

    // A plain body is no component: nothing runs.
    openWith("Components", {gp_Pnt(10, 5, 10)});
    ASSERT_EQ(form().picks("components"), std::vector<std::string>{"Box1"});
    pickYZ();
    EXPECT_EQ(form().message(), "'Box1' isn't a component: click one placed in the view.");
    EXPECT_FALSE(okButton()->isEnabled());
    window().acceptForm();
    EXPECT_TRUE(logged.empty());
    EXPECT_TRUE(window().isFormOpen());
    window().closeForm();

    openWith("Components", {gp_Pnt(35, 5, 10)});
    ASSERT_EQ(form().picks("components"), std::vector<std::string>{"Component1:1"});
    pickYZ();
    ASSERT_TRUE(okButton()->isEnabled()) << form().message().toStdString();
    const std::int64_t stepsBefore = window().commandStack().currentSequence();
    QTest::mouseClick(okButton(), Qt::LeftButton);
    EXPECT_FALSE(window().isFormOpen());
    ASSERT_EQ(logged.size(), 2u);
    EXPECT_EQ(asSent(logged[0]), mcpRecord("mirror_body", {{"source", "Component1:1"}, {"plane", "YZ"}}))
        << logged[0].toText();
    const std::vector<std::string> made = bodies();
    ASSERT_FALSE(made.empty());
    EXPECT_EQ(logged[1].name, "make_component");
    EXPECT_EQ(logged[1].string("bodies"), logged[0].string("body")) << "the mirrored body";
    EXPECT_EQ(logged[1].string("name"), label + " Mirror") << logged[1].toText();
    EXPECT_NE(stepsBefore, window().commandStack().currentSequence());
    call("undo");
    EXPECT_EQ(document().findAs<InstanceObject>("Component1:1")->componentId, component);
    EXPECT_EQ(bodies(), made.size() > 1 ? std::vector<std::string>(made.begin(), made.end() - 1) : made)
        << "one undo takes the mirror and its component";
}

TEST_F(MirrorForm, FeaturesShowNoPreviewAndAFailedSecondMirrorChangesNothing)
{
    call("create_box", {{"width", 10}, {"depth", 10}, {"height", 10}, {"x", 5}});
    call("create_box", {{"width", 10}, {"depth", 10}, {"height", 10}, {"x", 30}});
    topView();
    window().findChild<QAction*>("mirrorFeature")->trigger();
    ASSERT_TRUE(window().isFormOpen());
    EXPECT_EQ(form().choice("what"), "features");
    EXPECT_EQ(form().activePick(), "features");
    form().setPicks("features", {"Box1"});
    pickYZ();
    EXPECT_TRUE(previewPieces().empty()) << "mirrored features show no preview";
    window().closeForm();

    openWith("Bodies", {gp_Pnt(10, 5, 10), gp_Pnt(35, 5, 10)});
    pickYZ();
    ASSERT_TRUE(okButton()->isEnabled());
    const std::size_t undoBefore = window().commandStack().undoSteps().size();
    call("delete_object", {{"object", "Box2"}});
    const Json afterDelete = callJson("get_body");
    const std::int64_t stepsAfterDelete = window().commandStack().currentSequence();
    ASSERT_EQ(window().commandStack().undoSteps().size(), undoBefore + 1);
    logged.clear();
    QTest::mouseClick(okButton(), Qt::LeftButton);
    EXPECT_TRUE(window().isFormOpen()) << "the form stays open to be mended";
    EXPECT_EQ(callJson("get_body"), afterDelete) << "Box1's mirror is taken back";
    EXPECT_EQ(window().commandStack().currentSequence(), stepsAfterDelete);
    EXPECT_EQ(window().commandStack().undoSteps().size(), undoBefore + 1) << "no step was added";
    EXPECT_FALSE(toastText().isEmpty()) << "the failed mirror says why";
}

}  // namespace
}  // namespace cad::ui::test
