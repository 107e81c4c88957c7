// Sketch entities as JSON: the exact form of each kind, every field read back, defaults left out,
// the reader's checks and messages in their order, and numbers the text cannot hold refused.
#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <utility>

#include "core/base/json_text.h"
#include "core/project/sketch_json.h"
#include "tests/project/json_checks.h"

namespace cad {
namespace {

using namespace sketch;
using test::readError;
using test::writeError;

Entity entity(std::string name, Geometry geometry)
{
    Entity e;
    e.name = std::move(name);
    e.geometry = std::move(geometry);
    return e;
}

Spline spline(std::vector<gp_Pnt2d> points, bool closed)
{
    Spline s;
    s.points = std::move(points);
    s.closed = closed;
    return s;
}

Text defaultText()
{
    Text t;
    t.text = "Hi";
    t.position = gp_Pnt2d(1, 2);
    return t;
}

/// A text with every setting away from a new text's.
Text fullText()
{
    Text t;
    t.text = "A\nb";
    t.font = "DejaVu Serif";
    t.height = 7.5;
    t.position = gp_Pnt2d(-3, 4.25);
    t.angle = 30;
    t.align = TextAlign::Justify;
    t.bold = true;
    t.italic = true;
    t.valign = TextVAlign::Top;
    t.sizeIs = true;
    t.lineSpacing = 1.5;
    t.tracking = 20;
    t.kerning = false;
    t.widthScale = 0.8;
    t.heightScale = 1.25;
    t.baselineShift = 0.5;
    t.charRotation = -10;
    t.vertical = true;
    t.allCaps = true;
    t.path = "Arc1";
    t.pathOffset = 2.5;
    t.pathFlip = true;
    t.sizeUnit = "pt";
    return t;
}

Json parsed(const char* text)
{
    return Json::parse(text);
}

TEST(EntityJson, EachKindHasItsExactForm)
{
    Entity construction = entity("Point1", Point{gp_Pnt2d(-0.0, 2)});
    construction.construction = true;
    construction.group = "Group1";
    construction.source = "Body1/Extrude1.end";
    const struct {
        Entity entity;
        const char* json;
    } cases[] = {
        {entity("Line1", Line{gp_Pnt2d(0, 0), gp_Pnt2d(10, 0)}),
         R"({"id":"Line1","type":"line","start":[0.0,0.0],"end":[10.0,0.0]})"},
        {entity("Circle1", Circle{gp_Pnt2d(1, 2), 3}),
         R"({"id":"Circle1","type":"circle","center":[1.0,2.0],"radius":3.0})"},
        {entity("Rectangle1", Rectangle{-1, -2, 4, 5}),
         R"({"id":"Rectangle1","type":"rectangle","corner":[-1.0,-2.0],"width":4.0,"height":5.0})"},
        {construction,
         R"({"id":"Point1","type":"point","position":[0.0,2.0],"construction":true,"group":"Group1","source":"Body1/Extrude1.end"})"},
        {entity("Arc1", Arc{gp_Pnt2d(0, 0), 5, 45, -90}),
         R"({"id":"Arc1","type":"arc","center":[0.0,0.0],"radius":5.0,"startAngle":45.0,"sweepAngle":-90.0})"},
        {entity("Polygon1", Polygon{gp_Pnt2d(0, 0), 2, 6, 15}),
         R"({"id":"Polygon1","type":"polygon","center":[0.0,0.0],"radius":2.0,"sides":6,"rotation":15.0})"},
        {entity("Spline1", spline({gp_Pnt2d(0, 0), gp_Pnt2d(1, 1), gp_Pnt2d(2, 0)}, false)),
         R"({"id":"Spline1","type":"spline","points":[[0.0,0.0],[1.0,1.0],[2.0,0.0]]})"},
        {entity("Spline2", spline({gp_Pnt2d(0, 0), gp_Pnt2d(1, 1), gp_Pnt2d(2, 0)}, true)),
         R"({"id":"Spline2","type":"spline","points":[[0.0,0.0],[1.0,1.0],[2.0,0.0]],"closed":true})"},
        {entity("Slot1", Slot{gp_Pnt2d(0, 0), gp_Pnt2d(5, 0), 2}),
         R"({"id":"Slot1","type":"slot","start":[0.0,0.0],"end":[5.0,0.0],"width":2.0})"},
        {entity("Text1", defaultText()),
         R"({"id":"Text1","type":"text","text":"Hi","font":"Arial","height":5.0,"position":[1.0,2.0]})"},
        {entity("Text2", fullText()),
         R"({"id":"Text2","type":"text","text":"A\nb","font":"DejaVu Serif","height":7.5,"position":[-3.0,4.25],)"
         R"("angle":30.0,"align":"justify","bold":true,"italic":true,"valign":"top","sizeIs":"font",)"
         R"("lineSpacing":1.5,"tracking":20.0,"kerning":false,"widthScale":0.8,"heightScale":1.25,)"
         R"("baselineShift":0.5,"charRotation":-10.0,"vertical":true,"allCaps":true,"path":"Arc1",)"
         R"("pathOffset":2.5,"pathFlip":true,"sizeUnit":"pt"})"},
    };
    for (const auto& c : cases) {
        const Json written = entityToJson(c.entity);
        EXPECT_EQ(written.dump(), c.json);
        // Read back, the entity writes the same JSON again: every written key is read.
        const Result<Json> text = parseJsonText(written.dump());
        ASSERT_TRUE(text.ok()) << text.error();
        const Entity back = entityFromJson(*text, "sketch S");
        EXPECT_EQ(back.name, c.entity.name);
        EXPECT_EQ(back.geometry.index(), c.entity.geometry.index());
        EXPECT_EQ(entityToJson(back).dump(), c.json);
    }
}

TEST(EntityJson, EachTextSettingAloneReadsBackAsItself)
{
    // One setting away from a new text's at a time, so that a reader taking one key for another
    // (two flags both set, say) shows.
    const std::vector<std::pair<const char*, std::function<void(Text&)>>> settings = {
        {"font", [](Text& t) { t.font = "Liberation Mono"; }},
        {"angle", [](Text& t) { t.angle = -15; }},
        {"align", [](Text& t) { t.align = TextAlign::Center; }},
        {"align", [](Text& t) { t.align = TextAlign::Right; }},
        {"bold", [](Text& t) { t.bold = true; }},
        {"italic", [](Text& t) { t.italic = true; }},
        {"valign", [](Text& t) { t.valign = TextVAlign::Bottom; }},
        {"valign", [](Text& t) { t.valign = TextVAlign::Middle; }},
        {"sizeIs", [](Text& t) { t.sizeIs = true; }},
        {"lineSpacing", [](Text& t) { t.lineSpacing = 2; }},
        {"tracking", [](Text& t) { t.tracking = -5; }},
        {"kerning", [](Text& t) { t.kerning = false; }},
        {"widthScale", [](Text& t) { t.widthScale = 3; }},
        {"heightScale", [](Text& t) { t.heightScale = 0.25; }},
        {"baselineShift", [](Text& t) { t.baselineShift = -1; }},
        {"charRotation", [](Text& t) { t.charRotation = 90; }},
        {"vertical", [](Text& t) { t.vertical = true; }},
        {"allCaps", [](Text& t) { t.allCaps = true; }},
        {"path", [](Text& t) { t.path = "Line1"; }},
        {"pathOffset", [](Text& t) { t.pathOffset = 4; }},
        {"pathFlip", [](Text& t) { t.pathFlip = true; }},
        {"sizeUnit", [](Text& t) { t.sizeUnit = "mm"; }},
    };
    for (const auto& [key, change] : settings) {
        Text text = defaultText();
        change(text);
        const Json written = entityToJson(entity("Text1", text));
        EXPECT_TRUE(written.contains(key)) << key;
        EXPECT_EQ(written.size(), key == std::string("font") ? 6u : 7u) << written.dump();
        EXPECT_EQ(entityToJson(entityFromJson(written, "sketch S")), written) << key;
    }
}

TEST(EntityJson, TextDefaultsAndLenientWords)
{
    const Entity e =
        entityFromJson(parsed(R"({"id": "T", "type": "text", "text": "x", "height": 3, "position": [0, 0],
                   "align": "middle", "valign": "center", "sizeIs": "cap"})"),
                       "sketch S");
    const Text& t = std::get<Text>(e.geometry);
    EXPECT_EQ(t.font, "Arial");
    EXPECT_EQ(t.align, TextAlign::Left);
    EXPECT_EQ(t.valign, TextVAlign::Baseline);
    EXPECT_FALSE(t.sizeIs);
    EXPECT_EQ(t.lineSpacing, 1.2);
    EXPECT_TRUE(t.kerning);
    EXPECT_FALSE(e.construction);
    EXPECT_TRUE(e.group.empty() && e.source.empty());
}

TEST(EntityJson, PolygonSidesMustBeAWholeNumberFrom3To1000)
{
    const auto polygonWith = [](const std::string& sides) {
        return Json::parse(R"({"id": "P1", "type": "polygon", "sides": )" + sides +
                           R"(, "center": [0, 0], "radius": 2, "rotation": 0})");
    };
    EXPECT_EQ(std::get<Polygon>(entityFromJson(polygonWith("6.0"), "sketch S").geometry).sides, 6);
    EXPECT_EQ(std::get<Polygon>(entityFromJson(polygonWith("1000"), "sketch S").geometry).sides, 1000);
    for (const char* sides : {"6.5", "2", "1001", "-6", "1e300"}) {
        EXPECT_EQ(readError([&] { entityFromJson(polygonWith(sides), "sketch S"); }),
                  R"(sketch S entity P1: "sides" must be a whole number from 3 to 1000)")
            << sides;
    }
    // "sides" is read before "center".
    EXPECT_EQ(readError([] { entityFromJson(parsed(R"({"id": "P1", "type": "polygon"})"), "sketch S"); }),
              R"(sketch S entity P1: missing "sides")");
}

TEST(EntityJson, RefusalsInReadingOrder)
{
    const struct {
        const char* json;
        const char* message;
    } cases[] = {
        {R"([])", R"(sketch S: missing "id")"},
        {R"({"type": "line"})", R"(sketch S: missing "id")"},
        {R"({"id": 5, "type": "line"})", R"(sketch S: "id" must be a string)"},
        {R"({"id": "L1"})", R"(sketch S entity L1: missing "type")"},
        {R"({"id": "L1", "type": "Line", "start": [0, 0], "end": [1, 0]})",
         R"(sketch S entity L1: unknown entity type "Line")"},
        {R"({"id": "L1", "type": "line", "start": [0], "end": 5})",
         R"(sketch S entity L1: "start" must be 2 numbers)"},
        {R"({"id": "L1", "type": "line", "start": [0, 0]})", R"(sketch S entity L1: missing "end")"},
        {R"({"id": "L1", "type": "line", "start": [1, 1], "end": [1, 1]})",
         "sketch S entity L1: A line needs two distinct end points."},
        {R"({"id": "C1", "type": "circle", "center": [0, 0], "radius": "3"})",
         R"(sketch S entity C1: "radius" must be a number)"},
        {R"({"id": "C1", "type": "circle", "center": [0, 0], "radius": 0})",
         "sketch S entity C1: A circle's radius must be greater than zero."},
        {R"({"id": "R1", "type": "rectangle", "corner": [0, 0], "width": 1})",
         R"(sketch S entity R1: missing "height")"},
        {R"({"id": "A1", "type": "arc", "center": [0, 0], "radius": 1, "startAngle": 0, "sweepAngle": 360})",
         "sketch S entity A1: An arc's sweep must be between 0 and 360 degrees (use a circle for a full "
         "turn)."},
        {R"({"id": "S1", "type": "spline", "points": [[0, 0], [1, 2, 3]]})",
         R"(sketch S entity S1: "points" must be a list of [x, y])"},
        {R"({"id": "S1", "type": "spline", "points": [{"x": 1, "y": 2}, [0, 0]]})",
         R"(sketch S entity S1: "points" must be a list of [x, y])"},
        {R"({"id": "S1", "type": "spline", "points": [[0, "a"], [0, 0]]})",
         R"(sketch S entity S1: "points" must be a list of [x, y])"},
        {R"({"id": "S1", "type": "spline", "points": "[[0, 0]]"})",
         R"(sketch S entity S1: "points" must be a list of [x, y])"},
        {R"({"id": "S1", "type": "spline"})", R"(sketch S entity S1: missing "points")"},
        {R"({"id": "S1", "type": "spline", "points": []})",
         "sketch S entity S1: A spline needs at least 2 points."},
        {R"({"id": "W1", "type": "slot", "start": [0, 0], "end": [4, 0], "width": -1})",
         "sketch S entity W1: A slot's width must be greater than zero."},
        {R"({"id": "T1", "type": "text", "height": 3, "position": [0, 0]})",
         R"(sketch S entity T1: missing "text")"},
        {R"({"id": "T1", "type": "text", "text": "  ", "height": 3, "position": [0, 0]})",
         "sketch S entity T1: The text is empty."},
        {R"({"id": "T1", "type": "text", "text": "a", "height": 3, "position": [0, 0], "lineSpacing": 0})",
         "sketch S entity T1: The text's scales and line spacing must be greater than zero."},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(readError([&] { entityFromJson(parsed(c.json), "sketch S"); }), c.message) << c.json;
    }
    EXPECT_EQ(readError([] { entityFromJson(parsed(R"({"type": "line"})"), "footprint"); }),
              R"(footprint: missing "id")");
}

TEST(EntityJson, MistypedOptionalKeysAreNamedWithWhatTheyMustBe)
{
    const struct {
        const char* json;
        const char* message;
    } cases[] = {
        {R"({"id": "T", "type": "text", "text": "x", "height": 3, "position": [0, 0], "angle": null})",
         R"(sketch S entity T: "angle" must be a number)"},
        {R"({"id": "T", "type": "text", "text": "x", "height": 3, "position": [0, 0], "font": 5})",
         R"(sketch S entity T: "font" must be a string)"},
        {R"({"id": "T", "type": "text", "text": "x", "height": 3, "position": [0, 0], "kerning": 0})",
         R"(sketch S entity T: "kerning" must be true or false)"},
        {R"({"id": "P", "type": "point", "position": [0, 0], "construction": "yes"})",
         R"(sketch S entity P: "construction" must be true or false)"},
        {R"({"id": "P", "type": "point", "position": [0, 0], "group": null})",
         R"(sketch S entity P: "group" must be a string)"},
        {R"({"id": "S", "type": "spline", "points": [[0, 0], [1, 1]], "closed": 1})",
         R"(sketch S entity S: "closed" must be true or false)"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(readError([&] { entityFromJson(parsed(c.json), "sketch S"); }), c.message) << c.json;
    }
}

TEST(EntityJson, NumbersTheTextCannotHoldAreRefusedOnWriting)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    Text shifted = defaultText();
    shifted.baselineShift = nan;
    Text spaced = defaultText();
    spaced.lineSpacing = inf;
    const struct {
        Entity entity;
        const char* message;
    } cases[] = {
        {entity("Circle1", Circle{gp_Pnt2d(0, 0), nan}),
         R"(sketch S entity Circle1: "radius" must be a finite number)"},
        {entity("Line1", Line{gp_Pnt2d(0, inf), gp_Pnt2d(1, 0)}),
         R"(sketch S entity Line1: "start" must be a finite number)"},
        {entity("Spline1", spline({gp_Pnt2d(0, 0), gp_Pnt2d(nan, 1)}, false)),
         R"(sketch S entity Spline1: "points" must be a finite number)"},
        {entity("Text1", shifted), R"(sketch S entity Text1: "baselineShift" must be a finite number)"},
        {entity("Text1", spaced), R"(sketch S entity Text1: "lineSpacing" must be a finite number)"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(writeError([&] { (void)entityToJson(c.entity, "sketch S"); }), c.message);
    }
    EXPECT_EQ(writeError([&] { (void)entityToJson(entity("Point1", Point{gp_Pnt2d(nan, 0)})); }),
              R"(entity Point1: "position" must be a finite number)");
}

}  // namespace
}  // namespace cad
