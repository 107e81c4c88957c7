// The pocket's ring forest: rings one stepover apart, nested by level with islands after the band
// rings, oriented for the cutting direction; walked innermost first; entered by helix, ramp or
// plunge; and deep forests built, walked and freed without recursion.
#include <gtest/gtest.h>

#include <pthread.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>
#include <random>

#include "core/cam/pocket.h"
#include "core/cam/polygon_clipping.h"
#include "core/cam/ring_geometry.h"
#include "core/cam/ring_tree.h"
#include "core/cam/toolpath_building.h"
#include "tests/cam/cam_toolpath_support.h"

namespace cad::cam {
namespace {

using test::movesOf;
using test::rectangle;
using test::toolOf;

struct Box {
    double x0, y0, x1, y1;
};

Box boxOf(const Ring& ring)
{
    Box box{ring[0].x, ring[0].y, ring[0].x, ring[0].y};
    for (const Point2& p : ring) {
        box = {std::min(box.x0, p.x), std::min(box.y0, p.y), std::max(box.x1, p.x), std::max(box.y1, p.y)};
    }
    return box;
}

RingList region(const RingList& boundaries)
{
    return uniteRings(boundaries, FillRule::EvenOdd);
}

/// A walk over `boundaries` with a tool of `diameter`, writing into `path`.
struct WalkFixture {
    Tool tool;
    PocketOptions options;
    Heights heights;
    Feeds feeds{1000, 200, 300, 400, 500};
    Linking linking;
    RingList unioned;
    Toolpath path;

    WalkFixture(const RingList& boundaries, double diameter)
        : tool(toolOf(diameter)), unioned(region(boundaries))
    {
        heights.top = 0;
        heights.bottom = -10;
    }

