// Connections and instances: the frame each end gives, the motion every type allows, failures
// and repairs that settle, which connection places an instance, placement arrays, and the names
// instances are shown with.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <gp_Vec.hxx>

#include "core/document/assembly_objects.h"
#include "core/document/document.h"
#include "core/document/geometry_object.h"
#include "core/document/references.h"
#include "tests/support/test_features.h"

namespace cad {
namespace {

using test::add;

gp_Trsf shiftedBy(double x, double y, double z)
{
    gp_Trsf t;
    t.SetTranslation(gp_Vec(x, y, z));
    return t;
}

::testing::AssertionResult pointIs(const gp_Pnt& actual, double x, double y, double z)
{
    if (actual.Distance(gp_Pnt(x, y, z)) < 1e-9) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure()
           << "(" << actual.X() << ", " << actual.Y() << ", " << actual.Z() << ")";
}

// Component1 holds Block, a 10 mm cube from the origin with faces "Block.top" and so on, and Pin,
// a cylinder of radius 5 and height 10 standing at x = 50. Component1:1 sits where it was
// modelled, Component1:2 and Component1:3 elsewhere; Loose is a body outside any component.
struct Assembly : ::testing::Test {
    Assembly()
    {
        add<ComponentObject>(document, "Component1")->setLabel("Bracket");
        add<GeometryObject>(document, "Block", BRepPrimAPI_MakeBox(10, 10, 10).Shape())
            ->setComponent("Component1");
        const gp_Ax2 pinAxis(gp_Pnt(50, 0, 0), gp_Dir(0, 0, 1));
        add<GeometryObject>(document, "Pin", BRepPrimAPI_MakeCylinder(pinAxis, 5, 10).Shape())
            ->setComponent("Component1");
        add<GeometryObject>(document, "Loose", BRepPrimAPI_MakeBox(1, 1, 1).Shape());
        add<InstanceObject>(document, "Component1:1", "Component1", gp_Trsf());
        add<InstanceObject>(document, "Component1:2", "Component1", shiftedBy(0, 100, 0));
        add<InstanceObject>(document, "Component1:3", "Component1", shiftedBy(0, 200, 0));
    }

    InstanceObject& instance(const std::string& name) { return *document.findAs<InstanceObject>(name); }

    /// A connection with that definition, added and updated, then every instance updated.
    ConnectionObject& connect(const std::string& name, Json params)
    {
        auto* connection = add<ConnectionObject>(document, name, std::move(params));
        connection->update(document);
        for (const char* each : {"Component1:1", "Component1:2", "Component1:3"}) {
            instance(each).update(document);
        }
        return *connection;
    }

    /// Where a point of the component, as modelled, shows in the named instance.
    gp_Pnt shown(const std::string& name, double x, double y, double z)
    {
        return gp_Pnt(x, y, z).Transformed(instance(name).effectivePlacement);
    }

