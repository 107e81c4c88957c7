// The deletion walks: what goes with an object, which bodies are emptied, who uses the list from
// outside, and the transitive dependents; checked on small documents and against a literal
// rendering of the rules on random documents. Also the CAM objects' dependencies.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include <BRepPrimAPI_MakeBox.hxx>

#include "core/cam/cam_objects.h"
#include "core/document/assembly_objects.h"
#include "core/document/document.h"
#include "core/modelling_commands/deletion.h"
#include "tests/support/test_features.h"

namespace cad {
namespace {

using test::add;
using test::addBody;
using test::PassFeature;
using test::TestObject;
using Names = std::vector<std::string>;

Names collected(const Document& document, const std::string& name)
{
    DeletionList list(document);
    collectDeletion(document, name, list);
    addEmptiedBodies(list, document);
    return list.names();
}

/// The whole set a deletion with dependents takes.
Names withDependents(const Document& document, const std::string& name)
{
    DeletionList list(document);
    collectDeletion(document, name, list);
    addEmptiedBodies(list, document);
    for (Names users = usersOutside(document, list); !users.empty(); users = usersOutside(document, list)) {
        for (const std::string& user : users) {
            collectDeletion(document, user, list);
        }
        addEmptiedBodies(list, document);
    }
    return list.names();
}

Json connectionEnds(const std::string& first, const std::string& second)
{
    return {{"type", "fixed"},
            {"first", first + "/Body1/Extrude1.end"},
            {"second", second + "/Body1/Extrude1.end"}};
}

TEST(CamObjects, ReadTheirDependenciesFromTheirDefinitions)
{
    const CamSetup setup("Setup1", Json::parse(R"({"bodies": ["Body1", 3, "Body2"],
                                                   "orientation": " Body1 @Extrude2 / Extrude2.end"})"));
    EXPECT_EQ(setup.typeName(), "Setup");
    EXPECT_EQ(setup.dependencies(), (Names{"Body1", "Body2"}));
    EXPECT_EQ(
        CamSetup("Setup2", Json::parse(R"({"bodies": "Body1", "orientation": "Plane3"})")).dependencies(),
        Names{"Plane3"});
    EXPECT_EQ(CamSetup("Setup3", Json::parse(R"({"orientation": "xy"})")).dependencies(), Names{});
    EXPECT_EQ(CamSetup("Setup4", Json::array()).dependencies(), Names{});

    const CamOperation operation("Operation1", Json::parse(R"({"setup": "Setup1", "strategy": "pocket",
                                      "geometry": ["Body1/Face3", "Body1/Face4", "Sketch2", "XY"],
                                      "rest_from": "Setup1"})"));
    EXPECT_EQ(operation.typeName(), "Operation");
    EXPECT_EQ(operation.dependencies(), (Names{"Setup1", "Body1", "Sketch2", "Setup1"}));
    EXPECT_EQ(operation.strategyName(), "pocket");
    const CamOperation loose("Operation2",
                             Json::parse(R"({"setup": 7, "geometry": "Body1", "rest_from": ""})"));
    EXPECT_EQ(loose.setupName(), "");
    EXPECT_EQ(loose.dependencies(), Names{});
}

TEST(CamObjects, OperationsOfASetupInDocumentOrder)
{
    Document document;
    document.addObject(CamSetup::create("Setup1", Json::object()));
    document.addObject(CamOperation::create("Operation1", {{"setup", "Setup1"}}));
    document.addObject(CamOperation::create("Operation2", {{"setup", "setup1"}}));
    document.addObject(CamOperation::create("Operation3", {{"setup", "Setup1"}}), 1);
    Names names;
    for (const CamOperation* operation : operationsOfSetup(document, "Setup1")) {
        names.push_back(operation->name());
    }
    EXPECT_EQ(names, (Names{"Operation3", "Operation1"}));
}

// Sketch1 -> Extrude1, Extrude2 in Body1 (no base shape); Sketch2 on Body1 -> Extrude3 in Body2
// (a base box); Plane1 used by nothing.
class DeletionTest : public ::testing::Test {
protected:
    DeletionTest()
    {
        add<TestObject>(document, "Sketch1");
        add<PassFeature>(document, "Extrude1", Names{"Sketch1"});
        add<PassFeature>(document, "Extrude2", Names{"Sketch1", "Body1"});
        addBody(document, "Body1", {"Extrude1", "Extrude2"});
        add<TestObject>(document, "Sketch2", "Sketch", Names{"Body1"});
        add<PassFeature>(document, "Extrude3", Names{"Sketch2"});
        addBody(document, "Body2", {"Extrude3"}, BRepPrimAPI_MakeBox(1, 1, 1).Shape());
        add<TestObject>(document, "Plane1", "Plane");
    }

