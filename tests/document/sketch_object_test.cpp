// The sketch object: its lists, exact lookups and texts laid out along their path entities.
#include "core/document/sketch_object.h"

#include <gtest/gtest.h>

#include <variant>

#include "core/document/document.h"
#include "core/sketch/sketch_plane.h"
#include "tests/support/document_snapshot.h"

namespace cad {
namespace {

sketch::Entity lineEntity(const std::string& name, double x1, double y1, double x2, double y2)
{
    return {name, sketch::Line{{x1, y1}, {x2, y2}}};
}

sketch::Entity pathText(const std::string& name, const std::string& path)
{
    sketch::Text text;
    text.text = "Hi";
    text.path = path;
    return {name, text};
}

const std::vector<gp_Pnt2d>& pathOf(const SketchObject& sketch, const std::string& name)
{
    const sketch::Entity* entity = sketch.findEntity(name);
    EXPECT_NE(entity, nullptr);
    return std::get<sketch::Text>(entity->geometry).pathPoints;
}

SketchObject makeSketch()
{
    return SketchObject("Sketch1", *sketch::originPlane("XZ"), "Plane1");
}

TEST(SketchObjectTest, StartsEmptyOnItsPlaneAndSupport)
{
    const SketchObject sketch = makeSketch();
    EXPECT_EQ(sketch.typeName(), "Sketch");
    EXPECT_EQ(sketch.name(), "Sketch1");
    EXPECT_EQ(sketch.support(), "Plane1");
    EXPECT_TRUE(sketch.frame().Direction().IsEqual(gp_Dir(0, -1, 0), 1e-12));
    EXPECT_TRUE(sketch.entities().empty());
    EXPECT_TRUE(sketch.constraints().empty());
    EXPECT_TRUE(sketch.patterns().empty());
}

TEST(SketchObjectTest, LookupsAreExactAndTakeTheFirstOfARepeatedName)
{
    SketchObject sketch = makeSketch();
    sketch.setEntities(
        {lineEntity("Line1", 0, 0, 1, 0), lineEntity("Line1", 5, 5, 6, 6), lineEntity("Line2", 0, 0, 0, 1)});
    sketch::Constraint horizontal;
    horizontal.id = "Horizontal1";
    horizontal.kind = sketch::ConstraintKind::Horizontal;
    horizontal.refs = {{"Line1", ""}};
    sketch.setConstraints({horizontal});
    sketch.setPatterns(
        {sketch::Pattern{"Pattern1", "sketch_pattern_circular", {{"count", std::int64_t{3}}}, {"Line3"}}});

    ASSERT_NE(sketch.findEntity("Line1"), nullptr);
    EXPECT_DOUBLE_EQ(std::get<sketch::Line>(sketch.findEntity("Line1")->geometry).end.X(), 1.0);
    EXPECT_EQ(sketch.findEntity("line1"), nullptr);
    EXPECT_EQ(sketch.findEntity("Line9"), nullptr);
    ASSERT_NE(sketch.findConstraint("Horizontal1"), nullptr);
    EXPECT_EQ(sketch.findConstraint("horizontal1"), nullptr);
    ASSERT_NE(sketch.findPattern("Pattern1"), nullptr);
    EXPECT_EQ(sketch.findPattern("Pattern1")->copies, std::vector<std::string>{"Line3"});
    EXPECT_EQ(sketch.findPattern("PATTERN1"), nullptr);
}

TEST(SketchObjectTest, TextFollowsItsPathEntityOnEveryEntityChange)
{
    SketchObject sketch = makeSketch();
    sketch.addEntity(lineEntity("Line1", 0, 0, 10, 0));
    sketch.addEntity(pathText("Text1", "Line1"));
    ASSERT_EQ(pathOf(sketch, "Text1").size(), 2u);
    EXPECT_TRUE(pathOf(sketch, "Text1")[1].IsEqual(gp_Pnt2d(10, 0), 1e-12));

    // Replacing the list lays the text out along the new curve.
    sketch.setEntities({sketch::Entity{"Line1", sketch::Rectangle{0, 0, 4, 2}}, pathText("Text1", "Line1")});
    const std::vector<gp_Pnt2d>& around = pathOf(sketch, "Text1");
    ASSERT_EQ(around.size(), 5u);  // the closing corner is not consecutive to the first, so it stays
    EXPECT_TRUE(around.front().IsEqual(around.back(), 1e-12));

    // Removing the path entity empties the polyline.
    ASSERT_TRUE(sketch.eraseEntity("Line1"));
    EXPECT_TRUE(pathOf(sketch, "Text1").empty());
    EXPECT_FALSE(sketch.eraseEntity("Line1"));
}

TEST(SketchObjectTest, ReplaceEntityRewritesTheFirstOfThatNameAndLaysTextsOut)
{
    SketchObject sketch = makeSketch();
    sketch.setEntities(
        {lineEntity("Line1", 0, 0, 10, 0), lineEntity("Line1", 5, 5, 6, 6), pathText("Text1", "Line1")});
    sketch::Entity changed = lineEntity("Line1", 0, 0, 0, 7);
    changed.construction = true;
    changed.group = "Group1";
    ASSERT_TRUE(sketch.replaceEntity(changed));
    EXPECT_TRUE(sketch.entities()[0].construction);
    EXPECT_EQ(sketch.entities()[0].group, "Group1");
    EXPECT_DOUBLE_EQ(std::get<sketch::Line>(sketch.entities()[0].geometry).end.Y(), 7.0);
    EXPECT_FALSE(sketch.entities()[1].construction);
    EXPECT_TRUE(pathOf(sketch, "Text1").back().IsEqual(gp_Pnt2d(0, 7), 1e-12));
    EXPECT_FALSE(sketch.replaceEntity(lineEntity("line1", 0, 0, 1, 1)));
    EXPECT_EQ(sketch.entities().size(), 3u);
}

TEST(SketchObjectTest, PathPolylineEdgeCases)
{
    struct Case {
        const char* what;
        std::vector<sketch::Entity> entities;
        std::size_t points;
    };
    const Case cases[] = {
        {"path names the text itself", {pathText("Text1", "Text1")}, 0},
        {"path names no entity", {lineEntity("Line1", 0, 0, 1, 0), pathText("Text1", "Line2")}, 0},
        {"path differs in letter case", {lineEntity("Line1", 0, 0, 1, 0), pathText("Text1", "line1")}, 0},
        {"no path", {lineEntity("Line1", 0, 0, 1, 0), pathText("Text1", "")}, 0},
        {"points within 1e-9 mm are one",
         {lineEntity("Line1", 0, 0, 1e-10, 0), pathText("Text1", "Line1")},
         1},
        {"points 1e-8 mm apart are two", {lineEntity("Line1", 0, 0, 1e-8, 0), pathText("Text1", "Line1")}, 2},
        {"path entity after the text", {pathText("Text1", "Line1"), lineEntity("Line1", 0, 0, 3, 0)}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SketchObject sketch = makeSketch();
        sketch.setEntities(c.entities);
        EXPECT_EQ(pathOf(sketch, "Text1").size(), c.points);
    }
}

TEST(SketchObjectTest, SnapshotRecordsTheSketchLists)
{
    Document document;
    auto* sketch = static_cast<SketchObject*>(
        document.addObject(std::make_unique<SketchObject>("Sketch1", *sketch::originPlane("XY"), "")));
    sketch->setEntities({lineEntity("Line1", 0, 0, 10, 0)});
    const test::DocumentSnapshot before = test::takeSnapshot(document);
    const Json& described = before.state["objects"][0];
    EXPECT_EQ(described["entities"][0]["name"], "Line1");
    EXPECT_EQ(described["entities"][0]["kind"], "Line");

    const auto changed = [&](auto&& edit) {
        edit(*sketch);
        const bool differs = !test::sameState(before, test::takeSnapshot(document));
        sketch->setEntities({lineEntity("Line1", 0, 0, 10, 0)});
        sketch->setConstraints({});
        sketch->setPatterns({});
        sketch->setSupport("");
        return differs;
    };
    EXPECT_TRUE(changed([](SketchObject& s) { s.setEntities({lineEntity("Line1", 0, 0, 10, 1e-3)}); }));
    EXPECT_TRUE(changed([](SketchObject& s) {
        sketch::Entity moved = lineEntity("Line1", 0, 0, 10, 0);
        moved.construction = true;
        s.setEntities({moved});
    }));
    EXPECT_TRUE(changed([](SketchObject& s) {
        sketch::Constraint fix;
        fix.id = "Fix1";
        s.setConstraints({fix});
    }));
    EXPECT_TRUE(changed([](SketchObject& s) { s.setPatterns({sketch::Pattern{"Pattern1"}}); }));
    EXPECT_TRUE(changed([](SketchObject& s) { s.setSupport("Plane1"); }));
    EXPECT_FALSE(changed([](SketchObject&) {}));
}

}  // namespace
}  // namespace cad
