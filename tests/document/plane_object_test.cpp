// Construction planes: every kind against frames worked out by hand, the size rule, every message,
// stored values of the wrong type, and the change test that stops repeated recomputes.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "core/document/plane_objects.h"
#include "core/document/references.h"
#include "tests/document/plane_fixture.h"

namespace cad::test {
namespace {

const gp_XYZ kX(1, 0, 0);
const gp_XYZ kY(0, 1, 0);
const gp_XYZ kZ(0, 0, 1);
const gp_XYZ kOrigin(0, 0, 0);
/// 0.6 times the diagonal of the block's 20 x 10 top face.
const double kTopSize = 0.6 * std::hypot(20.0, 10.0);
/// 0.6 times the length of a 40 mm sketch line.
const double kLineSize = 24.0;

struct PlaneCase {
    const char* definition;
    gp_XYZ origin;
    gp_XYZ normal;
    std::optional<gp_XYZ> xDirection;
    double size;
};

TEST_F(PlaneDocument, EveryKindGivesTheFrameWorkedOutByHand)
{
    const double c30 = std::cos(M_PI / 6.0);
    // clang-format off
    const PlaneCase cases[] = {
        // offset, the size rule and stored values of other types
        {R"({"references":["XY"],"distance":10})", {0, 0, 10}, kZ, kX, 25.0},
        {R"({"references":["XY"],"distance":10,"flip":true})", {0, 0, 10}, kZ.Reversed(), kX, 25.0},
        {R"({"references":["Block/Block.top"],"distance":-5})", {10, 5, 25}, kZ, {}, kTopSize},
        {R"({"references":["Sketch1"],"distance":2})", {0, 0, 2}, kZ, kX, 0.6 * std::hypot(40.0, 20.0)},
        {R"({"references":["XY","Big"]})", kOrigin, kZ, kX, 500.0},
        {R"({"references":["XY","Tiny"]})", kOrigin, kZ, kX, 10.0},
        {R"({"references":["XY","Big"],"size":3})", kOrigin, kZ, kX, 3.0},
        {R"({"references":["XY"],"distance":"abc","size":"big"})", kOrigin, kZ, kX, 25.0},
        {R"({"references":["XY",7,"Tiny"],"flip":1})", kOrigin, kZ, kX, 10.0},
        // angle
        {R"({"kind":"angle","references":["X"]})", kOrigin, kZ, kX, 25.0},
        {R"({"kind":"angle","references":["X"],"angle":90})", kOrigin, kY.Reversed(), kX, 25.0},
        {R"({"kind":"angle","references":["Y","XY"]})", kOrigin, kZ, kY, 25.0},
        {R"({"kind":"angle","references":["Sketch1/Line1"],"angle":30})",
         kOrigin, {0, -0.5, c30}, kX, kLineSize},
        // midplane
        {R"({"kind":"midplane","references":["XY","Block/Block.top"]})", {5, 2.5, 15}, kZ, kX, kTopSize},
        {R"({"kind":"midplane","references":["Block/Block.bottom","Block/Block.top"]})",
         {10, 5, 15}, kZ.Reversed(), {}, kTopSize},
        {R"({"kind":"midplane","references":["Block/Block.top","Block/Block.right"]})",
         {20, 5, 30}, {-1, 0, 1}, kY, 0.6 * std::hypot(10.0, 30.0)},
        // three points, through
        {R"({"kind":"three_points","references":["Origin","Sketch1/Line1.end","Sketch1/Line2.start"]})",
         {40.0 / 3.0, 20.0 / 3.0, 0}, kZ, kX, 0.7 * std::hypot(40.0, 20.0)},
        {R"({"kind":"through","references":["Sketch1/Line1","Sketch1/Line2"]})",
         {20, 10, 0}, kZ, kX, kLineSize},
        {R"({"kind":"through","references":["X","Sketch1/Line2.start"]})", {0, 10, 0}, kZ, kX, 10.0},
        {R"({"kind":"through","references":["X","Y"]})", kOrigin, kZ, kX, 25.0},
        // tangent
        {R"({"kind":"tangent","references":["Rod/Rod.face"]})", {55, 0, 5}, kX, kZ, 0.6 * std::sqrt(300.0)},
        {R"({"kind":"tangent","references":["Rod/Rod.face"],"angle":90})", {50, 5, 5}, kY, kZ,
         0.6 * std::sqrt(300.0)},
        {R"({"kind":"tangent","references":["Rod/Rod.face","Origin"]})", {45, 0, 5}, kX.Reversed(), kZ,
         0.6 * std::sqrt(300.0)},
        {R"({"kind":"tangent","references":["Ball/Ball.face"]})", {4, 50, 0}, kX, kY, 10.0},
        // normal to a curve
        {R"({"kind":"normal","references":["Sketch1/Line1"],"position":0.25})",
         {10, 0, 0}, kX, kY, kLineSize},
        {R"({"kind":"normal","references":["Sketch1/Line1"],"position":2})", {40, 0, 0}, kX, kY, kLineSize},
        {R"({"kind":"normal","references":["Sketch1/Line1"],"position":-1})", kOrigin, kX, kY, kLineSize},
        {R"({"kind":"normal","references":["Sketch1/Line1","Sketch1/Line2.end"]})", {40, 0, 0}, kX, kY,
         kLineSize},
    };
    // clang-format on
    for (const PlaneCase& c : cases) {
        SCOPED_TRACE(c.definition);
        const Result<PlaneGeometry> plane = PlaneObject::evaluate(document, Json::parse(c.definition));
        ASSERT_TRUE(plane.ok()) << plane.error();
        EXPECT_TRUE(frameIs(plane->frame, c.origin, c.normal, c.xDirection));
        EXPECT_TRUE(plane->frame.Direct());
        EXPECT_NEAR(plane->size, c.size, 1e-5);
    }
}

TEST_F(PlaneDocument, FlipReversesTheNormalAndTheYDirection)
{
    const Result<PlaneGeometry> plane =
        PlaneObject::evaluate(document, Json::parse(R"({"references":["XY"],"distance":10,"flip":true})"));
    ASSERT_TRUE(plane.ok()) << plane.error();
    EXPECT_TRUE(plane->frame.YDirection().XYZ().IsEqual(kY.Reversed(), 1e-12));
    EXPECT_TRUE(plane->frame.XDirection().XYZ().IsEqual(kX, 1e-12));
}

struct PlaneMessageCase {
    const char* definition;
    std::string message;
};

TEST_F(PlaneDocument, EveryMessage)
{
    const std::string missing = resolveReference(document, "Nowhere").error();
    const PlaneMessageCase cases[] = {
        {"{}", "A plane offset needs a plane or flat face to start from."},
        {R"({"kind":"angle"})", "A plane at an angle needs a line to turn about."},
        {R"({"kind":"midplane","references":["XY"]})", "A plane midway needs two planes or flat faces."},
        {R"({"kind":"three_points","references":["Origin","Origin"]})",
         "A plane through three points needs three points."},
        {R"({"kind":"through","references":["X"]})",
         "A plane through a line needs the line and a second line or a point."},
        {R"({"kind":"tangent"})", "A plane tangent needs a cylinder, cone or sphere face."},
        {R"({"kind":"normal"})", "A plane normal to a curve needs the curve."},
        {R"({"kind":"sideways","references":["XY"]})", "Unknown plane kind 'sideways'."},
        {R"({"kind":5,"references":["XY"]})", "Unknown plane kind '5'."},
        {R"({"kind":["offset"]})", "Unknown plane kind '[\"offset\"]'."},
        // a bad reference is reported before an unknown kind, and every reference is resolved
        {R"({"kind":"sideways","references":["Nowhere"]})", missing},
        {R"({"references":["XY","Nowhere"]})", missing},
        {R"({"references":["X"]})", "'X' isn't a plane or flat face."},
        {R"({"references":["Rod/Rod.face"]})", "'Rod/Rod.face' isn't a plane or flat face."},
        {R"({"kind":"angle","references":["XY"]})", "'XY' isn't a straight edge, line or axis."},
        {R"({"kind":"angle","references":["Y","X"]})", "'X' isn't a plane or flat face."},
        {R"({"kind":"angle","references":["Z","XY"]})",
         "The line is perpendicular to the plane it's measured from."},
        {R"({"kind":"midplane","references":["X","XY"]})", "'X' isn't a plane or flat face."},
        {R"({"kind":"midplane","references":["XY","X"]})", "'X' isn't a plane or flat face."},
        {R"({"kind":"three_points","references":["Origin","Sketch1/Line1.end","Sketch1/Line1.start"]})",
         "The three points are in a line."},
        {R"({"kind":"three_points","references":["Origin","Block","XY"]})", "'Block' isn't a point."},
        {R"({"kind":"through","references":["XY","X"]})", "'XY' isn't a straight edge, line or axis."},
        {R"({"kind":"through","references":["X","Block"]})", "'Block' isn't a line or a point."},
        {R"({"kind":"through","references":["X","Origin"]})",
         "The point is on the line: that doesn't fix a plane."},
        {R"({"kind":"through","references":["X","X"]})",
         "The point is on the line: that doesn't fix a plane."},
        {R"j({"kind":"through","references":["X","Block/Edge(Block.left, Block.top)"]})j",
         "The two lines don't lie in one plane."},
        {R"({"kind":"tangent","references":["Cone/Cone.face"]})",
         "'Cone/Cone.face' isn't a cylindrical or spherical face."},
        {R"({"kind":"tangent","references":["Block/Block.top"]})",
         "'Block/Block.top' isn't a cylindrical or spherical face."},
        {R"({"kind":"tangent","references":["Rod/Rod.face","Block"]})", "'Block' isn't a point."},
        {R"({"kind":"tangent","references":["Rod/Rod.face","Rod/Rod.top"]})",
         "The point is on the axis: no tangent plane there."},
        {R"({"kind":"normal","references":["XY"]})", "'XY' isn't a curve."},
        {R"({"kind":"normal","references":["Sketch1/Line1","Block"]})", "'Block' isn't a point."},
        {R"({"kind":"normal","references":["Sketch1/Line1","Rod/Rod.top"]})",
         "The point doesn't project onto the curve."},
    };
    for (const PlaneMessageCase& c : cases) {
        SCOPED_TRACE(c.definition);
        const Result<PlaneGeometry> plane = PlaneObject::evaluate(document, Json::parse(c.definition));
        ASSERT_FALSE(plane.ok());
        EXPECT_EQ(plane.error(), c.message);
    }
}

TEST_F(PlaneDocument, UpdateReportsOnlyChangesBeyondTheTolerances)
{
    PlaneObject plane("Plane1", Json::parse(R"({"references":["Block/Block.top"],"distance":1})"));
    EXPECT_TRUE(plane.update(document));
    EXPECT_TRUE(frameIs(plane.frame, {10, 5, 31}, kZ));
    EXPECT_FALSE(plane.update(document));

    // A broken reference: the message once, the last good frame and size kept.
    setObjectDefinition(plane, Json::parse(R"({"references":["Block/Block.gone"]})"));
    EXPECT_TRUE(plane.update(document));
    EXPECT_EQ(plane.error, "'Block/Block.gone': Block has no element with that name now.");
    EXPECT_TRUE(frameIs(plane.frame, {10, 5, 31}, kZ));
    EXPECT_NEAR(plane.size, kTopSize, 1e-5);
    EXPECT_FALSE(plane.update(document));

    // A mended definition reports even a frame equal to the kept one.
    setObjectDefinition(plane, Json::parse(R"({"references":["Block/Block.top"],"distance":1})"));
    EXPECT_TRUE(plane.update(document));
    EXPECT_EQ(plane.error, "");

    // Below the tolerances nothing counts as changed; the size counts.
    setObjectDefinition(plane,
                        Json::parse(R"({"references":["Block/Block.top"],"distance":1.0000000000001})"));
    EXPECT_FALSE(plane.update(document));
    setObjectDefinition(plane, Json::parse(R"({"references":["Block/Block.top"],"distance":1,"size":14})"));
    EXPECT_TRUE(plane.update(document));
    setObjectDefinition(
        plane, Json::parse(R"({"references":["Block/Block.top"],"distance":1,"size":14,"angle":5})"));
    EXPECT_FALSE(plane.update(document));
}

TEST_F(PlaneDocument, AnEmptyDefinitionFailsAndKeepsTheStartingPlane)
{
    PlaneObject plane("Plane1", Json::object());
    EXPECT_TRUE(plane.update(document));
    EXPECT_EQ(plane.error, "A plane offset needs a plane or flat face to start from.");
    EXPECT_TRUE(frameIs(plane.frame, kOrigin, kZ, kX));
    EXPECT_EQ(plane.size, 25.0);
    EXPECT_FALSE(plane.update(document));
}

TEST_F(PlaneDocument, AFrameThatOverflowsIsAFailure)
{
    auto* far = static_cast<PlaneObject*>(document.addObject(
        std::make_unique<PlaneObject>("Far", Json::parse(R"({"references":["XY"],"distance":1.7e308})"))));
    ASSERT_TRUE(far->update(document));
    ASSERT_EQ(far->error, "");

    PlaneObject beyond("Beyond", Json::parse(R"({"references":["Far"],"distance":1.7e308})"));
    EXPECT_TRUE(beyond.update(document));
    EXPECT_EQ(beyond.error, "The plane's position or size is out of range.");
    EXPECT_TRUE(frameIs(beyond.frame, kOrigin, kZ, kX));
}

TEST(PlaneObject, DependenciesAreTheObjectsTheReferencesPointInto)
{
    const PlaneObject plane(
        "Plane1", Json::parse(R"({"references":["Block/Block.top","XY",3,"Sketch1/Line1","Block@Box1/x"]})"));
    EXPECT_EQ(plane.dependencies(), (std::vector<std::string>{"Block", "Sketch1"}));
    EXPECT_TRUE(PlaneObject("Plane2", Json::parse(R"({"references":"Block"})")).dependencies().empty());
    EXPECT_EQ(PlaneObject::kinds(),
              (std::array<std::string_view, 7>{"offset", "angle", "midplane", "three_points", "through",
                                               "tangent", "normal"}));
}

TEST(PlaneHelpers, ReadersTakeOnlyValuesOfTheirType)
{
    const Json definition =
        Json::parse(R"({"a":2,"b":-1.5,"c":"3","d":true,"e":null,"f":18446744073709551615})");
    EXPECT_EQ(numberOr(definition, "a", 9.0), 2.0);
    EXPECT_EQ(numberOr(definition, "b", 9.0), -1.5);
    EXPECT_EQ(numberOr(definition, "f", 9.0), 18446744073709551615.0);
    for (const char* key : {"c", "d", "e", "missing"}) {
        EXPECT_EQ(numberOr(definition, key, 9.0), 9.0) << key;
    }
    for (const char* key : {"a", "c", "e", "missing"}) {
        EXPECT_TRUE(booleanOr(definition, key, true)) << key;
        EXPECT_FALSE(booleanOr(definition, key, false)) << key;
    }
    EXPECT_TRUE(booleanOr(definition, "d", false));
    EXPECT_EQ(numberOr(Json::array({1, 2}), "a", 9.0), 9.0);
    EXPECT_TRUE(definitionReferences(Json::parse(R"({"references":"XY"})")).empty());
    EXPECT_TRUE(definitionReferences(Json::array()).empty());
    EXPECT_EQ(definitionReferences(Json::parse(R"({"references":["XY",null,"X"]})")),
              (std::vector<std::string>{"XY", "X"}));
}

TEST(PlaneHelpers, PerpendicularDirectionSwitchesToWorldYNearX)
{
    const struct {
        gp_Dir normal;
        gp_XYZ expected;
    } cases[] = {
        {gp_Dir(0, 0, 1), kX},
        {gp_Dir(0, 0, -1), kX},
        {gp_Dir(1, 0, 0), kY},
        {gp_Dir(-1, 0, 0), kY},
        {gp_Dir(0.96, 0.28, 0), gp_XYZ(-0.28 * 0.96, 1 - 0.28 * 0.28, 0) / std::sqrt(1 - 0.28 * 0.28)},
        {gp_Dir(0.6, 0.8, 0), gp_XYZ(0.64, -0.48, 0) / 0.8},
    };
    for (const auto& c : cases) {
        const gp_Dir perpendicular = perpendicularDirection(c.normal);
        EXPECT_TRUE(perpendicular.XYZ().IsEqual(c.expected, 1e-12));
        EXPECT_NEAR(perpendicular.Dot(c.normal), 0.0, 1e-12);
    }
    EXPECT_TRUE(frameIs(planeThrough(gp_Pnt(1, 2, 3), gp_Dir(1, 0, 0)), {1, 2, 3}, kX, kY));
}

}  // namespace
}  // namespace cad::test
