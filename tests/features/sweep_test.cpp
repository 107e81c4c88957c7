// The Sweep kind and path wires: profiles swept along lines and arcs given in any order, face
// names, the fixed and turning profile, several regions, the joining tolerance and every message.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeVertex.hxx>
#include <TopoDS.hxx>

#include "core/document/references.h"
#include "core/features/pipe_sweep.h"
#include "core/features/shape_info.h"
#include "core/features/sweep_kinds.h"
#include "tests/features/kind_fixture.h"

namespace cad::testing {
namespace {

using geometry::testing::arc;
using geometry::testing::circle;
using geometry::testing::countOf;
using geometry::testing::line;
using geometry::testing::volumeOf;

/// Sketch1 on XY: a Ø4 circle at the origin. Sketch2 on XZ: Line1 up the Z axis for 50 mm, and
/// the path Line2 (20 mm up the Z axis) then Arc1 (a quarter turn of radius 10 towards +X).
class Sweep : public KindTest {
protected:
    Sweep()
    {
        addSketch("Sketch1", geometry::testing::kXY, {circle("Circle1", 0, 0, 2)});
        addSketch(
            "Sketch2", *sketch::originPlane("XZ"),
            {line("Line1", 0, 0, 0, 50), line("Line2", 0, 0, 0, 20), arc("Arc1", 10, 20, 10, 180, -90)});
    }

    Result<geometry::NamedShape> sweep(Json params) { return build("Sweep", params, {}, "Sweep1"); }

