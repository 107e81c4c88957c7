// Text to curves: glyph outlines as lines and sampled splines tied end to end exactly once per
// joint, names and ids after what the sketch holds, the text and its constraints gone, and the
// bucketed end tying against a comparison of every pair; with the two shared helpers.
#include <gtest/gtest.h>

#include <map>
#include <numeric>
#include <random>

#include "core/sketch/text_to_curves.h"
#include "tests/sketch/edit_fixtures.h"
#include "tests/sketch/reference_scans.h"

namespace cad::sketch {
namespace {

using testing::circle;
using testing::describe;
using testing::line;
using testing::namesOf;
using testing::near2d;
using testing::spline;

using Names = std::vector<std::string>;

Entity text(std::string name, std::string letters, double height = 5)
{
    Text t;
    t.text = std::move(letters);
    t.font = "DejaVu Sans";
    t.height = height;
    t.position = gp_Pnt2d(10, 20);
    return {std::move(name), t};
}

/// How many runs of new curves the coincident constraints between them join.
std::size_t contours(const EditResult& edit)
{
    std::map<std::string, std::string> parent;
    for (const std::string& name : edit.added) {
        parent[name] = name;
    }
    const auto root = [&](std::string n) {
        while (parent[n] != n) {
            n = parent[n];
        }
        return n;
    };
    for (const Constraint& c : edit.constraints) {
        if (c.kind == ConstraintKind::Coincident && parent.contains(c.refs[0].entity) &&
            parent.contains(c.refs[1].entity)) {
            parent[root(c.refs[0].entity)] = root(c.refs[1].entity);
        }
    }
    std::size_t count = 0;
    for (const auto& [name, up] : parent) {
        count += name == up ? 1 : 0;
    }
    return count;
}

TEST(ConvertToCurves, TheLetterOBecomesTwoClosedContoursTiedOncePerJoint)
{
    const std::vector<Entity> entities = {text("Text1", "O")};
    Result<EditResult> r = convertToCurves(entities, {}, "Text1");
    ASSERT_TRUE(r.ok()) << r.error();
    const std::size_t k = r->added.size();
    ASSERT_GE(k, 4u);
    EXPECT_EQ(r->message, "Converted Text1 to " + std::to_string(k) + " curves.");
    EXPECT_EQ(r->removed, Names{"Text1"});
    EXPECT_EQ(namesOf(r->entities), r->added);
    // Every curve has two ends and every joint of a closed contour one coincident: as many ties
    // as curves, each end used exactly once.
    EXPECT_EQ(r->constraints.size(), k);
    std::map<std::string, int> uses;
    for (const Constraint& c : r->constraints) {
        ASSERT_EQ(c.kind, ConstraintKind::Coincident);
        for (const Reference& end : c.refs) {
            ++uses[referenceName(end)];
        }
    }
    EXPECT_EQ(uses.size(), 2 * k);
    for (const auto& [end, count] : uses) {
        EXPECT_EQ(count, 1) << end;
    }
    EXPECT_EQ(contours(*r), 2u);
    for (const Entity& e : r->entities) {
        EXPECT_TRUE(checkEntity(e.geometry).ok()) << e.name;
        if (const auto* s = std::get_if<Spline>(&e.geometry)) {
            EXPECT_FALSE(s->closed);
            EXPECT_GE(s->points.size(), 3u);
            EXPECT_LE(s->points.size(), 14u);
        }
    }
}

TEST(ConvertToCurves, NamesIdsOrderAndFlagsFollowTheSketch)
{
    Entity letters = text("Text1", "DO");
    letters.construction = true;
    letters.group = "Group1";
    std::vector<Entity> entities = {line("Line1", 0, 0, 1, 0), letters,
                                    spline("Spline2", {gp_Pnt2d(0, 5), gp_Pnt2d(1, 6), gp_Pnt2d(2, 5)}),
                                    circle("Circle1", 40, 40, 1)};
    const std::vector<Constraint> constraints = {
        testing::constraint(ConstraintKind::Horizontal, {"Line1"}, 0, {}, "Horizontal1"),
        testing::constraint(ConstraintKind::Fix, {"Text1"}, 0, {10, 20}, "Fix1"),
        testing::constraint(ConstraintKind::Coincident, {"Line1.end", "Spline2.point0"}, 0, {},
                            "Coincident1"),
        testing::constraint(ConstraintKind::Coincident, {"Line1.start", "Text1"}, 0, {}, "Coincident2"),
        testing::constraint(ConstraintKind::Fix, {"Circle1"}, 0, {40, 40, 1}, "Fix2"),
    };
    Result<EditResult> r = convertToCurves(entities, constraints, "Text1");
    ASSERT_TRUE(r.ok()) << r.error();
    // The text's place is closed up; the curves come after the other entities.
    const Names all = namesOf(r->entities);
    EXPECT_EQ(Names(all.begin(), all.begin() + 3), (Names{"Line1", "Spline2", "Circle1"}));
    Names lines;
    Names splines;
    for (const std::string& name : r->added) {
        const Entity& e = testing::entityIn(*r, name);
        EXPECT_TRUE(e.construction) << name;
        EXPECT_TRUE(e.group.empty()) << name;
        (std::holds_alternative<Line>(e.geometry) ? lines : splines).push_back(name);
    }
    ASSERT_FALSE(lines.empty());
    ASSERT_FALSE(splines.empty());
    EXPECT_EQ(lines.front(), "Line2");
    EXPECT_EQ(splines.front(), "Spline1");
    EXPECT_EQ(std::find(splines.begin(), splines.end(), "Spline2"), splines.end());
    // The constraints on the text are gone, the others kept in order; new ties start at the
    // first free number.
    ASSERT_GE(r->constraints.size(), 4u);
    EXPECT_EQ(r->constraints[0].id, "Horizontal1");
    EXPECT_EQ(r->constraints[1].id, "Coincident1");
    EXPECT_EQ(r->constraints[2].id, "Fix2");
    EXPECT_EQ(r->constraints[3].id, "Coincident2");  // freed with the text's own tie
    EXPECT_EQ(r->constraints[4].id, "Coincident3");
    EXPECT_EQ(contours(*r), 4u);  // the outside and the inside of each letter
}

TEST(ConvertToCurves, Refusals)
{
    const std::vector<Entity> entities = {line("Line1", 0, 0, 1, 0), text("Text1", "A"), text("Text2", "")};
    Entity missing = text("Text3", "A");
    std::get<Text>(missing.geometry).font = "No Such Font";
    std::vector<Entity> withMissing = entities;
    withMissing.push_back(missing);
    const std::pair<std::string, std::string> cases[] = {
        {"Line1", "'Line1' isn't text."},
        {"Text9", "'Text9' isn't text."},
        {"text1", "'text1' isn't text."},
        {"Text2", "The text is empty."},
        {"Text3", "The font 'No Such Font' isn't installed."},
    };
    for (const auto& [name, message] : cases) {
        Result<EditResult> r = convertToCurves(withMissing, {}, name);
        ASSERT_FALSE(r.ok()) << name;
        EXPECT_EQ(r.error(), message);
    }
}

TEST(ConvertToCurves, SplinesTakeAFitPointPerTwelfthOfTheHeight)
{
    const struct {
        double length;
        double height;
        int count;
    } cases[] = {{2.9, 5, 7},  {20, 5, 14},   {0.6, 5, 3},         {0, 5, 3},
                 {1.2, 10, 3}, {1.21, 10, 4}, {std::nan(""), 5, 3}};
    for (const auto& c : cases) {
        EXPECT_EQ(outlineSampleCount(c.length, c.height), c.count) << c.length << " at " << c.height;
    }
}

TEST(TieOutlineEnds, BucketedTyingMakesWhatComparingEveryPairMakes)
{
    std::mt19937 random(7);
    std::uniform_int_distribution<int> spot(0, 6);
    std::uniform_real_distribution<double> jitter(-1.5e-4, 1.5e-4);
    for (int round = 0; round < 20; ++round) {
        EditResult edit;
        edit.constraints = {
            testing::constraint(ConstraintKind::Fix, {"Line1"}, 0, {0, 0, 1, 0}, "Coincident3")};
        std::vector<OutlineEnd> ends;
        for (int i = 0; i < 150; ++i) {
            const gp_Pnt2d a(spot(random) * 0.1 + jitter(random), spot(random) * 0.1 + jitter(random));
            const gp_Pnt2d b(spot(random) * 0.1 + 0.7 + jitter(random), spot(random) * 0.1 + jitter(random));
            const std::string name = "Line" + std::to_string(i + 1);
            edit.entities.push_back(line(name, a.X(), a.Y(), b.X(), b.Y()));
            ends.push_back({name, "start", a});
            ends.push_back({name, "end", b});
        }
        EditResult scanned = edit;
        tieOutlineEnds(edit, ends, 1e-4);
        testing::tieOutlineEndsByScan(scanned, ends, 1e-4);
        ASSERT_EQ(describe(edit.constraints), describe(scanned.constraints)) << round;
        for (std::size_t i = 0; i < edit.constraints.size(); ++i) {
            EXPECT_EQ(edit.constraints[i].id, scanned.constraints[i].id);
        }
        EXPECT_GT(edit.constraints.size(), 50u);
    }
}

TEST(SharedEditHelpers, TranslatedMovesOneGeometry)
{
    const Geometry moved = translated(Circle{gp_Pnt2d(1, 1), 3}, gp_Vec2d(2, -1));
    EXPECT_TRUE(near2d(std::get<Circle>(moved).center, 3, 0));
    EXPECT_EQ(std::get<Circle>(moved).radius, 3);
    const Geometry box = translated(Rectangle{1, 2, 3, 4}, gp_Vec2d(-1, 1));
    EXPECT_EQ(std::get<Rectangle>(box).x, 0);
    EXPECT_EQ(std::get<Rectangle>(box).y, 3);
    const Geometry letters = translated(std::get<Text>(text("T", "A").geometry), gp_Vec2d(1, 1));
    EXPECT_TRUE(near2d(std::get<Text>(letters).position, 11, 21));

    std::vector<Constraint> constraints = {
        testing::constraint(ConstraintKind::Horizontal, {"Line1"}),
        testing::constraint(ConstraintKind::Coincident, {"Line2.end", "Line1.start"}),
        testing::constraint(ConstraintKind::Vertical, {"Line2"})};
    EXPECT_EQ(removeConstraintsUsing(constraints, "Line1"), 2u);
    EXPECT_EQ(describe(constraints), Names{"vertical Line2"});
}

}  // namespace
}  // namespace cad::sketch
