// add_section and edit_section: the definitions they store, their refusals (which change nothing)
// and undo and redo of the very same objects.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/base/units.h"
#include "core/commands/command_stack.h"
#include "core/commands/core_commands.h"
#include "core/document/plane_objects.h"
#include "core/document/references.h"
#include "tests/document/plane_fixture.h"
#include "tests/sketch_commands/sketch_command_fixture.h"
#include "tests/support/command_checks.h"

namespace cad::test {
namespace {

using Arguments = std::vector<CommandRecord::Argument>;

class SectionCommands : public PlaneDocument {
protected:
    SectionCommands()
    {
        document.setParameters({{"w", Expression{"12", units::Length::Millimeters, true}, ""}});
    }

    std::string run(const CommandRecord& record)
    {
        const CommandResult result = stack.run(record);
        EXPECT_TRUE(result.ok) << record.toText() << ": " << result.message;
        return result.message;
    }
    SectionObject* section(const std::string& name) { return document.findAs<SectionObject>(name); }
    CommandRecord lastRecord() const { return stack.undoSteps().back().records.front(); }

    CommandRegistry registry = registerCoreCommands();
    CommandStack stack{document, registry};
};

CommandRecord addSection(Arguments arguments)
{
    return rec("add_section", std::move(arguments));
}

CommandRecord editSection(Arguments arguments)
{
    return rec("edit_section", std::move(arguments));
}

TEST_F(SectionCommands, AddEditUndoAndRedo)
{
    ASSERT_TRUE(runUndoRedo(stack, addSection({{"references", "xz"}})));
    EXPECT_EQ(lastRecord(), addSection({{"references", "xz"}, {"name", "Section1"}}));
    SectionObject* added = section("Section1");
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added->params().dump(), R"({"references":["xz"]})");
    EXPECT_TRUE(frameIs(added->frame, {0, 0, 0}, {0, -1, 0}, gp_XYZ(1, 0, 0)));

    const ObjectId id = added->id();
    ASSERT_TRUE(stack.undo());
    EXPECT_EQ(section("Section1"), nullptr);
    const CommandResult redone = stack.redo();
    EXPECT_EQ(redone.message, "");
    EXPECT_EQ(section("Section1"), added);
    EXPECT_EQ(added->id(), id);

    // Only the given key changes; the cut leans about the base X direction.
    ASSERT_TRUE(runUndoRedo(stack, editSection({{"section", "section1"}, {"tilt", 90}})));
    EXPECT_EQ(lastRecord(), editSection({{"section", "Section1"}, {"tilt", 90}}));
    EXPECT_EQ(added->params().dump(), R"({"references":["xz"],"tilt":90.0})");
    EXPECT_TRUE(frameIs(added->frame, {0, 0, 0}, {0, 0, -1}, gp_XYZ(1, 0, 0)));

    // A distance naming a parameter is taken as its value and keeps its expression.
    EXPECT_EQ(run(editSection({{"section", "Section1"}, {"distance", "w"}, {"flip", true}})),
              "Changed Section1.");
    EXPECT_EQ(added->params().dump(),
              R"({"references":["xz"],"tilt":90.0,"distance":12.0,"flip":true,)"
              R"("expressions":{"distance":{"text":"w","unit":"mm","length":true}}})");
    EXPECT_TRUE(frameIs(added->frame, {0, -12, 0}, {0, 0, 1}, gp_XYZ(1, 0, 0)));
}

TEST_F(SectionCommands, SeveralReferencesAreKeptAndTheFirstCuts)
{
    EXPECT_EQ(run(addSection({{"references", "block/Block.right; XY"}, {"name", "Cut A"}})),
              "Created Cut A.");
    EXPECT_EQ(lastRecord().string("references"), "Block/Block.right; XY");
    EXPECT_EQ(section("Cut A")->params(), Json::parse(R"({"references":["Block/Block.right","XY"]})"));
    EXPECT_TRUE(frameIs(section("Cut A")->frame, {20, 5, 15}, {1, 0, 0}));
    EXPECT_EQ(section("Cut A")->dependencies(), std::vector<std::string>{"Block"});
}

TEST_F(SectionCommands, RefusalsChangeNothing)
{
    run(addSection({{"references", "XY"}}));
    run(rec("add_plane", {{"references", "XY"}}));
    const struct {
        const char* what;
        CommandRecord record;
        std::string message;
    } refusals[] = {
        {"no references", addSection({{"tilt", 5.0}}),
         "add_section: give the plane or flat face to cut along, e.g. \"XZ\" or \"Body1/Extrude1.end\"."},
        {"unknown argument", addSection({{"references", "XY"}, {"kind", "offset"}}),
         "add_section: unknown argument 'kind'. Expected one of: references, distance, tilt, turn, flip, "
         "name."},
        {"tilt not a number", addSection({{"references", "XY"}, {"tilt", "abc"}}),
         "add_section: 'tilt' must be a number: There's no parameter 'abc'."},
        {"turn a flag", addSection({{"references", "XY"}, {"turn", true}}),
         "add_section: 'turn' must be a number."},
        {"flip as a number", addSection({{"references", "XY"}, {"flip", std::int64_t{1}}}),
         "add_section: 'flip' must be true or false."},
        {"distance not a length", addSection({{"references", "XY"}, {"distance", false}}),
         "add_section: 'distance' must be a length."},
        {"an axis", addSection({{"references", "X"}}), "A section is cut along a plane or a flat face."},
        {"empty references", addSection({{"references", " ; "}}),
         "Pick the plane or flat face to cut along."},
        {"taken name", addSection({{"references", "XY"}, {"name", "SECTION1"}}),
         "An object named 'SECTION1' already exists."},
        {"name with an at sign", addSection({{"references", "XY"}, {"name", "a@b"}}),
         "add_section: 'name' can't contain '/', '@', ';' or control characters: references use the name."},
        {"edit without a section", editSection({{"tilt", 3.0}}), "edit_section: missing 'section'."},
        {"edit of a plane", editSection({{"section", "Plane1"}}), "No section named 'Plane1'."},
        {"edit that fails to evaluate", editSection({{"section", "Section1"}, {"references", "Origin"}}),
         "Section1: A section is cut along a plane or a flat face."},
    };
    for (const auto& refusal : refusals) {
        SCOPED_TRACE(refusal.what);
        EXPECT_TRUE(failsWithoutChange(stack, refusal.record, refusal.message));
    }
}

}  // namespace
}  // namespace cad::test