    /// The normal of a flat face of the result.
    static gp_Dir normalOf(const geometry::NamedShape& shape, const std::string& name)
    {
        const ResolvedReference face(geometry::testing::face(shape, name));
        return face.plane ? face.plane->Direction() : gp_Dir(1, 1, 1);
    }
};

TEST_F(Sweep, CircleAlongALine)
{
    const Result<geometry::NamedShape> built = sweep({{"sketch", "Sketch1"}, {"path", "Sketch2/Line1"}});
    ASSERT_TRUE(built.ok()) << built.error();
    EXPECT_NEAR(volumeOf(built->shape), 200 * std::numbers::pi, 1e-6 * 200 * std::numbers::pi);
    EXPECT_TRUE(geometry::isValidShape(built->shape));
    EXPECT_EQ(built->shape.ShapeType(), TopAbs_SOLID);
    EXPECT_EQ(faceNames(*built),
              (std::vector<std::string>{"Sweep1.end", "Sweep1.side.Circle1", "Sweep1.start"}));
    EXPECT_NEAR(geometry::testing::centreOf(geometry::testing::face(*built, "Sweep1.start")).Z(), 0, 1e-9);
    EXPECT_NEAR(geometry::testing::centreOf(geometry::testing::face(*built, "Sweep1.end")).Z(), 50, 1e-9);
}

// The arc is given before the line it continues, so the joined wire starts at the far end: it is
// run from the profile. With `follow` the end turns with the arc; without it every section stays
// parallel to the profile.
TEST_F(Sweep, PathCurvesInAnyOrderAndTheProfilesTurn)
{
    const double length = 20 + 5 * std::numbers::pi;
    const struct {
        Json follow;
        gp_Dir endNormal;
    } cases[] = {{nullptr, gp_Dir(1, 0, 0)}, {true, gp_Dir(1, 0, 0)}, {false, gp_Dir(0, 0, 1)}};
    for (const auto& c : cases) {
        Json params = {{"sketch", "Sketch1"}, {"path", "Sketch2/Arc1; Sketch2/Line2"}};
        if (!c.follow.is_null()) {
            params["follow"] = c.follow;
        }
        const Result<geometry::NamedShape> built = sweep(params);
        ASSERT_TRUE(built.ok()) << built.error();
        EXPECT_TRUE(geometry::isValidShape(built->shape));
        EXPECT_TRUE(normalOf(*built, "Sweep1.end").IsParallel(c.endNormal, 1e-6)) << params.dump();
        // The start face is the profile where it lies, though the path was given end first.
        EXPECT_TRUE(geometry::testing::centreOf(geometry::testing::face(*built, "Sweep1.start"))
                        .IsEqual(gp_Pnt(0, 0, 0), 1e-9));
        if (c.follow != false) {
            EXPECT_NEAR(volumeOf(built->shape), 4 * std::numbers::pi * length, 1e-4 * length);
        }
    }
}

// A ring: the hole runs through, with walls named after its circle, whether the profile turns or not.
TEST_F(Sweep, HolesRunThrough)
{
    addSketch("Sketch3", geometry::testing::kXY, {circle("Circle1", 0, 0, 2), circle("Circle2", 0, 0, 1)});
    const struct {
        bool follow;
        double volume;
    } cases[] = {{true, 3 * std::numbers::pi * (20 + 5 * std::numbers::pi)},
                 {false, 3 * std::numbers::pi * 30}};
    for (const auto& c : cases) {
        const Result<geometry::NamedShape> built =
            sweep({{"sketch", "Sketch3"}, {"path", "Sketch2/Line2; Sketch2/Arc1"}, {"follow", c.follow}});
        ASSERT_TRUE(built.ok()) << built.error();
        EXPECT_TRUE(geometry::isValidShape(built->shape));
        EXPECT_EQ(built->shape.ShapeType(), TopAbs_SOLID);
        EXPECT_NEAR(volumeOf(built->shape), c.volume, 1e-4 * c.volume) << c.follow;
        for (const char* name :
             {"Sweep1.start", "Sweep1.end", "Sweep1.side.Circle1", "Sweep1.side.Circle2"}) {
            EXPECT_TRUE(hasFace(*built, name)) << name << " " << c.follow;
        }
        EXPECT_TRUE(geometry::testing::centreOf(geometry::testing::face(*built, "Sweep1.start"))
                        .IsEqual(gp_Pnt(0, 0, 0), 1e-6));
    }
}

TEST_F(Sweep, SeveralRegionsStaySeparateSolids)
{
    addSketch("Sketch3", geometry::testing::kXY, {circle("Circle1", 0, 0, 2), circle("Circle2", 10, 0, 1)});
    const Result<geometry::NamedShape> built = sweep({{"sketch", "Sketch3"}, {"path", "Sketch2/Line1"}});
    ASSERT_TRUE(built.ok()) << built.error();
    EXPECT_EQ(countOf(built->shape, TopAbs_SOLID), 2);
    EXPECT_NEAR(volumeOf(built->shape), 250 * std::numbers::pi, 1e-6 * 250 * std::numbers::pi);
    for (const char* name : {"Sweep1.start", "Sweep1.start[2]", "Sweep1.end", "Sweep1.end[2]",
                             "Sweep1.side.Circle1", "Sweep1.side.Circle2"}) {
        EXPECT_TRUE(hasFace(*built, name)) << name;
    }
}

TEST_F(Sweep, Messages)
{
    const struct {
        Json params;
        const char* message;
    } cases[] = {
        {{{"sketch", "Sketch1"}}, "Pick the path to sweep along."},
        {{{"sketch", "Sketch1"}, {"path", " ; "}}, "Pick the path to sweep along."},
        {{{"path", "Sketch2/Line1"}}, "Pick a profile: a sketch, a closed region of one, or a flat face."},
        {{{"sketch", "Sketch1"}, {"path", "Z"}}, "'Z' isn't a curve."},
        {{{"sketch", "Sketch1"}, {"path", "XY"}}, "'XY' isn't a curve."},
        {{{"sketch", "Sketch1"}, {"path", "Sketch2/Line1.end"}}, "The path has no curves."},
        {{{"sketch", "Sketch1"}, {"path", "Sketch2/Line9"}}, "'Sketch2/Line9': Sketch2 has no Line9."},
        {{{"sketch", "Sketch1"}, {"path", "Sketch2/Line1; Sketch2/Arc1"}},
         "The path's curves don't join end to end in one chain."},
        {{{"sketch", "Sketch1"}, {"path", "Sketch2/Line1"}, {"follow", "yes"}},
         "true or false was expected where there is a string"},
    };
    for (const auto& c : cases) {
        const Result<geometry::NamedShape> built = sweep(c.params);
        EXPECT_FALSE(built.ok()) << c.params.dump();
        EXPECT_EQ(built.error(), c.message) << c.params.dump();
    }
    EXPECT_EQ(geometry::sweepFaces({}, {}, true, "Sweep1").error(), "There is no profile to sweep.");
}

TEST(PathWire, JoinsCurveEndsWithinTheTolerance)
{
    const auto edge = [](double x1, double y1, double x2, double y2) -> TopoDS_Shape {
        return BRepBuilderAPI_MakeEdge(gp_Pnt(x1, y1, 0), gp_Pnt(x2, y2, 0)).Edge();
    };
    const char* notOneChain = "The path's curves don't join end to end in one chain.";
    const struct {
        const char* what;
        std::vector<TopoDS_Shape> shapes;
        const char* message;  // null: one wire of that many edges
        int edges;
    } cases[] = {
        {"in order", {edge(0, 0, 10, 0), edge(10, 0, 10, 10)}, nullptr, 2},
        {"out of order and reversed",
         {edge(10, 10, 10, 0), edge(20, 10, 10, 10), edge(0, 0, 10, 0)},
         nullptr,
         3},
        {"a gap of 5e-5", {edge(0, 0, 10, 0), edge(10.00005, 0, 10, 10)}, nullptr, 2},
        {"a gap of 1e-3", {edge(0, 0, 10, 0), edge(10.001, 0, 10, 10)}, notOneChain, 0},
        {"two chains", {edge(0, 0, 10, 0), edge(20, 0, 30, 0)}, notOneChain, 0},
        {"a fork", {edge(0, 0, 10, 0), edge(10, 0, 20, 0), edge(10, 0, 10, 10)}, notOneChain, 0},
        {"a point", {BRepBuilderAPI_MakeVertex(gp_Pnt(1, 2, 3)).Vertex()}, "The path has no curves.", 0},
        {"nothing", {}, "The path has no curves.", 0},
    };
    for (const auto& c : cases) {
        const Result<TopoDS_Wire> wire = geometry::pathWire(c.shapes);
        if (c.message != nullptr) {
            EXPECT_EQ(wire.error(), c.message) << c.what;
            continue;
        }
        ASSERT_TRUE(wire.ok()) << c.what << ": " << wire.error();
        EXPECT_EQ(countOf(*wire, TopAbs_EDGE), c.edges) << c.what;
    }
}

TEST_F(Sweep, InputsAreTheProfileThenThePathObjects)
{
    EXPECT_EQ(sweepInputs({{"sketch", Json::array({"Sketch1"})},
                           {"path", "Sketch2/Line1; Body1/Edge3; Sketch1/Line1"}}),
              (std::vector<std::string>{"Sketch1", "Sketch2", "Body1"}));
    EXPECT_EQ(sweepInputs({{"path", Json::array({"X", "Sketch3/Arc1"})}}),
              std::vector<std::string>{"Sketch3"});
}

}  // namespace
}  // namespace cad::testing
