// add_plane and edit_plane: the definitions they build and store, the records they write back,
// their refusals (which change nothing), the check against planes defined from themselves, and undo
// and redo of the very same objects.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/base/units.h"
#include "core/commands/command_stack.h"
#include "core/commands/core_commands.h"
#include "core/document/expression.h"
#include "core/document/plane_objects.h"
#include "core/document/references.h"
#include "tests/document/plane_fixture.h"
#include "tests/sketch_commands/sketch_command_fixture.h"
#include "tests/support/command_checks.h"
#include "tests/support/document_snapshot.h"

namespace cad::test {
namespace {

using Arguments = std::vector<CommandRecord::Argument>;

/// The plane document with the built-in catalogue and a command stack; the block is labelled
/// "Bracket", and "w" (12 mm) and "n" (30) are document parameters.
class PlaneCommands : public PlaneDocument {
protected:
    PlaneCommands()
    {
        document.objectNamed("Block")->setLabel("Bracket");
        document.setParameters({{"w", Expression{"12", units::Length::Millimeters, true}, ""},
                                {"n", Expression{"30", units::Length::Millimeters, false}, ""}});
    }

    std::string run(const CommandRecord& record)
    {
        const CommandResult result = stack.run(record);
        EXPECT_TRUE(result.ok) << record.toText() << ": " << result.message;
        return result.message;
    }
    PlaneObject* plane(const std::string& name) { return document.findAs<PlaneObject>(name); }
    CommandRecord lastRecord() const { return stack.undoSteps().back().records.front(); }

    CommandRegistry registry = registerCoreCommands();
    CommandStack stack{document, registry};
};

CommandRecord addPlane(Arguments arguments)
{
    return rec("add_plane", std::move(arguments));
}

CommandRecord editPlane(Arguments arguments)
{
    return rec("edit_plane", std::move(arguments));
}

TEST_F(PlaneCommands, AddStoresExactlyTheGivenKeysAndRedoBringsBackTheSameObject)
{
    const CommandRecord add = addPlane({{"references", "XY"}, {"distance", 10.0}, {"flip", true}});
    ASSERT_TRUE(runUndoRedo(stack, add));
    EXPECT_EQ(lastRecord(),
              addPlane({{"references", "XY"}, {"distance", 10.0}, {"flip", true}, {"name", "Plane1"}}));
    PlaneObject* added = plane("Plane1");
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added->params().dump(), R"({"kind":"offset","references":["XY"],"distance":10.0,"flip":true})");
    EXPECT_TRUE(frameIs(added->frame, {0, 0, 10}, {0, 0, -1}, gp_XYZ(1, 0, 0)));
    EXPECT_TRUE(added->frame.YDirection().XYZ().IsEqual({0, -1, 0}, 1e-12));
    EXPECT_EQ(added->size, 25.0);
    EXPECT_EQ(added->error, "");

    const ObjectId id = added->id();
    ASSERT_TRUE(stack.undo());
    EXPECT_EQ(plane("Plane1"), nullptr);
    const CommandResult redone = stack.redo();
    EXPECT_TRUE(redone.ok);
    EXPECT_EQ(redone.message, "");
    EXPECT_EQ(plane("Plane1"), added);
    EXPECT_EQ(added->id(), id);

