// References into sketches (entities, points, named edges, regions) and profiles gathered from
// sketches, regions and flat faces.
#include <gtest/gtest.h>

#include <BRepGProp.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRepTools.hxx>
#include <GProp_GProps.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>

#include "core/document/document.h"
#include "core/document/references.h"
#include "core/document/sketch_object.h"
#include "core/document/sketch_references.h"
#include "core/sketch/sketch_plane.h"
#include "tests/document/reference_checks.h"
#include "tests/support/test_features.h"

namespace cad {
namespace {

using test::add;

sketch::Entity referenceLine(const std::string& name, double x1, double y1, double x2, double y2)
{
    return {name, sketch::Line{{x1, y1}, {x2, y2}}};
}

sketch::Entity circle(const std::string& name, double x, double y, double r)
{
    return {name, sketch::Circle{{x, y}, r}};
}

/// A quarter disc of radius 10 about the origin: Line1 along X, Arc1, Line2 back down Y.
std::vector<sketch::Entity> quarterDisc()
{
    return {referenceLine("Line1", 0, 0, 10, 0),
            {"Arc1", sketch::Arc{{0, 0}, 10, 0, 90}},
            referenceLine("Line2", 0, 10, 0, 0)};
}

/// Lines 1 to 4 around 0..40 x 0..30, with Circle1 of radius 5 inside.
std::vector<sketch::Entity> frameWithHole()
{
    return {referenceLine("Line1", 0, 0, 40, 0), referenceLine("Line2", 40, 0, 40, 30),
            referenceLine("Line3", 40, 30, 0, 30), referenceLine("Line4", 0, 30, 0, 0),
            circle("Circle1", 20, 15, 5)};
}

double areaOf(const TopoDS_Shape& shape)
{
    GProp_GProps props;
    BRepGProp::SurfaceProperties(shape, props);
    return props.Mass();
}

int wiresOf(const TopoDS_Shape& face)
{
    int count = 0;
    for (TopExp_Explorer it(face, TopAbs_WIRE); it.More(); it.Next()) {
        ++count;
    }
    return count;
}

struct SketchReferences : ::testing::Test {
    SketchReferences()
    {
        frame = gp_Ax3(gp_Pnt(0, 0, 7), gp_Dir(0, 0, 1), gp_Dir(1, 0, 0));
        sketch = add<SketchObject>(document, "Sketch1", frame, "");
        std::vector<sketch::Entity> entities = frameWithHole();
        entities.push_back({"Point1", sketch::Point{{3, 4}}});
        entities.push_back({"Rectangle1", sketch::Rectangle{100, 0, 10, 20}});
        entities.push_back({"Arc9", sketch::Arc{{200, 0}, 3, 0, 90}});
        sketch::Entity axis = referenceLine("Line9", -5, -5, -5, 5);
        axis.construction = true;
        entities.push_back(axis);
        sketch->setEntities(entities);
        document.recomputeAll();
    }

    Result<ResolvedReference> resolve(const std::string& text) { return resolveReference(document, text); }

