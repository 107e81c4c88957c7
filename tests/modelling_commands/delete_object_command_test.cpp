// delete_object: its factory, what each kind of object takes along, the refusal that names the
// users, bodies rebuilt without their lost features, the rollback marker, and undo that puts
// every object back in its place with its name and id.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <BRepPrimAPI_MakeBox.hxx>

#include "core/cam/cam_objects.h"
#include "core/document/assembly_objects.h"
#include "tests/modelling_commands/assembly_fixture.h"
#include "tests/support/command_checks.h"
#include "tests/support/document_snapshot.h"
#include "tests/support/test_features.h"

namespace cad::test {
namespace {

using Names = std::vector<std::string>;

/// Hands the state through, or fails while the object it needs is missing.
class NeedsObject : public FeatureObject {
public:
    NeedsObject(std::string name, std::string needed)
        : FeatureObject(std::move(name)), needed_(std::move(needed))
    {
    }
    std::string_view typeName() const override { return "TestNeeds"; }
    std::vector<std::string> inputs() const override { return {}; }
    Result<geometry::NamedShape> build(const Document& document,
                                       const geometry::NamedShape& before) const override
    {
        if (document.objectNamed(needed_) == nullptr) {
            return Error{"needs " + needed_ + "."};
        }
        return before;
    }

private:
    std::string needed_;
};

Names namesOf(const Document& document)
{
    Names names;
    for (const auto& object : document.objects()) {
        names.push_back(object->name());
    }
    return names;
}

// Sketch1 -> Extrude1 (Body1, with NeedsExtrude1); Sketch2 -> Extrude2 (Body2, the only feature);
// Box1 (a base box) with Step1 reading Sketch2; Plane1.
class DeleteObject : public ModellingCommandTest {
protected:
    DeleteObject()
    {
        add<TestObject>(document, "Sketch1");
        add<PassFeature>(document, "Extrude1", Names{"Sketch1"});
        add<NeedsObject>(document, "Needs1", "Extrude1");
        addBody(document, "Body1", {"Extrude1", "Needs1"});
        add<TestObject>(document, "Sketch2");
        add<PassFeature>(document, "Extrude2", Names{"Sketch2"});
        addBody(document, "Body2", {"Extrude2"});
        add<PassFeature>(document, "Step1", Names{"Sketch2"});
        addBody(document, "Box1", {"Step1"}, BRepPrimAPI_MakeBox(10, 10, 10).Shape());
        add<TestObject>(document, "Plane1", "Plane");
        document.recomputeAll();
    }

    GeometryObject& bodyNamed(const std::string& name) { return *body(name); }
};

TEST_F(DeleteObject, FactoryRefusals)
{
    const std::vector<std::pair<CommandRecord, std::string>> cases = {
        {rec("delete_object", {{"object", "Plane1"}, {"force", true}}),
         "delete_object: unknown argument 'force'. Expected one of: object, with_dependents."},
        {rec("delete_object"), "delete_object: missing string argument 'object'."},
        {rec("delete_object", {{"object", ""}}), "delete_object: missing string argument 'object'."},
        {rec("delete_object", {{"object", std::int64_t{3}}}),
         "delete_object: missing string argument 'object'."},
        {rec("delete_object", {{"object", "Plane1"}, {"with_dependents", "true"}}),
         "delete_object: 'with_dependents' must be true or false."},
    };
    for (const auto& [record, message] : cases) {
        EXPECT_TRUE(failsWithoutChange(stack, record, message)) << record.toText();
    }
}

TEST_F(DeleteObject, RefusesWhileOthersUseItAndNamesThem)
{
    document.objectNamed("Body1")->setLabel("Bracket");
    document.objectNamed("Box1")->setLabel("bracket");
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"Sketch2", "Sketch2 is used by Extrude2, Step1; delete that first, or delete with its dependents."},
        {"Sketch9", "No object named 'Sketch9' exists."},
        {"Bracket", "'Bracket' is the name of more than one object (Body1, Box1); use the ID."},
    };
    for (const auto& [object, message] : cases) {
        EXPECT_TRUE(failsWithoutChange(stack, rec("delete_object", {{"object", object}}), message)) << object;
    }
    // The last feature takes its body along, and what uses that body counts too.
    add<TestObject>(document, "Sketch3", "Sketch", Names{"Body2"});
    EXPECT_TRUE(
        failsWithoutChange(stack, rec("delete_object", {{"object", "Extrude2"}}),
                           "Extrude2 is used by Sketch3; delete that first, or delete with its dependents."));
}