    Document document;
};

TEST_F(DeletionTest, WhatGoesWithAnObject)
{
    const std::vector<std::pair<std::string, Names>> cases = {
        {"Body1", {"Body1", "Extrude1", "Extrude2"}},
        // The last feature of a body made by features alone takes the body along...
        {"Extrude1", {"Extrude1"}},
        // ...but not one that has a base shape.
        {"Extrude3", {"Extrude3"}},
        {"Plane1", {"Plane1"}},
        {"plane1", {}},
        {"Nope", {}},
    };
    for (const auto& [name, expected] : cases) {
        EXPECT_EQ(collected(document, name), expected) << name;
    }
    static_cast<GeometryObject*>(document.objectNamed("Body1"))->setFeatures({"Extrude1"});
    EXPECT_EQ(collected(document, "Extrude1"), (Names{"Extrude1", "Body1"}));
}

TEST_F(DeletionTest, UsersOutsideTheListAndTheTransitiveDependents)
{
    DeletionList list(document);
    collectDeletion(document, "Sketch1", list);
    addEmptiedBodies(list, document);
    EXPECT_EQ(usersOutside(document, list), (Names{"Extrude1", "Extrude2"}));
    // Asked again without the frontier collected, the answer is the same.
    EXPECT_EQ(usersOutside(document, list), (Names{"Extrude1", "Extrude2"}));

    // Sketch1's users empty Body1, which Sketch2 stands on, which Extrude3 reads; Body2 keeps its
    // base shape. A body's own feature naming it is no user of it.
    EXPECT_EQ(dependentsOf(document, "sketch1"), (Names{"Extrude1", "Extrude2", "Sketch2", "Extrude3"}));
    EXPECT_EQ(withDependents(document, "Sketch1"),
              (Names{"Sketch1", "Extrude1", "Extrude2", "Body1", "Sketch2", "Extrude3"}));
    EXPECT_EQ(dependentsOf(document, "Body1"), (Names{"Sketch2", "Extrude3"}));
    EXPECT_EQ(dependentsOf(document, "Sketch2"), Names{"Extrude3"});
    EXPECT_EQ(dependentsOf(document, "Plane1"), Names{});
    EXPECT_EQ(dependentsOf(document, "Nope"), Names{});
}

TEST(DeletionAssemblies, ComponentsInstancesAndConnections)
{
    Document document;
    add<ComponentObject>(document, "Component1");
    add<TestObject>(document, "Sketch1")->setComponent("Component1");
    add<PassFeature>(document, "Extrude1", Names{"Sketch1"})->setComponent("Component1");
    addBody(document, "Body1", {"Extrude1"})->setComponent("Component1");
    add<InstanceObject>(document, "Component1:1", "Component1", gp_Trsf());
    add<InstanceObject>(document, "Component1:2", "Component1", gp_Trsf())->placedBy = "Connection2";
    add<ComponentObject>(document, "Component2");
    add<InstanceObject>(document, "Component2:1", "Component2", gp_Trsf());
    add<ConnectionObject>(document, "Connection1", connectionEnds("Component1:1", "Component2:1"));
    add<ConnectionObject>(document, "Connection2", connectionEnds("Component2:1", "Component1:2"));
    add<ConnectionObject>(document, "Connection3", connectionEnds("Component2:1", "Component2:1"));

    EXPECT_EQ(collected(document, "Component1"),
              (Names{"Component1", "Sketch1", "Extrude1", "Body1", "Component1:1", "Component1:2",
                     "Connection1", "Connection2"}));
    EXPECT_EQ(collected(document, "Component2:1"),
              (Names{"Component2:1", "Connection1", "Connection2", "Connection3"}));
    // An instance that a connection places is not a user of it.
    EXPECT_EQ(dependentsOf(document, "Connection2"), Names{});
    // Instances and their connections merely go with their component.
    EXPECT_EQ(dependentsOf(document, "Component2"), Names{});
    EXPECT_EQ(withDependents(document, "Component2"),
              (Names{"Component2", "Component2:1", "Connection1", "Connection2", "Connection3"}));
}

TEST(DeletionCam, ASetupTakesItsOperations)
{
    Document document;
    addBody(document, "Body1", {});
    document.addObject(CamSetup::create("Setup1", {{"bodies", {"Body1"}}}));
    document.addObject(CamOperation::create("Operation1", {{"setup", "Setup1"}}));
    document.addObject(
        CamOperation::create("Operation2", {{"setup", "Setup2"}, {"rest_from", "Operation1"}}));
    document.addObject(CamOperation::create("Operation3", {{"setup", "Setup1"}}));
    EXPECT_EQ(collected(document, "Setup1"), (Names{"Setup1", "Operation1", "Operation3"}));
    EXPECT_EQ(dependentsOf(document, "Body1"), (Names{"Setup1", "Operation2"}));
}

// ---- Against the rules read literally, on random documents ---------------------------------

bool listed(const Names& list, const std::string& name)
{
    return std::find(list.begin(), list.end(), name) != list.end();
}

void appendOnce(Names& list, const std::string& name)
{
    if (!listed(list, name)) {
        list.push_back(name);
    }
}

void referenceCollect(const Document& document, const std::string& name, Names& list)
{
    const DocumentObject* object = document.objectNamed(name);
    if (object == nullptr) {
        return;
    }
    appendOnce(list, object->name());
    if (const auto* body = dynamic_cast<const GeometryObject*>(object)) {
        for (const std::string& feature : body->features()) {
            appendOnce(list, feature);
        }
    }
    if (dynamic_cast<const CamSetup*>(object) != nullptr) {
        for (const CamOperation* operation : operationsOfSetup(document, name)) {
            appendOnce(list, operation->name());
        }
    }
    if (dynamic_cast<const ComponentObject*>(object) != nullptr) {
        for (const auto& candidate : document.objects()) {
            const auto* instance = dynamic_cast<const InstanceObject*>(candidate.get());
            if (candidate->component() == name || (instance != nullptr && instance->componentId == name)) {
                appendOnce(list, candidate->name());
                if (const auto* body = dynamic_cast<const GeometryObject*>(candidate.get())) {
                    for (const std::string& feature : body->features()) {
                        appendOnce(list, feature);
                    }
                }
            }
        }
    }
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (dynamic_cast<const InstanceObject*>(document.objectNamed(list[i])) == nullptr) {
            continue;
        }
        for (const auto& candidate : document.objects()) {
            const auto* connection = dynamic_cast<const ConnectionObject*>(candidate.get());
            if (connection != nullptr &&
                (connection->secondInstance() == list[i] || connection->firstInstance() == list[i])) {
                appendOnce(list, connection->name());
            }
        }
    }
}

void referenceEmptied(Names& list, const Document& document)
{
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (dynamic_cast<const FeatureObject*>(document.objectNamed(list[i])) == nullptr) {
            continue;
        }
        const GeometryObject* body = document.bodyOfFeature(list[i]);
        if (body != nullptr && !body->hasBaseShape() && !listed(list, body->name()) &&
            std::all_of(body->features().begin(), body->features().end(),
                        [&](const std::string& feature) { return listed(list, feature); })) {
            referenceCollect(document, body->name(), list);
        }
    }
}