    // The next plane takes the next free name; a name given is kept as given.
    EXPECT_EQ(run(addPlane({{"references", "Bracket/Block.top"}, {"kind", "offset"}})), "Created Plane2.");
    EXPECT_EQ(run(addPlane({{"references", "Plane2"}, {"name", "Datum A"}})), "Created Datum A.");
    EXPECT_TRUE(frameIs(plane("Datum A")->frame, {10, 5, 30}, {0, 0, 1}));
}

TEST_F(PlaneCommands, ReferencesAreStoredAndRecordedWithExactNames)
{
    EXPECT_EQ(
        run(addPlane({{"kind", "midplane"}, {"references", " bracket/Block.bottom ;block/Block.top; "}})),
        "Created Plane1.");
    EXPECT_EQ(plane("Plane1")->params(),
              Json::parse(R"({"kind":"midplane","references":["Block/Block.bottom","Block/Block.top"]})"));
    EXPECT_EQ(lastRecord().string("references"), "Block/Block.bottom; Block/Block.top");
    EXPECT_EQ(plane("Plane1")->dependencies(), std::vector<std::string>{"Block"});
    EXPECT_TRUE(frameIs(plane("Plane1")->frame, {10, 5, 15}, {0, 0, -1}));

    // Datums and texts that find nothing stay as written.
    run(addPlane({{"kind", "through"}, {"references", "x; sketch1/Line2.start"}}));
    EXPECT_EQ(lastRecord().string("references"), "x; Sketch1/Line2.start");
}

TEST_F(PlaneCommands, ExpressionsAreKeptForDistanceAngleAndPosition)
{
    run(addPlane({{"kind", "tangent"},
                  {"references", "Rod/Rod.face"},
                  {"angle", "n * 3"},
                  {"distance", "w"},
                  {"size", "w"}}));
    PlaneObject* added = plane("Plane1");
    const Json expected = {
        {"kind", "tangent"},
        {"references", Json::array({"Rod/Rod.face"})},
        {"distance", 12.0},
        {"expressions",
         {{"distance", expressionToJson(Expression{"w", units::Length::Millimeters, true})},
          {"angle", expressionToJson(Expression{"n * 3", units::Length::Millimeters, false})}}},
        {"angle", 90.0},
        {"size", 12.0},
    };
    EXPECT_EQ(added->params(), expected);
    EXPECT_TRUE(frameIs(added->frame, {50, 5, 5}, {0, 1, 0}));
    EXPECT_EQ(added->size, 12.0);

    // A plain number drops the expression of its key only; the edit is undone exactly.
    ASSERT_TRUE(runUndoRedo(stack, editPlane({{"plane", "plane1"}, {"angle", 0}})));
    EXPECT_EQ(lastRecord().string("plane"), "Plane1");
    EXPECT_EQ(added->params()["angle"], 0.0);
    EXPECT_EQ(added->params()["expressions"],
              Json({{"distance", expressionToJson(Expression{"w", units::Length::Millimeters, true})}}));
    EXPECT_TRUE(frameIs(added->frame, {55, 0, 5}, {1, 0, 0}));
}

TEST_F(PlaneCommands, EditChangesOnlyTheGivenKeys)
{
    run(addPlane({{"references", "XY"}, {"distance", 10.0}, {"flip", true}}));
    PlaneObject* edited = plane("Plane1");
    ASSERT_TRUE(runUndoRedo(stack, editPlane({{"plane", "plane1"}, {"size", 20}})));
    EXPECT_EQ(stack.undoSteps().back().records.front(), editPlane({{"plane", "Plane1"}, {"size", 20}}));
    EXPECT_EQ(edited->params().dump(),
              R"({"kind":"offset","references":["XY"],"distance":10.0,"flip":true,"size":20.0})");
    EXPECT_EQ(edited->size, 20.0);
    ASSERT_TRUE(stack.undo());
    EXPECT_EQ(edited->params().dump(),
              R"({"kind":"offset","references":["XY"],"distance":10.0,"flip":true})");
    EXPECT_EQ(edited->size, 25.0);
    ASSERT_TRUE(stack.redo().ok);

    // A new kind and reference list replace the old ones; the other keys stay. About +Y from XY by
    // 90 degrees the normal turns from +Z to +X, and the kept flip reverses it.
    EXPECT_EQ(
        run(editPlane({{"plane", "Plane1"}, {"kind", "angle"}, {"references", "Y; XY"}, {"angle", 90}})),
        "Changed Plane1.");
    EXPECT_EQ(edited->params(), Json::parse(R"({"kind":"angle","references":["Y","XY"],"distance":10.0,)"
                                            R"("flip":true,"size":20.0,"angle":90.0})"));
    EXPECT_TRUE(frameIs(edited->frame, {0, 0, 0}, {-1, 0, 0}, gp_XYZ(0, 1, 0)));
}

TEST_F(PlaneCommands, AnEditOfAFailedPlaneIsUndoneToItsLastGoodFrame)
{
    run(addPlane({{"references", "Block/Block.top"}}));
    PlaneObject* broken = plane("Plane1");
    setObjectDefinition(*broken, Json::parse(R"({"kind":"offset","references":["Block/Block.gone"]})"));
    ASSERT_TRUE(broken->update(document));
    ASSERT_FALSE(broken->error.empty());

    ASSERT_TRUE(runUndoRedo(stack, editPlane({{"plane", "Plane1"}, {"references", "XY"}})));
    EXPECT_EQ(broken->error, "");
    ASSERT_TRUE(stack.undo());
    EXPECT_EQ(broken->error, "'Block/Block.gone': Block has no element with that name now.");
    EXPECT_TRUE(frameIs(broken->frame, {10, 5, 30}, {0, 0, 1}));
}

struct Refusal {
    const char* what;
    CommandRecord record;
    std::string message;
};

TEST_F(PlaneCommands, RefusalsChangeNothing)
{
    run(addPlane({{"references", "XY"}, {"distance", 1e7}}));
    run(addPlane({{"references", "Plane1"}}));
    run(addPlane({{"references", "Plane2"}, {"name", "Tip"}}));
    run(rec("add_section", {{"references", "XY"}}));
    plane("Plane2")->setLabel("Twin");
    plane("Tip")->setLabel("twin");
    const std::string kinds =
        ": 'kind' must be one of offset, angle, midplane, three_points, through, tangent, normal.";
    // Repeats fold into one reference; 101 different ones are too many.
    std::string many = "XY";
    for (int i = 0; i < 100; ++i) {
        many += "; Sketch" + std::to_string(i) + "/Line1";
    }
    const Refusal refusals[] = {
        {"no references", addPlane({{"distance", 2.0}}),
         "add_plane: give the references it's defined from, e.g. \"XY\" or \"Body1/Extrude1.end\"."},
        {"unknown argument", addPlane({{"references", "XY"}, {"sketch", "Sketch1"}}),
         "add_plane: unknown argument 'sketch'. Expected one of: kind, references, distance, angle, "
         "position, flip, "
         "size, name."},
        {"kind in other case", addPlane({{"references", "XY"}, {"kind", "Offset"}}), "add_plane" + kinds},
        {"kind not a text", addPlane({{"references", "XY"}, {"kind", std::int64_t{1}}}), "add_plane" + kinds},
        {"flip as a number", addPlane({{"references", "XY"}, {"flip", std::int64_t{1}}}),
         "add_plane: 'flip' must be true or false."},
        {"flip as a text", addPlane({{"references", "XY"}, {"flip", "true"}}),
         "add_plane: 'flip' must be true or false."},
        {"size zero", addPlane({{"references", "XY"}, {"size", 0.0}}),
         "add_plane: 'size' must be greater than zero."},
        {"size negative", addPlane({{"references", "XY"}, {"size", "-2 mm"}}),
         "add_plane: 'size' must be greater than zero."},
        {"angle not a number", addPlane({{"references", "XY"}, {"angle", "abc"}}),
         "add_plane: 'angle' must be a number: There's no parameter 'abc'."},
        {"position a flag", addPlane({{"references", "XY"}, {"position", false}}),
         "add_plane: 'position' must be a number."},
        {"empty references", addPlane({{"references", ""}}),
         "A plane offset needs a plane or flat face to start from."},
        {"references not a text", addPlane({{"references", 5.0}}),
         "A plane offset needs a plane or flat face to start from."},
        {"unknown reference", addPlane({{"references", "Nowhere"}}),
         resolveReference(document, "Nowhere").error()},
        {"too many references", addPlane({{"references", many}}),
         "add_plane: 'references' takes at most 100 references."},
        {"taken name in other case", addPlane({{"references", "XY"}, {"name", "plane1"}}),
         "An object named 'plane1' already exists."},
        {"name with a slash", addPlane({{"references", "XY"}, {"name", "A/B"}}),
         "add_plane: 'name' can't contain '/', '@', ';' or control characters: references use the name."},
        {"name with a semicolon", addPlane({{"references", "XY"}, {"name", "A;B"}}),
         "add_plane: 'name' can't contain '/', '@', ';' or control characters: references use the name."},
        {"name of a datum", addPlane({{"references", "XY"}, {"name", "xz"}}),
         "add_plane: 'xz' is the name of a datum; pick another name."},
        {"name with a blank at the end", addPlane({{"references", "XY"}, {"name", "A "}}),
         "add_plane: 'name' can't begin or end with a blank."},
        {"distance beyond the model's range", addPlane({{"references", "Plane1"}, {"distance", 1.7e308}}),
         "add_plane: 'distance' is out of range: lengths and coordinates must stay within \u00B11e7 mm (10 "
         "km), "
         "where the model keeps its precision."},
        {"edit without a plane", editPlane({{"size", 3.0}}), "edit_plane: missing 'plane'."},
        {"edit with an empty plane", editPlane({{"plane", ""}}), "edit_plane: missing 'plane'."},
        {"edit with a name", editPlane({{"plane", "Plane1"}, {"name", "X1"}}),
         "edit_plane: unknown argument 'name'. Expected one of: plane, kind, references, distance, angle, "
         "position, "
         "flip, size."},
        {"edit of a section", editPlane({{"plane", "Section1"}, {"size", 3.0}}),
         "No reference plane named 'Section1'."},
        {"edit of a sketch", editPlane({{"plane", "sketch1"}, {"size", 3.0}}),
         "No reference plane named 'Sketch1'."},
        {"edit of nothing", editPlane({{"plane", "Plane9"}, {"size", 3.0}}),
         "No reference plane named 'Plane9'."},
        {"edit of a label two planes share", editPlane({{"plane", "TWIN"}, {"size", 3.0}}),
         "No reference plane named 'TWIN'."},
        {"edit to a bad kind", editPlane({{"plane", "Plane1"}, {"kind", "Offset"}}), "edit_plane" + kinds},
        {"edit that fails to evaluate", editPlane({{"plane", "Plane1"}, {"kind", "angle"}}),
         "Plane1: 'XY' isn't a straight edge, line or axis."},
        {"edit from itself", editPlane({{"plane", "Plane1"}, {"references", "plane1"}}),
         "Plane1 can't be defined from 'Plane1': that would make it depend on itself."},
        {"edit from a plane defined from it",
         editPlane({{"plane", "Plane1"}, {"references", "Plane2/x; XY"}}),
         "Plane1 can't be defined from 'Plane2/x': that would make it depend on itself."},
        {"edit from a plane two steps on", editPlane({{"plane", "plane1"}, {"references", "tip"}}),
         "Plane1 can't be defined from 'Tip': that would make it depend on itself."},
    };
    for (const Refusal& refusal : refusals) {
        SCOPED_TRACE(refusal.what);
        EXPECT_TRUE(failsWithoutChange(stack, refusal.record, refusal.message));
    }
}

TEST_F(PlaneCommands, ANewPlaneMayNotCloseACycleThroughAStaleReference)
{
    // Plane1 follows "Plane2", which does not exist yet; a new Plane2 from Plane1 would loop.
    auto* waiting = static_cast<PlaneObject*>(document.addObject(
        std::make_unique<PlaneObject>("Plane1", Json::parse(R"({"references":["Plane2","XY"]})"))));
    (void)waiting->update(document);
    ASSERT_FALSE(waiting->error.empty());
    waiting->error.clear();  // as if Plane2 had existed once: Plane1 resolves again
    EXPECT_TRUE(
        failsWithoutChange(stack, addPlane({{"references", "Plane1"}}),
                           "Plane2 can't be defined from 'Plane1': that would make it depend on itself."));
}

}  // namespace
}  // namespace cad::test
