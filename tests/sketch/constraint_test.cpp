// Constraint kinds, reference texts and their resolution, the shapes each kind accepts, and making
// constraints with their values and orientation data.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "core/sketch/constraint.h"
#include "tests/sketch/solver_fixtures.h"

namespace cad::sketch {
namespace {

using testing::ref;
using testing::refs;

/// A sketch with one entity of every kind.
std::vector<Entity> sampleSketch()
{
    Spline spline;
    spline.points = {gp_Pnt2d(0, 0), gp_Pnt2d(1, 1), gp_Pnt2d(2, 0), gp_Pnt2d(3, 1)};
    Text text;
    text.text = "A";
    text.position = gp_Pnt2d(4, 5);
    return {
        {"Line1", Line{gp_Pnt2d(0, 0), gp_Pnt2d(10, 0)}},
        {"Line2", Line{gp_Pnt2d(0, 5), gp_Pnt2d(10, 5)}},
        {"Circle1", Circle{gp_Pnt2d(20, 0), 3}},
        {"Rectangle1", Rectangle{0, 0, 4, 2}},
        {"Point1", Point{gp_Pnt2d(1, 2)}},
        {"Arc1", Arc{gp_Pnt2d(0, 0), 5, 0, 90}},
        {"Poly1", Polygon{gp_Pnt2d(0, 0), 2, 6, 0}},
        {"Spline1", spline},
        {"Slot1", Slot{gp_Pnt2d(0, 0), gp_Pnt2d(5, 0), 2}},
        {"Text1", text},
    };
}

TEST(ConstraintKinds, TableLookups)
{
    ASSERT_EQ(kConstraintKinds.size(), 22u);
    for (std::size_t i = 0; i < kConstraintKinds.size(); ++i) {
        const ConstraintKindInfo& row = kConstraintKinds[i];
        SCOPED_TRACE(std::string(row.name));
        EXPECT_EQ(static_cast<std::size_t>(row.kind), i);
        EXPECT_EQ(constraintKindName(row.kind), row.name);
        EXPECT_EQ(constraintDisplayName(row.kind), row.displayName);
        EXPECT_EQ(constraintHasValue(row.kind), i >= 15);
        EXPECT_EQ(parseConstraintKind(row.name), row.kind);
    }
    EXPECT_EQ(constraintDisplayName(ConstraintKind::EqualDistance), "EqualDistance");
    EXPECT_EQ(constraintKindName(ConstraintKind::HorizontalDistance), "horizontal_distance");
    const auto outside = static_cast<ConstraintKind>(99);
    EXPECT_EQ(constraintKindName(outside), "fix");
    EXPECT_EQ(constraintDisplayName(outside), "Fix");
    EXPECT_FALSE(constraintHasValue(outside));
    EXPECT_FALSE(parseConstraintKind("Distance").has_value());
    EXPECT_FALSE(parseConstraintKind("").has_value());
}

TEST(ConstraintReferences, SplitAndName)
{
    struct Case {
        const char* text;
        bool ok;
        const char* entity;
        const char* part;
    };
    const Case cases[] = {
        {"Line1", true, "Line1", ""},
        {"  Line1.end ", true, "Line1", "end"},
        {"Poly1.corner3", true, "Poly1", "corner3"},
        {"A.b.c", true, "A", "b.c"},
        {"Line1.", false, "", ""},
        {".end", false, "", ""},
        {"   ", false, "", ""},
        {"", false, "", ""},
        {"\tLine1", true, "\tLine1", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const std::optional<Reference> r = splitReference(c.text);
        ASSERT_EQ(r.has_value(), c.ok);
        if (c.ok) {
            EXPECT_EQ(r->entity, c.entity);
            EXPECT_EQ(r->part, c.part);
        }
    }
    EXPECT_EQ(referenceName({"Arc2", "center"}), "Arc2.center");
    EXPECT_EQ(referenceName({"Arc2", ""}), "Arc2");
}

TEST(ConstraintReferences, ResolvesEveryPartAndComplains)
{
    const std::vector<Entity> sketch = sampleSketch();
    struct Case {
        const char* text;
        RefKind kind;
        std::int32_t entity;
        std::int32_t part;
        const char* error;  // empty: resolves
    };
    const Case cases[] = {
        {"Origin", RefKind::Point, -1, 0, ""},
        {"XAxis", RefKind::Line, -2, 0, ""},
        {"YAxis", RefKind::Line, -3, 0, ""},
        {"Origin.x", RefKind::Point, 0, 0, "The sketch has no entity named 'Origin'."},
        {"Line1", RefKind::Line, 0, 0, ""},
        {"Line1.end", RefKind::Point, 0, 1, ""},
        {"Circle1", RefKind::Circle, 2, 0, ""},
        {"Circle1.center", RefKind::Point, 2, 0, ""},
        {"Circle1.end", RefKind::Point, 0, 0, "Circle1.end: no such part of a Circle."},
        {"Rectangle1", RefKind::Entity, 3, 0, ""},
        {"Rectangle1.top_left", RefKind::Point, 3, 3, ""},
        {"Rectangle1.center", RefKind::Point, 3, 4, ""},
        {"Rectangle1.left", RefKind::Line, 3, 3, ""},
        {"Point1", RefKind::Point, 4, 0, ""},
        {"Point1.point", RefKind::Point, 4, 0, ""},
        {"Arc1", RefKind::Circle, 5, 0, ""},
        {"Arc1.end", RefKind::Point, 5, 2, ""},
        {"Poly1", RefKind::Entity, 6, 0, ""},
        {"Poly1.center", RefKind::Point, 6, -1, ""},
        {"Poly1.corner5", RefKind::Point, 6, 5, ""},
        {"Poly1.corner05", RefKind::Point, 6, 5, ""},
        {"Poly1.edge2", RefKind::Line, 6, 2, ""},
        {"Poly1.corner6", RefKind::Point, 0, 0, "Poly1.corner6: the polygon has 6 corners"},
        {"Poly1.edge6", RefKind::Point, 0, 0, "Poly1.edge6: the polygon has 6 edges"},
        {"Poly1.corner", RefKind::Point, 0, 0, "Poly1.corner: no such part of a Polygon."},
        {"Poly1.corner-1", RefKind::Point, 0, 0, "Poly1.corner-1: no such part of a Polygon."},
        {"Poly1.corner+1", RefKind::Point, 0, 0, "Poly1.corner+1: no such part of a Polygon."},
        {"Poly1.corner99999999999", RefKind::Point, 0, 0,
         "Poly1.corner99999999999: no such part of a Polygon."},
        {"Spline1.point3", RefKind::Point, 7, 3, ""},
        {"Spline1.point4", RefKind::Point, 0, 0, "Spline1.point4: the spline has fewer points"},
        {"Spline1", RefKind::Entity, 7, 0, ""},
        {"Slot1.end", RefKind::Point, 8, 1, ""},
        {"Slot1.center", RefKind::Point, 0, 0, "Slot1.center: no such part of a Slot."},
        {"Text1", RefKind::Point, 9, 0, ""},
        {"Text1.position", RefKind::Point, 9, 0, ""},
        {"line1", RefKind::Point, 0, 0, "The sketch has no entity named 'line1'."},
    };
    const EntityNames names(sketch);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        for (const bool indexed : {false, true}) {
            const Result<ResolvedRef> r =
                indexed ? resolveRef(ref(c.text), sketch, names) : resolveRef(ref(c.text), sketch);
            if (*c.error != '\0') {
                ASSERT_FALSE(r.ok());
                EXPECT_EQ(r.error(), c.error);
                continue;
            }
            ASSERT_TRUE(r.ok()) << r.error();
            EXPECT_EQ(r->kind, c.kind);
            EXPECT_EQ(r->entity, c.entity);
            EXPECT_EQ(r->part, c.part);
        }
    }
}

TEST(ConstraintReferences, DatumWinsAndDuplicateNamesBindTheFirst)
{
    const std::vector<Entity> sketch = {
        {"XAxis", Point{gp_Pnt2d(1, 1)}},
        {"Twin", Line{gp_Pnt2d(0, 0), gp_Pnt2d(1, 0)}},
        {"Twin", Circle{gp_Pnt2d(0, 0), 1}},
    };
    EXPECT_EQ(resolveRef(ref("XAxis"), sketch)->entity, kXAxisEntity);
    EXPECT_EQ(resolveRef(ref("XAxis.point"), sketch)->entity, 0);
    // Both lookups take the first entity of a shared name, the one the sketch's own lookup finds.
    const EntityNames names(sketch);
    EXPECT_EQ(names.find("Twin"), 1);
    EXPECT_EQ(resolveRef(ref("Twin"), sketch)->kind, RefKind::Line);
    EXPECT_EQ(resolveRef(ref("Twin"), sketch, names)->entity, 1);
}

TEST(ConstraintArity, ShapesEachKindTakes)
{
    const std::vector<Entity> sketch = sampleSketch();
    struct Case {
        ConstraintKind kind;
        std::vector<const char*> refs;
        const char* error;  // empty: accepted
    };
    const std::vector<Case> cases = {
        {ConstraintKind::Fix, {"Rectangle1"}, ""},
        {ConstraintKind::Fix, {"Line1", "Line2"}, "fix: fix takes one reference (a point or an entity)."},
        {ConstraintKind::Coincident, {"Line1.end", "Circle1"}, ""},
        {ConstraintKind::Coincident, {"Line2", "Point1"}, ""},
        {ConstraintKind::Coincident, {"Point1", "Rectangle1.top"}, ""},
        {ConstraintKind::Coincident,
         {"Point1", "Rectangle1"},
         "coincident: coincident takes two points, or a point and a line, circle or arc."},
        {ConstraintKind::Horizontal, {"Line1"}, ""},
        {ConstraintKind::Horizontal, {"Point1", "Line1.start"}, ""},
        {ConstraintKind::Horizontal, {"Point1"}, "horizontal: takes a line, or two points."},
        {ConstraintKind::Vertical, {"Line1", "Point1"}, "vertical: takes a line, or two points."},
        {ConstraintKind::Angle, {"Line1", "Rectangle1.left"}, ""},
        {ConstraintKind::Parallel, {"Line1", "Circle1"}, "parallel: takes two lines."},
        {ConstraintKind::Equal, {"Circle1", "Arc1"}, ""},
        {ConstraintKind::Equal, {"Circle1", "Line1"}, "equal: equal takes two lines or two circles/arcs."},
        {ConstraintKind::Concentric, {"Circle1", "Line1"}, "concentric: concentric takes two circles/arcs."},
        {ConstraintKind::Midpoint, {"Line1", "Point1"}, ""},
        {ConstraintKind::Midpoint, {"Point1", "Point1"}, "midpoint: midpoint takes a point and a line."},
        {ConstraintKind::Tangent, {"Arc1", "Line1"}, ""},
        {ConstraintKind::Tangent,
         {"Line1", "Line2"},
         "tangent: tangent takes a line and a circle/arc, or two circles/arcs."},
        {ConstraintKind::Symmetric, {"Point1", "Line1.end", "Line2"}, ""},
        {ConstraintKind::Symmetric,
         {"Line2", "Point1", "Line1.end"},
         "symmetric: symmetric takes two points and a line."},
        {ConstraintKind::EqualDistance, {"Point1", "Origin", "Line1.end"}, ""},
        {ConstraintKind::EqualOffset, {"Line1", "Line2", "Circle1", "Arc1"}, ""},
        {ConstraintKind::EqualOffset,
         {"Line1", "Circle1", "Line2", "Line1"},
         "equal_offset: equal_offset takes two pairs: two lines, or two circles/arcs, each."},
        {ConstraintKind::Inline, {"Point1", "Origin"}, "inline: inline takes three points."},
        {ConstraintKind::Distance, {"Line1", "Line2"}, ""},
        {ConstraintKind::Distance,
         {"Circle1", "Line2"},
         "distance: distance takes two points, a point and a line, or two lines."},
        {ConstraintKind::HorizontalDistance, {"Line1"}, "horizontal_distance: takes two points."},
        {ConstraintKind::Length, {"Poly1.edge1"}, ""},
        {ConstraintKind::Length, {"Slot1"}, "length: length takes a line."},
        {ConstraintKind::Diameter, {"Arc1.center"}, "diameter: takes a circle or an arc."},
        {ConstraintKind::Length, {"Line9"}, "The sketch has no entity named 'Line9'."},
    };
    for (const Case& c : cases) {
        Constraint constraint;
        constraint.kind = c.kind;
        for (const char* t : c.refs) {
            constraint.refs.push_back(ref(t));
        }
        SCOPED_TRACE(std::string(constraintKindName(c.kind)) + " " + referenceName(constraint.refs[0]));
        const Result<void> r = checkArity(constraint, sketch);
        EXPECT_EQ(r.error(), c.error);
    }
    EXPECT_EQ(arityMessage(static_cast<ConstraintKind>(40), {}), "");
}

TEST(MakeConstraint, ValuesAreMeasuredAndChecked)
{
    std::vector<Entity> sketch = sampleSketch();
    sketch.push_back({"Zero", Line{gp_Pnt2d(3, 3), gp_Pnt2d(3, 3)}});
    sketch.push_back({"Back", Line{gp_Pnt2d(10, 0), gp_Pnt2d(0, 0)}});
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* label;
        ConstraintKind kind;
        std::vector<const char*> refs;
        std::optional<double> value;
        double expected;
        const char* error;
    };
    const char* const angleRange = "An angle must be more than 0\u00B0 and at most 180\u00B0.";
    const std::vector<Case> cases = {
        {"length measured", ConstraintKind::Length, {"Line1"}, std::nullopt, 10.0, ""},
        {"length given", ConstraintKind::Length, {"Line1"}, 12.5, 12.5, ""},
        {"length of nothing",
         ConstraintKind::Length,
         {"Zero"},
         std::nullopt,
         0,
         "A dimension must be greater than zero."},
        {"tiny", ConstraintKind::Radius, {"Circle1"}, 1e-7, 0, "A dimension must be greater than zero."},
        {"infinite", ConstraintKind::Radius, {"Circle1"}, inf, 0, "The value must be a number."},
        {"nan angle", ConstraintKind::Angle, {"Line1", "Line2"}, nan, 0, "The value must be a number."},
        {"parallel angle", ConstraintKind::Angle, {"Line1", "Line2"}, std::nullopt, 0, angleRange},
        {"opposite angle", ConstraintKind::Angle, {"Line1", "Back"}, std::nullopt, 180.0, ""},
        {"angle too big", ConstraintKind::Angle, {"Line1", "Back"}, 180.5, 0, angleRange},
        {"diameter", ConstraintKind::Diameter, {"Arc1"}, std::nullopt, 10.0, ""},
        {"point to line", ConstraintKind::Distance, {"Point1", "Line1"}, std::nullopt, 2.0, ""},
        {"line to line", ConstraintKind::Distance, {"Line1", "Line2"}, std::nullopt, 5.0, ""},
        {"two points",
         ConstraintKind::Distance,
         {"Line1.end", "Line2.start"},
         std::nullopt,
         std::hypot(10.0, 5.0),
         ""},
        {"horizontal distance",
         ConstraintKind::HorizontalDistance,
         {"Line1.end", "Point1"},
         std::nullopt,
         9.0,
         ""},
        {"vertical distance",
         ConstraintKind::VerticalDistance,
         {"Line1.end", "Point1"},
         std::nullopt,
         2.0,
         ""},
        {"relation with value",
         ConstraintKind::Coincident,
         {"Point1", "Line1"},
         3.0,
         0,
         "coincident takes no value."},
        {"arity before value", ConstraintKind::Length, {"Circle1"}, nan, 0, "length: length takes a line."},
        {"fix on axis",
         ConstraintKind::Fix,
         {"XAxis"},
         std::nullopt,
         0,
         "The origin and axes are fixed already."},
        {"fix on origin", ConstraintKind::Fix, {"Origin"}, std::nullopt, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        std::vector<Reference> rs;
        for (const char* t : c.refs) {
            rs.push_back(ref(t));
        }
        const Result<Constraint> r = makeConstraint(c.kind, rs, c.value, sketch);
        ASSERT_EQ(r.error(), c.error);
        if (r.ok()) {
            EXPECT_TRUE(r->id.empty());
            EXPECT_EQ(r->refs, rs);
            EXPECT_NEAR(r->value, c.expected, 1e-12);
            EXPECT_FALSE(r->label.has_value());
            EXPECT_FALSE(r->expression.has_value());
        }
    }
}

TEST(MakeConstraint, OrientationData)
{
    const std::vector<Entity> sketch = {
        {"Line1", Line{gp_Pnt2d(0, 0), gp_Pnt2d(10, 0)}},
        {"Line2", Line{gp_Pnt2d(0, 5), gp_Pnt2d(10, 5)}},
        {"Below", Circle{gp_Pnt2d(5, -3), 3}},
        {"Above", Circle{gp_Pnt2d(5, 3), 3}},
        {"Inner", Circle{gp_Pnt2d(5, 2), 1}},
        {"Fillet", Arc{gp_Pnt2d(10, 2), 2, 270, 90}},
        {"Rect", Rectangle{1, 2, 4, 3}},
        {"Point1", Point{gp_Pnt2d(-2, 7)}},
        {"Arc1", Arc{gp_Pnt2d(1, 1), 2, 30, 60}},
    };
    struct Case {
        const char* label;
        ConstraintKind kind;
        std::vector<const char*> refs;
        std::vector<double> data;
    };
    const std::vector<Case> cases = {
        {"tangent below", ConstraintKind::Tangent, {"Line1", "Below"}, {-1}},
        {"tangent above", ConstraintKind::Tangent, {"Above", "Line1"}, {1}},
        {"tangent at arc end", ConstraintKind::Tangent, {"Line1", "Fillet"}, {1, 1}},
        {"circles outside", ConstraintKind::Tangent, {"Below", "Above"}, {1}},
        {"circles inside", ConstraintKind::Tangent, {"Above", "Inner"}, {-1}},
        {"equal offset", ConstraintKind::EqualOffset, {"Line2", "Line1", "Inner", "Above"}, {1, -1}},
        {"distance point below", ConstraintKind::Distance, {"Line1", "Below.center"}, {-1}},
        {"distance lines", ConstraintKind::Distance, {"Line1", "Line2"}, {1}},
        {"distance two points", ConstraintKind::Distance, {"Line1.start", "Line2.end"}, {}},
        {"horizontal distance leftwards",
         ConstraintKind::HorizontalDistance,
         {"Line1.end", "Line1.start"},
         {-1}},
        {"vertical distance upwards", ConstraintKind::VerticalDistance, {"Line1.end", "Line2.end"}, {1}},
        {"angle bottom to left", ConstraintKind::Angle, {"Rect.bottom", "Rect.left"}, {1}},
        {"angle left to bottom", ConstraintKind::Angle, {"Rect.left", "Rect.bottom"}, {-1}},
        {"fix point", ConstraintKind::Fix, {"Point1"}, {-2, 7}},
        {"fix origin", ConstraintKind::Fix, {"Origin"}, {0, 0}},
        {"fix side", ConstraintKind::Fix, {"Rect.top"}, {1, 2, 4, 3}},
        {"fix arc", ConstraintKind::Fix, {"Arc1"}, {1, 1, 2, kPi / 6, kPi / 3}},
        {"relation", ConstraintKind::Parallel, {"Line1", "Line2"}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        std::vector<Reference> rs;
        for (const char* t : c.refs) {
            rs.push_back(ref(t));
        }
        const Result<Constraint> r = makeConstraint(c.kind, rs, std::nullopt, sketch);
        ASSERT_TRUE(r.ok()) << r.error();
        ASSERT_EQ(r->data.size(), c.data.size());
        for (std::size_t i = 0; i < c.data.size(); ++i) {
            EXPECT_NEAR(r->data[i], c.data[i], 1e-12) << i;
        }
    }
}

TEST(ConstraintRecord, UsesAndEquality)
{
    Constraint c;
    c.refs = refs({"Line1.end", "Circle1"});
    EXPECT_TRUE(c.uses("Line1"));
    EXPECT_TRUE(c.uses("Circle1"));
    EXPECT_FALSE(c.uses("Line"));
    Constraint d = c;
    EXPECT_EQ(c, d);
    d.label = gp_Pnt2d(1, 2);
    EXPECT_FALSE(c == d);
    c.label = gp_Pnt2d(1, 2);
    EXPECT_EQ(c, d);
}

}  // namespace
}  // namespace cad::sketch
