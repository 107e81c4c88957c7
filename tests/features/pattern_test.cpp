// Pattern transforms in rows, grids, circles and along paths; the pattern parameters read from a
// document; the copy count; tool, hole and body repetition; the copy of one position of a body
// pattern.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include <BRepBndLib.hxx>
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepGProp.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <Bnd_Box.hxx>
#include <GC_MakeArcOfCircle.hxx>
#include <GProp_GProps.hxx>
#include <gp_Circ.hxx>

#include "core/document/geometry_object.h"
#include "core/features/hole_feature.h"
#include "core/features/pattern_kinds.h"
#include "core/features/pattern_params.h"
#include "tests/features/kind_fixture.h"

namespace cad::testing {
namespace {

using geometry::TransformList;

/// Where each transform moves a point.
std::vector<gp_Pnt> images(const TransformList& transforms, const gp_Pnt& point)
{
    std::vector<gp_Pnt> moved;
    for (const gp_Trsf& transform : transforms) moved.push_back(point.Transformed(transform));
    return moved;
}

/// The centre of mass of the named face.
gp_Pnt faceCentre(const geometry::NamedShape& shape, const std::string& name)
{
    GProp_GProps properties;
    BRepGProp::SurfaceProperties(geometry::testing::face(shape, name), properties);
    return properties.CentreOfMass();
}

void expectPoints(const std::vector<gp_Pnt>& actual, const std::vector<gp_Pnt>& expected)
{
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < actual.size(); ++i) {
        EXPECT_LT(actual[i].Distance(expected[i]), 1e-9)
            << i << ": " << actual[i].X() << ", " << actual[i].Y() << ", " << actual[i].Z();
    }
}

TEST(PatternTransforms, GridsAndCirclesPlaceEachCopy)
{
    const gp_Vec x(1, 0, 0);
    const gp_Vec y(0, 1, 0);
    const gp_Pnt origin(0, 0, 0);
    struct Case {
        const char* what;
        TransformList transforms;
        gp_Pnt probe;
        std::vector<gp_Pnt> expected;
    };
    const gp_Ax1 z(gp::Origin(), gp::DZ());
    const Case cases[] = {
        {"row of 3",
         geometry::rectangularTransforms(x, 3, 10, std::nullopt, 1, 5),
         origin,
         {{10, 0, 0}, {20, 0, 0}}},
        {"grid 3 x 2",
         geometry::rectangularTransforms(x, 3, 10, y, 2, 5),
         origin,
         {{10, 0, 0}, {20, 0, 0}, {0, 5, 0}, {10, 5, 0}, {20, 5, 0}}},
        {"column only", geometry::rectangularTransforms(x, 1, 10, y, 3, 5), origin, {{0, 5, 0}, {0, 10, 0}}},
        {"count2 without a second direction",
         geometry::rectangularTransforms(x, 2, 10, std::nullopt, 3, 5),
         origin,
         {{10, 0, 0}}},
        {"negative spacing",
         geometry::rectangularTransforms(x, 2, -10, std::nullopt, 1, 5),
         origin,
         {{-10, 0, 0}}},
        {"full turn of 4",
         geometry::circularTransforms(z, 4, 360),
         {10, 0, 0},
         {{0, 10, 0}, {-10, 0, 0}, {0, -10, 0}}},
        {"half turn of 4",
         geometry::circularTransforms(z, 4, 180),
         {10, 0, 0},
         {{5, 5 * std::sqrt(3.0), 0}, {-5, 5 * std::sqrt(3.0), 0}, {-10, 0, 0}}},
        {"full turn the other way",
         geometry::circularTransforms(z, 4, -360),
         {10, 0, 0},
         {{0, -10, 0}, {-10, 0, 0}, {0, 10, 0}}},
        {"circle of 1", geometry::circularTransforms(z, 1, 360), {10, 0, 0}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        expectPoints(images(c.transforms, c.probe), c.expected);
    }
}

TEST(PatternTransforms, PathCopiesStartAtTheEndNearerTheAnchor)
{
    const std::vector<TopoDS_Shape> line = {
        BRepBuilderAPI_MakeEdge(gp_Pnt(0, 0, 0), gp_Pnt(100, 0, 0)).Edge()};
    const gp_Pnt nearFirst(-5, 0, 0);
    const gp_Pnt nearLast(104, 0, 0);

    Result<TransformList> spread = geometry::pathTransforms(line, 3, 0, true, nearFirst);
    ASSERT_TRUE(spread.ok()) << spread.error();
    expectPoints(images(*spread, gp::Origin()), {{50, 0, 0}, {100, 0, 0}});

    Result<TransformList> back = geometry::pathTransforms(line, 3, 30, false, nearLast);
    ASSERT_TRUE(back.ok()) << back.error();
    expectPoints(images(*back, gp_Pnt(100, 0, 0)), {{70, 0, 0}, {40, 0, 0}});

    EXPECT_EQ(geometry::pathTransforms(line, 3, 60, true, nearFirst).error(),
              "The copies don't fit on the path at that spacing.");
    EXPECT_TRUE(geometry::pathTransforms(line, 3, 50.0000004, true, nearFirst).ok());
    EXPECT_EQ(geometry::pathTransforms({}, 3, 0, true, nearFirst).error(), "The path has no curves.");

    // A quarter circle of radius 10 about the origin from (10, 0) to (0, 10): the copy at its far
    // end is turned a quarter, so the tangent there runs along -X.
    const gp_Circ circle(gp_Ax2(gp::Origin(), gp::DZ()), 10);
    const std::vector<TopoDS_Shape> arc = {
        BRepBuilderAPI_MakeEdge(GC_MakeArcOfCircle(circle, 0, M_PI / 2, true).Value()).Edge()};
    Result<TransformList> turned = geometry::pathTransforms(arc, 2, 0, true, gp_Pnt(10, -1, 0));
    ASSERT_TRUE(turned.ok()) << turned.error();
    expectPoints(images(*turned, gp_Pnt(10, 0, 0)), {{0, 10, 0}});
    expectPoints(images(*turned, gp_Pnt(10, 1, 0)), {{-1, 10, 0}});
}

TEST(PatternKinds, RowsFollowTheSweptKinds)
{
    const std::vector<ParamFeatureKind>& kinds = paramFeatureKinds();
    ASSERT_GE(kinds.size(), 8u);
    const struct {
        const char* type;
        const char* label;
        FeatureKindBuild build;
        bool combine;
    } expected[] = {{"RectangularPattern", "RectangularPattern", buildRectangularPattern, false},
                    {"CircularPattern", "CircularPattern", buildCircularPattern, false},
                    {"PathPattern", "PathPattern", buildPathPattern, false},
                    {"Mirror", "Mirror", buildMirrorFeatures, false},
                    {"PatternBody", "Pattern", buildPatternBody, true}};
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        const ParamFeatureKind& row = kinds[3 + i];
        EXPECT_EQ(row.type, expected[i].type);
        EXPECT_EQ(row.label, expected[i].label);
        EXPECT_EQ(row.build, expected[i].build);
        EXPECT_EQ(row.combineByOperation, expected[i].combine);
    }
}

class PatternParams : public KindTest {};

TEST_F(PatternParams, ParametersGiveTransformsOrTheFirstFault)
{
    addSketch("Sketch1", geometry::testing::kXY, {geometry::testing::line("Line1", 0, 0, 0, 10)});
    struct Case {
        const char* what;
        const char* kind;
        Json params;
        std::size_t copies;  ///< transforms expected when no message is
        const char* message;
    };
    const Case cases[] = {
        {"second direction only",
         "rectangular",
         {{"direction", "X"}, {"count", 1}, {"direction2", "Y"}, {"count2", 2}},
         1,
         nullptr},
        {"fraction truncated", "rectangular", {{"direction", "X"}, {"count", 2.9}}, 1, nullptr},
        {"count2 needs its direction",
         "rectangular",
         {{"direction", "X"}, {"count", 3}, {"count2", 3}},
         2,
         nullptr},
        {"sketch line as direction",
         "rectangular",
         {{"direction", "Sketch1/Line1"}, {"count", 2}},
         1,
         nullptr},
        {"no angle is a full turn", "circular", {{"axis", "Z"}, {"count", 4}}, 3, nullptr},
        {"no copies",
         "rectangular",
         {{"direction", "X"}, {"count", 0}, {"direction2", "Y"}, {"count2", 50}},
         0,
         "A pattern needs at least two copies."},
        {"empty direction", "rectangular", {{"count", 3}}, 0, "Pick the direction."},
        {"direction before count",
         "rectangular",
         {{"direction", "XY"}, {"count", 0}},
         0,
         "'XY' isn't a straight line or axis."},
        {"circle of one",
         "circular",
         {{"axis", "Z"}, {"count", 1}},
         0,
         "A pattern needs at least two copies."},
        {"empty path", "path", {{"path", ""}}, 0, "Pick the path."},
        {"capital kind",
         "Rectangular",
         {{"direction", "X"}},
         0,
         "A pattern is rectangular, circular or along a path."},
        {"count as text",
         "rectangular",
         {{"direction", "X"}, {"count", "3"}},
         0,
         "The pattern's 'count' must be a number."},
        {"follow as text",
         "path",
         {{"path", "Sketch1/Line1"}, {"follow", "yes"}},
         0,
         "The pattern's 'follow' must be true or false."},
        {"too many in a grid",
         "rectangular",
         {{"direction", "X"}, {"count", 101}, {"direction2", "Y"}, {"count2", 100}},
         0,
         "A pattern can make at most 10000 copies."},
        {"too many far beyond an int",
         "circular",
         {{"axis", "Z"}, {"count", 1e12}},
         0,
         "A pattern can make at most 10000 copies."},
        {"exactly the most",
         "rectangular",
         {{"direction", "X"}, {"count", 100}, {"direction2", "Y"}, {"count2", 100}},
         9999,
         nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Result<TransformList> transforms = patternTransforms(document, c.kind, c.params, gp::Origin());
        if (c.message != nullptr) {
            ASSERT_FALSE(transforms.ok());
            EXPECT_EQ(transforms.error(), c.message);
        } else {
            ASSERT_TRUE(transforms.ok()) << transforms.error();
            EXPECT_EQ(transforms->size(), c.copies);
        }
    }
}

TEST(PatternCopyCount, CountsTheSecondCountOnlyWithItsDirection)
{
    EXPECT_EQ(patternCopyCount("circular", {{"count", 0}}), 1);
    EXPECT_EQ(patternCopyCount("circular", Json::object()), 2);
    EXPECT_EQ(patternCopyCount("rectangular", {{"count", 3}, {"count2", 2}, {"direction2", "Y"}}), 6);
    EXPECT_EQ(patternCopyCount("rectangular", {{"count", 3}, {"count2", 2}}), 3);
    EXPECT_EQ(patternCopyCount("path", {{"count", 3}, {"count2", 2}, {"direction2", "Y"}}), 3);
    EXPECT_EQ(patternCopyCount("rectangular", {{"count", "9"}}), 2);
    EXPECT_GT(patternCopyCount("rectangular", {{"count", 1e300}, {"count2", 1e300}, {"direction2", "Y"}}),
              kMaxPatternCopies);
}

TEST_F(PatternParams, RepeatedToolsAndBodiesCarryTheirNames)
{
    geometry::NamedShape plate;
    plate.shape = BRepPrimAPI_MakeBox(gp_Pnt(0, 0, -10), 100, 20, 10).Shape();
    plate.names = geometry::nameFacesBySide("Plate", plate.shape);
    PatternTool bump;
    bump.shape.shape = BRepPrimAPI_MakeBox(gp_Pnt(0, 0, 0), 5, 5, 5).Shape();
    bump.shape.names = geometry::nameFacesBySide("Bump", bump.shape.shape);
    PatternTool hole;
    hole.cut = true;
    hole.shape.shape = BRepPrimAPI_MakeBox(gp_Pnt(40, 5, -20), 5, 5, 40).Shape();
    hole.shape.names = geometry::nameFacesBySide("Hole", hole.shape.shape);
    // Copies 2 and 3 of the bump sit on the plate; copy 3 of the hole lies beyond its end and is skipped.
    const TransformList row = geometry::rectangularTransforms(gp_Vec(1, 0, 0), 3, 40, std::nullopt, 1, 0);

    Result<geometry::RepeatedCopies> bumps = geometry::repeatTools(plate, {bump}, row, "Pattern1");
    ASSERT_TRUE(bumps.ok()) << bumps.error();
    EXPECT_NEAR(geometry::testing::volumeOf(bumps->shape.shape), 20000 + 2 * 125, 1e-6);
    EXPECT_TRUE(hasFace(bumps->shape, "Bump.top@Pattern1.3"));
    EXPECT_TRUE(bumps->missing.empty());

    Result<geometry::RepeatedCopies> holes = geometry::repeatTools(plate, {hole}, row, "Pattern1");
    ASSERT_TRUE(holes.ok()) << holes.error();
    EXPECT_NEAR(geometry::testing::volumeOf(holes->shape.shape), 20000 - 250, 1e-6);
    EXPECT_TRUE(holes->missing.empty());

    Result<geometry::NamedShape> whole = geometry::repeatBody(plate, {row.front()}, "Pattern2");
    ASSERT_TRUE(whole.ok()) << whole.error();
    EXPECT_NEAR(geometry::testing::volumeOf(whole->shape), 20000 + 20000 * 0.4, 1e-6);
    EXPECT_TRUE(hasFace(*whole, "Plate.top"));

    EXPECT_EQ(geometry::repeatTools({}, {bump}, row, "P").error(), "There's no body to pattern into.");
    EXPECT_EQ(geometry::repeatBody({}, row, "P").error(), "There's no body to pattern yet.");
    EXPECT_EQ(geometry::repeatBody(plate, {}, "P").error(), "A pattern needs at least two copies.");
}

TEST_F(PatternParams, CuttingAllCopiesInOneBooleanGivesWhatCuttingThemInTurnGives)
{
    // Round holes about an axis (faces only pierced) and notches into the front side in a row (the
    // front face split into pieces, whose names depend on how the pieces are told apart).
    geometry::NamedShape disc;
    disc.shape = BRepPrimAPI_MakeBox(gp_Pnt(-50, -50, 0), 100, 100, 10).Shape();
    disc.names = geometry::nameFacesBySide("Plate", disc.shape);
    PatternTool round;
    round.cut = true;
    round.shape.shape = BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(40, 0, -1), gp::DZ()), 2, 12).Shape();
    round.shape.names = geometry::nameFacesBySide("Hole1", round.shape.shape);
    geometry::NamedShape bar;
    bar.shape = BRepPrimAPI_MakeBox(gp_Pnt(0, 0, 0), 100, 20, 10).Shape();
    bar.names = geometry::nameFacesBySide("Plate", bar.shape);
    PatternTool notch;
    notch.cut = true;
    notch.shape.shape = BRepPrimAPI_MakeBox(gp_Pnt(5, -1, 2), 4, 9, 20).Shape();
    notch.shape.names = geometry::nameFacesBySide("Notch", notch.shape.shape);
    const struct {
        const char* what;
        const geometry::NamedShape& body;
        PatternTool tool;
        TransformList transforms;
    } cases[] = {
        {"36 holes about an axis", disc, round,
         geometry::circularTransforms(gp_Ax1(gp::Origin(), gp::DZ()), 36, 360)},
        {"notches in a row", bar, notch,
         geometry::rectangularTransforms(gp_Vec(1, 0, 0), 8, 12, std::nullopt, 1, 0)},
    };
    const geometry::CombineStep inTurn = [](const geometry::NamedShape& body,
                                            const geometry::NamedShape& copy, geometry::CombineOperation code,
                                            geometry::NameMemory* memory) {
        return geometry::combineChecked(body, copy, code, geometry::kBooleanRunLimit,
                                        geometry::kBooleanRunLimit, memory);
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Result<geometry::RepeatedCopies> once =
            geometry::repeatTools(c.body, {c.tool}, c.transforms, "Pattern1");
        Result<geometry::RepeatedCopies> oneByOne =
            geometry::repeatTools(c.body, {c.tool}, c.transforms, "Pattern1", {}, inTurn);
        ASSERT_TRUE(once.ok()) << once.error();
        ASSERT_TRUE(oneByOne.ok()) << oneByOne.error();
        EXPECT_TRUE(once->missing.empty());
        EXPECT_NEAR(geometry::testing::volumeOf(once->shape.shape),
                    geometry::testing::volumeOf(oneByOne->shape.shape), 1e-6);
        ASSERT_EQ(faceNames(once->shape), faceNames(oneByOne->shape));
        for (const std::string& name : faceNames(once->shape)) {
            EXPECT_LT(faceCentre(once->shape, name).Distance(faceCentre(oneByOne->shape, name)), 1e-6)
                << name;
        }
    }
}

