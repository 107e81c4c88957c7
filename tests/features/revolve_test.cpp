// The Revolve kind: full and partial turns, the symmetric start, face names, the reversed-face
// retry, several regions, faces of bodies as profiles, the axis checks and every message.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include <BRep_Builder.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Compound.hxx>
#include <TopoDS_Shell.hxx>
#include <TopoDS_Solid.hxx>

#include "core/features/box.h"
#include "core/features/revolution.h"
#include "core/features/shape_info.h"
#include "core/features/sweep_kinds.h"
#include "core/features/swept_solid.h"
#include "tests/features/kind_fixture.h"

namespace cad::testing {
namespace {

using geometry::testing::centreOf;
using geometry::testing::circle;
using geometry::testing::countOf;
using geometry::testing::line;
using geometry::testing::rectangleLines;
using geometry::testing::volumeOf;

/// The 5 x 10 rectangle against the Z axis turned once: a cylinder.
const double kCylinder = 250.0 * std::numbers::pi;

/// Sketch1 on XZ: the rectangle (0,0)-(5,10) with its left side Line4 on the Z axis, drawn
/// downwards. Sketch2 on XY: a circle.
class Revolve : public KindTest {
protected:
    Revolve()
    {
        addSketch("Sketch1", *sketch::originPlane("XZ"), rectangleLines(0, 0, 5, 10));
        addSketch("Sketch2", geometry::testing::kXY, {circle("Circle1", 30, 0, 2)});
    }

