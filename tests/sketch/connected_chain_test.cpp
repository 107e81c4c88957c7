// Chains: the walk from one curve through a sketch (dead ends, forks, closed loops, what does not
// join), chosen curves put in order of travel, the meeting tolerance, and the bucketed search
// against a scan of the whole list on crowded random sketches.
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <random>

#include "core/sketch/connected_chain.h"
#include "core/sketch/point_grid.h"
#include "tests/sketch/edit_fixtures.h"
#include "tests/sketch/reference_scans.h"

namespace cad::sketch {
namespace {

using testing::arc;
using testing::circle;
using testing::line;
using testing::near2d;
using testing::rectangle;

using Names = std::vector<std::string>;
using Links = std::vector<ChainLink>;

/// A counter-clockwise square 0..10 whose Line2 and Line4 are drawn against the direction of
/// travel.
std::vector<Entity> squareLoop()
{
    return {line("Line1", 0, 0, 10, 0), line("Line2", 10, 10, 10, 0), line("Line3", 10, 10, 0, 10),
            line("Line4", 0, 0, 0, 10)};
}

TEST(ConnectedChain, WalksAClosedLoopFromAnyOfItsCurves)
{
    const std::vector<Entity> s = squareLoop();
    const std::pair<const char*, Names> cases[] = {
        {"Line1", {"Line1", "Line2", "Line3", "Line4"}},
        // Line2 and Line4 are drawn against the travel: a walk from them goes round the other way.
        {"Line2", {"Line2", "Line1", "Line4", "Line3"}},
        {"Line3", {"Line3", "Line4", "Line1", "Line2"}},
        {"Line4", {"Line4", "Line3", "Line2", "Line1"}},
    };
    for (const auto& [start, expected] : cases) {
        EXPECT_EQ(connectedChain(s, start), expected) << start;
    }
}

TEST(ConnectedChain, StopsAtDeadEndsForksAndCurvesThatDoNotBelong)
{
    struct Case {
        const char* what;
        std::vector<Entity> entities;
        Names expected;
    };
    Entity construction = line("Line3", 20, 0, 30, 0);
    construction.construction = true;
    Entity projected = line("Line3", 20, 0, 30, 0);
    projected.source = "Box1.edge3";
    const Case cases[] = {
        {"open run, walked both ways",
         {line("Line1", 10, 0, 20, 0), line("Line2", 20, 0, 30, 5), line("Line3", 0, 0, 10, 0)},
         {"Line3", "Line1", "Line2"}},
        {"a fork at the end",
         {line("Line1", 0, 0, 10, 0), line("Line2", 10, 0, 20, 5), line("Line3", 10, 0, 20, -5)},
         {"Line1"}},
        {"a T in the middle of the walk",
         {line("Line0", -10, 0, 0, 0), line("Line1", 0, 0, 10, 0), line("Line2", 10, 0, 20, 5),
          line("Line3", 10, 0, 20, -5)},
         {"Line0", "Line1"}},
        {"construction continuation",
         {line("Line1", 0, 0, 10, 0), line("Line2", 10, 0, 20, 0), construction},
         {"Line1", "Line2"}},
        {"projected continuation",
         {line("Line1", 0, 0, 10, 0), line("Line2", 10, 0, 20, 0), projected},
         {"Line1", "Line2"}},
        {"an arc between lines",
         {line("Line1", -10, 5, 0, 5), arc("Arc1", 0, 0, 5, 90, -90), line("Line2", 5, 0, 5, -10)},
         {"Line1", "Arc1", "Line2"}},
        {"a circle is no link", {line("Line1", 0, 0, 10, 0), circle("Circle1", 15, 0, 5)}, {"Line1"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(connectedChain(c.entities, "Line1"), c.expected) << c.what;
    }
    const std::vector<Entity> s = {circle("Circle1", 0, 0, 5), rectangle("Rectangle1", 0, 0, 5, 5),
                                   line("Line1", 0, 0, 5, 0)};
    for (const char* alone : {"Circle1", "Rectangle1", "Missing"}) {
        EXPECT_EQ(connectedChain(s, alone), Names{alone});
    }
    // A construction chain walks through construction curves only.
    std::vector<Entity> dashed = {line("Line1", 0, 0, 10, 0), line("Line2", 10, 0, 20, 0),
                                  line("Line3", 20, 0, 30, 0)};
    dashed[1].construction = true;
    dashed[2].construction = true;
    EXPECT_EQ(connectedChain(dashed, "Line2"), (Names{"Line2", "Line3"}));
}

TEST(ChainEnds, EndsMeetWhenCloserThanTheTolerance)
{
    for (const auto& [gap, meets] : {std::pair{5e-7, true}, {9.99e-7, true}, {1e-6, false}, {2e-6, false}}) {
        const std::vector<Entity> s = {line("Line1", -10, 0, 0, 0), line("Line2", gap, 0, 10, 0)};
        EXPECT_EQ(connectedChain(s, "Line1").size(), meets ? 2u : 1u) << gap;
        EXPECT_EQ(orderChain(s, {"Line1", "Line2"}).has_value(), meets) << gap;
    }
    // linkEnds: an arc's ends from its angles, swapped when reversed; (0, 0) for anything else.
    const Entity a = arc("Arc1", 1, 1, 2, 0, 90);
    EXPECT_TRUE(near2d(linkEnds(&a, false).first, 3, 1) && near2d(linkEnds(&a, false).second, 1, 3));
    EXPECT_TRUE(near2d(linkEnds(&a, true).first, 1, 3) && near2d(linkEnds(&a, true).second, 3, 1));
    const Entity c = circle("Circle1", 4, 4, 1);
    EXPECT_TRUE(near2d(linkEnds(&c, false).first, 0, 0) && near2d(linkEnds(nullptr, true).second, 0, 0));
}

TEST(OrderChain, PutsChosenCurvesInOrderOfTravel)
{
    struct Case {
        const char* what;
        std::vector<Entity> entities;
        Names names;
        Links links;
        bool closed;
    };
    const Case cases[] = {
        {"grown at its start from the first name",
         {line("Line1", 0, 0, 10, 0), line("Line2", 10, 0, 20, 0), line("Line3", 20, 0, 30, 0)},
         {"Line3", "Line1", "Line2"},
         {{"Line1", false}, {"Line2", false}, {"Line3", false}},
         false},
        {"two arcs make a closed circle",
         {arc("Arc1", 0, 0, 5, 0, 180), arc("Arc2", 0, 0, 5, 180, 180)},
         {"Arc1", "Arc2"},
         {{"Arc1", false}, {"Arc2", false}},
         true},
        {"curves drawn against the travel are reversed",
         {line("Line1", 0, 0, 10, 0), line("Line2", 10, 10, 10, 0), line("Line3", 10, 10, 0, 10),
          line("Line4", 0, 0, 0, 10)},
         {"Line1", "Line2", "Line3", "Line4"},
         {{"Line1", false}, {"Line2", true}, {"Line3", false}, {"Line4", true}},
         true},
        {"construction and projected curves count here",
         {line("Line1", 0, 0, 10, 0),
          {"Line2", Line{gp_Pnt2d(10, 0), gp_Pnt2d(20, 0)}, true, "Box1.edge1", {}}},
         {"Line2", "Line1"},
         {{"Line1", false}, {"Line2", false}},
         false},
        {"one curve", {line("Line1", 0, 0, 10, 0)}, {"Line1"}, {{"Line1", false}}, false},
    };
    for (const Case& c : cases) {
        const std::optional<OrderedChain> chain = orderChain(c.entities, c.names);
        ASSERT_TRUE(chain.has_value()) << c.what;
        EXPECT_EQ(chain->links, c.links) << c.what;
        EXPECT_EQ(chain->closed, c.closed) << c.what;
    }
    // The first chosen curve with an end there wins, in the order given: at a fork the chain
    // takes Line3 before Line2 when Line3 comes first, and then misses Line2.
    const std::vector<Entity> fork = {line("Line1", 0, 0, 10, 0), line("Line2", 10, 0, 20, 5),
                                      line("Line3", 10, 0, 20, -5)};
    EXPECT_FALSE(orderChain(fork, {"Line1", "Line3", "Line2"}).has_value());
    const std::optional<OrderedChain> vee = orderChain(fork, {"Line2", "Line3"});
    ASSERT_TRUE(vee.has_value());
    EXPECT_EQ(vee->links, (Links{{"Line3", true}, {"Line2", false}}));
}

TEST(OrderChain, RefusesWhatIsNotOneRunOfLinesAndArcs)
{
    const std::vector<Entity> s = {line("Line1", 0, 0, 10, 0), line("Line2", 10, 0, 20, 0),
                                   line("Line3", 50, 0, 60, 0), circle("Circle1", 20, 0, 5)};
    const Names cases[] = {{"Line1", "Line3"}, {"Line1", "Line2", "Circle1"}, {"Line1", "Missing"}, {}};
    for (const Names& names : cases) {
        EXPECT_FALSE(orderChain(s, names).has_value()) << ::testing::PrintToString(names);
    }
}

/// Random crowded sketches: lines and arcs whose ends sit on a coarse lattice (so many meet, fork
/// and close), some a hair off it, some construction or projected, and a few other kinds.
std::vector<Entity> crowdedSketch(std::mt19937& random, int count)
{
    std::uniform_int_distribution<int> cell(0, 5);
    std::uniform_int_distribution<int> pick(0, 19);
    const double jitters[] = {0.0, 0.0, 0.0, 5e-7, -9e-7, 1.5e-6};
    std::vector<Entity> entities;
    for (int i = 0; i < count; ++i) {
        const std::string name = "E" + std::to_string(i % (count - 3));  // a few names used twice
        const gp_Pnt2d a(cell(random) * 10.0 + jitters[pick(random) % 6], cell(random) * 10.0);
        gp_Pnt2d b(cell(random) * 10.0, cell(random) * 10.0 + jitters[pick(random) % 6]);
        if (a.Distance(b) < 1.0) {
            b.SetX(b.X() + 10.0);
        }
        const int kind = pick(random);
        Entity e;
        if (kind < 3) {
            // A half circle on the segment, one way or the other.
            const gp_Pnt2d m((a.XY() + b.XY()) / 2.0);
            const double start = toDegrees(std::atan2(a.Y() - m.Y(), a.X() - m.X()));
            e = arc(name, m.X(), m.Y(), a.Distance(m), start, kind == 0 ? 180.0 : -180.0);
        } else if (kind == 3) {
            e = circle(name, a.X(), a.Y(), 3);
        } else {
            e = line(name, a.X(), a.Y(), b.X(), b.Y());
        }
        e.construction = pick(random) == 0;
        if (pick(random) == 1) {
            e.source = "Box1.edge1";
        }
        entities.push_back(std::move(e));
    }
    return entities;
}

TEST(ConnectedChain, BucketedSearchFindsWhatAWholeScanFinds)
{
    std::mt19937 random(20240521);
    for (int round = 0; round < 40; ++round) {
        const std::vector<Entity> entities = crowdedSketch(random, 30 + round);
        for (const Entity& e : entities) {
            ASSERT_EQ(connectedChain(entities, e.name), testing::connectedChainByScan(entities, e.name))
                << "round " << round << " from " << e.name;
        }
        std::uniform_int_distribution<std::size_t> any(0, entities.size() - 1);
        for (int k = 0; k < 20; ++k) {
            Names names;
            for (int n = 0; n < 2 + k % 5; ++n) {
                names.push_back(entities[any(random)].name);
            }
            const auto fast = orderChain(entities, names);
            const auto scan = testing::orderChainByScan(entities, names);
            ASSERT_EQ(fast.has_value(), scan.has_value()) << ::testing::PrintToString(names);
            if (fast) {
                EXPECT_EQ(fast->links, scan->links);
                EXPECT_EQ(fast->closed, scan->closed);
            }
        }
    }
}

TEST(ConnectedChain, FarAndUnusableCoordinatesMeetNothingNearby)
{
    // Ends beyond what the grid buckets still meet each other; a NaN end meets nothing.
    const double far = 1e15;
    const std::vector<Entity> s = {line("Line1", far, 0, far + 10, 0),
                                   line("Line2", far + 10, 0, far + 20, 5), line("Line3", 0, 0, 10, 0),
                                   line("Line4", 10, 0, std::nan(""), 0)};
    EXPECT_EQ(connectedChain(s, "Line1"), (Names{"Line1", "Line2"}));
    EXPECT_EQ(connectedChain(s, "Line3"), (Names{"Line3", "Line4"}));
    EXPECT_EQ(connectedChain(s, "Line4"), (Names{"Line3", "Line4"}));
}

TEST(PointGrid, NearAnswersEveryPointWithinReachAtAnySize)
{
    PointGrid grid(1e-6);
    const double big = 1e15;
    const double huge = 1e305;  // beyond what the division by the cell size can hold
    const gp_Pnt2d points[] = {
        {0, 0},           {9e-7, 0},     {-7e-7, -7e-7}, {3e-6, 0},         {big, 1},
        {big + 0.125, 1}, {huge, -huge}, {huge, -huge},  {std::nan(""), 0}, {1e-300, -0.0}};
    for (std::size_t i = 0; i < std::size(points); ++i) {
        grid.add(points[i], static_cast<std::int32_t>(i));
    }
    const struct {
        gp_Pnt2d query;
        std::vector<std::int32_t> within;
    } cases[] = {
        {{0, 0}, {0, 1, 2, 9}},  {{2.5e-6, 0}, {3}},      {{big, 1}, {4}},
        {{huge, -huge}, {6, 7}}, {{std::nan(""), 0}, {}}, {{0, std::numeric_limits<double>::infinity()}, {}},
    };
    for (const auto& c : cases) {
        std::vector<std::int32_t> found;
        for (const std::int32_t i : grid.near(c.query)) {
            if (points[i].Distance(c.query) < 1e-6) {
                found.push_back(i);
            }
        }
        EXPECT_EQ(found, c.within) << c.query.X() << ", " << c.query.Y();
        const std::vector<std::int32_t> answered = grid.near(c.query);
        EXPECT_TRUE(std::is_sorted(answered.begin(), answered.end()));
        EXPECT_EQ(std::adjacent_find(answered.begin(), answered.end()), answered.end());
    }
}

}  // namespace
}  // namespace cad::sketch
