// Tests of the Pattern form in the real window: bodies picked in the view and repeated along X
// with their preview, the record compared with the same call over MCP and the copies measured
// over the window's socket; components picked by their instances; edits of pattern sets (the
// stored instances, a cleared second direction); stored values of the wrong kind and markup in
// labels.
#include <gtest/gtest.h>

#include <QAction>

#include "core/document/definition_object.h"
#include "core/document/pattern_set_object.h"
#include "tests/forms/pattern_forms_fixture.h"

namespace cad::ui::test {
namespace {

class PatternForm : public PatternFormsTest {
protected:
    /// The centre of an object as three numbers, whatever form `measure` writes a point in.
    std::array<double, 3> centre(const std::string& object)
    {
        const Json point = centreOf(object);
        if (point.is_array() && point.size() == 3)
            return {point[0].get<double>(), point[1].get<double>(), point[2].get<double>()};
        if (point.is_object()) return {point.value("x", NAN), point.value("y", NAN), point.value("z", NAN)};
        ADD_FAILURE() << "no centre for " << object << ": " << point.dump();
        return {NAN, NAN, NAN};
    }
    void expectCentre(const std::string& object, const std::array<double, 3>& expected)
    {
        const std::array<double, 3> got = centre(object);
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(got[i], expected[i], 1e-6) << object << " coordinate " << i;
    }
};

TEST_F(PatternForm, BodiesPickedInTheViewRepeatAlongXAsAClientsPattern)
{
    call("create_box", {{"width", 10}, {"depth", 10}, {"height", 10}});
    topView();
    window().findChild<QAction*>("rectangularpatternFeature")->trigger();
    ASSERT_TRUE(window().isFormOpen());
    EXPECT_EQ(cardTitle(), "RECTANGULAR PATTERN");
    EXPECT_EQ(form().activePick(), "features") << "a new pattern starts by picking features";
    choose("Bodies");
    activate("Bodies");
    clickAt(gp_Pnt(5, 5, 10));
    ASSERT_EQ(form().picks("bodies"), std::vector<std::string>{"Box1"});
    activate("Direction");
    clickAt(gp_Pnt(60, 0, 0));
    ASSERT_EQ(form().picks("direction"), std::vector<std::string>{"X"});
    count("Count", 3);
    type("Spacing", "20");
    EXPECT_TRUE(okButton()->isEnabled()) << form().message().toStdString();

    // Two copies at x 20-30 and 40-50; the box itself is not part of the preview.
    const std::vector<PieceBox> pieces = previewPieces();
    ASSERT_EQ(pieces.size(), 2u);
    for (std::size_t i = 0; i < 2; ++i) {
        EXPECT_NEAR(pieces[i][0], 20.0 + 20.0 * static_cast<double>(i), 1e-6);
        EXPECT_NEAR(pieces[i][3], 30.0 + 20.0 * static_cast<double>(i), 1e-6);
        EXPECT_NEAR(pieces[i][1], 0.0, 1e-6);
        EXPECT_NEAR(pieces[i][5], 10.0, 1e-6);
    }
    view().fitAll();
    render();
    screenshot("pattern_form_bodies_preview");

    // One copy without a second direction is refused.
    count("Count", 1);
    EXPECT_EQ(form().message(), "A pattern needs at least two copies.");
    EXPECT_FALSE(okButton()->isEnabled());
    count("Count", 3);
    ASSERT_TRUE(okButton()->isEnabled());

    QTest::mouseClick(okButton(), Qt::LeftButton);
    EXPECT_FALSE(window().isFormOpen());
    ASSERT_EQ(executed.size(), 1u);
    EXPECT_EQ(executed[0], mcpRecord("pattern_bodies", {{"bodies", "Box1"},
                                                        {"pattern", "rectangular"},
                                                        {"direction", "X"},
                                                        {"count", 3},
                                                        {"spacing", 20.0}}))
        << executed[0].toText();
    EXPECT_EQ(bodies(), (std::vector<std::string>{"Box1", "Body1", "Body2"}));
    expectCentre("Body1", {25, 5, 5});
    expectCentre("Body2", {45, 5, 5});
    call("undo");
    EXPECT_EQ(bodies(), std::vector<std::string>{"Box1"}) << "one undo takes both copies";
}

TEST_F(PatternForm, ComponentsArePickedByTheirInstanceAndEditsKeepTheirTarget)
{
    call("create_box", {{"width", 10}, {"depth", 10}, {"height", 10}});
    call("create_box", {{"width", 10}, {"depth", 10}, {"height", 10}, {"x", 30}});
    call("make_component", {{"bodies", "Box2"}});
    topView();
    window().findChild<QAction*>("rectangularpatternFeature")->trigger();
    ASSERT_TRUE(window().isFormOpen());
    choose("Components");
    activate("Components");
    clickAt(gp_Pnt(5, 5, 10));
    EXPECT_TRUE(form().picks("components").empty()) << "a plain body is no component";
    clickAt(gp_Pnt(35, 5, 10));
    EXPECT_EQ(form().picks("components"), std::vector<std::string>{"Component1:1"});
    clickAt(gp_Pnt(35, 5, 10));
    EXPECT_TRUE(form().picks("components").empty()) << "a second click drops it";
    window().closeForm();

    call("pattern_instances", {{"instances", "Component1:1"},
                               {"pattern", "rectangular"},
                               {"direction", "X"},
                               {"count", 2},
                               {"spacing", 40}});
    const std::string set =
        document().findAs<PatternSetObject>("PatternSet1") != nullptr ? "PatternSet1" : "";
    ASSERT_FALSE(set.empty());
    window().openPatternForm("rectangular", set);
    ASSERT_TRUE(window().isFormOpen());
    EXPECT_EQ(choiceTexts(), QStringList{"Components"}) << "an edit cannot change what it repeats";
    EXPECT_EQ(form().choice("what"), "components");
    EXPECT_EQ(form().picks("components"), std::vector<std::string>{"Component1:1"});
    EXPECT_EQ(form().activePick(), "") << "no pick field takes clicks in an edit";
    EXPECT_EQ(form().integer("count"), 2);
    EXPECT_DOUBLE_EQ(form().length("spacing"), 40.0);
    window().closeForm();

    // A grid whose second direction is cleared in an edit becomes one row again.
    call("pattern_bodies", {{"bodies", "Box1"},
                            {"pattern", "rectangular"},
                            {"direction", "X"},
                            {"count", 2},
                            {"spacing", 20},
                            {"direction2", "Y"},
                            {"count2", 2},
                            {"spacing2", 20}});
    ASSERT_EQ(bodies().size(), 5u) << "Box1, Box2 and three copies";
    window().openPatternForm("rectangular", "PatternSet2");
    ASSERT_TRUE(window().isFormOpen());
    expand("Second direction");
    EXPECT_EQ(form().picks("direction2"), std::vector<std::string>{"Y"});
    clearPick("Direction", 1);
    ASSERT_TRUE(form().picks("direction2").empty());
    ASSERT_TRUE(okButton()->isEnabled()) << form().message().toStdString();
    QTest::mouseClick(okButton(), Qt::LeftButton);
    ASSERT_EQ(executed.size(), 1u);
    EXPECT_EQ(executed[0], mcpRecord("edit_pattern", {{"pattern_set", "PatternSet2"},
                                                      {"direction", "X"},
                                                      {"count", 2},
                                                      {"spacing", 20.0},
                                                      {"count2", 1}}))
        << executed[0].toText();
    const std::vector<std::string> left = bodies();
    ASSERT_EQ(left.size(), 3u) << "Box1, Box2 and one copy";
    const std::array<double, 3> copy = centre(left[2]);
    EXPECT_NEAR(copy[0], 25.0, 1e-6);
    EXPECT_NEAR(copy[1], 5.0, 1e-6) << "the copy stays in Box1's row";
}

TEST_F(PatternForm, StoredValuesOfTheWrongKindMissingSetsAndMarkupInLabels)
{
    call("create_box", {{"width", 10}, {"depth", 10}, {"height", 10}});
    call("pattern_bodies",
         {{"bodies", "Box1"}, {"pattern", "rectangular"}, {"direction", "X"}, {"count", 4}, {"spacing", 20}});
    auto* set = document().findAs<PatternSetObject>("PatternSet1");
    ASSERT_NE(set, nullptr);
    Json definition = set->params();
    definition["count"] = "x";
    definition["direction"] = 7;
    setObjectDefinition(*set, definition);
    window().openPatternForm("rectangular", "PatternSet1");
    ASSERT_TRUE(window().isFormOpen());
    EXPECT_EQ(form().integer("count"), 3) << "the default";
    EXPECT_TRUE(form().picks("direction").empty());
    EXPECT_EQ(form().picks("bodies"), std::vector<std::string>{"Box1"});

    // Counts beyond the field's range are held within it.
    definition["count"] = 1e30;
    definition["direction"] = "X";
    setObjectDefinition(*set, definition);
    window().openPatternForm("circular", "PatternSet1");
    EXPECT_EQ(form().integer("count"), 1000);
    definition["count"] = -7;
    setObjectDefinition(*set, definition);
    window().openPatternForm("circular", "PatternSet1");
    EXPECT_EQ(form().integer("count"), 2) << "a circular pattern has at least two";
    window().closeForm();

    window().openPatternForm("rectangular", "Nope");
    EXPECT_FALSE(window().isFormOpen()) << "no set of that name";
    window().openPatternForm("rectangular", "Box1");
    EXPECT_FALSE(window().isFormOpen()) << "a body is no pattern set";

    call("rename_object", {{"object", "PatternSet1"}, {"name", "<b>x"}});
    window().openPatternForm("", "PatternSet1");
    ASSERT_TRUE(window().isFormOpen());
    EXPECT_EQ(cardTitle(), "EDIT <B>X");
    EXPECT_EQ(card().card()->findChild<QLabel*>("panelTitle")->textFormat(), Qt::PlainText);
    EXPECT_EQ(form().spec().icon, "pattern-path") << "any other kind is a path pattern";
    screenshot("pattern_form_markup_title");
}

}  // namespace
}  // namespace cad::ui::test
