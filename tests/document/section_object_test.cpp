// Section planes: the base plane from the first reference, shift, tilt about the base X, turn about
// the untilted base Y, the flip that leaves a left-handed frame, the messages and the change test.
#include <gtest/gtest.h>

#include <string>

#include "core/document/plane_objects.h"
#include "core/document/references.h"
#include "tests/document/plane_fixture.h"

namespace cad::test {
namespace {

const gp_XYZ kAxisX(1, 0, 0);
const gp_XYZ kAxisY(0, 1, 0);
const gp_XYZ kAxisZ(0, 0, 1);

struct SectionCase {
    const char* definition;
    gp_XYZ origin;
    gp_XYZ normal;
    gp_XYZ xDirection;
    gp_XYZ yDirection;
};

TEST_F(PlaneDocument, SectionFrames)
{
    const SectionCase cases[] = {
        {R"({"references":["XY"]})", {0, 0, 0}, kAxisZ, kAxisX, kAxisY},
        {R"({"references":["XY"],"distance":5})", {0, 0, 5}, kAxisZ, kAxisX, kAxisY},
        {R"({"references":["XY"],"flip":true})", {0, 0, 0}, kAxisZ.Reversed(), kAxisX, kAxisY},
        {R"({"references":["XY"],"flip":"yes"})", {0, 0, 0}, kAxisZ, kAxisX, kAxisY},
        {R"({"references":["XY"],"tilt":90})", {0, 0, 0}, kAxisY.Reversed(), kAxisX, kAxisZ},
        // The turn is about the untilted +Y, along which the tilted normal lies.
        {R"({"references":["XY"],"tilt":90,"turn":90})", {0, 0, 0}, kAxisY.Reversed(), {0, 0, -1}, {1, 0, 0}},
        {R"({"references":["XY"],"turn":90})", {0, 0, 0}, kAxisX, kAxisZ.Reversed(), kAxisY},
        {R"({"references":["XY"],"distance":5,"tilt":90})", {0, 0, 5}, kAxisY.Reversed(), kAxisX, kAxisZ},
        // Only the first reference counts; further ones are not even resolved.
        {R"({"references":["XZ","Nowhere"],"distance":2})", {0, -2, 0}, kAxisY.Reversed(), kAxisX, kAxisZ},
        // A face cuts through its centre of mass.
        {R"({"references":["Block/Block.right"],"distance":"x"})", {20, 5, 15}, kAxisX, {}, {}},
        {R"({"references":["Sketch1"]})", {0, 0, 0}, kAxisZ, kAxisX, kAxisY},
    };
    for (const SectionCase& c : cases) {
        SCOPED_TRACE(c.definition);
        const Result<gp_Ax3> frame = SectionObject::evaluate(document, Json::parse(c.definition));
        ASSERT_TRUE(frame.ok()) << frame.error();
        EXPECT_TRUE(frame->Location().XYZ().IsEqual(c.origin, 1e-9));
        EXPECT_TRUE(frame->Direction().XYZ().IsEqual(c.normal, 1e-9));
        if (c.xDirection.Modulus() > 0.0) {
            EXPECT_TRUE(frame->XDirection().XYZ().IsEqual(c.xDirection, 1e-9));
            EXPECT_TRUE(frame->YDirection().XYZ().IsEqual(c.yDirection, 1e-9));
        }
    }
}

TEST_F(PlaneDocument, AFlippedSectionIsLeftHanded)
{
    const Result<gp_Ax3> frame =
        SectionObject::evaluate(document, Json::parse(R"({"references":["XY"],"flip":true})"));
    ASSERT_TRUE(frame.ok());
    EXPECT_FALSE(frame->Direct());
}

TEST_F(PlaneDocument, SectionMessagesAndBase)
{
    const std::string missing = resolveReference(document, "Nowhere").error();
    const std::pair<const char*, std::string> cases[] = {
        {"{}", "Pick the plane or flat face to cut along."},
        {R"({"references":[]})", "Pick the plane or flat face to cut along."},
        {R"({"references":["Nowhere","XY"]})", missing},
        {R"({"references":["X"]})", "A section is cut along a plane or a flat face."},
        {R"({"references":["Origin"]})", "A section is cut along a plane or a flat face."},
        {R"({"references":["Rod/Rod.face"]})", "A section is cut along a plane or a flat face."},
        // a circular edge carries a plane but is still refused, and so is a sketch curve
        {R"j({"references":["Rod/Edge(Rod.face, Rod.top)"]})j",
         "A section is cut along a plane or a flat face."},
        {R"({"references":["Sketch1/Line1"]})", "A section is cut along a plane or a flat face."},
        {R"j({"references":["Block/Edge(Block.left, Block.top)"]})j",
         "A section is cut along a plane or a flat face."},
    };
    for (const auto& [definition, message] : cases) {
        SCOPED_TRACE(definition);
        const Result<gp_Ax3> frame = SectionObject::evaluate(document, Json::parse(definition));
        ASSERT_FALSE(frame.ok());
        EXPECT_EQ(frame.error(), message);
        EXPECT_EQ(SectionObject::baseAxis(document, Json::parse(definition)).error(), message);
    }
    const Result<gp_Ax1> axis = SectionObject::baseAxis(
        document, Json::parse(R"({"references":["Block/Block.top"],"distance":7,"tilt":30})"));
    ASSERT_TRUE(axis.ok());
    EXPECT_TRUE(axis->Location().XYZ().IsEqual({10, 5, 30}, 1e-9));
    EXPECT_TRUE(axis->Direction().XYZ().IsEqual(kAxisZ, 1e-9));
}

TEST_F(PlaneDocument, SectionUpdateSettles)
{
    SectionObject section("Section1", Json::parse(R"({"references":["XY"],"distance":5})"));
    EXPECT_TRUE(section.update(document));
    EXPECT_FALSE(section.update(document));

    // A full turn leaves the normal where it was.
    setObjectDefinition(section, Json::parse(R"({"references":["XY"],"distance":5,"turn":360})"));
    EXPECT_FALSE(section.update(document));

    // Only origin and normal count: a turn about the normal does not.
    setObjectDefinition(section, Json::parse(R"({"references":["Sketch1"],"distance":5})"));
    EXPECT_FALSE(section.update(document));

    setObjectDefinition(section, Json::parse(R"({"references":[]})"));
    EXPECT_TRUE(section.update(document));
    EXPECT_EQ(section.error, "Pick the plane or flat face to cut along.");
    EXPECT_TRUE(section.frame.Location().XYZ().IsEqual({0, 0, 5}, 1e-12));
    EXPECT_FALSE(section.update(document));

    setObjectDefinition(section, Json::parse(R"({"references":["XY"],"flip":true,"distance":5})"));
    EXPECT_TRUE(section.update(document));
    EXPECT_EQ(section.error, "");
    EXPECT_TRUE(section.frame.Direction().XYZ().IsEqual(kAxisZ.Reversed(), 1e-12));
    EXPECT_EQ(section.dependencies(), std::vector<std::string>{});
    setObjectDefinition(section, Json::parse(R"({"references":["Block/Block.top","sketch1"]})"));
    EXPECT_EQ(section.dependencies(), (std::vector<std::string>{"Block", "sketch1"}));
}

}  // namespace
}  // namespace cad::test
