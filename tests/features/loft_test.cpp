// The Loft kind: sections read from sketches, regions, faces and points; smooth and ruled lofts;
// holes carried through or filled; face names from the first section; the validity check and
// every message.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakePolygon.hxx>

#include "core/features/box.h"
#include "core/features/loft.h"
#include "core/features/shape_info.h"
#include "core/features/sweep_kinds.h"
#include "tests/features/kind_fixture.h"

namespace cad::testing {
namespace {

using geometry::testing::centreOf;
using geometry::testing::circle;
using geometry::testing::countOf;
using geometry::testing::rectangleLines;
using geometry::testing::volumeOf;

/// Sketch1: a 10 x 10 square centred on the origin on XY. Sketch2: a Ø8 circle 10 mm above it.
/// Sketch3: a centred 5 x 5 square 10 mm above. Sketch4: a point 10 mm above.
class Loft : public KindTest {
protected:
    Loft()
    {
        addSketch("Sketch1", geometry::testing::kXY, rectangleLines(-5, -5, 5, 5));
        addSketch("Sketch2", raisedXY(10), {circle("Circle1", 0, 0, 4)});
        addSketch("Sketch3", raisedXY(10), rectangleLines(-2.5, -2.5, 2.5, 2.5, 5));
        addSketch("Sketch4", raisedXY(10), {{"Point1", sketch::Point{{0, 0}}}});
    }

    Result<geometry::NamedShape> loft(Json params) { return build("Loft", params, {}, "Loft1"); }

