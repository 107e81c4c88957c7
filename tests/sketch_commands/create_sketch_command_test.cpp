// create_sketch: origin planes, explicit planes, names, support, records and undo / redo.
#include <gtest/gtest.h>

#include <cmath>

#include "core/document/plane_objects.h"
#include "core/document/references.h"
#include "tests/sketch_commands/sketch_command_fixture.h"
#include "tests/support/command_checks.h"
#include "tests/support/test_features.h"

namespace cad::test {
namespace {

::testing::AssertionResult sameDirection(const gp_Dir& actual, const gp_Dir& expected)
{
    if (actual.IsEqual(expected, 1e-12)) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure()
           << "(" << actual.X() << ", " << actual.Y() << ", " << actual.Z() << ") is not (" << expected.X()
           << ", " << expected.Y() << ", " << expected.Z() << ")";
}

// create_sketch at the origin with the normal +Z, followed by `more`.
CommandRecord onZ(std::vector<CommandRecord::Argument> more)
{
    CommandRecord record = rec("create_sketch", {{"origin_x", 0},
                                                 {"origin_y", 0},
                                                 {"origin_z", 0},
                                                 {"normal_x", 0},
                                                 {"normal_y", 0},
                                                 {"normal_z", 1}});
    for (CommandRecord::Argument& argument : more) {
        record.set(std::move(argument.first), std::move(argument.second));
    }
    return record;
}

using CreateSketch = SketchCommandTest;

TEST_F(CreateSketch, OriginPlanesGetTheNextSketchName)
{
    struct Case {
        const char* plane;
        gp_Dir normal;
        gp_Dir x;
    };
    const Case cases[] = {
        {"XY", gp::DZ(), gp::DX()}, {"XZ", -gp::DY(), gp::DX()}, {"YZ", gp::DX(), gp::DY()}};
    int number = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.plane);
        const std::string name = "Sketch" + std::to_string(++number);
        EXPECT_TRUE(runUndoRedo(stack, rec("create_sketch", {{"plane", c.plane}})));
        EXPECT_EQ(stack.undoSteps().back().records.front().toText(),
                  "create_sketch(plane=\"" + std::string(c.plane) + "\", name=\"" + name + "\")");
        SketchObject* created = sketch(name);
        ASSERT_NE(created, nullptr);
        EXPECT_TRUE(created->frame().Location().IsEqual(gp::Origin(), 0.0));
        EXPECT_TRUE(sameDirection(created->frame().Direction(), c.normal));
        EXPECT_TRUE(sameDirection(created->frame().XDirection(), c.x));
        EXPECT_TRUE(created->entities().empty());
        EXPECT_TRUE(created->support().empty());
    }
}

TEST_F(CreateSketch, ReportsTheNameItChose)
{
    const CommandResult result = stack.run(rec("create_sketch", {{"plane", "XY"}}));
    EXPECT_TRUE(result.ok);
    EXPECT_EQ(result.message, "Created Sketch1.");
    EXPECT_EQ(run(rec("create_sketch", {{"plane", "XY"}})), "Created Sketch2.");
    EXPECT_EQ(run(rec("create_sketch", {{"plane", "XZ"}, {"name", "Profile"}})), "Created Profile.");
    // The counter never goes back: after undoing Sketch2 the next generated name is Sketch3.
    stack.undo();
    stack.undo();
    EXPECT_EQ(run(rec("create_sketch", {{"plane", "XY"}})), "Created Sketch3.");
}

