// rename_object, set_units and set_visibility: labels numbered apart within a name class, the
// unit read in any spelling, visibility set and put back; refusals change nothing.
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "core/commands/object_names.h"
#include "core/modelling_commands/rename_object_command.h"
#include "core/modelling_commands/set_visibility_command.h"
#include "tests/modelling_commands/modelling_fixture.h"
#include "tests/support/command_checks.h"
#include "tests/support/test_features.h"

namespace cad::test {
namespace {

using Names = std::vector<std::string>;

class ObjectCommands : public ModellingCommandTest {
protected:
    ObjectCommands()
    {
        for (const char* body : {"Body1", "Body2", "Body3"}) {
            addBody(document, body, {});
        }
        add<SketchObject>(document, "Sketch1", gp_Ax3(), "");
        add<PassFeature>(document, "Extrude1");
        add<TestObject>(document, "Plane1", "Plane");
        add<TestObject>(document, "Component1", "Component");
    }

    std::string labelOf(const std::string& name) { return document.objectNamed(name)->label(); }
    const CommandRecord& lastRecord() const { return stack.undoSteps().back().records.front(); }
};

TEST_F(ObjectCommands, RenameRefusals)
{
    document.objectNamed("Body1")->setLabel("Part");
    document.objectNamed("Body2")->setLabel("part");
    const std::vector<std::pair<CommandRecord, std::string>> cases = {
        {rec("rename_object", {{"object", "Body1"}}), "rename_object: missing string argument 'name'."},
        {rec("rename_object", {{"object", "Body1"}, {"name", 4.0}}),
         "rename_object: missing string argument 'name'."},
        {rec("rename_object", {{"object", ""}, {"name", "A"}}),
         "rename_object: missing string argument 'object'."},
        {rec("rename_object", {{"object", false}, {"name", "A"}}),
         "rename_object: missing string argument 'object'."},
        {rec("rename_object", {{"object", "Body1"}, {"name", "A"}, {"label", "B"}}),
         "rename_object: unknown argument 'label'. Expected one of: object, name."},
        {rec("rename_object", {{"object", "Body9"}, {"name", "A"}}), "No object named 'Body9' exists."},
        {rec("rename_object", {{"object", "PART"}, {"name", "A"}}),
         "'PART' is the name of more than one object (Body1, Body2); use the ID."},
        {rec("rename_object", {{"object", "Body3"}, {"name", "a/b"}}),
         "Names can't contain '/' or line breaks."},
        {rec("rename_object", {{"object", "Body3"}, {"name", "top\nbottom"}}),
         "Names can't contain '/' or line breaks."},
        {rec("rename_object", {{"object", "Body3"}, {"name", "tab\there"}}),
         "Names can't contain '/' or line breaks."},
        // A label addresses its object like an ID, so it is held to the rule of new names.
        {rec("rename_object", {{"object", "Body3"}, {"name", "Plate@Extrude1"}}),
         "rename_object: 'name' can't contain '/', '@', ';' or control characters: references use the name."},
        {rec("rename_object", {{"object", "Body3"}, {"name", std::string(256, 'n')}}),
         "rename_object: 'name' is too long: a name takes at most 255 bytes."},
    };
    for (const auto& [record, message] : cases) {
        EXPECT_TRUE(failsWithoutChange(stack, record, message)) << record.toText();
    }
}

TEST_F(ObjectCommands, RenameNumbersClashesWithinTheNameClass)
{
    const struct {
        const char* object;
        const char* name;
        const char* message;
        const char* id;
        const char* label;
    } steps[] = {
        {"Body1", "Bracket", "Renamed Body1 to Bracket.", "Body1", "Bracket"},
        {"Body2", " Bracket\n", "Renamed Body2 to Bracket 2 ('Bracket' was taken).", "Body2", "Bracket 2"},
        {"Body3", "BRACKET", "Renamed Body3 to BRACKET 3 ('BRACKET' was taken).", "Body3", "BRACKET 3"},
        // Another body's ID counts as taken; its own label does not.
        {"Body3", "body1", "Renamed Body3 to body1 2 ('body1' was taken).", "Body3", "body1 2"},
        {"bracket", "Bracket", "Renamed Body1 to Bracket.", "Body1", "Bracket"},
        // Sketches, features and the other objects are apart from bodies and from each other.
        {"Sketch1", "Bracket", "Renamed Sketch1 to Bracket.", "Sketch1", "Bracket"},
        {"Extrude1", "Bracket", "Renamed Extrude1 to Bracket.", "Extrude1", "Bracket"},
        {"Plane1", "component1", "Renamed Plane1 to component1 2 ('component1' was taken).", "Plane1",
         "component1 2"},
        // Its own ID in any letter case, or nothing but blanks, shows the ID again.
        {"Body2", "BODY2", "Body2 shows its ID again.", "Body2", ""},
        {"Body3", " \t ", "Body3 shows its ID again.", "Body3", ""},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(std::string(step.object) + " -> " + step.name);
        const CommandRecord record = rec("rename_object", {{"object", step.object}, {"name", step.name}});
        ASSERT_TRUE(runUndoRedo(stack, record));
        ASSERT_TRUE(stack.undo());
        EXPECT_EQ(stack.run(record).message, step.message);
        EXPECT_EQ(labelOf(step.id), step.label);
        // The record names the object by its ID and holds the trimmed name.
        EXPECT_EQ(lastRecord(),
                  rec("rename_object", {{"object", step.id}, {"name", trimWhitespace(step.name)}}));
    }
}

TEST(RenameObject, RecordsTheTextUntilExecutedAndUndoesOnlyWhatItFound)
{
    Document document;
    addBody(document, "Body1", {})->setLabel("Old");
    RenameObjectCommand command("old", "  New ");
    EXPECT_EQ(command.record(), rec("rename_object", {{"object", "old"}, {"name", "New"}}));
    EXPECT_EQ(command.execute(document).message, "Renamed Body1 to New.");
    EXPECT_EQ(command.record(), rec("rename_object", {{"object", "Body1"}, {"name", "New"}}));
    command.undo(document);
    EXPECT_EQ(document.objectNamed("Body1")->label(), "Old");
    EXPECT_EQ(nameClassOf(*document.objectNamed("Body1")), 2);
}

TEST_F(ObjectCommands, UnitsInAnySpelling)
{
    const std::vector<std::tuple<std::string, std::string, std::string>> accepted = {
        {"inch", "Units: Inches.", "in"},  {"MM", "Units: Millimeters.", "mm"},
        {"\"", "Units: Inches.", "in"},    {"'", "Units: Feet.", "ft"},
        {"Metres", "Units: Meters.", "m"}, {"centimeter", "Units: Centimeters.", "cm"},
    };
    for (const auto& [length, message, suffix] : accepted) {
        SCOPED_TRACE(length);
        const CommandRecord record = rec("set_units", {{"length", length}});
        ASSERT_TRUE(runUndoRedo(stack, record));
        EXPECT_EQ(lastRecord(), rec("set_units", {{"length", suffix}}));
        ASSERT_TRUE(stack.undo());
        EXPECT_EQ(stack.run(record).message, message);
        EXPECT_EQ(units::unitSuffix(document.lengthUnit()), suffix);
    }

    // The unit it has already: the same message, and no observer hears of it.
    RecordingObserver observer;
    document.addObserver(&observer);
    EXPECT_EQ(run(rec("set_units", {{"length", "cm"}})), "Units: Centimeters.");
    EXPECT_EQ(observer.events, Names{});
    ASSERT_TRUE(stack.undo());
    EXPECT_EQ(observer.events, Names{});
    document.removeObserver(&observer);

    for (const CommandRecord& record :
         {rec("set_units", {{"length", " mm"}}), rec("set_units", {{"length", "mm "}}), rec("set_units"),
          rec("set_units", {{"length", 25.4}}), rec("set_units", {{"length", "yard"}})}) {
        EXPECT_TRUE(
            failsWithoutChange(stack, record, "set_units: 'length' must be one of mm, cm, m, in, ft."))
            << record.toText();
    }
    EXPECT_TRUE(failsWithoutChange(stack, rec("set_units", {{"unit", "mm"}}),
                                   "set_units: unknown argument 'unit'. Expected one of: length."));
}

TEST_F(ObjectCommands, VisibilitySetAndPutBack)
{
    const std::vector<std::pair<CommandRecord, std::string>> refused = {
        {rec("set_visibility", {{"object", "Body1"}, {"visible", "false"}}),
         "set_visibility: 'visible' must be true or false."},
        {rec("set_visibility", {{"object", "Body1"}, {"visible", std::int64_t{0}}}),
         "set_visibility: 'visible' must be true or false."},
        {rec("set_visibility", {{"object", "Body1"}}), "set_visibility: 'visible' must be true or false."},
        {rec("set_visibility", {{"visible", false}}), "set_visibility: missing string argument 'object'."},
        {rec("set_visibility", {{"object", "Body1"}, {"visible", false}, {"hidden", true}}),
         "set_visibility: unknown argument 'hidden'. Expected one of: object, visible."},
        {rec("set_visibility", {{"object", "Body9"}, {"visible", false}}), "No object named 'Body9' exists."},
    };
    for (const auto& [record, message] : refused) {
        EXPECT_TRUE(failsWithoutChange(stack, record, message)) << record.toText();
    }

    EXPECT_TRUE(runUndoRedo(stack, rec("set_visibility", {{"object", "body2"}, {"visible", false}})));
    EXPECT_EQ(lastRecord(), rec("set_visibility", {{"object", "Body2"}, {"visible", false}}));
    EXPECT_FALSE(document.objectNamed("Body2")->visible());
    // Hiding it again succeeds, and its undo leaves it hidden.
    EXPECT_TRUE(runUndoRedo(stack, rec("set_visibility", {{"object", "Body2"}, {"visible", false}})));
    ASSERT_TRUE(stack.undo());
    EXPECT_FALSE(document.objectNamed("Body2")->visible());
    EXPECT_EQ(stack.run(rec("set_visibility", {{"object", "Body2"}, {"visible", true}})).message,
              "Showing Body2.");

    // Run directly, the message repeats the text as it was passed.
    SetVisibilityCommand command("sketch1", false);
    EXPECT_EQ(command.execute(document).message, "Hid sketch1.");
    EXPECT_FALSE(document.objectNamed("Sketch1")->visible());
    command.undo(document);
    EXPECT_TRUE(document.objectNamed("Sketch1")->visible());
}

}  // namespace
}  // namespace cad::test