    gp_Ax3 frame;
    Document document;
    SketchObject* sketch;
};

TEST_F(SketchReferences, ResolvesEntitiesPointsAndEdges)
{
    const Result<ResolvedReference> point = resolve("Sketch1/Point1");
    ASSERT_TRUE(point.ok()) << point.error();
    EXPECT_EQ(point->kind, ReferenceKind::Point);
    EXPECT_TRUE(point->point->IsEqual(gp_Pnt(3, 4, 7), 1e-9));
    EXPECT_EQ(point->shape.ShapeType(), TopAbs_VERTEX);

    const Result<ResolvedReference> end = resolve(" Sketch1 / Line1.end ");
    ASSERT_TRUE(end.ok()) << end.error();
    EXPECT_EQ(end->kind, ReferenceKind::Point);
    EXPECT_TRUE(end->point->IsEqual(gp_Pnt(40, 0, 7), 1e-9));

    const Result<ResolvedReference> centre = resolve("Sketch1/Circle1.center");
    ASSERT_TRUE(centre.ok()) << centre.error();
    EXPECT_TRUE(centre->point->IsEqual(gp_Pnt(20, 15, 7), 1e-9));

    const Result<ResolvedReference> line1 = resolve("Sketch1/Line1");
    ASSERT_TRUE(line1.ok()) << line1.error();
    EXPECT_EQ(line1->kind, ReferenceKind::SketchCurve);
    EXPECT_TRUE(line1->axis->Direction().IsEqual(gp_Dir(1, 0, 0), 1e-12));
    EXPECT_TRUE(line1->plane->Location().IsEqual(frame.Location(), 1e-12));

    const Result<ResolvedReference> circle1 = resolve("Sketch1/Circle1");
    ASSERT_TRUE(circle1.ok()) << circle1.error();
    EXPECT_EQ(circle1->kind, ReferenceKind::SketchCurve);
    EXPECT_TRUE(circle1->plane->Location().IsEqual(gp_Pnt(20, 15, 7), 1e-9));  // the circle's own frame
    EXPECT_TRUE(circle1->point->IsEqual(gp_Pnt(20, 15, 7), 1e-9));
    EXPECT_DOUBLE_EQ(circle1->radius, 5.0);

    const Result<ResolvedReference> rectangle = resolve("Sketch1/Rectangle1");
    ASSERT_TRUE(rectangle.ok()) << rectangle.error();
    EXPECT_EQ(rectangle->shape.ShapeType(), TopAbs_COMPOUND);
    EXPECT_FALSE(rectangle->axis.has_value());
    EXPECT_TRUE(rectangle->plane->Location().IsEqual(frame.Location(), 1e-12));
    int edges = 0;
    for (TopExp_Explorer it(rectangle->shape, TopAbs_EDGE); it.More(); it.Next()) {
        ++edges;
    }
    EXPECT_EQ(edges, 4);

    const Result<ResolvedReference> top = resolve("Sketch1/Rectangle1.top");
    ASSERT_TRUE(top.ok()) << top.error();
    EXPECT_EQ(top->shape.ShapeType(), TopAbs_EDGE);
    EXPECT_TRUE(top->point->IsEqual(gp_Pnt(105, 20, 7), 1e-9));

    const Result<ResolvedReference> corner = resolve("Sketch1/Rectangle1.top_right");
    ASSERT_TRUE(corner.ok()) << corner.error();
    EXPECT_EQ(corner->kind, ReferenceKind::Point);
    EXPECT_TRUE(corner->point->IsEqual(gp_Pnt(110, 20, 7), 1e-9));

    // Construction curves can be referenced one by one.
    EXPECT_TRUE(resolve("Sketch1/Line9").ok());
}

TEST_F(SketchReferences, GivesSketchMessages)
{
    test::expectMessages(
        {
            {"Sketch1/Line8", "'Sketch1/Line8': Sketch1 has no Line8."},
            {"Sketch1/line1", "'Sketch1/line1': Sketch1 has no line1."},
            {"Sketch1/.start", "'Sketch1/.start': not a sketch reference."},
            {"Sketch1/Line1.", "'Sketch1/Line1.': not a sketch reference."},
            {"Sketch1/Line1.middle", "'Sketch1/Line1.middle' has no curve."},
            {"Sketch1/Point1.start", "'Sketch1/Point1.start' has no curve."},
            {"Sketch1/Region(Line1+Line2+Line3+Line9)",
             "'Sketch1/Region(Line1+Line2+Line3+Line9)': Sketch1 has no region bounded by those curves now."},
        },
        [&](const std::string& text) { return resolve(text); });
    add<SketchObject>(document, "Sketch2", frame, "");
    const Result<ResolvedReference> empty = resolve("Sketch2/Region(Line1)");
    ASSERT_FALSE(empty.ok());
    EXPECT_EQ(empty.error(), "'Sketch2/Region(Line1)': The sketch has no geometry to make a profile from.");
}

TEST_F(SketchReferences, RectangleWithACircleGivesARegionWithAHoleAndADisc)
{
    const Result<ResolvedReference> outer = resolve("Sketch1/Region(Line1+Line2+Line3+Line4)");
    ASSERT_TRUE(outer.ok()) << outer.error();
    EXPECT_EQ(outer->kind, ReferenceKind::Face);
    EXPECT_TRUE(outer->plane->Location().IsEqual(frame.Location(), 1e-12));  // the sketch plane
    EXPECT_FALSE(outer->point.has_value());
    EXPECT_EQ(wiresOf(outer->shape), 2);
    EXPECT_NEAR(areaOf(outer->shape), 40 * 30 - M_PI * 25, 1e-6);

    const Result<ResolvedReference> disc = resolve("Sketch1/Region(Circle1)");
    ASSERT_TRUE(disc.ok()) << disc.error();
    EXPECT_EQ(wiresOf(disc->shape), 1);
    EXPECT_NEAR(areaOf(disc->shape), M_PI * 25, 1e-6);

    // The whole sketch as a profile: the frame with its hole, and the rectangle and nothing else.
    const Result<geometry::ProfileRegions> whole = resolveProfile(document, {"Sketch1"});
    ASSERT_TRUE(whole.ok()) << whole.error();
    ASSERT_EQ(whole->regions.size(), 2u);
    EXPECT_EQ(wiresOf(whole->regions[0]) + wiresOf(whole->regions[1]), 3);
}

TEST(SketchRegionNames, DoNotDependOnDrawingOrder)
{
    const std::vector<std::vector<int>> orders = {{0, 1, 2}, {2, 1, 0}, {1, 0, 2}};
    for (const std::vector<int>& order : orders) {
        SCOPED_TRACE(::testing::PrintToString(order));
        Document document;
        auto* sketch = add<SketchObject>(document, "Sketch1", *sketch::originPlane("XY"), "");
        std::vector<sketch::Entity> entities;
        for (const int i : order) {
            entities.push_back(quarterDisc()[static_cast<std::size_t>(i)]);
        }
        sketch->setEntities(entities);
        const Result<ResolvedReference> region =
            resolveReference(document, "Sketch1/Region(Arc1+Line1+Line2)");
        ASSERT_TRUE(region.ok()) << region.error();
        EXPECT_NEAR(areaOf(region->shape), M_PI * 25, 1e-6);
        const Result<ResolvedReference> unsorted =
            resolveReference(document, "Sketch1/Region(Line1+Line2+Arc1)");
        ASSERT_FALSE(unsorted.ok());
        EXPECT_EQ(unsorted.error(),
                  "'Sketch1/Region(Line1+Line2+Arc1)': Sketch1 has no region bounded by those curves now.");
    }
}

TEST(SketchRegionNames, FollowDimensionChangesAndFailWhenTheCurvesChange)
{
    Document document;
    auto* sketch = add<SketchObject>(document, "Sketch1", *sketch::originPlane("XY"), "");
    sketch->setEntities(quarterDisc());
    std::vector<sketch::Entity> larger = quarterDisc();
    larger[0] = referenceLine("Line1", 0, 0, 20, 0);
    larger[1] = {"Arc1", sketch::Arc{{0, 0}, 20, 0, 90}};
    larger[2] = referenceLine("Line2", 0, 20, 0, 0);
    sketch->setEntities(larger);
    const Result<ResolvedReference> grown = resolveReference(document, "Sketch1/Region(Arc1+Line1+Line2)");
    ASSERT_TRUE(grown.ok()) << grown.error();
    EXPECT_NEAR(areaOf(grown->shape), M_PI * 100, 1e-6);

    larger[1].name = "Arc2";
    sketch->setEntities(larger);
    EXPECT_FALSE(resolveReference(document, "Sketch1/Region(Arc1+Line1+Line2)").ok());
    EXPECT_TRUE(resolveReference(document, "Sketch1/Region(Arc2+Line1+Line2)").ok());
}

struct Profiles : ::testing::Test {
    Profiles()
    {
        auto* one = add<SketchObject>(document, "Sketch1", *sketch::originPlane("XY"), "");
        one->setEntities(frameWithHole());
        std::vector<sketch::Entity> open = quarterDisc();
        open.push_back(referenceLine("Line5", 50, 0, 60, 0));
        auto* two = add<SketchObject>(document, "Sketch2", *sketch::originPlane("XY"), "");
        two->setEntities(open);
        auto* three = add<SketchObject>(document, "Sketch3", *sketch::originPlane("XY"), "");
        three->setEntities({referenceLine("Line1", 0, 0, 10, 0)});
        auto* body = test::addBody(document, "Body1", {}, BRepPrimAPI_MakeCylinder(5, 10).Shape());
        body->setLabel("Post");
        document.recomputeAll();
    }

