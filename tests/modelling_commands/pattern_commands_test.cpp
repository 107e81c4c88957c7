// pattern_bodies, pattern_instances and edit_pattern through the command stack: undo and redo give
// back exact states, and every refusal, however late it comes, leaves the document as it was.
#include <gtest/gtest.h>

#include "core/document/pattern_set_object.h"
#include "core/document/sketch_object.h"
#include "tests/modelling_commands/modelling_fixture.h"
#include "tests/sketch_commands/constraint_command_fixture.h"
#include "tests/support/command_checks.h"

namespace cad::test {
namespace {

class PatternCommands : public ModellingCommandTest {
protected:
    void SetUp() override
    {
        drawPlateSketch();
        run(rec("extrude", {{"sketch", "Sketch1"}, {"distance", 5.0}}));
    }

    Json definition() { return document.findAs<PatternSetObject>("PatternSet1")->params(); }
};

TEST_F(PatternCommands, MakingAndEditingAreExactUndoSteps)
{
    EXPECT_TRUE(runUndoRedo(stack, rec("pattern_bodies", {{"bodies", "Body1"},
                                                          {"pattern", "rectangular"},
                                                          {"direction", "X"},
                                                          {"count", std::int64_t{3}},
                                                          {"direction2", "Y"},
                                                          {"count2", std::int64_t{2}},
                                                          {"spacing2", "30 mm"}})));
    EXPECT_EQ(definition()["copies"].size(), 5u);
    EXPECT_EQ(definition()["direction"], "X");
    EXPECT_EQ(definition()["count"], 3.0);
    EXPECT_NEAR(volume("Body6"), volume("Body1"), 1e-6);

    EXPECT_TRUE(runUndoRedo(
        stack, rec("edit_pattern",
                   {{"pattern_set", "PatternSet1"}, {"count", std::int64_t{2}}, {"spacing", 50.0}})));
    EXPECT_EQ(definition()["copies"].size(), 3u);
    // Stored keys keep their places; the newly given spacing comes last.
    const std::vector<std::string> order = {"what",  "sources",    "copies", "pattern",  "direction",
                                            "count", "direction2", "count2", "spacing2", "spacing"};
    std::vector<std::string> keys;
    const Json edited = definition();
    for (const auto& [key, value] : edited.items()) keys.push_back(key);
    EXPECT_EQ(keys, order);
    EXPECT_TRUE(runUndoRedo(
        stack, rec("edit_pattern", {{"pattern_set", "PatternSet1"}, {"count", std::int64_t{4}}})));
    EXPECT_EQ(definition()["copies"].size(), 7u);
}

TEST_F(PatternCommands, RefusalsChangeNothing)
{
    const Refusal refusals[] = {
        {"no pattern", rec("pattern_bodies", {{"bodies", "Body1"}}),
         "pattern_bodies: give the 'pattern' (rectangular, circular or path)."},
        {"empty bodies", rec("pattern_bodies", {{"pattern", "circular"}, {"bodies", " ; "}}),
         "pattern_bodies: give the bodies to pattern."},
        {"count2 without its direction",
         rec("pattern_bodies", {{"pattern", "rectangular"},
                                {"bodies", "Body1"},
                                {"direction", "X"},
                                {"count", 1.0},
                                {"count2", 3.0}}),
         "A pattern needs at least two copies."},
        {"bad spacing",
         rec("pattern_bodies", {{"pattern", "circular"}, {"bodies", "Body1"}, {"spacing", "ten"}}), nullptr},
        {"bad angle", rec("pattern_bodies", {{"pattern", "circular"}, {"bodies", "Body1"}, {"angle", "x"}}),
         nullptr},
        {"unknown argument",
         rec("pattern_bodies", {{"pattern", "circular"}, {"bodies", "Body1"}, {"side", 3.0}}), nullptr},
        {"second source missing",
         rec("pattern_bodies",
             {{"pattern", "circular"}, {"bodies", "Body1; Body9"}, {"axis", "Z"}, {"count", 3.0}}),
         "'Body9' isn't a body."},
        {"axis not a line",
         rec("pattern_bodies", {{"pattern", "circular"}, {"bodies", "Body1"}, {"axis", "Sketch1"}}), nullptr},
        {"not an instance",
         rec("pattern_instances", {{"pattern", "circular"}, {"instances", "Body1"}, {"axis", "Z"}}),
         "'Body1' isn't a placed component (an instance, \"Component1:1\")."},
    };
    expectRefusals(stack, refusals);
}

TEST_F(PatternCommands, AnEditWhoseNewCopyCannotBeBuiltChangesNothing)
{
    run(rec("pattern_bodies", {{"bodies", "Body1"}, {"pattern", "circular"}, {"axis", "Z"}, {"count", 3.0}}));
    // The source loses its profile, so no new copy of it can be built.
    document.findAs<SketchObject>("Sketch1")->setEntities({});
    document.recomputeAll();
    EXPECT_TRUE(
        failsWithoutChange(stack, rec("edit_pattern", {{"pattern_set", "PatternSet1"}, {"count", 5.0}})));
    EXPECT_TRUE(failsWithoutChange(stack,
                                   rec("edit_pattern", {{"pattern_set", "PatternSet1"}, {"count", 1e12}}),
                                   "A pattern can make at most 10000 copies."));
    EXPECT_TRUE(failsWithoutChange(stack,
                                   rec("edit_pattern", {{"pattern_set", "PatternSet1"}, {"pattern", "grid"}}),
                                   "edit_pattern: 'pattern' must be rectangular, circular or path."));
}

}  // namespace
}  // namespace cad::test