    Document document;
};

const char* const kTopCorner = "Vertex(Block.back, Block.right, Block.top)";
const char* const kOrigin = "Vertex(Block.bottom, Block.front, Block.left)";

TEST_F(Assembly, EachEndGivesTheFrameOfWhatItNames)
{
    // Vertices sit on the world directions; the names are the ones the body gives its corners.
    const Result<ConnectorFrame> corner =
        connectorFrame(document, std::string("Component1:2/Block/") + kTopCorner);
    ASSERT_TRUE(corner.ok()) << corner.error();
    EXPECT_TRUE(pointIs(corner->frame.Location(), 10, 10, 10));
    EXPECT_TRUE(corner->frame.Direction().IsEqual(gp::DZ(), 1e-12));
    EXPECT_TRUE(corner->frame.XDirection().IsEqual(gp::DX(), 1e-12));
    EXPECT_FALSE(corner->flat);

    // A flat face: its centre and outward normal, in the component's own coordinates.
    const Result<ConnectorFrame> top = connectorFrame(document, "Component1:2/Block/Block.top");
    ASSERT_TRUE(top.ok()) << top.error();
    EXPECT_TRUE(top->flat);
    EXPECT_TRUE(pointIs(top->frame.Location(), 5, 5, 10));
    EXPECT_TRUE(top->frame.Direction().IsEqual(gp::DZ(), 1e-12));

    // A straight edge: its line, from its midpoint.
    const Result<ConnectorFrame> edge =
        connectorFrame(document, "Component1:1/Block/Edge(Block.bottom, Block.front)");
    ASSERT_TRUE(edge.ok()) << edge.error();
    EXPECT_FALSE(edge->flat);
    EXPECT_TRUE(pointIs(edge->frame.Location(), 5, 0, 0));
    EXPECT_TRUE(edge->frame.Direction().IsParallel(gp::DX(), 1e-12));

    // A circle: its centre on its axis; a round face: its axis.
    const Result<ConnectorFrame> rim = connectorFrame(document, "Component1:1/Pin/Edge(Pin.face, Pin.top)");
    ASSERT_TRUE(rim.ok()) << rim.error();
    EXPECT_TRUE(pointIs(rim->frame.Location(), 50, 0, 10));
    EXPECT_TRUE(rim->frame.Direction().IsParallel(gp::DZ(), 1e-12));
    const Result<ConnectorFrame> side = connectorFrame(document, "Component1:1/Pin/Pin.face");
    ASSERT_TRUE(side.ok()) << side.error();
    EXPECT_DOUBLE_EQ(side->frame.Location().X(), 50.0);
    EXPECT_DOUBLE_EQ(side->frame.Location().Y(), 0.0);
    EXPECT_FALSE(side->flat);

    const struct {
        const char* reference;
        const char* message;
    } refusals[] = {
        {"Component1:1/Block", "'Component1:1/Block' doesn't give a place to connect to."},
        {"Component1:1/Block/Nothing", "'Block/Nothing': Block has no element with that name now."},
        {"Loose/Loose.top", "'Loose/Loose.top' isn't on an instance."},
    };
    for (const auto& refusal : refusals) {
        const Result<ConnectorFrame> frame = connectorFrame(document, refusal.reference);
        ASSERT_FALSE(frame.ok()) << refusal.reference;
        EXPECT_EQ(frame.error(), refusal.message);
    }
}

TEST_F(Assembly, EachTypeLeavesItsOwnMotions)
{
    // Every value is given each time; a type reads only those it allows. The ends are two corners,
    // whose frames lie along the world directions, so the motion can be worked out by hand: the
    // origin of Component1:2 goes to the top corner of Component1:1, then flips, tilts about X,
    // turns about Z and shifts by (u, v, offset + slide) there.
    const Json values = {{"offset", 1}, {"angle", 90}, {"slide", 10}, {"u", 5}, {"v", -3}, {"tilt", 90}};
    const struct {
        Json type;
        bool flip;
        gp_Pnt origin, xTip, yTip;
    } cases[] = {
        {"fixed", false, {10, 10, 11}, {10, 11, 11}, {9, 10, 11}},
        {"hinge", false, {10, 10, 11}, {10, 11, 11}, {9, 10, 11}},
        {"slider", false, {10, 10, 21}, {11, 10, 21}, {10, 11, 21}},
        {"cylindrical", false, {10, 10, 21}, {10, 11, 21}, {9, 10, 21}},
        {"planar", false, {15, 7, 11}, {15, 8, 11}, {14, 7, 11}},
        {"ball", false, {10, 10, 11}, {10, 11, 11}, {10, 10, 12}},
        {"weld", false, {10, 10, 11}, {11, 10, 11}, {10, 11, 11}},  // unknown: offset and flip only
        {5, false, {10, 10, 11}, {10, 11, 11}, {9, 10, 11}},        // not a text: fixed
        {"slider", true, {10, 10, 21}, {11, 10, 21}, {10, 9, 21}},  // turned over about X
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type.dump() + (c.flip ? " flipped" : ""));
        Json params = values;
        params["type"] = c.type;
        params["first"] = std::string("Component1:1/Block/") + kTopCorner;
        params["second"] = std::string("Component1:2/Block/") + kOrigin;
        params["flip"] = c.flip;
        const ConnectionObject& connection = connect("Connection1", params);
        ASSERT_EQ(connection.error, "");
        EXPECT_TRUE(pointIs(shown("Component1:2", 0, 0, 0), c.origin.X(), c.origin.Y(), c.origin.Z()));
        EXPECT_TRUE(pointIs(shown("Component1:2", 1, 0, 0), c.xTip.X(), c.xTip.Y(), c.xTip.Z()));
        EXPECT_TRUE(pointIs(shown("Component1:2", 0, 1, 0), c.yTip.X(), c.yTip.Y(), c.yTip.Z()));
        document.takeObject(connection.id());
    }
}

TEST_F(Assembly, FacesMeetFaceToFaceAndCirclesShareTheirAxis)
{
    // Block bottom on block top: the centres meet and the normals oppose, unless flipped.
    ConnectionObject& faces = connect(
        "Faces", {{"first", "Component1:1/Block/Block.top"}, {"second", "Component1:2/Block/Block.bottom"}});
    EXPECT_TRUE(pointIs(shown("Component1:2", 5, 5, 0), 5, 5, 10));
    EXPECT_TRUE(pointIs(shown("Component1:2", 5, 5, 10), 5, 5, 20));
    setObjectDefinition(faces, {{"first", "Component1:1/Block/Block.top"},
                                {"second", "Component1:2/Block/Block.bottom"},
                                {"flip", true}});
    faces.update(document);
    instance("Component1:2").update(document);
    EXPECT_TRUE(pointIs(shown("Component1:2", 5, 5, 0), 5, 5, 10));
    EXPECT_TRUE(pointIs(shown("Component1:2", 5, 5, 10), 5, 5, 0));
    document.takeObject(faces.id());

    // A hinge between the top rim of one pin and the bottom rim of another: the centres meet and
    // the angle swings the second pin a quarter turn about the common axis; slide means nothing.
    connect("Hinge", {{"type", "hinge"},
                      {"first", "Component1:1/Pin/Edge(Pin.face, Pin.top)"},
                      {"second", "Component1:2/Pin/Edge(Pin.bottom, Pin.face)"},
                      {"angle", 90},
                      {"slide", 7}});
    EXPECT_TRUE(pointIs(shown("Component1:2", 50, 0, 0), 50, 0, 10));
    EXPECT_TRUE(pointIs(shown("Component1:2", 55, 0, 0), 50, 5, 10));
}

TEST_F(Assembly, FailuresEmptyThePlacementAndRepairsSettle)
{
    const std::string corner = std::string("Component1:1/Block/") + kTopCorner;
    const struct {
        Json params;
        const char* message;
    } failures[] = {
        {{{"first", "Loose/Loose.top"}, {"second", "Component1:2/Block/Block.top"}},
         "Both sides must be on instances."},
        {{{"first", corner}, {"second", "Nowhere/Block.top"}}, "Both sides must be on instances."},
        {{{"first", corner}, {"second", 7}}, "Both sides must be on instances."},
        {{{"first", corner}, {"second", "Component1:1/Block/Block.top"}},
         "A connection joins two different instances."},
        {{{"first", corner}, {"second", "Component1:2/Pin"}},
         "'Component1:2/Pin' doesn't give a place to connect to."},
    };
    for (const auto& failure : failures) {
        ConnectionObject connection("Connection1", failure.params);
        connection.placement = gp_Trsf();
        EXPECT_TRUE(connection.update(document));
        EXPECT_EQ(connection.error, failure.message);
        EXPECT_FALSE(connection.placement.has_value());
        EXPECT_FALSE(connection.update(document)) << "a broken connection settles";
    }

    // The instance it places shows the failure and stays at its own placement; a repair brings it
    // back, and each step reports one change.
    ConnectionObject& connection =
        connect("Connection1", {{"first", corner}, {"second", std::string("Component1:2/Block/") + kOrigin}});
    InstanceObject& placed = instance("Component1:2");
    EXPECT_TRUE(pointIs(shown("Component1:2", 0, 0, 0), 10, 10, 10));
    EXPECT_EQ(placed.placedBy, "Connection1");
    EXPECT_EQ(placed.dependencies(), (std::vector<std::string>{"Component1", "Connection1"}));

    setObjectDefinition(connection, {{"first", corner}, {"second", "Component1:2/Block/Gone"}});
    EXPECT_TRUE(connection.update(document));
    EXPECT_TRUE(placed.update(document));
    EXPECT_EQ(placed.connectionError, "Connection1: 'Block/Gone': Block has no element with that name now.");
    EXPECT_TRUE(pointIs(shown("Component1:2", 0, 0, 0), 0, 100, 0));
    EXPECT_FALSE(connection.update(document));
    EXPECT_FALSE(placed.update(document));

    setObjectDefinition(connection,
                        {{"first", corner}, {"second", std::string("Component1:2/Block/") + kOrigin}});
    EXPECT_TRUE(connection.update(document));
    EXPECT_TRUE(placed.update(document));
    EXPECT_EQ(placed.connectionError, "");
    EXPECT_TRUE(pointIs(shown("Component1:2", 0, 0, 0), 10, 10, 10));
    EXPECT_FALSE(connection.update(document));
    EXPECT_FALSE(placed.update(document));
}

TEST_F(Assembly, TheFirstConnectionPlacesAndGroundedInstancesStay)
{
    const std::string second = std::string("Component1:2/Block/") + kOrigin;
    connect("Connection1", {{"first", std::string("Component1:1/Block/") + kTopCorner}, {"second", second}});
    connect("Connection2", {{"first", "Component1:3/Block/Block.top"}, {"second", second}});
    EXPECT_EQ(instance("Component1:2").placedBy, "Connection1");
    EXPECT_TRUE(pointIs(shown("Component1:2", 0, 0, 0), 10, 10, 10));

    InstanceObject& grounded = instance("Component1:2");
    grounded.grounded = true;
    EXPECT_TRUE(grounded.update(document));
    EXPECT_EQ(grounded.placedBy, "");
    EXPECT_TRUE(pointIs(shown("Component1:2", 0, 0, 0), 0, 100, 0));
    // The connection still works out where it would put the instance.
    auto* connection = document.findAs<ConnectionObject>("Connection1");
    EXPECT_FALSE(connection->update(document));
    EXPECT_TRUE(connection->placement.has_value());

    // The second instance is no dependency; the objects inside the component are.
    EXPECT_EQ(document.findAs<ConnectionObject>("Connection2")->dependencies(),
              (std::vector<std::string>{"Component1:3", "Block"}));
}

TEST_F(Assembly, StoredEndsOfAConnectionBecomeExactNames)
{
    add<ConnectionObject>(
        document, "Connection1",
        Json{{"type", "hinge"}, {"first", " bracket:1/Block/Block.top"}, {"second", "component1:2/Pin"}});
    EXPECT_EQ(normalizeStoredReferences(document), 1);
    EXPECT_EQ(document.findAs<ConnectionObject>("Connection1")->params().dump(),
              R"({"type":"hinge","first":"Component1:1/Block/Block.top","second":"Component1:2/Pin"})");
    EXPECT_EQ(normalizeStoredReferences(document), 0);
}

TEST_F(Assembly, InstancesAreShownWithTheirComponentsName)
{
    EXPECT_EQ(instanceDisplayName(document, instance("Component1:2")), "Bracket:2");
    document.findAs<ComponentObject>("Component1")->setLabel("");
    EXPECT_EQ(instanceDisplayName(document, instance("Component1:2")), "Component1:2");
    instance("Component1:2").setLabel("Left bracket");
    EXPECT_EQ(instanceDisplayName(document, instance("Component1:2")), "Left bracket");
    const InstanceObject orphan("Gone:1", "Gone", gp_Trsf());
    EXPECT_EQ(instanceDisplayName(document, orphan), "Gone:1");

    add<ComponentObject>(document, "Component2");
    add<InstanceObject>(document, "Component2:1", "Component2", gp_Trsf());
    std::vector<std::string> names;
    for (const InstanceObject* each : componentInstances(document.objects(), "Component1")) {
        names.push_back(each->name());
    }
    EXPECT_EQ(names, (std::vector<std::string>{"Component1:1", "Component1:2", "Component1:3"}));
    EXPECT_TRUE(componentInstances(document.objects(), "component1").empty());
}

TEST(PlacementArray, WritesRowsAndReadsOnlyRigidMotions)
{
    gp_Trsf turn;
    turn.SetRotation(gp::OZ(), 3.141592653589793 / 2);
    const gp_Trsf placement = shiftedBy(1, 2, 3) * turn;
    const std::vector<double> numbers = placementToJson(placement);
    const std::vector<double> expected = {0, -1, 0, 1, 1, 0, 0, 2, 0, 0, 1, 3};
    ASSERT_EQ(numbers.size(), 12u);
    for (std::size_t i = 0; i < 12; ++i) {
        EXPECT_NEAR(numbers[i], expected[i], 1e-15) << i;
    }
    const Result<gp_Trsf> read = placementFromArray(numbers);
    ASSERT_TRUE(read.ok()) << read.error();
    EXPECT_TRUE(samePlacement(*read, placement));
    EXPECT_FALSE(samePlacement(*read, shiftedBy(1, 2, 3.001)));

    // Another count reads as the identity.
    EXPECT_TRUE(samePlacement(*placementFromArray(std::vector<double>(11, 1.0)), gp_Trsf()));
    EXPECT_TRUE(samePlacement(*placementFromArray({}), gp_Trsf()));

    const double nan = std::numeric_limits<double>::quiet_NaN();
    const struct {
        std::vector<double> numbers;
        const char* message;
    } refusals[] = {
        {{1, 0, 0, nan, 0, 1, 0, 0, 0, 0, 1, 0}, "The placement holds a value that isn't a finite number."},
        {std::vector<double>(12, 0.0), "The placement's matrix is singular."},
        {{1, 2, 3, 0, 2, 4, 6, 0, 1, 1, 1, 0}, "The placement's matrix is singular."},
        {{2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0},
         "The placement isn't a rigid motion: it scales, mirrors or shears."},
        {{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, -1, 0},
         "The placement isn't a rigid motion: it scales, mirrors or shears."},
        {{1, 0.5, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0},
         "The placement isn't a rigid motion: it scales, mirrors or shears."},
    };
    for (const auto& refusal : refusals) {
        const Result<gp_Trsf> refused = placementFromArray(refusal.numbers);
        ASSERT_FALSE(refused.ok());
        EXPECT_EQ(refused.error(), refusal.message);
    }
}

TEST(ConnectionDefinition, KeysOfAnotherTypeReadAsTheirDefaults)
{
    const ConnectionObject connection("Connection1", Json{{"first", 3}, {"second", Json::array()}});
    EXPECT_EQ(connection.first(), "");
    EXPECT_EQ(connection.secondInstance(), "");
    EXPECT_TRUE(connection.dependencies().empty());
    const ConnectionObject notAnObject("Connection2", Json::array({1, 2}));
    EXPECT_EQ(notAnObject.first(), "");
    EXPECT_EQ(instancePart("Component1:1/Body1/Extrude1.end"), "Component1:1");
    EXPECT_EQ(elementPart("Component1:1/Body1/Extrude1.end"), "Body1/Extrude1.end");
    EXPECT_EQ(instancePart("Component1:1"), "Component1:1");
    EXPECT_EQ(elementPart("Component1:1"), "");
}

}  // namespace
}  // namespace cad