Names referenceUsersOutside(const Document& document, const Names& list)
{
    Names outside;
    for (const std::string& member : list) {
        for (const std::string& user : document.dependentsOf(member)) {
            const GeometryObject* body = document.bodyOfFeature(user);
            if (listed(list, user) || listed(outside, user) ||
                (dynamic_cast<const ConnectionObject*>(document.objectNamed(member)) != nullptr &&
                 dynamic_cast<const InstanceObject*>(document.objectNamed(user)) != nullptr) ||
                (dynamic_cast<const FeatureObject*>(document.objectNamed(user)) != nullptr &&
                 body != nullptr && body->name() == member)) {
                continue;
            }
            outside.push_back(user);
        }
    }
    return outside;
}

/// The dependents and the whole set with dependents.
std::pair<Names, Names> referenceDeletion(const Document& document, const std::string& name)
{
    Names list;
    referenceCollect(document, name, list);
    referenceEmptied(list, document);
    Names dependents;
    for (Names frontier = referenceUsersOutside(document, list); !frontier.empty();
         frontier = referenceUsersOutside(document, list)) {
        for (const std::string& user : frontier) {
            dependents.push_back(user);
            referenceCollect(document, user, list);
        }
        referenceEmptied(list, document);
    }
    return {dependents, list};
}

