// Sketch constraints as JSON: all 22 kinds read back equal, dimensions with their label and
// expression, the reader's messages in order, and references checked against the entities.
#include <gtest/gtest.h>

#include <limits>

#include "core/base/json_text.h"
#include "core/project/sketch_json.h"
#include "tests/project/json_checks.h"
#include "tests/sketch/solver_fixtures.h"

namespace cad {
namespace {

using namespace sketch;
using sketch::testing::circle;
using sketch::testing::constraint;
using sketch::testing::line;
using sketch::testing::point;
using test::readError;
using test::writeError;

std::vector<Entity> entities()
{
    return {
        line("Line1", 0, 0, 10, 0),  line("Line2", 0, 5, 10, 5),
        circle("Circle1", 20, 0, 3), {"Arc1", Arc{gp_Pnt2d(0, 0), 5, 0, 90}},
        point("Point1", 1, 2),       point("Point2", 3, 4),
        point("Point3", 5, 6),
    };
}

Json parsed(const char* text)
{
    return Json::parse(text);
}

TEST(ConstraintJson, EveryKindReadsBackEqual)
{
    Constraint dimension = constraint(ConstraintKind::Distance, {"Point1", "Line1.end"}, 12.5, {1.0, -1.0});
    dimension.label = gp_Pnt2d(-0.0, 7.25);
    dimension.expression = Expression{"gap + 2", units::Length::Inches, true};
    Constraint angle = constraint(ConstraintKind::Angle, {"Line1", "Line2"}, -30);
    angle.expression = Expression{"a", units::Length::Millimeters, false};
    const std::vector<Constraint> cases = {
        constraint(ConstraintKind::Fix, {"Point1"}, 0, {1, 2}),
        constraint(ConstraintKind::Coincident, {"Line1.end", "Point1"}),
        constraint(ConstraintKind::Horizontal, {"Line1"}),
        constraint(ConstraintKind::Vertical, {"Point1", "Point2"}),
        constraint(ConstraintKind::Parallel, {"Line1", "Line2"}),
        constraint(ConstraintKind::Perpendicular, {"Line1", "Line2"}),
        constraint(ConstraintKind::Collinear, {"Line1", "Line2"}),
        constraint(ConstraintKind::Equal, {"Circle1", "Arc1"}),
        constraint(ConstraintKind::Concentric, {"Circle1", "Arc1"}),
        constraint(ConstraintKind::Midpoint, {"Point1", "Line1"}),
        constraint(ConstraintKind::Tangent, {"Line1", "Circle1"}, 0, {-1}),
        constraint(ConstraintKind::Symmetric, {"Point1", "Point2", "Line1"}),
        constraint(ConstraintKind::EqualDistance, {"Point1", "Point2", "Point3"}),
        constraint(ConstraintKind::EqualOffset, {"Line1", "Line2", "Circle1", "Arc1"}),
        constraint(ConstraintKind::Inline, {"Point1", "Point2", "Origin"}),
        dimension,
        constraint(ConstraintKind::HorizontalDistance, {"Point1", "Point2"}, -2),
        constraint(ConstraintKind::VerticalDistance, {"Point1", "Point2"}, 0),
        constraint(ConstraintKind::Length, {"Line1"}, 10),
        constraint(ConstraintKind::Radius, {"Circle1"}, 3),
        constraint(ConstraintKind::Diameter, {"Arc1"}, 10),
        angle,
    };
    ASSERT_EQ(cases.size(), kConstraintKinds.size());
    const std::vector<Entity> list = entities();
    for (const Constraint& c : cases) {
        const Json written = constraintToJson(c);
        const Result<Json> text = parseJsonText(written.dump());
        ASSERT_TRUE(text.ok()) << text.error();
        const Constraint back = constraintFromJson(*text, "sketch S", list);
        EXPECT_EQ(back, c) << written.dump();
        EXPECT_EQ(written.contains("value"), constraintHasValue(c.kind)) << written.dump();
    }
}

TEST(ConstraintJson, ExactForms)
{
    Constraint dimension = constraint(ConstraintKind::Distance, {"Point1", "Line1.end"}, 12.5, {1.0, -1.0});
    dimension.label = gp_Pnt2d(-0.0, 7.25);
    dimension.expression = Expression{"gap + 2", units::Length::Inches, true};
    EXPECT_EQ(
        constraintToJson(dimension).dump(),
        R"({"id":"Distance1","type":"distance","refs":["Point1","Line1.end"],"value":12.5,"label":[0.0,7.25],)"
        R"("expression":{"text":"gap + 2","unit":"in","length":true},"data":[1.0,-1.0]})");
    // A relation writes no value, label or expression, even when the record holds them.
    Constraint relation = constraint(ConstraintKind::Coincident, {"Line1.end", "Point1"}, 4);
    relation.label = gp_Pnt2d(1, 1);
    relation.expression = Expression{"x"};
    EXPECT_EQ(constraintToJson(relation).dump(),
              R"({"id":"Coincident1","type":"coincident","refs":["Line1.end","Point1"]})");
    EXPECT_EQ(constraintToJson(constraint(ConstraintKind::Radius, {}, 2, {}, "R")).dump(),
              R"({"id":"R","type":"radius","refs":[],"value":2.0})");
}

TEST(ConstraintJson, RefusalsInReadingOrder)
{
    const struct {
        const char* json;
        const char* message;
    } cases[] = {
        {R"({"type": "fix"})", R"(sketch S constraint: missing "id")"},
        {R"({"id": 3})", R"(sketch S constraint: "id" must be a string)"},
        {R"({"id": "C1", "refs": []})", R"(sketch S constraint C1: missing "type")"},
        {R"({"id": "C1", "type": "Horizontal", "refs": ["Line1"]})",
         R"(sketch S constraint C1: unknown constraint type "Horizontal")"},
        {R"({"id": "C1", "type": "horizontal"})", R"(sketch S constraint C1: missing "refs")"},
        {R"({"id": "C1", "type": "horizontal", "refs": ["Line1."]})",
         R"(sketch S constraint C1: references must be strings like "Line1.end")"},
        {R"({"id": "C1", "type": "horizontal", "refs": [" "]})",
         R"(sketch S constraint C1: references must be strings like "Line1.end")"},
        {R"({"id": "C1", "type": "horizontal", "refs": [".end"]})",
         R"(sketch S constraint C1: references must be strings like "Line1.end")"},
        {R"({"id": "C1", "type": "horizontal", "refs": [5]})",
         R"(sketch S constraint C1: references must be strings like "Line1.end")"},
        {R"({"id": "C1", "type": "distance", "refs": ["Point1", "Point2"]})",
         R"(sketch S constraint C1: missing "value")"},
        {R"({"id": "C1", "type": "distance", "refs": ["Point1", "Point2"], "value": "5"})",
         R"(sketch S constraint C1: "value" must be a number)"},
        {R"({"id": "C1", "type": "distance", "refs": ["Point1", "Point2"], "value": 5, "label": [1]})",
         R"(sketch S constraint C1: "label" must be 2 numbers)"},
        {R"({"id": "C1", "type": "horizontal", "refs": ["Line1"], "data": [1, "a"]})",
         R"(sketch S constraint C1: "data" must be numbers)"},
        {R"({"id": "C1", "type": "horizontal", "refs": ["Nope"], "data": ["a"]})",
         R"(sketch S constraint C1: "data" must be numbers)"},
        {R"({"id": "C1", "type": "horizontal", "refs": ["Nope"]})",
         "sketch S constraint C1: The sketch has no entity named 'Nope'."},
        {R"({"id": "C1", "type": "horizontal", "refs": ["Line1.middle"]})",
         "sketch S constraint C1: Line1.middle: no such part of a Line."},
        {R"({"id": "C1", "type": "horizontal", "refs": ["Circle1"]})",
         "sketch S constraint C1: horizontal: takes a line, or two points."},
        {R"({"id": "C1", "type": "fix", "refs": null})",
         "sketch S constraint C1: fix: fix takes one reference (a point or an entity)."},
    };
    const std::vector<Entity> list = entities();
    for (const auto& c : cases) {
        EXPECT_EQ(readError([&] { constraintFromJson(parsed(c.json), "sketch S", list); }), c.message)
            << c.json;
    }
}

TEST(ConstraintJson, LenientReadings)
{
    const std::vector<Entity> list = entities();
    const EntityNames names(list);
    // A relation ignores a value and a label, even malformed ones.
    const Constraint relation = constraintFromJson(
        parsed(
            R"({"id": "C1", "type": "coincident", "refs": [" Line1.end ", "Point1"], "value": "x", "label": 1})"),
        "sketch S", list, names);
    EXPECT_EQ(relation.refs, sketch::testing::refs({"Line1.end", "Point1"}));
    EXPECT_FALSE(relation.label.has_value());
    // A lone reference counts as a list of one.
    EXPECT_EQ(constraintFromJson(parsed(R"({"id": "C2", "type": "horizontal", "refs": "Line1"})"), "sketch S",
                                 list, names)
                  .refs.size(),
              1u);
    // An expression that can't be read leaves the dimension without one; the value stands, unchecked.
    const Constraint dimension = constraintFromJson(
        parsed(
            R"({"id": "C3", "type": "radius", "refs": ["Circle1"], "value": -4, "expression": {"unit": "mm"}})"),
        "sketch S", list, names);
    EXPECT_FALSE(dimension.expression.has_value());
    EXPECT_EQ(dimension.value, -4.0);
}

TEST(ConstraintJson, NumbersTheTextCannotHoldAreRefusedOnWriting)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    Constraint labelled = constraint(ConstraintKind::Length, {"Line1"}, 5);
    labelled.label = gp_Pnt2d(std::numeric_limits<double>::infinity(), 0);
    const struct {
        Constraint constraint;
        const char* message;
    } cases[] = {
        {constraint(ConstraintKind::Length, {"Line1"}, nan),
         R"(sketch S constraint Length1: "value" must be a finite number)"},
        {labelled, R"(sketch S constraint Length1: "label" must be a finite number)"},
        {constraint(ConstraintKind::Tangent, {"Line1", "Circle1"}, 0, {nan}),
         R"(sketch S constraint Tangent1: "data" must be a finite number)"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(writeError([&] { (void)constraintToJson(c.constraint, "sketch S"); }), c.message);
    }
    // A relation's unused value is not written, so it can't stop the save.
    EXPECT_EQ(
        writeError([&] { (void)constraintToJson(constraint(ConstraintKind::Horizontal, {"Line1"}, nan)); }),
        "(no error)");
}

}  // namespace
}  // namespace cad