TEST_F(PatternParams, CopiesTheKernelCannotCutAreListedAndOtherFailuresStopThePattern)
{
    geometry::NamedShape plate;
    plate.shape = BRepPrimAPI_MakeBox(gp_Pnt(0, 0, -10), 100, 20, 10).Shape();
    plate.names = geometry::nameFacesBySide("Plate", plate.shape);
    PatternTool hole;
    hole.cut = true;
    hole.shape.shape = BRepPrimAPI_MakeBox(gp_Pnt(2, 5, -20), 5, 5, 40).Shape();
    hole.shape.names = geometry::nameFacesBySide("Hole", hole.shape.shape);
    PatternTool bump = hole;
    bump.cut = false;
    // Copies 2 to 6 of the hole, 15 apart, all inside the plate.
    const TransformList row = geometry::rectangularTransforms(gp_Vec(1, 0, 0), 6, 15, std::nullopt, 1, 0);
    // The boolean step, except that the copies whose tool starts at one of `failing` x positions
    // fail the way `failure` says.
    const auto failingAt = [](std::vector<double> failing, geometry::CombineFailure failure) {
        return [failing, failure](const geometry::NamedShape& body, const geometry::NamedShape& copy,
                                  geometry::CombineOperation code,
                                  geometry::NameMemory* memory) -> geometry::Combination {
            Bnd_Box box;
            BRepBndLib::Add(copy.shape, box);
            for (const double x : failing) {
                if (std::abs(box.CornerMin().X() - x) < 1e-6) return {Error{"Refused."}, failure};
            }
            return geometry::combineChecked(body, copy, code, geometry::kBooleanRunLimit,
                                            geometry::kBooleanRunLimit, memory);
        };
    };
    using geometry::CombineFailure;

    Result<geometry::RepeatedCopies> holes = geometry::repeatTools(
        plate, {hole}, row, "Pattern1", {}, failingAt({2 + 15, 2 + 45, 2 + 60}, CombineFailure::Kernel));
    ASSERT_TRUE(holes.ok()) << holes.error();
    EXPECT_EQ(holes->missing, (std::vector<std::int32_t>{2, 4, 5}));
    EXPECT_EQ(geometry::missingCopiesText(*holes), "Copies 2, 4 and 5 are missing: Refused.");
    EXPECT_NEAR(geometry::testing::volumeOf(holes->shape.shape), 20000 - 2 * 250, 1e-6);
    EXPECT_TRUE(hasFace(holes->shape, "Hole.front@Pattern1.6"));

    Result<geometry::RepeatedCopies> one = geometry::repeatTools(plate, {hole}, row, "Pattern1", {},
                                                                 failingAt({2 + 30}, CombineFailure::Kernel));
    ASSERT_TRUE(one.ok()) << one.error();
    EXPECT_EQ(geometry::missingCopiesText(*one), "Copy 3 is missing: Refused.");

    const struct {
        const char* what;
        PatternTool tool;
        CombineFailure failure;
    } stops[] = {
        {"a cut past its time limit", hole, CombineFailure::TooLong},
        {"a cut that leaves nothing", hole, CombineFailure::NoSolid},
        {"a join the kernel cannot make", bump, CombineFailure::Kernel},
    };
    for (const auto& stop : stops) {
        SCOPED_TRACE(stop.what);
        EXPECT_EQ(
            geometry::repeatTools(plate, {stop.tool}, row, "Pattern1", {}, failingAt({2 + 30}, stop.failure))
                .error(),
            "Refused.");
    }

    // A real run past its limit is told apart from the kernel's other failures.
    const geometry::Combination late =
        geometry::combineChecked(plate, hole.shape, geometry::CombineOperation::Cut,
                                 std::chrono::nanoseconds(-1), std::chrono::nanoseconds(-1));
    EXPECT_EQ(late.failure, CombineFailure::TooLong);
    EXPECT_EQ(late.shape.error(), "The geometry kernel took too long working out where the shapes meet.");
    geometry::NamedShape inside;
    inside.shape = BRepPrimAPI_MakeBox(gp_Pnt(10, 5, -8), 5, 5, 5).Shape();
    inside.names = geometry::nameFacesBySide("Inside", inside.shape);
    const geometry::Combination everything =
        geometry::combineChecked(inside, plate, geometry::CombineOperation::Cut, geometry::kBooleanRunLimit,
                                 geometry::kBooleanRunLimit);
    EXPECT_EQ(everything.failure, CombineFailure::NoSolid);
}