TEST_F(DeleteObject, WhatEachDeletionTakesAndTheMessage)
{
    const struct {
        CommandRecord record;
        std::string message;
        Names left;
    } cases[] = {
        {rec("delete_object", {{"object", "Body1"}}),
         "Deleted Body1.",
         {"Sketch1", "Sketch2", "Extrude2", "Body2", "Step1", "Box1", "Plane1"}},
        {rec("delete_object", {{"object", "Plane1"}, {"with_dependents", true}}),
         "Deleted Plane1.",
         {"Sketch1", "Extrude1", "Needs1", "Body1", "Sketch2", "Extrude2", "Body2", "Step1", "Box1"}},
        // Two objects went: " and what used it" even though nothing used the body.
        {rec("delete_object", {{"object", "Body2"}, {"with_dependents", true}}),
         "Deleted Body2 and what used it.",
         {"Sketch1", "Extrude1", "Needs1", "Body1", "Sketch2", "Step1", "Box1", "Plane1"}},
        // The only feature of a body without a base shape takes the body along; Box1 keeps its box.
        {rec("delete_object", {{"object", "sketch2"}, {"with_dependents", true}}),
         "Deleted Sketch2 and what used it.",
         {"Sketch1", "Extrude1", "Needs1", "Body1", "Box1", "Plane1"}},
        {rec("delete_object", {{"object", "Step1"}}),
         "Deleted Step1.",
         {"Sketch1", "Extrude1", "Needs1", "Body1", "Sketch2", "Extrude2", "Body2", "Box1", "Plane1"}},
        // A feature from the middle: the body stays and reports the feature that fails now.
        {rec("delete_object", {{"object", "Extrude1"}}),
         "Deleted Extrude1. Now failing: Needs1: needs Extrude1.",
         {"Sketch1", "Needs1", "Body1", "Sketch2", "Extrude2", "Body2", "Step1", "Box1", "Plane1"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.record.toText());
        const Names before = namesOf(document);
        ASSERT_TRUE(runUndoRedo(stack, c.record));
        EXPECT_EQ(namesOf(document), c.left);
        ASSERT_TRUE(stack.undo());
        EXPECT_EQ(namesOf(document), before);
        EXPECT_EQ(stack.run(c.record).message, c.message);
        ASSERT_TRUE(stack.undo());
    }
    // The flag is recorded only when set; the object as the found object's name.
    run(rec("delete_object", {{"object", "plane1"}, {"with_dependents", false}}));
    EXPECT_EQ(stack.undoSteps().back().records.front(), rec("delete_object", {{"object", "Plane1"}}));
    run(rec("delete_object", {{"object", "Step1"}}));
    EXPECT_EQ(bodyNamed("Box1").features(), Names{});
    EXPECT_FALSE(bodyNamed("Box1").shape().shape.IsNull());
}

TEST_F(DeleteObject, EveryBodyThatFailsIsReported)
{
    add<NeedsObject>(document, "Needs2", "Step1");
    bodyNamed("Box1").setFeatures({"Step1", "Needs2"});
    static_cast<PassFeature*>(document.objectNamed("Step1"))->setInputs({"Sketch1"});
    document.recomputeAll();
    EXPECT_EQ(run(rec("delete_object", {{"object", "Sketch1"}, {"with_dependents", true}})),
              "Deleted Sketch1 and what used it. Now failing: Needs1: needs Extrude1. Needs2: needs Step1.");
    EXPECT_EQ(bodyNamed("Body1").features(), Names{"Needs1"});
    EXPECT_EQ(bodyNamed("Box1").features(), Names{"Needs2"});
    ASSERT_TRUE(stack.undo());
    EXPECT_EQ(bodyNamed("Body1").features(), (Names{"Extrude1", "Needs1"}));
    EXPECT_EQ(static_cast<FeatureObject*>(document.objectNamed("Needs2"))->error(), "");
}

TEST_F(DeleteObject, UndoBringsBackTheRollbackMarker)
{
    const DocumentSnapshot start = takeSnapshot(document);
    document.setRollback("Step1", true);
    // The marked step goes: the marker moves on to the next step, and comes back with undo.
    EXPECT_TRUE(runUndoRedo(stack, rec("delete_object", {{"object", "Step1"}})));
    EXPECT_EQ(document.rollback(), "Box1");
    ASSERT_TRUE(stack.undo());
    EXPECT_EQ(document.rollback(), "Step1");

    // With no step after it, the marker is cleared, and undo sets it again.
    document.setRollback("Plane1", true);
    EXPECT_TRUE(runUndoRedo(stack, rec("delete_object", {{"object", "Plane1"}})));
    EXPECT_EQ(document.rollback(), "");
    ASSERT_TRUE(stack.undo());
    EXPECT_EQ(document.rollback(), "Plane1");
    document.setRollback("", true);
    EXPECT_TRUE(sameState(start, takeSnapshot(document)));
}

TEST_F(DeleteObject, ASetupTakesItsOperations)
{
    document.addObject(CamSetup::create("Setup1", {{"bodies", {"Box1"}}}));
    document.addObject(CamOperation::create("Operation1", {{"setup", "Setup1"}}));
    document.addObject(
        CamOperation::create("Operation2", {{"setup", "Setup1"}, {"geometry", {"Box1/Face1"}}}));
    EXPECT_TRUE(
        failsWithoutChange(stack, rec("delete_object", {{"object", "Box1"}}),
                           "Box1 is used by Setup1, Operation2; delete that first, or delete with its "
                           "dependents."));
    EXPECT_TRUE(runUndoRedo(stack, rec("delete_object", {{"object", "Setup1"}})));
    EXPECT_EQ(document.objectNamed("Operation2"), nullptr);
    EXPECT_NE(document.objectNamed("Box1"), nullptr);
}

class DeleteAssemblyObject : public AssemblyCommandTest {
protected:
    DeleteAssemblyObject()
    {
        run(rec("add_connection", {{"first", "Component1:1/Body1/Extrude1.end"},
                                   {"second", "Component1:2/Body1/Extrude1.start"}}));
        run(rec("add_connection", {{"first", "Component1:2/Body1/Extrude1.end"},
                                   {"second", "Component1:3/Body1/Extrude1.start"}}));
    }

    double raised(const std::string& name) { return instance(name).effectivePlacement.TranslationPart().Z(); }
};

TEST_F(DeleteAssemblyObject, ConnectionsGoWithTheirInstancesAndInstancesStayWithoutThem)
{
    EXPECT_DOUBLE_EQ(raised("Component1:2"), 5.0);
    EXPECT_DOUBLE_EQ(raised("Component1:3"), 10.0);

    // Without its connection the second instance goes back to its own placement, and the third
    // follows it.
    EXPECT_TRUE(runUndoRedo(stack, rec("delete_object", {{"object", "Connection1"}})));
    EXPECT_DOUBLE_EQ(raised("Component1:2"), 20.0);
    EXPECT_DOUBLE_EQ(raised("Component1:3"), 25.0);
    ASSERT_TRUE(stack.undo());
    EXPECT_DOUBLE_EQ(raised("Component1:3"), 10.0);

    // An instance takes the connections at either end along; the instance the second one
    // placed stays and goes back to its own placement.
    EXPECT_TRUE(runUndoRedo(stack, rec("delete_object", {{"object", "bracket:2"}})));
    EXPECT_EQ(lastRecord(), rec("delete_object", {{"object", "Component1:2"}}));
    EXPECT_EQ(connection("Connection1"), nullptr);
    EXPECT_EQ(connection("Connection2"), nullptr);
    EXPECT_DOUBLE_EQ(raised("Component1:3"), 40.0);
    ASSERT_TRUE(stack.undo());

    // The component takes its members, its instances and their connections.
    EXPECT_TRUE(runUndoRedo(stack, rec("delete_object", {{"object", "Bracket"}})));
    EXPECT_EQ(namesOf(document), Names{});
}

}  // namespace
}  // namespace cad::test