    Result<geometry::NamedShape> revolve(Json params) { return build("Revolve", params, {}, "Revolve1"); }
};

TEST_F(Revolve, TurnsAndTheirNames)
{
    const struct {
        double angle;
        double volume;
        bool endFaces;
    } cases[] = {
        {360, kCylinder, false},           {-360, kCylinder, false},  {720, kCylinder, false},
        {359.999999999, kCylinder, false}, {90, kCylinder / 4, true}, {-90, kCylinder / 4, true},
        {359.9999999, kCylinder, true},  // just short of a full turn: a turn with two end faces
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.angle);
        const Result<geometry::NamedShape> built =
            revolve({{"sketch", "Sketch1"}, {"axis", "Z"}, {"angle", c.angle}});
        ASSERT_TRUE(built.ok()) << built.error();
        EXPECT_NEAR(volumeOf(built->shape), c.volume, 1e-6 * c.volume);
        EXPECT_TRUE(geometry::isValidShape(built->shape));
        EXPECT_EQ(countOf(built->shape, TopAbs_SOLID), 1);
        for (const char* side : {"Revolve1.side.Line1", "Revolve1.side.Line2", "Revolve1.side.Line3"}) {
            EXPECT_TRUE(hasFace(*built, side)) << side;
        }
        EXPECT_EQ(hasFace(*built, "Revolve1.start"), c.endFaces);
        EXPECT_EQ(hasFace(*built, "Revolve1.end"), c.endFaces);
    }
    // The default is a full turn.
    const Result<geometry::NamedShape> full = revolve({{"sketch", Json::array({"Sketch1"})}, {"axis", "Z"}});
    ASSERT_TRUE(full.ok());
    EXPECT_NEAR(volumeOf(full->shape), kCylinder, 1e-6 * kCylinder);
}

// Turning +X towards +Y about +Z and the other way about the same line drawn downwards: one of the
// two first comes out inside out and is made again from the reversed face, with the same names.
TEST_F(Revolve, EitherSenseGivesAPositiveSolid)
{
    for (const char* axis : {"Z", "Sketch1/Line4"}) {
        for (const double angle : {90.0, -90.0}) {
            const Result<geometry::NamedShape> built =
                revolve({{"sketch", "Sketch1"}, {"axis", axis}, {"angle", angle}});
            ASSERT_TRUE(built.ok()) << built.error();
            EXPECT_NEAR(geometry::signedVolume(built->shape), kCylinder / 4, 1e-6 * kCylinder)
                << axis << angle;
            EXPECT_TRUE(hasFace(*built, "Revolve1.start"));
            EXPECT_TRUE(hasFace(*built, "Revolve1.side.Line2"));
        }
    }
}

TEST_F(Revolve, SymmetricSpansHalfTheAngleEachSide)
{
    const Result<geometry::NamedShape> built =
        revolve({{"sketch", "Sketch1"}, {"axis", "Z"}, {"angle", 90}, {"symmetric", true}});
    ASSERT_TRUE(built.ok()) << built.error();
    EXPECT_NEAR(volumeOf(built->shape), kCylinder / 4, 1e-6 * kCylinder);
    const double offset = 2.5 * std::sqrt(0.5);
    const gp_Pnt start = centreOf(geometry::testing::face(*built, "Revolve1.start"));
    const gp_Pnt end = centreOf(geometry::testing::face(*built, "Revolve1.end"));
    EXPECT_TRUE(start.IsEqual(gp_Pnt(offset, -offset, 5), 1e-9)) << start.X() << " " << start.Y();
    EXPECT_TRUE(end.IsEqual(gp_Pnt(offset, offset, 5), 1e-9)) << end.X() << " " << end.Y();
    const geometry::BoundingBox box = geometry::boundingBox(built->shape);
    EXPECT_NEAR(box.ymin, -5 * std::sqrt(0.5), 1e-9);
    EXPECT_NEAR(box.ymax, 5 * std::sqrt(0.5), 1e-9);
}

TEST_F(Revolve, SeveralRegionsStaySeparateSolids)
{
    std::vector<sketch::Entity> two = rectangleLines(10, 0, 12, 2, 1);
    for (sketch::Entity& entity : rectangleLines(20, 0, 22, 2, 5)) {
        two.push_back(entity);
    }
    addSketch("Sketch3", *sketch::originPlane("XZ"), two);
    const Result<geometry::NamedShape> built =
        revolve({{"sketch", "Sketch3"}, {"axis", "Z"}, {"angle", 180}});
    ASSERT_TRUE(built.ok()) << built.error();
    EXPECT_EQ(countOf(built->shape, TopAbs_SOLID), 2);
    EXPECT_EQ(built->shape.ShapeType(), TopAbs_COMPOUND);
    EXPECT_NEAR(volumeOf(built->shape), std::numbers::pi / 2 * ((144 - 100) + (484 - 400)) * 2, 1e-6);
    for (const char* name : {"Revolve1.start", "Revolve1.start[2]", "Revolve1.end", "Revolve1.end[2]",
                             "Revolve1.side.Line2", "Revolve1.side.Line6"}) {
        EXPECT_TRUE(hasFace(*built, name)) << name;
    }
}

TEST_F(Revolve, FaceOfABodyHasUnnamedSides)
{
    auto* body = static_cast<GeometryObject*>(document.addObject(
        std::make_unique<GeometryObject>("Body1", geometry::makeBox({2, 2, 2, gp_Pnt(10, 0, 0)}).value())));
    const Result<geometry::NamedShape> built =
        revolve({{"sketch", "Body1/Body1.front"}, {"axis", "Z"}, {"angle", 90}});
    ASSERT_TRUE(built.ok()) << built.error();
    EXPECT_NEAR(volumeOf(built->shape), 44 * std::numbers::pi / 4 * 2, 1e-6);
    const std::vector<std::string> names = faceNames(*built);
    EXPECT_EQ(std::count_if(names.begin(), names.end(),
                            [](const std::string& n) { return n.rfind("Revolve1.side.edge", 0) == 0; }),
              4);

    // Origin texts: the smallest curve name of the face; none for a face without curve names.
    TopExp_Explorer front(body->shape().names.element("Body1.front"), TopAbs_FACE);
    EXPECT_EQ(geometry::smallestCurveName(std::vector<geometry::NamedEdge>{}, TopoDS::Face(front.Current())),
              "");
    const Result<geometry::ProfileRegions> region = geometry::profileRegions(
        geometry::testing::kXY,
        {line("b", 0, 0, 4, 0), line("ab", 4, 0, 4, 4), line("a2", 4, 4, 0, 4), line("abc", 0, 4, 0, 0)},
        false);
    ASSERT_TRUE(region.ok());
    EXPECT_EQ(geometry::smallestCurveName(region->curves, region->regions.front()), "a2");
}

TEST_F(Revolve, Messages)
{
    addSketch("Sketch3", *sketch::originPlane("XZ"), rectangleLines(-2, 0, 5, 10));
    const struct {
        Json params;
        const char* message;
    } cases[] = {
        {{{"sketch", "Sketch1"}, {"axis", "Z"}, {"angle", 0}}, "The angle must not be zero."},
        {{{"sketch", "Sketch1"}, {"axis", "Z"}, {"angle", 1e-10}}, "The angle must not be zero."},
        {{{"sketch", "Sketch1"}}, "Pick the axis to revolve about."},
        {{{"sketch", "Sketch1"}, {"axis", ""}}, "Pick the axis to revolve about."},
        {{{"axis", "Z"}}, "Pick a profile: a sketch, a closed region of one, or a flat face."},
        {{{"sketch", "Sketch9"}}, "'Sketch9': No object named 'Sketch9' exists."},
        {{{"sketch", "Sketch1"}, {"axis", "Sketch2/Circle1"}},
         "'Sketch2/Circle1' isn't a straight line or axis."},
        {{{"sketch", "Sketch1"}, {"axis", "XY"}}, "'XY' isn't a straight line or axis."},
        {{{"sketch", "Sketch1"}, {"axis", "Sketch1/Line9"}}, "'Sketch1/Line9': Sketch1 has no Line9."},
        {{{"sketch", "Sketch2"}, {"axis", "Sketch2"}}, "'Sketch2' isn't a straight line or axis."},
        {{{"sketch", "Sketch3"}, {"axis", "Z"}}, "The geometry kernel could not revolve a profile."},
    };
    for (const auto& c : cases) {
        const Result<geometry::NamedShape> built = revolve(c.params);
        EXPECT_FALSE(built.ok()) << c.params.dump();
        EXPECT_EQ(built.error(), c.message) << c.params.dump();
    }
    EXPECT_EQ(geometry::revolveFaces({}, gp_Ax1(), 90, 0, "Revolve1").error(),
              "There is no profile to revolve.");
}

// The end of every revolve and sweep: no solid, one solid taken out of its compound, an invalid
// result refused in words that name the operation.
TEST(FinishSweptSolid, CountsChecksAndNames)
{
    BRep_Builder builder;
    TopoDS_Compound empty;
    builder.MakeCompound(empty);
    EXPECT_EQ(geometry::finishSweptSolid(empty, 0, {}, "sweep").error(), "The sweep made no solid.");

    const TopoDS_Shape box = geometry::makeBox({1, 2, 3, gp_Pnt(0, 0, 0)}).value();
    TopoDS_Compound one;
    builder.MakeCompound(one);
    builder.Add(one, box);
    geometry::NamedShape named;
    TopExp_Explorer top(box, TopAbs_FACE);
    named.names.addName(top.Current(), "Sweep1.start", "Line1");
    const Result<geometry::NamedShape> finished = geometry::finishSweptSolid(one, 1, named, "sweep");
    ASSERT_TRUE(finished.ok()) << finished.error();
    EXPECT_EQ(finished->shape.ShapeType(), TopAbs_SOLID);
    EXPECT_TRUE(finished->shape.IsSame(box));
    EXPECT_TRUE(finished->names.element("Sweep1.start").IsSame(top.Current()));

    // A solid whose shell is one face is open: the kernel's check refuses it.
    TopoDS_Shell shell;
    builder.MakeShell(shell);
    builder.Add(shell, top.Current());
    TopoDS_Solid open;
    builder.MakeSolid(open);
    builder.Add(open, shell);
    TopoDS_Compound broken;
    builder.MakeCompound(broken);
    builder.Add(broken, open);
    EXPECT_EQ(geometry::finishSweptSolid(broken, 1, {}, "revolve").error(),
              "The revolve doesn't make a valid solid (does the profile cross itself or the axis?).");
}

TEST_F(Revolve, InputsAreTheProfileThenTheAxisObjects)
{
    const struct {
        Json params;
        std::vector<std::string> inputs;
    } cases[] = {
        {{{"sketch", Json::array({"Sketch1/Region(Line1+Line2+Line3+Line4)", "Sketch1"})},
          {"axis", "Sketch1/Line4"}},
         {"Sketch1"}},
        {{{"sketch", "Sketch1"}, {"axis", "Z"}}, {"Sketch1"}},
        {{{"sketch", "Body1/Extrude1.end; XY"}, {"axis", "Sketch2/Line1"}}, {"Body1", "Sketch2"}},
        {{{"angle", 90}}, {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(revolveInputs(c.params), c.inputs) << c.params.dump();
    }
}

}  // namespace
}  // namespace cad::testing