TEST_F(PatternParams, BodyCopyIsOnePositionOfThePattern)
{
    auto body = std::make_unique<GeometryObject>("Body1", BRepPrimAPI_MakeBox(10, 10, 10).Shape());
    (void)body->rebuild(document);
    document.addObject(std::move(body));
    const Json params = {{"pattern", "rectangular"}, {"direction", "X"}, {"count", 3}, {"spacing", 20},
                         {"source", "Body1"},        {"index", 3}};
    Result<geometry::NamedShape> copy = build("PatternBody", params, {}, "Pattern1");
    ASSERT_TRUE(copy.ok()) << copy.error();
    EXPECT_NEAR(geometry::testing::centreOf(copy->shape).X(), 45.0, 1e-9);
    EXPECT_TRUE(hasFace(*copy, "Body1.top@Pattern1"));

    const struct {
        Json change;
        const char* message;
    } refusals[] = {
        {{{"index", 4}}, "The pattern no longer has a copy 4."},
        {{{"index", 1}}, "The pattern no longer has a copy 1."},
        {{{"index", "2"}}, "The pattern copy's 'index' must be a number."},
        {{{"source", ""}}, "Pick the body to pattern."},
        {{{"pattern", nullptr}}, "A pattern is rectangular, circular or along a path."},
        {{{"spacing", Json::array()}}, "The pattern's 'spacing' must be a number."},
    };
    for (const auto& refusal : refusals) {
        Json changed = params;
        changed.update(refusal.change);
        if (changed["pattern"].is_null()) changed.erase("pattern");
        Result<geometry::NamedShape> refused = build("PatternBody", changed, {}, "Pattern1");
        ASSERT_FALSE(refused.ok()) << refusal.change.dump();
        EXPECT_EQ(refused.error(), refusal.message);
    }
}