    Result<geometry::ProfileRegions> profile(const std::string& list)
    {
        return resolveProfile(document, splitReferences(list));
    }

    Document document;
};

TEST_F(Profiles, GatherSketchesRegionsAndFlatFaces)
{
    const struct {
        const char* list;
        std::size_t faces;
        int openChains;
        double area;
    } cases[] = {
        {"Sketch1", 1, 0, 1200 - M_PI * 25},
        {"sketch1", 1, 0, 1200 - M_PI * 25},
        {"Sketch1; Sketch1", 1, 0, 1200 - M_PI * 25},
        {"Sketch1; Sketch1/Region(Circle1)", 1, 0, 1200 - M_PI * 25},
        {"Sketch1/Region(Circle1); Sketch1", 1, 0, 1200 - M_PI * 25},
        {"Sketch1/Region(Circle1)", 1, 0, M_PI * 25},
        {"Sketch1/Region(Circle1); Sketch1/Region(Line1+Line2+Line3+Line4)", 2, 0, 1200},
        {"Sketch2", 1, 1, M_PI * 25},
        {"Sketch2; Sketch2/Region(Arc1+Line1+Line2)", 1, 1, M_PI * 25},
        {"Sketch1; Sketch2", 2, 1, 1200 - M_PI * 25 + M_PI * 25},
        {"Body1/Body1.top", 1, 0, M_PI * 25},
        {"post/Body1.top; Sketch1/Region(Circle1)", 2, 0, M_PI * 50},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.list);
        const Result<geometry::ProfileRegions> gathered = profile(c.list);
        ASSERT_TRUE(gathered.ok()) << gathered.error();
        EXPECT_EQ(gathered->regions.size(), c.faces);
        EXPECT_EQ(gathered->openChains, c.openChains);
        double area = 0.0;
        for (const TopoDS_Face& face : gathered->regions) {
            area += areaOf(face);
        }
        EXPECT_NEAR(area, c.area, 1e-6);
    }
    // Two sketches with loose ends add up their open chains.
    auto* four = add<SketchObject>(document, "Sketch4", *sketch::originPlane("XY"), "");
    four->setEntities(document.findAs<SketchObject>("Sketch2")->entities());
    EXPECT_EQ(profile("Sketch2; Sketch4")->openChains, 2);
}

TEST_F(Profiles, GiveProfileMessages)
{
    test::expectMessages(
        {
            {"", "Pick a profile: a sketch, a closed region of one, or a flat face."},
            {" ; ", "Pick a profile: a sketch, a closed region of one, or a flat face."},
            {"Sketch3", "Sketch3: The sketch has no closed loops: close the outline so it encloses an area."},
            {"Sketch1/Region(Line9)",
             "'Sketch1/Region(Line9)': Sketch1 has no region bounded by those curves now."},
            {"Sketch1/Region(Line1+Line2+Arc1)",
             "'Sketch1/Region(Line1+Line2+Arc1)': Sketch1 has no region bounded by those curves now."},
            {"Sketch1; Sketch9", "'Sketch9': No object named 'Sketch9' exists."},
            {"Body1/Body1.face",
             "'Body1/Body1.face' can't be a profile: use a sketch, a closed region of one, or a flat face."},
            {"Body1", "'Body1' can't be a profile: use a sketch, a closed region of one, or a flat face."},
            {"XY", "'XY' can't be a profile: use a sketch, a closed region of one, or a flat face."},
            {"Sketch1/Line1",
             "'Sketch1/Line1' can't be a profile: use a sketch, a closed region of one, or a flat face."},
        },
        [&](const std::string& text) { return profile(text); });
}

}  // namespace
}  // namespace cad