TEST_F(CreateSketch, FactoryRefusesBadPlanes)
{
    struct Case {
        const char* label;
        CommandRecord record;
        const char* message;
    };
    const char* const givePlane = "create_sketch: give either 'plane' or origin_x/y/z and normal_x/y/z.";
    const char* const parallel = "create_sketch: x_dir must be non-zero and not parallel to the normal.";
    const Case cases[] = {
        {"lower-case plane", rec("create_sketch", {{"plane", "xy"}}),
         "create_sketch: 'plane' must be \"XY\", \"XZ\" or \"YZ\"."},
        {"numeric plane", rec("create_sketch", {{"plane", 5}}),
         "create_sketch: 'plane' must be \"XY\", \"XZ\" or \"YZ\"."},
        {"no arguments", rec("create_sketch"), givePlane},
        {"origin without normal", rec("create_sketch", {{"origin_x", 0}, {"origin_y", 0}, {"origin_z", 0}}),
         givePlane},
        {"normal as text", onZ({{"normal_z", "1"}}), givePlane},
        {"tiny normal", onZ({{"normal_z", 1e-8}}), "create_sketch: the plane normal must not be zero."},
        {"x_dir along the normal", onZ({{"x_dir_x", 0}, {"x_dir_y", 0}, {"x_dir_z", 2}}), parallel},
        {"x_dir against the normal", onZ({{"x_dir_x", 0}, {"x_dir_y", 0}, {"x_dir_z", -1}}), parallel},
        {"zero x_dir", onZ({{"x_dir_x", 0}, {"x_dir_y", 0}, {"x_dir_z", 0}}), parallel},
        {"x_dir incomplete", onZ({{"x_dir_x", 1}}), "create_sketch: missing numeric argument 'x_dir_y'."},
        {"empty on", rec("create_sketch", {{"on", ""}}),
         "create_sketch: 'on' must name a reference plane or a flat face."},
        {"unknown argument", rec("create_sketch", {{"plane", "XY"}, {"normal", 1}}),
         "create_sketch: unknown argument 'normal'. Expected one of: plane, origin_x, origin_y, origin_z, "
         "normal_x, normal_y, normal_z, x_dir_x, x_dir_y, x_dir_z, support, name, on."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_TRUE(failsWithoutChange(stack, c.record, c.message));
    }
}

TEST_F(CreateSketch, ExplicitPlaneRecordsItsWholeFrame)
{
    // An x direction that is not perpendicular is turned into the plane.
    CommandRecord tiltedRecord = onZ({{"normal_z", 4}, {"x_dir_x", 1}, {"x_dir_y", 0}, {"x_dir_z", 1}});
    tiltedRecord.set("origin_x", "1 in").set("origin_y", 2).set("origin_z", 3.5);
    EXPECT_TRUE(runUndoRedo(stack, tiltedRecord));
    const SketchObject* tilted = sketch("Sketch1");
    ASSERT_NE(tilted, nullptr);
    EXPECT_TRUE(tilted->frame().Location().IsEqual(gp_Pnt(25.4, 2, 3.5), 1e-12));
    EXPECT_TRUE(sameDirection(tilted->frame().Direction(), gp::DZ()));
    EXPECT_TRUE(sameDirection(tilted->frame().XDirection(), gp::DX()));

    // Without an x direction the record holds the one the frame chose, so a replay makes the
    // same frame.
    const gp_Dir normal(1, 2, 3);
    run(onZ({{"normal_x", 1}, {"normal_y", 2}, {"normal_z", 3}}));
    const SketchObject* chosen = sketch("Sketch2");
    ASSERT_NE(chosen, nullptr);
    EXPECT_TRUE(sameDirection(chosen->frame().Direction(), normal));
    CommandRecord replay = stack.undoSteps().back().records.front();
    for (const char* key : {"origin_x", "origin_y", "origin_z", "normal_x", "normal_y", "normal_z", "x_dir_x",
                            "x_dir_y", "x_dir_z"}) {
        EXPECT_NE(replay.find(key), nullptr) << key;
    }
    EXPECT_EQ(*replay.string("name"), "Sketch2");
    replay.set("name", "Replayed");
    run(replay);
    const SketchObject* replayed = sketch("Replayed");
    ASSERT_NE(replayed, nullptr);
    EXPECT_TRUE(sameDirection(replayed->frame().Direction(), chosen->frame().Direction()));
    EXPECT_TRUE(sameDirection(replayed->frame().XDirection(), chosen->frame().XDirection()));
}

TEST_F(CreateSketch, RefusesTakenNames)
{
    add<TestObject>(document, "Body1", "Body");
    run(rec("create_sketch", {{"plane", "XY"}}));
    EXPECT_TRUE(failsWithoutChange(stack, rec("create_sketch", {{"plane", "XY"}, {"name", "Body1"}}),
                                   "An object named 'Body1' already exists."));
    EXPECT_TRUE(failsWithoutChange(stack, rec("create_sketch", {{"plane", "XY"}, {"name", "sketch1"}}),
                                   "An object named 'sketch1' already exists."));
}

// A sketch's name is the object part of references into it, so it must be usable there.
TEST_F(CreateSketch, RefusesNamesThatReferencesCannotUse)
{
    const char* const separators =
        "create_sketch: 'name' can't contain '/', '@', ';' or control characters: references use the name.";
    struct Case {
        const char* name;
        std::string message;
    };
    const Case cases[] = {
        {"Top/Side", separators},
        {"Top@1", separators},
        {"A;B", separators},
        {"Tab\there", separators},
        {"Line\nbreak", separators},
        {" Padded", "create_sketch: 'name' can't begin or end with a blank."},
        {"XY", "create_sketch: 'XY' is the name of a datum; pick another name."},
        {"origin", "create_sketch: 'origin' is the name of a datum; pick another name."},
        {"yzPlane", "create_sketch: 'yzPlane' is the name of a datum; pick another name."},
        {"ZAXIS", "create_sketch: 'ZAXIS' is the name of a datum; pick another name."},
        {"x", "create_sketch: 'x' is the name of a datum; pick another name."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(
            failsWithoutChange(stack, rec("create_sketch", {{"plane", "XY"}, {"name", c.name}}), c.message));
    }
    EXPECT_EQ(run(rec("create_sketch", {{"plane", "XY"}, {"name", "XY plate (v2)"}})),
              "Created XY plate (v2).");
}

// The new sketch depends on its support: a support that already depends on the sketch's name
// would close a cycle.
TEST_F(CreateSketch, RefusesASupportThatDependsOnTheSketch)
{
    add<TestObject>(document, "Plane1", "Plane", std::vector<std::string>{"Helper"});
    add<TestObject>(document, "Helper", "Plane", std::vector<std::string>{"Sketch7"});
    EXPECT_TRUE(failsWithoutChange(
        stack, rec("create_sketch", {{"plane", "XY"}, {"support", "Plane1"}, {"name", "Sketch7"}}),
        "Sketch7 can't sit on 'Plane1': that object depends on Sketch7."));
    EXPECT_TRUE(failsWithoutChange(stack, rec("create_sketch", {{"plane", "XY"}, {"support", "Sketch1"}}),
                                   "Sketch1 can't sit on 'Sketch1': that object depends on Sketch1."));
    // Support is otherwise kept exactly as given.
    EXPECT_TRUE(runUndoRedo(
        stack, rec("create_sketch", {{"plane", "XY"}, {"support", "Plane1"}, {"name", "Sketch8"}})));
    EXPECT_EQ(sketch("Sketch8")->support(), "Plane1");
}

TEST_F(CreateSketch, RedoPutsTheSameObjectBack)
{
    run(rec("create_sketch", {{"plane", "XY"}}));
    const SketchObject* created = sketch("Sketch1");
    const ObjectId id = created->id();
    stack.undo();
    EXPECT_EQ(sketch("Sketch1"), nullptr);
    EXPECT_TRUE(stack.redo().ok);
    EXPECT_EQ(sketch("Sketch1"), created);
    EXPECT_EQ(created->id(), id);
}

// A document to sketch on: a construction plane, a failed one, a fitted plane, a body of two
// boxes whose first box names Sketch5 as an input, and a sketch.
class CreateSketchOn : public SketchCommandTest {
protected:
    CreateSketchOn()
    {
        // 5 mm behind XZ, facing +Y; Plane2 has nothing to start from.
        add<PlaneObject>(
            document, "Plane1",
            Json{{"kind", "offset"}, {"references", Json::array({"XZ"})}, {"distance", 5.0}, {"flip", true}});
        add<PlaneObject>(document, "Plane2", Json{{"kind", "offset"}, {"references", Json::array()}});
        add<BoxFeature>(document, "Box1", 10.0, 0.0, std::vector<std::string>{"Sketch5"});
        add<BoxFeature>(document, "Box2", 10.0, 20.0);
        addBody(document, "Body1", {"Box1", "Box2"});
        add<SketchObject>(document, "Base", gp_Ax3(gp_Pnt(1, 2, 3), gp_Dir(1, 0, 0), gp_Dir(0, 1, 0)), "")
            ->setEntities({{"Line1", sketch::Line{{0, 0}, {10, 0}}}});
        document.recomputeAll();
    }

    const SketchObject& created()
    {
        return *sketch(*stack.undoSteps().back().records.front().string("name"));
    }
    std::string recorded() { return stack.undoSteps().back().records.front().toText(); }
};

TEST_F(CreateSketchOn, PlanesFacesAndSketchesGiveTheFrameAndTheSupport)
{
    EXPECT_TRUE(runUndoRedo(stack, rec("create_sketch", {{"on", "plane1"}, {"plane", "nonsense"}})));
    EXPECT_EQ(recorded(), R"(create_sketch(on="plane1", support="Plane1", name="Sketch1"))");
    EXPECT_TRUE(created().frame().Location().IsEqual(gp_Pnt(0, -5, 0), 1e-12));
    EXPECT_TRUE(sameDirection(created().frame().Direction(), gp::DY()));
    EXPECT_TRUE(sameDirection(created().frame().XDirection(), gp::DX()));

    // A face's body replaces the support the call gave.
    EXPECT_TRUE(runUndoRedo(stack, rec("create_sketch", {{"on", "Body1/Box1.top"}, {"support", "Plane1"}})));
    EXPECT_EQ(recorded(), R"(create_sketch(on="Body1/Box1.top", support="Body1", name="Sketch2"))");
    EXPECT_TRUE(created().frame().Location().IsEqual(gp_Pnt(5, 5, 10), 1e-9));
    EXPECT_TRUE(sameDirection(created().frame().Direction(), gp::DZ()));

    // Datums and sketches keep the support as given.
    EXPECT_TRUE(runUndoRedo(stack, rec("create_sketch", {{"on", "xz"}, {"support", "Body1"}})));
    EXPECT_EQ(created().support(), "Body1");
    EXPECT_TRUE(sameDirection(created().frame().Direction(), -gp::DY()));
    EXPECT_TRUE(runUndoRedo(stack, rec("create_sketch", {{"on", "Base"}})));
    EXPECT_EQ(created().support(), "");
    EXPECT_TRUE(created().frame().Location().IsEqual(gp_Pnt(1, 2, 3), 1e-12));
    EXPECT_TRUE(sameDirection(created().frame().Direction(), gp::DX()));
}

TEST_F(CreateSketchOn, RefusesWhatCarriesNoPlane)
{
    for (const char* on : {"Body1/Edge(Box1.left, Box1.top)", "X", "Origin", "Body1", "Base/Line1"}) {
        SCOPED_TRACE(on);
        EXPECT_TRUE(failsWithoutChange(stack, rec("create_sketch", {{"on", on}}),
                                       "'" + std::string(on) + "' isn't a plane or a flat face."));
    }
    // The resolver's own messages pass through.
    for (const char* on : {"Plane2", "Body9/Face1", "Body1/Box7.top"}) {
        SCOPED_TRACE(on);
        const std::string message = resolveReference(document, on).error();
        ASSERT_FALSE(message.empty());
        EXPECT_TRUE(failsWithoutChange(stack, rec("create_sketch", {{"on", on}}), message));
    }
}

TEST_F(CreateSketchOn, RefusesAFaceWhoseBodyUsesTheSketchsName)
{
    EXPECT_TRUE(failsWithoutChange(stack,
                                   rec("create_sketch", {{"on", "Body1/Box2.top"}, {"name", "Sketch5"}}),
                                   "Sketch5 can't sit on 'Body1': that object depends on Sketch5."));
}

}  // namespace
}  // namespace cad::test