TEST_F(PatternParams, FeaturePatternsRefuseWhatTheyCannotRepeat)
{
    auto body = std::make_unique<GeometryObject>("Body1", BRepPrimAPI_MakeBox(10, 10, 10).Shape());
    (void)body->rebuild(document);
    const geometry::NamedShape before = body->shape();
    document.addObject(std::move(body));
    addSketch("Sketch1", geometry::testing::kXY, {});
    EXPECT_EQ(build("RectangularPattern", {{"features", "Nope"}, {"direction", "X"}}, before).error(),
              "There's no feature named 'Nope'.");
    EXPECT_EQ(
        build("RectangularPattern", {{"features", "Sketch1"}, {"direction", "X"}}, before).error(),
        "Sketch1 (Sketch) can't be repeated; pattern the features that make the shape (extrude, revolve, "
        "sweep, loft, hole), or the whole body.");
    EXPECT_EQ(build("Mirror", {{"plane", "Sketch1"}}, before).error(),
              "'Sketch1' isn't a plane or flat face.");
    EXPECT_EQ(build("Mirror", {}, before).error(), "Pick the mirror plane.");
    EXPECT_EQ(build("RectangularPattern", {{"direction", "X"}}, {}).error(),
              "There's no body to pattern yet.");

    Result<geometry::NamedShape> mirrored = build("Mirror", {{"plane", "XY"}}, before, "Mirror1");
    ASSERT_TRUE(mirrored.ok()) << mirrored.error();
    EXPECT_NEAR(geometry::testing::volumeOf(mirrored->shape), 2000.0, 1e-6);
    EXPECT_TRUE(hasFace(*mirrored, "Body1.top@Mirror1.2"));
    EXPECT_EQ(featurePatternInputs(
                  {{"direction", "Sketch1/Line1"}, {"plane", "XY"}, {"path", "Sketch2/Arc1; Sketch1/Line2"}}),
              (std::vector<std::string>{"Sketch1", "Sketch2"}));
    EXPECT_EQ(patternBodyInputs({{"source", "Body1"}, {"set", "PatternSet1"}, {"axis", "Z"}}),
              (std::vector<std::string>{"Body1", "PatternSet1"}));
}

