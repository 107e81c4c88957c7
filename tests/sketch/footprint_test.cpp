// Footprints: taking the chosen entities and the constraints among them out of a sketch, and
// placing turned copies with fresh names, an anchor point, axis lines for datum constraints, and
// the constraints that can follow the angle.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "core/sketch/footprint.h"
#include "tests/sketch/edit_fixtures.h"

namespace cad::sketch {
namespace {

using namespace testing;

using Names = std::vector<std::string>;

/// A switch: a horizontal line, two circles 10 apart, a point tied to the origin.
Footprint switchFootprint()
{
    SketchLists s;
    s.entities = {line("Line1", -5, 0, 5, 0), circle("Circle1", -5, 5, 1), circle("Circle2", 5, 5, 1),
                  point("Point1", 0, 0)};
    s.add(ConstraintKind::Horizontal, {"Line1"});
    s.add(ConstraintKind::Distance, {"Circle1.center", "Circle2.center"}, 10.0);
    s.add(ConstraintKind::Coincident, {"Point1", "Origin"});
    return {"Switch", "", s.entities, s.constraints};
}

/// A plate: a rectangle with its bottom side given a length.
Footprint plateFootprint()
{
    SketchLists s;
    s.entities = {rectangle("Rectangle1", 0, 0, 20, 10)};
    s.add(ConstraintKind::Length, {"Rectangle1.bottom"}, 20.0);
    return {"Plate", "", s.entities, s.constraints};
}

Result<FootprintPlacement> place(const Footprint& footprint, double x, double y, double angle,
                                 const std::vector<Entity>& entities = {},
                                 const std::vector<Constraint>& constraints = {})
{
    return placeFootprint(entities, constraints, footprint, gp_Pnt2d(x, y), angle);
}

::testing::AssertionResult samePlacement(const FootprintPlacement& a, const FootprintPlacement& b)
{
    if (namesOf(a.entities) != namesOf(b.entities) || a.constraints.size() != b.constraints.size() ||
        a.referencePoint != b.referencePoint || a.dropped != b.dropped) {
        return ::testing::AssertionFailure() << "different names, counts or anchors";
    }
    for (std::size_t i = 0; i < a.entities.size(); ++i) {
        if (!sameGeometry(a.entities[i].geometry, b.entities[i].geometry) ||
            a.entities[i].construction != b.entities[i].construction) {
            return ::testing::AssertionFailure() << a.entities[i].name << " differs";
        }
    }
    for (std::size_t i = 0; i < a.constraints.size(); ++i) {
        if (!(a.constraints[i] == b.constraints[i])) {
            return ::testing::AssertionFailure() << a.constraints[i].id << " differs";
        }
    }
    return ::testing::AssertionSuccess();
}

TEST(ExtractFootprint, TakesTheChosenEntitiesAndTheConstraintsAmongThemAndTheDatums)
{
    SketchLists s;
    s.entities = {line("Line1", 0, 0, 10, 0), line("Line2", 10, 0, 10, 10), line("Line3", 10, 10, 0, 10)};
    s.add(ConstraintKind::Coincident, {"Line1.end", "Line2.start"});
    s.add(ConstraintKind::Coincident, {"Line2.end", "Line3.start"});
    s.add(ConstraintKind::Coincident, {"Line1.start", "Origin"});
    s.add(ConstraintKind::Horizontal, {"Line1"});
    s.entities[1].group = "Group1";

    const Footprint two = extractFootprint(s.entities, s.constraints, {"Line1", "Line2", "Nothing"});
    EXPECT_EQ(namesOf(two.entities), (Names{"Line1", "Line2"}));
    EXPECT_EQ(two.entities[1].group, "Group1");  // copied unchanged
    EXPECT_EQ(describe(two.constraints), (Names{"coincident Line1.end Line2.start",
                                                "coincident Line1.start Origin", "horizontal Line1"}));
    EXPECT_TRUE(two.name.empty() && two.description.empty());

    const Footprint whole = extractFootprint(s.entities, s.constraints, {});
    EXPECT_EQ(whole.entities.size(), 3u);
    EXPECT_EQ(whole.constraints, s.constraints);
    EXPECT_TRUE(extractFootprint(s.entities, s.constraints, {"line1"}).entities.empty());  // names are exact
}

TEST(PlaceFootprint, NamesTheAnchorFirstAndEachKindFromItsFirstFreeNumber)
{
    const Footprint footprint = switchFootprint();
    const Result<FootprintPlacement> first = place(footprint, 10, 0, 0);
    ASSERT_TRUE(first.ok()) << first.error();
    EXPECT_EQ(first->referencePoint, "Point1");
    EXPECT_EQ(first->added, (Names{"Point1", "Line1", "Circle1", "Circle2", "Point2"}));
    EXPECT_TRUE(first->entities[0].construction);
    EXPECT_TRUE(near2d(std::get<Point>(first->entities[0].geometry).position, 10, 0));
    EXPECT_TRUE(near2d(std::get<Circle>(first->entities[2].geometry).center, 5, 5));
    EXPECT_EQ(
        describe(first->constraints),
        (Names{"horizontal Line1", "distance Circle1.center Circle2.center", "coincident Point2 Point1"}));
    EXPECT_EQ(first->constraints[1].value, 10.0);
    EXPECT_EQ(first->dropped, 0);

    // A second copy into the same lists takes the next free numbers of each kind and id.
    const Result<FootprintPlacement> second =
        place(footprint, -10, 0, 0, first->entities, first->constraints);
    ASSERT_TRUE(second.ok()) << second.error();
    EXPECT_EQ(second->referencePoint, "Point3");
    EXPECT_EQ(second->added, (Names{"Point3", "Line2", "Circle3", "Circle4", "Point4"}));
    ASSERT_EQ(second->constraints.size(), 6u);
    EXPECT_EQ(second->constraints[3].id, "Horizontal2");
    EXPECT_EQ(second->constraints[5].id, "Coincident2");
    EXPECT_EQ(describe(second->constraints)[5], "coincident Point4 Point3");  // "Origin" is the anchor
}

TEST(PlaceFootprint, QuarterTurnsSwapHorizontalAndVerticalAndTurnRectangleParts)
{
    SketchLists s;
    s.entities = {rectangle("Rectangle1", 0, 0, 20, 10), line("Line1", 0, 20, 10, 20)};
    s.add(ConstraintKind::Length, {"Rectangle1.bottom"}, 20.0);
    s.add(ConstraintKind::Horizontal, {"Line1"});
    s.add(ConstraintKind::HorizontalDistance, {"Line1.start", "Line1.end"}, 10.0);
    const Footprint footprint{"Turned", "", s.entities, s.constraints};

    struct Case {
        double angle;
        double sameAs;  // an angle that must give exactly the same lists
        const char* side;
        const char* line;
        const char* distance;
    };
    const Case cases[] = {
        {-90, 270, "length Rectangle1.left", "vertical Line1", "vertical_distance Line1.start Line1.end"},
        {450, 90, "length Rectangle1.right", "vertical Line1", "vertical_distance Line1.start Line1.end"},
        {180, -180, "length Rectangle1.top", "horizontal Line1", "horizontal_distance Line1.start Line1.end"},
        {89.9999999999, 90, "length Rectangle1.right", "vertical Line1",
         "vertical_distance Line1.start Line1.end"},
        {360, 0, "length Rectangle1.bottom", "horizontal Line1", "horizontal_distance Line1.start Line1.end"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.angle);
        const Result<FootprintPlacement> a = place(footprint, 3, 4, c.angle);
        const Result<FootprintPlacement> b = place(footprint, 3, 4, c.sameAs);
        ASSERT_TRUE(a.ok() && b.ok()) << a.error() << b.error();
        EXPECT_EQ(describe(a->constraints), (Names{c.side, c.line, c.distance}));
        EXPECT_EQ(a->dropped, 0);
        if (c.angle != 89.9999999999) {
            EXPECT_TRUE(samePlacement(*a, *b));
        } else {
            // The exact quarter-turn table: the line's copy lands where the 90° copy does, bit for bit.
            EXPECT_TRUE(sameGeometry(a->entities[2].geometry, b->entities[2].geometry));
        }
    }
    // At 90° the rectangle's corners (0,0) and (20,10) go to (3,4) and (-7,24).
    const Result<FootprintPlacement> turned = place(footprint, 3, 4, 90);
    ASSERT_TRUE(turned.ok());
    const auto& rect = std::get<Rectangle>(turned->entities[1].geometry);
    EXPECT_EQ(std::vector<double>({rect.x, rect.y, rect.width, rect.height}),
              std::vector<double>({-7, 4, 10, 20}));
}

TEST(PlaceFootprint, RectanglesOnlyTurnInQuarterTurnsAndOtherAnglesDropAxisConstraints)
{
    const Result<FootprintPlacement> plate = place(plateFootprint(), 0, 0, 30);
    ASSERT_FALSE(plate.ok());
    EXPECT_EQ(
        plate.error(),
        "'Plate' has a rectangle, which stays square to the sketch: turn it in 90\u00B0 steps (or draw the "
        "outline with lines to turn it freely).");

    const Result<FootprintPlacement> turned = place(switchFootprint(), 0, 0, 30);
    ASSERT_TRUE(turned.ok()) << turned.error();
    EXPECT_EQ(turned->dropped, 1);
    EXPECT_EQ(describe(turned->constraints),
              (Names{"distance Circle1.center Circle2.center", "coincident Point2 Point1"}));
    const double c = std::cos(kPi / 6);
    const double s = std::sin(kPi / 6);
    EXPECT_TRUE(near2d(std::get<Line>(turned->entities[1].geometry).end, 5 * c, 5 * s));

    EXPECT_EQ(place(Footprint{"Empty", "", {}, {}}, 0, 0, 0).error(), "The footprint 'Empty' is empty.");
}

TEST(PlaceFootprint, AnAxisDatumBecomesAConstructionLineAsLongAsTheFootprintReaches)
{
    struct Case {
        double farX;   // the footprint line's far end on x
        double reach;  // the axis line's length: the farthest key point, at least 10
    };
    for (const Case c : {Case{4, 10}, Case{30, std::hypot(30, 2)}}) {
        SCOPED_TRACE(c.farX);
        SketchLists s;
        s.entities = {line("Line1", 1, 2, c.farX, 2)};
        s.add(ConstraintKind::Parallel, {"Line1", "XAxis"});
        const Result<FootprintPlacement> r = place({"Rail", "", s.entities, s.constraints}, 5, 5, 90);
        ASSERT_TRUE(r.ok()) << r.error();
        EXPECT_EQ(r->added, (Names{"Point1", "Line1", "Line2"}));
        const Entity& axis = r->entities[2];
        EXPECT_TRUE(axis.construction);
        const auto& along = std::get<Line>(axis.geometry);
        EXPECT_TRUE(near2d(along.start, 5, 5));
        EXPECT_TRUE(near2d(along.end, 5, 5 + c.reach));  // x turned a quarter is y
        EXPECT_EQ(describe(r->constraints), (Names{"parallel Line1 Line2"}));
    }
    // Without a constraint on an axis no axis line is added.
    EXPECT_EQ(place(switchFootprint(), 0, 0, 0)->added.size(), 5u);
}

TEST(PlaceFootprint, ValuesArriveWithoutExpressionsAndLabelsTurnWithTheCopy)
{
    Footprint footprint = switchFootprint();
    footprint.constraints[1].expression = Expression{"pitch", units::Length::Millimeters, true};
    footprint.constraints[1].label = gp_Pnt2d(2, 0);
    footprint.constraints[1].id = "Distance7";
    const Result<FootprintPlacement> r = place(footprint, 0, 0, 90);
    ASSERT_TRUE(r.ok()) << r.error();
    const Constraint& distance = r->constraints[1];
    EXPECT_EQ(distance.id, "Distance1");
    EXPECT_EQ(distance.value, 10.0);
    EXPECT_FALSE(distance.expression.has_value());
    ASSERT_TRUE(distance.label.has_value());
    EXPECT_TRUE(near2d(*distance.label, 0, 2));
}

TEST(PlaceFootprint, ATextFollowsTheCopyOfItsCurve)
{
    Text along;
    along.text = "A";
    along.path = "Arc1";
    Text loose;
    loose.text = "B";
    loose.path = "Elsewhere";
    const Footprint footprint{
        "Label", "", {{"Text1", along}, {"Arc1", Arc{gp_Pnt2d(0, 0), 5, 0, 90}}, {"Text2", loose}}, {}};
    const Result<FootprintPlacement> r =
        place(footprint, 0, 0, 45, {{"Arc1", Arc{gp_Pnt2d(50, 0), 5, 0, 90}}});
    ASSERT_TRUE(r.ok()) << r.error();
    EXPECT_EQ(r->added, (Names{"Point1", "Text1", "Arc2", "Text2"}));
    EXPECT_EQ(std::get<Text>(r->entities[2].geometry).path, "Arc2");
    EXPECT_EQ(std::get<Text>(r->entities[2].geometry).angle, 45.0);
    EXPECT_EQ(std::get<Arc>(r->entities[3].geometry).startAngle, 45.0);
    EXPECT_TRUE(std::get<Text>(r->entities[4].geometry).path.empty());
}

TEST(PlaceFootprint, ACopyOutsideTheModelIsRefused)
{
    const Result<FootprintPlacement> r = place(switchFootprint(), 1e300, 0, 0);
    ASSERT_FALSE(r.ok());
    EXPECT_FALSE(r.error().empty());
}

}  // namespace
}  // namespace cad::sketch