/// A document of 40 random objects of every kind, each using a few earlier ones (sometimes a
/// later one or a missing one), with components, instances, connections, setups and operations.
void fillRandomly(Document& document, std::mt19937& random)
{
    const TopoDS_Shape box = BRepPrimAPI_MakeBox(1, 1, 1).Shape();
    Names names;
    Names features;
    Names instances;
    Names components;
    const auto pick = [&](const Names& from) {
        return from.empty() ? std::string("Missing") : from[random() % from.size()];
    };
    const auto someOf = [&](const Names& from) {
        Names chosen;
        for (unsigned n = random() % 3; n > 0; --n) {
            chosen.push_back(pick(from));
        }
        return chosen;
    };
    for (int i = 0; i < 40; ++i) {
        const std::string name = "Object" + std::to_string(i);
        DocumentObject* added = nullptr;
        switch (random() % 9) {
            case 0:
            case 1:
                added = add<PassFeature>(document, name, someOf(names));
                features.push_back(name);
                break;
            case 2: {
                Names own;
                for (unsigned n = random() % 4; n > 0; --n) {
                    own.push_back(features.empty() || random() % 5 == 0 ? "Object" + std::to_string(i + 1 + n)
                                                                        : pick(features));
                }
                added = addBody(document, name, own, random() % 3 == 0 ? box : TopoDS_Shape());
                break;
            }
            case 3:
                added = add<ComponentObject>(document, name);
                components.push_back(name);
                break;
            case 4:
                added = add<InstanceObject>(document, name, pick(components), gp_Trsf());
                instances.push_back(name);
                break;
            case 5:
                added =
                    add<ConnectionObject>(document, name, connectionEnds(pick(instances), pick(instances)));
                break;
            case 6:
                added = document.addObject(CamSetup::create(name, {{"bodies", someOf(names)}}));
                break;
            case 7:
                added = document.addObject(
                    CamOperation::create(name, {{"setup", pick(names)}, {"geometry", someOf(names)}}));
                break;
            default:
                added = add<TestObject>(document, name, "Sketch", someOf(names));
                break;
        }
        if (random() % 4 == 0 && !components.empty()) {
            added->setComponent(pick(components));
        }
        names.push_back(name);
    }
}

TEST(DeletionRules, MatchTheLiteralRulesOnRandomDocuments)
{
    std::mt19937 random(2024);
    for (int round = 0; round < 100; ++round) {
        Document document;
        fillRandomly(document, random);
        for (const auto& object : document.objects()) {
            const auto [dependents, everything] = referenceDeletion(document, object->name());
            ASSERT_EQ(dependentsOf(document, object->name()), dependents) << round << " " << object->name();
            ASSERT_EQ(withDependents(document, object->name()), everything) << round << " " << object->name();
        }
    }
}

}  // namespace
}  // namespace cad