    RingWalk walk() { return makeRingWalk(path, tool, options, heights, feeds, linking, unioned, 0.005); }
};

TEST(RingTree, RectangleRingsFormAChainOneStepoverApart)
{
    auto forest = buildRingTree(region({rectangle(0, 0, 40, 20)}), 3.0, 0.0, 2.4, true, 0.005);
    ASSERT_TRUE(forest.ok());
    ASSERT_EQ(forest->size(), 1u);
    const std::vector<double> inset{3.0, 5.4, 7.8};
    const RingNode* node = forest->front().get();
    for (double d : inset) {
        ASSERT_NE(node, nullptr);
        const Box box = boxOf(node->ring);
        EXPECT_NEAR(box.x0, d, 1e-9);
        EXPECT_NEAR(box.y0, d, 1e-9);
        EXPECT_NEAR(box.x1, 40 - d, 1e-9);
        EXPECT_NEAR(box.y1, 20 - d, 1e-9);
        EXPECT_GT(ringArea(node->ring), 0.0);  // climbing: counter-clockwise
        EXPECT_LE(node->children.size(), 1u);
        node = node->children.empty() ? nullptr : node->children.front().get();
    }
    EXPECT_EQ(node, nullptr);

    auto conventional = buildRingTree(region({rectangle(0, 0, 40, 20)}), 3.0, 0.0, 2.4, false, 0.005);
    EXPECT_LT(ringArea(conventional->front()->ring), 0.0);
    // Allowance moves every ring further in; a tool too big leaves an empty forest.
    auto allowed = buildRingTree(region({rectangle(0, 0, 40, 20)}), 3.0, 0.5, 2.4, true, 0.005);
    EXPECT_NEAR(boxOf(allowed->front()->ring).x0, 3.5, 1e-9);
    EXPECT_TRUE(buildRingTree(region({rectangle(0, 0, 40, 5)}), 3.0, 0.0, 2.4, true, 0.005)->empty());
}

TEST(RingTree, IslandRingsHangUnderTheBandRingOfTheirLevelAndTurnTheOtherWay)
{
    const RingList boundaries{rectangle(0, 0, 60, 40), rectangle(25, 15, 35, 25)};
    auto forest = buildRingTree(region(boundaries), 3.0, 0.0, 2.4, true, 0.005);
    ASSERT_TRUE(forest.ok());
    ASSERT_EQ(forest->size(), 1u);
    const RingNode& root = *forest->front();
    ASSERT_EQ(root.children.size(), 2u);
    const auto island = std::find_if(root.children.begin(), root.children.end(),
                                     [](const auto& child) { return ringArea(child->ring) < 0.0; });
    ASSERT_NE(island, root.children.end());
    EXPECT_TRUE((*island)->children.empty());
    // The island ring lies 3 mm around the island (rounded corners).
    EXPECT_NEAR(distanceToRing(rectangle(25, 15, 35, 25), (*island)->ring.front()), 3.0, 1e-4);

    // Walking cuts the island ring of a level after every deeper ring, before its parent ring.
    WalkFixture fixture(boundaries, 6.0);
    fixture.linking.stayDown = false;
    fixture.options.entry = EntryKind::Plunge;
    RingWalk walk = fixture.walk();
    walk.z = -1;
    ASSERT_TRUE(walkRing(walk, *forest->front()).ok());
    EXPECT_GT(ringArea(root.children[0]->ring), 0.0);  // outer children first after the walk
    // The last two plunges: the level-0 island ring, then the root ring along the walls.
    std::vector<Move> plunges;
    for (const Move& move : movesOf(fixture.path)) {
        if (move.role == MoveRole::Plunge) {
            plunges.push_back(move);
        }
    }
    ASSERT_GE(plunges.size(), 2u);
    const Move islandStart = plunges[plunges.size() - 2];
    const Move rootStart = plunges.back();
    EXPECT_NEAR(distanceToRing(rectangle(25, 15, 35, 25), {islandStart.x, islandStart.y}), 3.0, 1e-3);
    EXPECT_NEAR(distanceToRing(rectangle(0, 0, 60, 40), {rootStart.x, rootStart.y}), 3.0, 1e-9);
}

TEST(RingTree, LobesBecomeChildrenOfTheLastCommonRing)
{
    // Two 20 mm squares joined by a corridor 4 mm wide: the rings split once the corridor closes.
    const Ring dumbbell{{0, 0},   {20, 0},  {20, 8},  {30, 8},  {30, 0},  {50, 0},
                        {50, 20}, {30, 20}, {30, 12}, {20, 12}, {20, 20}, {0, 20}};
    auto forest = buildRingTree(region({dumbbell}), 1.0, 0.0, 1.0, true, 0.005);
    ASSERT_TRUE(forest.ok());
    ASSERT_EQ(forest->size(), 1u);
    const RingNode* node = forest->front().get();
    while (node->children.size() == 1) {
        node = node->children.front().get();
    }
    ASSERT_EQ(node->children.size(), 2u);
    const double leftX = boxOf(node->children[0]->ring).x1;
    const double rightX = boxOf(node->children[1]->ring).x0;
    EXPECT_TRUE((leftX <= 20 && rightX >= 30) || (rightX <= 20 && leftX >= 30));
}

TEST(RingTree, MoreThanTenThousandLevelsAreRefused)
{
    // 10 m square, 1 mm tool, 0.4 mm stepover: 12,500 levels.
    auto forest = buildRingTree(region({rectangle(0, 0, 10000, 10000)}), 0.5, 0.0, 0.4, true, 0.005);
    ASSERT_FALSE(forest.ok());
    EXPECT_EQ(forest.error(), "The pocket needs more than 10000 rings: use a bigger stepover.");
}

/// Builds, walks and frees the 7 m pocket's 8,750 nested rings on a thread with a small stack.
void* walkDeepForest(void* result)
{
    auto* outcome = static_cast<std::string*>(result);
    WalkFixture fixture({rectangle(0, 0, 7000, 7000)}, 1.0);
    fixture.heights.bottom = -1;
    {
        auto forest = buildRingTree(fixture.unioned, 0.5, 0.0, 0.4, true, 0.005);
        if (!forest.ok() || forest->size() != 1) {
            *outcome = "no forest";
            return nullptr;
        }
        std::size_t depth = 0;
        for (const RingNode* node = forest->front().get(); node; ++depth) {
            node = node->children.empty() ? nullptr : node->children.front().get();
        }
        RingWalk walk = fixture.walk();
        walk.z = -1;
        if (auto walked = walkRing(walk, *forest->front()); !walked) {
            *outcome = walked.error();
            return nullptr;
        }
        std::size_t links = 0;
        for (const Move& move : movesOf(fixture.path)) {
            links += move.role == MoveRole::Link ? 1 : 0;
        }
        *outcome = "depth " + std::to_string(depth) + ", links " + std::to_string(links);
    }  // the forest is freed here, on the small stack
    // The pocket itself builds, walks and frees the same forest; three metres wider it refuses.
    fixture.options.boundaries = {rectangle(0, 0, 7000, 7000)};
    const auto cleared =
        pocket(fixture.tool, fixture.options, fixture.heights, fixture.feeds, fixture.linking, 0.005);
    *outcome += cleared.ok() ? ", pocket cut" : ", " + cleared.error();
    fixture.options.boundaries = {rectangle(0, 0, 10000, 10000)};
    const auto refused =
        pocket(fixture.tool, fixture.options, fixture.heights, fixture.feeds, fixture.linking, 0.005);
    *outcome += refused.ok() ? ", 10 m cut" : ", " + refused.error();
    return nullptr;
}

TEST(RingTree, DeepForestsAreWalkedAndFreedWithoutRecursion)
{
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setstacksize(&attributes, 1 << 20);
    std::string outcome;
    pthread_t thread;
    ASSERT_EQ(pthread_create(&thread, &attributes, walkDeepForest, &outcome), 0);
    pthread_join(thread, nullptr);
    pthread_attr_destroy(&attributes);
    // Rings at 0.5 + 0.4 k mm from the walls while that is under 3500 mm; every ring but the
    // innermost is reached by a link at depth (one more for the helix's exit).
    EXPECT_EQ(
        outcome,
        "depth 8749, links 8749, pocket cut, The pocket needs more than 10000 rings: use a bigger stepover.");
}

TEST(WallIndexes, AnswerAsMeasuringEveryWallWould)
{
    const RingList walls{test::circle(0, 0, 50, 200), test::circle(10, 5, 7, 64),
                         rectangle(-30, -20, -10, 25)};
    const WallIndex index = buildWallIndex(walls);
    std::mt19937 random(7);
    std::uniform_real_distribution<double> coordinate(-60, 60);
    std::uniform_real_distribution<double> distance(0, 12);
    for (int i = 0; i < 2000; ++i) {
        const Point2 p{coordinate(random), coordinate(random)};
        const double d = distance(random);
        double nearest = 1e300;
        for (const Ring& ring : walls) {
            nearest = std::min(nearest, distanceToRing(ring, p));
        }
        ASSERT_EQ(clearOfWalls(index, p, d), nearest >= d) << p.x << " " << p.y << " " << d;
    }
    // A link is clear when every point of it is: one crossing a wall is not.
    EXPECT_TRUE(segmentClearOfWalls(index, {20, -20}, {30, -20}, 2));
    EXPECT_FALSE(segmentClearOfWalls(index, {-40, 0}, {0, 0}, 2));
    EXPECT_TRUE(clearOfWalls(buildWallIndex({}), {0, 0}, 5));
    // Links against the walls measured every 1/2000 of their length.
    std::uniform_real_distribution<double> reach(0.1, 40);
    std::uniform_real_distribution<double> turn(0, 2 * std::numbers::pi);
    for (int i = 0; i < 100; ++i) {
        const Point2 from{coordinate(random), coordinate(random)};
        const double length = reach(random);
        const double angle = turn(random);
        const Point2 to{from.x + length * std::cos(angle), from.y + length * std::sin(angle)};
        const double d = distance(random);
        double nearest = 1e300;
        for (int k = 0; k <= 2000; ++k) {
            const double t = k / 2000.0;
            for (const Ring& ring : walls) {
                const Point2 p{from.x + t * (to.x - from.x), from.y + t * (to.y - from.y)};
                nearest = std::min(nearest, distanceToRing(ring, p));
            }
        }
        if (std::abs(nearest - d) > 1e-3) {
            ASSERT_EQ(segmentClearOfWalls(index, from, to, d), nearest >= d)
                << from.x << " " << from.y << " " << d;
        }
    }
}

TEST(WallIndexes, ALinkPassingACornerBetweenTwoSamplesIsRefused)
{
    // The corner of a square island, passed 1.49 mm away by a link 1 mm long whose points a half
    // millimetre apart (its ends and middle) all lie more than 1.5 mm from it.
    const WallIndex index = buildWallIndex({rectangle(0, 0, 10, 10)});
    const double s = std::sqrt(0.5);
    const Point2 nearest{-1.49 * s, -1.49 * s};
    const Point2 from{nearest.x - 0.25 * s, nearest.y + 0.25 * s};
    const Point2 to{nearest.x + 0.75 * s, nearest.y - 0.75 * s};
    for (const Point2 p : {from, Point2{(from.x + to.x) / 2, (from.y + to.y) / 2}, to}) {
        EXPECT_GT(std::hypot(p.x, p.y), 1.5);
    }
    EXPECT_FALSE(segmentClearOfWalls(index, from, to, 1.5));
    EXPECT_TRUE(segmentClearOfWalls(index, from, to, 1.48));
}

TEST(RingEntry, HelixAtTheCentroidOfAQuarterToolDiameter)
{
    WalkFixture fixture({rectangle(0, 0, 40, 20)}, 6.0);
    auto forest = buildRingTree(fixture.unioned, 3.0, 0.0, 2.4, true, 0.005);
    RingWalk walk = fixture.walk();
    walk.z = -2.375;
    ASSERT_TRUE(walkRing(walk, *forest->front()).ok());
    const std::vector<Move> moves = movesOf(fixture.path);
    const auto firstArc = std::find_if(moves.begin(), moves.end(),
                                       [](const Move& m) { return m.kind == MoveKind::CounterClockwiseArc; });
    ASSERT_NE(firstArc, moves.end());
    EXPECT_EQ(firstArc->role, MoveRole::Entry);
    EXPECT_NEAR(firstArc->cx, 20.0, 1e-9);
    EXPECT_NEAR(firstArc->cy, 10.0, 1e-9);
    EXPECT_NEAR(std::hypot(firstArc->x - 20.0, firstArc->y - 10.0), 1.47, 1e-9);
    // The plunge ends at the feed height over the helix start; each half turn drops tan 2° π 1.47.
    const Move plunge = *(firstArc - 1);
    EXPECT_EQ(plunge.role, MoveRole::Plunge);
    EXPECT_EQ(plunge.feed, 200.0);
    EXPECT_NEAR(plunge.z - firstArc->z, std::tan(2 * std::numbers::pi / 180) * std::numbers::pi * 1.47,
                1e-12);
    EXPECT_EQ(firstArc->feed, 300.0);
}

/// The entry moves of a slot-shaped pocket's only ring.
std::vector<Move> enterSlot(double width, double length, const Linking& linking, double bottom,
                            std::string* error = nullptr)
{
    WalkFixture fixture({rectangle(0, 0, length, width)}, 6.0);
    fixture.linking = linking;
    auto forest = buildRingTree(fixture.unioned, 3.0, 0.0, 2.4, true, 0.005);
    EXPECT_EQ(forest->size(), 1u);
    EXPECT_TRUE(forest->front()->children.empty());
    RingWalk walk = fixture.walk();
    walk.z = bottom;
    const auto walked = walkRing(walk, *forest->front());
    if (error) {
        *error = walked.ok() ? "" : walked.error();
    }
    return movesOf(fixture.path);
}

TEST(RingEntry, NarrowRingsAreRampedAlongOrPlunged)
{
    // 6.4 mm wide: no helix above 0.3 mm fits, the ring (34 x 0.4) is ramped along.
    const std::vector<Move> ramped = enterSlot(6.4, 40, Linking{}, -1.0);
    ASSERT_GE(ramped.size(), 3u);
    EXPECT_EQ(ramped[0].kind, MoveKind::Rapid);
    EXPECT_EQ(ramped[1].role, MoveRole::Plunge);
    EXPECT_EQ(ramped[1].z, 2.0);  // the feed height
    EXPECT_EQ(ramped[2].role, MoveRole::Entry);
    const double slope =
        (ramped[1].z - ramped[2].z) / std::hypot(ramped[2].x - ramped[1].x, ramped[2].y - ramped[1].y);
    EXPECT_NEAR(slope, std::tan(2 * std::numbers::pi / 180), 1e-9);
    // Ramp angle 0 counts as half a degree.
    Linking flat;
    flat.rampAngle = 0;
    const std::vector<Move> shallow = enterSlot(6.4, 40, flat, -1.0);
    EXPECT_NEAR(
        (shallow[1].z - shallow[2].z) / std::hypot(shallow[2].x - shallow[1].x, shallow[2].y - shallow[1].y),
        std::tan(0.5 * std::numbers::pi / 180), 1e-9);
    // A ring too short to ramp along (perimeter under the diameter) is plunged.
    const std::vector<Move> plunged = enterSlot(6.4, 8.5, Linking{}, -1.0);
    EXPECT_EQ(plunged[1].role, MoveRole::Plunge);
    EXPECT_EQ(plunged[1].z, -1.0);
}

TEST(RingEntry, RampsReachTheDepthHoweverManyLapsItTakes)
{
    // A 7.8 mm ring, 12 mm to descend at 2°: 44 laps, past the twenty the ramp once stopped at.
    const std::vector<Move> moves = enterSlot(6.4, 9.5, Linking{}, -10.0);
    double lowest = 1e9;
    std::size_t entries = 0;
    for (const Move& move : moves) {
        if (move.role == MoveRole::Entry) {
            EXPECT_LE(move.z, lowest + 1e-12);
            lowest = std::min(lowest, move.z);
            ++entries;
        }
        if (move.role == MoveRole::Cut) {
            EXPECT_EQ(move.z, -10.0);
        }
    }
    EXPECT_EQ(lowest, -10.0);
    EXPECT_GT(entries, 4u * 40u);
    // Angles past 45° are taken as 45° (120 would make every step climb).
    Linking steep;
    steep.rampAngle = 120;
    const std::vector<Move> clamped = enterSlot(6.4, 9.5, steep, -10.0);
    EXPECT_NEAR(
        (clamped[1].z - clamped[2].z) / std::hypot(clamped[2].x - clamped[1].x, clamped[2].y - clamped[1].y),
        1.0, 1e-9);
    // More than ten thousand laps is refused with the angle named.
    Linking shallow;
    shallow.rampAngle = 0.5;
    std::string error;
    enterSlot(6.4, 9.5, shallow, -1000.0, &error);
    EXPECT_EQ(error, "The ramp angle is too shallow: the ramp would need more than 10000 laps of the ring.");
}

TEST(RingEntry, HelixEntriesPastTenThousandTurnsAreRefused)
{
    WalkFixture fixture({rectangle(0, 0, 40, 20)}, 6.0);
    fixture.linking.rampAngle = 0.5;
    auto forest = buildRingTree(fixture.unioned, 3.0, 0.0, 2.4, true, 0.005);
    RingWalk walk = fixture.walk();
    walk.z = -1000;
    const auto walked = walkRing(walk, *forest->front());
    ASSERT_FALSE(walked.ok());
    EXPECT_EQ(walked.error(),
              "The ramp angle is too shallow: the helix entry would need more than 10000 turns.");
}

TEST(RingBandsTest, AnswerAsTheCrossingTestOverEveryEdge)
{
    const Ring spike{{0, 0}, {10, 0}, {10, 10}, {5, 2}, {0, 10}};
    const std::vector<Ring> rings{
        test::circle(3, -2, 8, 257),
        rectangle(-5, -5, 5, 5),
        spike,
        Ring{{0, 0}, {10, 0}, {20, 0}},                        // no height: contains nothing
        Ring{{1, 1}, {1, 1}, {1, 1}},                          // one point three times
        Ring{{0, 0}, {4, 0}, {4, 4}, {2, 4}, {2, 2}, {0, 2}},  // horizontal edges at several heights
    };
    std::mt19937 random(11);
    std::uniform_real_distribution<double> coordinate(-12, 12);
    for (const Ring& ring : rings) {
        const RingBands bands(ring);
        std::vector<Point2> points;
        for (int i = 0; i < 3000; ++i) {
            points.push_back({coordinate(random), coordinate(random)});
        }
        // Vertices and points on edges and at vertex heights, where the test is most delicate.
        for (std::size_t k = 0; k < ring.size(); ++k) {
            const Point2 a = ring[k];
            const Point2 b = ring[(k + 1) % ring.size()];
            points.push_back(a);
            points.push_back({(a.x + b.x) / 2, (a.y + b.y) / 2});
            points.push_back({a.x - 1, a.y});
            points.push_back({a.x + 1e-12, a.y});
        }
        for (const Point2& p : points) {
            ASSERT_EQ(bands.contains(p), containsPoint(ring, p))
                << p.x << " " << p.y << " in ring of " << ring.size();
        }
    }
    const Ring empty;
    EXPECT_FALSE(RingBands(empty).contains({0, 0}));
}

// Each depth level cuts the same rings, so what a ring gave at one level (its helix, its fitted
// lap) serves the others: the pocket must come out move for move as walking every level afresh.
TEST(RingWalkLevels, APocketIsEveryLevelWalkedAfresh)
{
    RingList boundaries{rectangle(0, 0, 120, 80)};
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 2; ++j) {
            boundaries.push_back(test::circle(25 + 35 * i, 22 + 36 * j, 6, 96));
        }
    }
    struct Case {
        EntryKind entry;
        bool climb;
        bool stayDown;
        double allowance;
    };
    for (const Case& c :
         {Case{EntryKind::Helix, true, true, 0.0}, Case{EntryKind::Helix, false, true, 0.4},
          Case{EntryKind::Ramp, true, false, 0.0}, Case{EntryKind::Plunge, true, true, 0.0}}) {
        WalkFixture fixture(boundaries, 6.0);
        fixture.options.boundaries = boundaries;
        fixture.options.stepdown = 2.5;
        fixture.options.finishWalls = false;
        fixture.options.climb = c.climb;
        fixture.options.entry = c.entry;
        fixture.options.allowance = c.allowance;
        fixture.linking.stayDown = c.stayDown;
        fixture.heights.clearance = 30;
        fixture.heights.retract = 5;
        const auto whole =
            pocket(fixture.tool, fixture.options, fixture.heights, fixture.feeds, fixture.linking, 0.005);
        ASSERT_TRUE(whole.ok()) << whole.error();

        auto forest = buildRingTree(fixture.unioned, 3.0, c.allowance, 2.4, c.climb, 0.005);
        Toolpath& path = fixture.path;
        path.emplace_back(rapidMove(0, 0, fixture.heights.clearance));
        std::optional<double> above;  // the level cleared before
        for (const double z : {-2.5, -5.0, -7.5, -10.0}) {
            RingWalk walk = fixture.walk();  // nothing remembered from the levels before
            walk.z = z;
            walk.clearedTo = above;
            for (auto& root : *forest) {
                ASSERT_TRUE(walkRing(walk, *root).ok());
            }
            above = z;
        }
        appendRetract(path, fixture.heights);
        closeFrame(path, fixture.heights);
        ASSERT_EQ(path.size(), whole->size());
        std::size_t arcs = 0;
        for (std::size_t k = 0; k < path.size(); ++k) {
            ASSERT_EQ(std::get<Move>(path[k]), std::get<Move>((*whole)[k])) << "move " << k;
            arcs += std::get<Move>(path[k]).kind != MoveKind::Line &&
                    std::get<Move>(path[k]).kind != MoveKind::Rapid;
        }
        EXPECT_GT(arcs, 100u);  // the laps round the islands are fitted with arcs at every level
    }
}

}  // namespace
}  // namespace cad::cam
