// The polygon clipping adapter: the 0.0001 mm grid, round and miter offsets within their limits
// and tolerances, bands along open paths, booleans with both fill rules and open subjects, trees,
// point location, areas and simplification.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

#include "core/cam/polygon_clipping.h"
#include "core/cam/ring_geometry.h"

namespace cad::cam {
namespace {

Ring square(double x0, double y0, double size)
{
    return {{x0, y0}, {x0 + size, y0}, {x0 + size, y0 + size}, {x0, y0 + size}};
}

double largestDistance(const RingList& rings, const Ring& from)
{
    double worst = 0.0;
    for (const Ring& ring : rings) {
        for (const Point2& p : ring) {
            worst = std::max(worst, distanceToRing(from, p));
        }
    }
    return worst;
}

TEST(PolygonClipping, RoundOffsetsGrowAndShrinkWithinTheArcTolerance)
{
    const Ring base = square(0, 0, 10);
    const RingList grown = roundOffset({base}, 2.0, 0.005);
    ASSERT_EQ(grown.size(), 1u);
    EXPECT_GT(ringArea(grown[0]), 0.0);  // outer rings come back counter-clockwise
    EXPECT_NEAR(totalArea(grown), 100 + 4 * 10 * 2 + std::numbers::pi * 4, 0.05);
    for (std::size_t i = 0; i < grown[0].size(); ++i) {
        const Point2 a = grown[0][i];
        const Point2 b = grown[0][(i + 1) % grown[0].size()];
        // Vertices on the offset; chords no deeper than the tolerance (plus the grid).
        EXPECT_NEAR(distanceToRing(base, a), 2.0, 1e-4);
        EXPECT_GE(distanceToRing(base, {(a.x + b.x) / 2, (a.y + b.y) / 2}), 2.0 - 0.005 - 1e-4);
    }
    // A coarser tolerance takes fewer chords; the default grows slowly with the distance.
    EXPECT_LT(roundOffset({base}, 2.0, 0.1)[0].size(), grown[0].size());
    const RingList defaulted = roundOffset({base}, 2.0, 0.0);
    EXPECT_GT(defaulted[0].size(), grown[0].size());

    // Shrinking keeps the convex corners sharp and lands exactly on the grid.
    const RingList shrunk = roundOffset({base}, -2.0, 0.005);
    ASSERT_EQ(shrunk.size(), 1u);
    EXPECT_EQ(shrunk[0].size(), 4u);
    EXPECT_DOUBLE_EQ(totalArea(shrunk), 36.0);
    EXPECT_TRUE(roundOffset({base}, -5.0, 0.005).empty());
}

TEST(PolygonClipping, ZeroOffsetReturnsTheInputAndEverythingElseLandsOnTheGrid)
{
    const RingList odd{{{0.123456789, 0}, {10.98765432, 0.3333333}, {5, 7.77777777}}};
    EXPECT_EQ(roundOffset(odd, 0.0, 0.005), odd);
    const RingList united = uniteRings(odd, FillRule::EvenOdd);
    ASSERT_EQ(united.size(), 1u);
    for (const Point2& p : united[0]) {
        EXPECT_NEAR(p.x * 1e4, std::round(p.x * 1e4), 1e-6);
        EXPECT_NEAR(p.y * 1e4, std::round(p.y * 1e4), 1e-6);
    }
    bool found = false;
    for (const Point2& p : united[0]) {
        found = found || (p.x == 0.1235 && p.y == 0.0);
    }
    EXPECT_TRUE(found);
}

TEST(PolygonClipping, MiterJoinsStopAtTheirLimit)
{
    const Ring base = square(0, 0, 10);
    const OffsetStyle miter{JoinKind::Miter, EndKind::Polygon, 4.0, 0.0};
    EXPECT_DOUBLE_EQ(totalArea(offsetPaths({base}, 1.0, miter)), 144.0);  // right angles miter fully
    // A 20° spike: its miter reaches 1 / sin 10° = 5.8 times the distance.
    const Ring spike{
        {0, 0}, {20, 0}, {20 * std::cos(std::numbers::pi / 9), 20 * std::sin(std::numbers::pi / 9)}};
    const RingList sharp =
        offsetPaths({spike}, 1.0, OffsetStyle{JoinKind::Miter, EndKind::Polygon, 50.0, 0.0});
    const RingList squared =
        offsetPaths({spike}, 1.0, OffsetStyle{JoinKind::Miter, EndKind::Polygon, 2.0, 0.0});
    EXPECT_NEAR(largestDistance(sharp, spike), 1.0 / std::sin(std::numbers::pi / 18), 1e-3);
    EXPECT_LE(largestDistance(squared, spike), 2.0 + 1e-3);
    // Limits below two count as two.
    EXPECT_EQ(offsetPaths({spike}, 1.0, OffsetStyle{JoinKind::Miter, EndKind::Polygon, 1.0, 0.0}), squared);
}

TEST(PolygonClipping, OpenPathsSweepBandsWithRoundEnds)
{
    const RingList segment{{{0, 0}, {10, 0}}};
    const OffsetStyle round{JoinKind::Round, EndKind::Round, 2.0, 0.001};
    const RingList band = offsetPaths(segment, 1.0, round);
    EXPECT_NEAR(totalArea(band), 20 + std::numbers::pi, 0.01);
    EXPECT_EQ(offsetPaths(segment, -1.0, round), band);  // a band has no inside to shrink
    const RingList butt = offsetPaths(segment, 1.0, OffsetStyle{JoinKind::Round, EndKind::Butt, 2.0, 0.001});
    EXPECT_NEAR(totalArea(butt), 20.0, 1e-6);
}

TEST(PolygonClipping, BooleansFollowTheirFillRule)
{
    const Ring outer = square(0, 0, 10);
    const Ring inner = square(3, 3, 4);
    // Even-odd turns a nested ring into a hole; non-zero fills it.
    const RingList evenOdd = uniteRings({outer, inner}, FillRule::EvenOdd);
    ASSERT_EQ(evenOdd.size(), 2u);
    EXPECT_DOUBLE_EQ(totalArea(evenOdd), 84.0);
    EXPECT_DOUBLE_EQ(totalArea(uniteRings({outer, inner}, FillRule::NonZero)), 100.0);

    const Ring shifted = square(5, 0, 10);
    EXPECT_DOUBLE_EQ(totalArea(subtractRings({outer}, {shifted}, FillRule::NonZero)), 50.0);
    EXPECT_DOUBLE_EQ(totalArea(intersectRings({outer}, {shifted}, FillRule::NonZero)), 50.0);
    EXPECT_DOUBLE_EQ(totalArea(uniteRings({outer, shifted}, FillRule::NonZero)), 150.0);
    EXPECT_TRUE(uniteRings({{{0, 0}, {1, 1}}}, FillRule::NonZero).empty());
}

TEST(PolygonClipping, OpenSubjectsComeBackAsPiecesInTheirOwnDirection)
{
    const RingList area{square(0, 0, 10)};
    struct Case {
        Polyline line;
        ClipOperation operation;
        std::vector<Polyline> pieces;
    };
    const std::vector<Case> cases{
        {{{-5, 5}, {15, 5}}, ClipOperation::Intersection, {{{0, 5}, {10, 5}}}},
        {{{15, 5}, {-5, 5}}, ClipOperation::Intersection, {{{10, 5}, {0, 5}}}},
        {{{5, 15}, {5, -5}}, ClipOperation::Intersection, {{{5, 10}, {5, 0}}}},
        {{{15, 6}, {8, 3}, {6, 4}, {-1, 5}},
         ClipOperation::Intersection,
         {{{10, 6 - 5 * 3.0 / 7}, {8, 3}, {6, 4}, {0, 5 - 1.0 / 7}}}},
    };
    for (const Case& c : cases) {
        const ClipResult result = clipPaths(c.operation, {}, {c.line}, area, FillRule::NonZero);
        ASSERT_EQ(result.open.size(), c.pieces.size());
        for (std::size_t i = 0; i < c.pieces.size(); ++i) {
            ASSERT_EQ(result.open[i].size(), c.pieces[i].size());
            for (std::size_t k = 0; k < c.pieces[i].size(); ++k) {
                EXPECT_NEAR(result.open[i][k].x, c.pieces[i][k].x, 1e-4);
                EXPECT_NEAR(result.open[i][k].y, c.pieces[i][k].y, 1e-4);
            }
        }
        EXPECT_TRUE(result.closed.empty());
    }
    // Outside pieces of a difference run with their subject too.
    const ClipResult outside =
        clipPaths(ClipOperation::Difference, {}, {{{15, 5}, {-5, 5}}}, area, FillRule::NonZero);
    ASSERT_EQ(outside.open.size(), 2u);
    for (const Polyline& piece : outside.open) {
        EXPECT_GT(piece.front().x, piece.back().x);
    }
    // A closed lap inside the area stays whole, starting where it started.
    const Polyline lap{{1, 1}, {9, 1}, {9, 9}, {1, 9}, {1, 1}};
    const ClipResult kept = clipPaths(ClipOperation::Intersection, {}, {lap}, area, FillRule::NonZero);
    ASSERT_EQ(kept.open.size(), 1u);
    EXPECT_EQ(kept.open[0], lap);
}

TEST(PolygonClipping, TreesNestHolesAndIslands)
{
    const RegionTree tree = clipToTree(
        ClipOperation::Union, {square(0, 0, 20), square(5, 5, 10), square(8, 8, 4)}, {}, FillRule::EvenOdd);
    ASSERT_EQ(tree.roots.size(), 1u);
    const auto& root = tree.nodes[tree.roots[0]];
    EXPECT_FALSE(root.hole);
    EXPECT_EQ(root.parent, RegionTree::kNoParent);
    ASSERT_EQ(root.children.size(), 1u);
    const auto& hole = tree.nodes[root.children[0]];
    EXPECT_TRUE(hole.hole);
    EXPECT_LT(ringArea(hole.ring), 0.0);
    ASSERT_EQ(hole.children.size(), 1u);
    const auto& island = tree.nodes[hole.children[0]];
    EXPECT_FALSE(island.hole);
    EXPECT_DOUBLE_EQ(ringArea(island.ring), 16.0);
    EXPECT_EQ(island.parent, root.children[0]);
}

TEST(PolygonClipping, PointsAreLocatedOnTheGridWithEdgesApart)
{
    const Ring ring = square(0, 0, 10);
    EXPECT_EQ(locatePoint(ring, {5, 5}), PointPlace::Inside);
    EXPECT_EQ(locatePoint(ring, {15, 5}), PointPlace::Outside);
    EXPECT_EQ(locatePoint(ring, {10, 5}), PointPlace::OnEdge);
    EXPECT_EQ(locatePoint(ring, {10.00004, 5}), PointPlace::OnEdge);  // rounds onto the edge
    EXPECT_EQ(locatePoint(ring, {10.0001, 5}), PointPlace::Outside);
    EXPECT_EQ(locatePoint(ring, {0, 0}), PointPlace::OnEdge);
    EXPECT_EQ(locatePoint({{0, 0}, {10, 10}}, {5, 5}), PointPlace::Outside);
    const std::vector<PointPlace> places = locatePoints(ring, {{1, 1}, {-1, 1}, {0, 3}});
    EXPECT_EQ(places, (std::vector<PointPlace>{PointPlace::Inside, PointPlace::Outside, PointPlace::OnEdge}));
}

TEST(PolygonClipping, CoordinatesTheGridCannotHoldGiveEmptyResults)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const RingList bad{{{0, 0}, {nan, 0}, {1, 1}}};
    EXPECT_TRUE(roundOffset(bad, 1.0, 0.005).empty());
    EXPECT_TRUE(uniteRings({{{0, 0}, {1e13, 0}, {0, 1}}}, FillRule::NonZero).empty());
    EXPECT_TRUE(roundOffset({square(0, 0, 1)}, 1e13, 0.005).empty());
    EXPECT_EQ(locatePoint(square(0, 0, 1), {nan, 0.5}), PointPlace::Outside);
    // Far but within the limit still works.
    EXPECT_DOUBLE_EQ(totalArea(uniteRings({square(1e8, 1e8, 2)}, FillRule::NonZero)), 4.0);
}

TEST(PolygonClipping, SimplifyRemovesVerticesNearTheirNeighboursLine)
{
    // A square with a nearly straight point on each side.
    const Polyline ring{{0, 0}, {5, 0.001}, {10, 0}, {10.001, 5}, {10, 10}, {5, 9.999}, {0, 10}, {-0.001, 5}};
    EXPECT_EQ(simplifyPath(ring, 0.01), (Polyline{{0, 0}, {10, 0}, {10, 10}, {0, 10}}));
    EXPECT_EQ(simplifyPath(ring, 0.0005), ring);
    // Open: the ends stay even when they lie on the line of their neighbours.
    const Polyline open{{0, 0}, {1, 0}, {2, 0.0001}, {3, 0}, {4, 0}};
    EXPECT_EQ(simplifyPath(open, 0.01, false), (Polyline{{0, 0}, {4, 0}}));
    const Polyline closedLine{{0, 0}, {1, 0}, {2, 0}, {3, 0}};
    EXPECT_EQ(simplifyPath(closedLine, 0.01).size(), 2u);
    const Polyline three{{0, 0}, {1, 0}, {2, 0}};
    EXPECT_EQ(simplifyPath(three, 1.0), three);
}

}  // namespace
}  // namespace cad::cam