    /// Adds a sketch at height z holding an outer circle and, unless `inner` is 0, a circle inside it.
    void addRing(const std::string& name, double z, double inner)
    {
        std::vector<sketch::Entity> circles{circle("Circle1", 0, 0, 5)};
        if (inner > 0) {
            circles.push_back(circle("Circle2", 0, 0, inner));
        }
        addSketch(name, raisedXY(z), circles);
    }
};

TEST_F(Loft, SquareToCircleNamesItsSidesAfterTheFirstSection)
{
    const Result<geometry::NamedShape> built = loft({{"sections", "Sketch1; Sketch2"}});
    ASSERT_TRUE(built.ok()) << built.error();
    EXPECT_TRUE(geometry::isValidShape(built->shape));
    EXPECT_GT(volumeOf(built->shape), 16 * std::numbers::pi * 10 * 0.9);
    EXPECT_NEAR(centreOf(geometry::testing::face(*built, "Loft1.start")).Z(), 0, 1e-9);
    EXPECT_NEAR(centreOf(geometry::testing::face(*built, "Loft1.end")).Z(), 10, 1e-9);
    // Every side face is named after the square's line it starts from; the circle names none.
    for (const std::string& name : faceNames(*built)) {
        EXPECT_TRUE(name == "Loft1.start" || name == "Loft1.end" || name.rfind("Loft1.side.Line", 0) == 0)
            << name;
    }
    for (const char* side :
         {"Loft1.side.Line1", "Loft1.side.Line2", "Loft1.side.Line3", "Loft1.side.Line4"}) {
        EXPECT_TRUE(hasFace(*built, side)) << side;
    }
}

TEST_F(Loft, RuledAndSmoothFrustums)
{
    const double frustum = 10.0 / 3.0 * (100 + 25 + 50);
    const char* region = "Sketch1/Region(Line1+Line2+Line3+Line4)";
    const struct {
        Json params;
        double volume;
    } cases[] = {
        {{{"sections", "Sketch1; Sketch3"}, {"ruled", true}}, frustum},
        {{{"sections", Json::array({region, "Sketch3"})}, {"ruled", true}}, frustum},
        {{{"sections", "Sketch1; Sketch3"}}, frustum},  // two sections: smooth is straight too
        {{{"sections", "Sketch1; Sketch4/Point1"}}, 1000.0 / 3.0},
    };
    for (const auto& c : cases) {
        const Result<geometry::NamedShape> built = loft(c.params);
        ASSERT_TRUE(built.ok()) << c.params.dump() << ": " << built.error();
        EXPECT_NEAR(volumeOf(built->shape), c.volume, 1e-6 * c.volume) << c.params.dump();
        EXPECT_TRUE(geometry::isValidShape(built->shape));
    }
}

// A point first: no start face, and no side names (the first section has no wire).
TEST_F(Loft, PointAtTheStart)
{
    addSketch("Sketch5", raisedXY(-10), {{"Point1", sketch::Point{{0, 0}}}});
    const Result<geometry::NamedShape> built = loft({{"sections", "Sketch5/Point1; Sketch1"}});
    ASSERT_TRUE(built.ok()) << built.error();
    EXPECT_NEAR(volumeOf(built->shape), 1000.0 / 3.0, 1e-6);
    EXPECT_FALSE(hasFace(*built, "Loft1.start"));
    EXPECT_TRUE(hasFace(*built, "Loft1.end"));
    for (const std::string& name : faceNames(*built)) {
        EXPECT_EQ(name.rfind("Loft1.side", 0), std::string::npos) << name;
    }
    // The origin datum is a point too.
    const Result<geometry::NamedShape> fromOrigin = loft({{"sections", "Sketch3; Origin"}});
    ASSERT_TRUE(fromOrigin.ok()) << fromOrigin.error();
    EXPECT_NEAR(volumeOf(fromOrigin->shape), 250.0 / 3.0, 1e-6);
}

TEST_F(Loft, HolesAreCarriedThroughWhenEverySectionHasThem)
{
    addRing("Ring1", 0, 2);
    addRing("Ring2", 10, 2);
    addRing("Ring3", 20, 2);
    addRing("Disc", 20, 0);
    const Result<geometry::NamedShape> tube = loft({{"sections", "Ring1; Ring2; Ring3"}});
    ASSERT_TRUE(tube.ok()) << tube.error();
    EXPECT_NEAR(volumeOf(tube->shape), std::numbers::pi * (25 - 4) * 20, 1e-6 * 420 * std::numbers::pi);
    EXPECT_TRUE(hasFace(*tube, "Loft1.inner.Circle2"));
    EXPECT_TRUE(hasFace(*tube, "Loft1.side.Circle1"));
    EXPECT_EQ(countOf(tube->shape, TopAbs_SOLID), 1);

    // The last section has no hole: the loft is filled, without a message.
    const Result<geometry::NamedShape> filled = loft({{"sections", "Ring1; Ring2; Disc"}});
    ASSERT_TRUE(filled.ok()) << filled.error();
    EXPECT_NEAR(volumeOf(filled->shape), std::numbers::pi * 25 * 20, 1e-6 * 500 * std::numbers::pi);
    EXPECT_FALSE(hasFace(*filled, "Loft1.inner.Circle2"));
}

TEST_F(Loft, FaceOfABodyAsTheFirstSection)
{
    document.addObject(std::make_unique<GeometryObject>(
        "Body1", geometry::makeBox({10, 10, 2, gp_Pnt(-5, -5, -2)}).value()));
    const Result<geometry::NamedShape> built =
        loft({{"sections", "Body1/Body1.top; Sketch3"}, {"ruled", true}});
    ASSERT_TRUE(built.ok()) << built.error();
    EXPECT_NEAR(volumeOf(built->shape), 10.0 / 3.0 * 175, 1e-6);
    int sides = 0;
    for (const std::string& name : faceNames(*built)) {
        EXPECT_EQ(name.rfind("Loft1.side.", 0), std::string::npos) << name;
        sides += name.rfind("Loft1.side", 0) == 0 ? 1 : 0;
    }
    EXPECT_EQ(sides, 4);
}

TEST_F(Loft, Messages)
{
    addSketch("Sketch6", raisedXY(20), {circle("Circle1", 0, 0, 1), circle("Circle2", 10, 0, 1)});
    document.addObject(std::make_unique<GeometryObject>(
        "Body1", geometry::makeBox({10, 10, 2, gp_Pnt(-5, -5, -2)}).value()));
    const char* pick = "Pick at least two sections (sketches, faces, or a point at an end).";
    const struct {
        Json params;
        const char* message;
    } cases[] = {
        {Json::object(), pick},
        {{{"sections", "Sketch1"}}, pick},
        {{{"sections", " ; Sketch1"}}, pick},
        {{{"sections", "Sketch1; Sketch4/Point1; Sketch3"}},
         "Only the first and last sections can be points."},
        {{{"sections", "Sketch1; Sketch6"}},
         "Sketch6 has 2 closed regions; a loft section needs exactly one."},
        {{{"sections", "Sketch1; Sketch3/Line5"}},
         "'Sketch3/Line5' can't be a loft section (use a sketch, a face or a point)."},
        {{{"sections", "XY; Sketch3"}}, "'XY' can't be a loft section (use a sketch, a face or a point)."},
        {{{"sections", "Body1; Sketch3"}},
         "'Body1' can't be a loft section (use a sketch, a face or a point)."},
        {{{"sections", "Sketch1; Sketch9"}}, "'Sketch9': No object named 'Sketch9' exists."},
        {{{"sections", "Sketch1/Region(Line1+Line2); Sketch3"}},
         "'Sketch1/Region(Line1+Line2)': Sketch1 has no region bounded by those curves now."},
        {{{"sections", "Sketch1; Sketch4"}}, "Sketch4: The sketch has no geometry to make a profile from."},
        {{{"sections", "Sketch1; Sketch3"}, {"ruled", "yes"}},
         "true or false was expected where there is a string"},
    };
    for (const auto& c : cases) {
        const Result<geometry::NamedShape> built = loft(c.params);
        EXPECT_FALSE(built.ok()) << c.params.dump();
        EXPECT_EQ(built.error(), c.message) << c.params.dump();
    }
    EXPECT_EQ(sketchSectionRegions(document, "Sketch9").error(), "The sketch 'Sketch9' no longer exists.");
    EXPECT_EQ(sketchSectionRegions(document, "Body1").error(), "The sketch 'Body1' no longer exists.");
    EXPECT_EQ(geometry::loftSections({geometry::LoftSection{}}, false, "Loft1").error(),
              "A loft needs at least two sections.");
}

// A loft the kernel makes but its check refuses (here from a section whose outline crosses
// itself) is a failure, as for revolves and sweeps.
TEST(LoftSections, AnInvalidResultIsRefused)
{
    const auto face = [](std::initializer_list<gp_Pnt> corners) {
        BRepBuilderAPI_MakePolygon polygon;
        for (const gp_Pnt& corner : corners) {
            polygon.Add(corner);
        }
        polygon.Close();
        return BRepBuilderAPI_MakeFace(polygon.Wire(), Standard_True).Face();
    };
    std::vector<geometry::LoftSection> sections(2);
    sections[0].face = face({gp_Pnt(-5, -5, 0), gp_Pnt(5, 5, 0), gp_Pnt(5, -5, 0), gp_Pnt(-5, 5, 0)});
    sections[1].face = face({gp_Pnt(-5, -5, 10), gp_Pnt(5, -5, 10), gp_Pnt(5, 5, 10), gp_Pnt(-5, 5, 10)});
    for (const bool ruled : {true, false}) {
        EXPECT_EQ(geometry::loftSections(sections, ruled, "Loft1").error(),
                  "The loft doesn't make a valid solid.");
    }
}

TEST_F(Loft, InputsAreTheSectionObjects)
{
    EXPECT_EQ(loftInputs({{"sections", "Sketch1/Region(Line1+Line2); Sketch1; Origin; Body1/Body1.top"}}),
              (std::vector<std::string>{"Sketch1", "Body1"}));
    EXPECT_TRUE(loftInputs({{"ruled", true}}).empty());
}

}  // namespace
}  // namespace cad::testing
