// Tests of the Sketch Pattern form in the real window while Sketch1 is edited: geometry and
// centres clicked in the view become the client's records, only the edited sketch's geometry is
// offered, the preview shows the copies, and edits opened from the sketch send what was cleared.
#include <gtest/gtest.h>

#include <QAction>

#include "app/sketcher/sketch_session.h"
#include "core/document/sketch_object.h"
#include "tests/forms/pattern_forms_fixture.h"

namespace cad::ui::test {
namespace {

class SketchPatternForm : public PatternFormsTest {
protected:
    /// Sketch1 holding Line1 (10, 0)-(30, 0) and Line2 (0, -20)-(60, -20), Sketch2 a line at y 40,
    /// Sketch1 edited and seen from the top.
    void SetUp() override
    {
        PatternFormsTest::SetUp();
        call("create_sketch", {{"plane", "XY"}, {"name", "Sketch1"}});
        call("add_line", {{"sketch", "Sketch1"}, {"x1", 10}, {"y1", 0}, {"x2", 30}, {"y2", 0}});
        call("add_line", {{"sketch", "Sketch1"}, {"x1", 0}, {"y1", -20}, {"x2", 60}, {"y2", -20}});
        call("create_sketch", {{"plane", "XY"}, {"name", "Sketch2"}});
        call("add_line", {{"sketch", "Sketch2"}, {"x1", 0}, {"y1", 40}, {"x2", 20}, {"y2", 40}});
        window().editSketch("Sketch1");
        topView();
        // Close enough that a curve's middle is far from its ends.
        Bnd_Box box;
        box.Update(-35, -45, 0, 75, 65, 0);
        view().view()->FitAll(box, 0.05, false);
        render();
    }
    void TearDown() override
    {
        window().closeForm();
        if (window().hooks().stopSketch) window().hooks().stopSketch();
        PatternFormsTest::TearDown();
    }
    void trigger(const char* action)
    {
        window().findChild<QAction*>(action)->trigger();
        ASSERT_TRUE(window().isFormOpen());
    }
    std::size_t entityCount()
    {
        return callJson("get_sketch", {{"sketch", "Sketch1"}}).value("entities", Json::array()).size();
    }
    /// OK, and the record the card ran.
    CommandRecord accept()
    {
        executed.clear();
        EXPECT_TRUE(okButton()->isEnabled()) << form().message().toStdString();
        QTest::mouseClick(okButton(), Qt::LeftButton);
        EXPECT_FALSE(window().isFormOpen());
        EXPECT_EQ(executed.size(), 1u);
        return executed.empty() ? CommandRecord() : executed.front();
    }
    void editPattern(const std::string& id)
    {
        emit window().sketchSession()->editPatternRequested(id);
        QApplication::processEvents();
    }
};

TEST_F(SketchPatternForm, CircularPicksGiveTheClientsRecordsAndEditsSendAClearedCentre)
{
    trigger("sketchCircPattern");
    EXPECT_EQ(cardTitle(), "CIRCULAR PATTERN");
    EXPECT_EQ(form().activePick(), "entities");
    clickAt(gp_Pnt(20, 0, 0));
    clickAt(gp_Pnt(30, 0, 0));
    ASSERT_EQ(form().picks("entities"), (std::vector<std::string>{"Sketch1/Line1", "Sketch1/Line1.end"}));
    clickAt(gp_Pnt(10, 40, 0));
    EXPECT_EQ(form().picks("entities").size(), 2u) << "Sketch2's line is not offered";
    count("Count", 4);
    EXPECT_EQ(previewPieces().size(), 3u) << "three copies' curves";
    screenshot("sketch_pattern_circular_preview");
    const std::size_t before = entityCount();
    EXPECT_EQ(accept(),
              mcpRecord("sketch_pattern_circular",
                        {{"sketch", "Sketch1"}, {"entities", "Line1"}, {"count", 4}, {"angle", 360.0}}));
    EXPECT_EQ(entityCount(), before + 3) << "get_sketch lists the copies";
    call("undo");

    struct Centre {
        gp_Pnt click;
        const char* sent;
    };
    for (const Centre& centre : {Centre{gp_Pnt(0, 0, 0), "Origin"}, Centre{gp_Pnt(30, 0, 0), "Line1.end"}}) {
        trigger("sketchCircPattern");
        clickAt(gp_Pnt(20, 0, 0));
        activate("Center");
        clickAt(centre.click);
        EXPECT_EQ(accept(), mcpRecord("sketch_pattern_circular", {{"sketch", "Sketch1"},
                                                                  {"entities", "Line1"},
                                                                  {"count", 6},
                                                                  {"angle", 360.0},
                                                                  {"center", centre.sent}}));
        if (std::string(centre.sent) == "Origin") call("undo");
    }

    // The stored pattern turns about Line1's end; its edit opens from the sketch with that centre.
    const auto* sketch = document().findAs<SketchObject>("Sketch1");
    ASSERT_EQ(sketch->patterns().size(), 1u);
    const std::string id = sketch->patterns().front().id;
    editPattern(id);
    ASSERT_TRUE(window().isFormOpen());
    EXPECT_EQ(cardTitle(), QString::fromStdString("EDIT " + id).toUpper());
    EXPECT_EQ(form().picks("entities"), std::vector<std::string>{"Sketch1/Line1"});
    EXPECT_EQ(form().picks("center"), std::vector<std::string>{"Sketch1/Line1.end"});
    EXPECT_EQ(form().integer("count"), 6);
    clearPick("Center");
    EXPECT_EQ(accept(), mcpRecord("edit_sketch_pattern", {{"sketch", "Sketch1"},
                                                          {"pattern", id},
                                                          {"entities", "Line1"},
                                                          {"count", 6},
                                                          {"angle", 360.0},
                                                          {"center", "Origin"}}));

    editPattern("Pattern99");
    EXPECT_FALSE(window().isFormOpen()) << "no such pattern";
}

TEST_F(SketchPatternForm, APathSpacingOfZeroIsLeftOutOfANewPatternAndSentByAnEdit)
{
    trigger("sketchPathPattern");
    EXPECT_EQ(cardTitle(), "PATH PATTERN");
    clickAt(gp_Pnt(20, 0, 0));
    activate("Path");
    clickAt(gp_Pnt(40, -20, 0));
    ASSERT_EQ(form().picks("path"), std::vector<std::string>{"Sketch1/Line2"});
    EXPECT_EQ(accept(), mcpRecord("sketch_pattern_path", {{"sketch", "Sketch1"},
                                                          {"entities", "Line1"},
                                                          {"count", 5},
                                                          {"path", "Line2"},
                                                          {"follow", true}}));
    call("undo");

    call("sketch_pattern_path", {{"sketch", "Sketch1"},
                                 {"entities", "Line1"},
                                 {"path", "Line2"},
                                 {"count", 3},
                                 {"spacing", 5},
                                 {"follow", false}});
    const std::string id = document().findAs<SketchObject>("Sketch1")->patterns().front().id;
    editPattern(id);
    ASSERT_TRUE(window().isFormOpen());
    EXPECT_EQ(form().integer("count"), 3);
    EXPECT_DOUBLE_EQ(form().length("spacing"), 5.0);
    EXPECT_FALSE(form().flag("follow"));
    EXPECT_EQ(form().picks("path"), std::vector<std::string>{"Sketch1/Line2"});
    type("Spacing", "0");
    EXPECT_EQ(accept(), mcpRecord("edit_sketch_pattern", {{"sketch", "Sketch1"},
                                                          {"pattern", id},
                                                          {"entities", "Line1"},
                                                          {"count", 3},
                                                          {"path", "Line2"},
                                                          {"spacing", 0.0},
                                                          {"follow", false}}));
}

TEST_F(SketchPatternForm, RectangularSendsEveryNumberAndTheOriginFollowsNoOtherSketch)
{
    trigger("sketchRectPattern");
    clickAt(gp_Pnt(20, 0, 0));
    EXPECT_EQ(accept(), mcpRecord("sketch_pattern_rectangular", {{"sketch", "Sketch1"},
                                                                 {"entities", "Line1"},
                                                                 {"count", 3},
                                                                 {"spacing", 10.0},
                                                                 {"angle", 0.0},
                                                                 {"count2", 1},
                                                                 {"spacing2", 10.0},
                                                                 {"angle2", 90.0}}));
    EXPECT_TRUE(card().picker().onlySketch.empty()) << "the restriction ends with the form";
    if (window().hooks().stopSketch) window().hooks().stopSketch();
    window().openSketchPatternForm(0, "");
    EXPECT_FALSE(window().isFormOpen()) << "no sketch is edited";
}

}  // namespace
}  // namespace cad::ui::test