TEST_F(PatternParams, HoleCopiesMoveTheirPositionsAndDirections)
{
    auto body = std::make_unique<GeometryObject>(
        "Body1", BRepPrimAPI_MakeBox(gp_Pnt(-10, -10, -5), 20, 20, 10).Shape());
    (void)body->rebuild(document);
    const geometry::NamedShape before = body->shape();
    document.addObject(std::move(body));
    addSketch("Sketch1", raisedXY(5), {{"Point1", sketch::Point{{3, 3}}}});
    HoleSpec spec;
    spec.sketch = "Sketch1";
    spec.diameter = 2;
    spec.depth = 3;
    spec.tipAngle = 0;  // a flat bottom: each hole takes 3π
    auto* hole = static_cast<ParamFeature*>(document.addObject(makeHoleFeature("Hole1", spec)));
    const double pi = std::acos(-1.0);

    // `before` lacks the hole itself, so only the copies are cut.
    Result<geometry::NamedShape> circular = build(
        "CircularPattern", {{"features", "Hole1"}, {"axis", "Z"}, {"count", 4}}, before, "CircularPattern1");
    ASSERT_TRUE(circular.ok()) << circular.error();
    EXPECT_NEAR(geometry::testing::volumeOf(circular->shape), 4000 - 9 * pi, 1e-6);
    for (const char* copy : {"2", "3", "4"}) {
        EXPECT_TRUE(hasFace(*circular, std::string("Hole1@CircularPattern1.") + copy + ".wall(Point1)"))
            << copy;
        EXPECT_TRUE(hasFace(*circular, std::string("Hole1@CircularPattern1.") + copy + ".bottom(Point1)"))
            << copy;
    }
    // Mirrored through z = 0 the copy drills up from the bottom face; kept pointing down it would
    // miss the body.
    Result<geometry::NamedShape> mirrored =
        build("Mirror", {{"features", "Hole1"}, {"plane", "XY"}}, before, "Mirror1");
    ASSERT_TRUE(mirrored.ok()) << mirrored.error();
    EXPECT_NEAR(geometry::testing::volumeOf(mirrored->shape), 4000 - 3 * pi, 1e-6);
    EXPECT_TRUE(hasFace(*mirrored, "Hole1@Mirror1.2.bottom(Point1)"));
    const gp_Pnt anchor = patternAnchor(document, {{"features", "Hole1"}}, before);
    EXPECT_LT(anchor.Distance(gp_Pnt(3, 3, 5)), 1e-9);

    const Json circle = {{"features", "Hole1"}, {"axis", "Z"}, {"count", 4}};
    EXPECT_EQ(build("CircularPattern", circle, {}).error(), "Holes need a body to cut into.");
    HoleSpec missingPoint = spec;
    missingPoint.points = {"Point9"};
    hole->setParams(holeParamsJson(missingPoint));
    EXPECT_EQ(build("CircularPattern", circle, before).error(),
              "Hole1: Sketch1 has no point or circle 'Point9'.");
    HoleSpec noDiameter = spec;
    noDiameter.diameter = 0;
    hole->setParams(holeParamsJson(noDiameter));
    EXPECT_EQ(build("CircularPattern", circle, before).error(), "Hole1 can't be repeated.");
}

}  // namespace
}  // namespace cad::testing
