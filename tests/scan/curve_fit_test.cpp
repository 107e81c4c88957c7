// Lines, arcs and circles fitted to polylines: circles wherever a loop starts, squares joined at
// clean, snapped corners, the sweep limit of arcs, flat arcs made lines, the short-piece and
// corner rules, and a split that needs no deep call stack.
#include <gtest/gtest.h>

#include <pthread.h>

#include <cmath>
#include <random>

#include "core/scan/curve_fit.h"

namespace cad::test {
namespace {

using scan::CurveFitOptions;
using scan::OutlineCurve;
using scan::PlanePoint;
using scan::PlanePolyline;

constexpr double kPi = 3.14159265358979323846;

constexpr auto kLine = static_cast<std::uint32_t>(scan::OutlineCurveKind::Line);
constexpr auto kArc = static_cast<std::uint32_t>(scan::OutlineCurveKind::Arc);
constexpr auto kCircle = static_cast<std::uint32_t>(scan::OutlineCurveKind::Circle);

CurveFitOptions options(double tolerance, bool arcs = true, bool snap = true)
{
    return CurveFitOptions{tolerance, snap, arcs, 0.0};
}

/// `count` points on the circle about (cx, cy), from `start` sweeping `sweep` degrees, the last
/// point at the end of the sweep; radial noise of at most `noise` mm.
std::vector<PlanePoint> arcPoints(double cx, double cy, double r, double start, double sweep, int count,
                                  double noise = 0.0, unsigned seed = 1)
{
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> jitter(-noise, noise);
    std::vector<PlanePoint> out;
    for (int i = 0; i < count; ++i) {
        const double a = (start + sweep * i / (count - 1)) * kPi / 180.0;
        const double rr = r + (noise > 0.0 ? jitter(random) : 0.0);
        out.push_back({cx + rr * std::cos(a), cy + rr * std::sin(a)});
    }
    return out;
}

/// A loop: `count` points round the circle, not repeating the first.
std::vector<PlanePoint> circleLoop(double r, int count, double startDegrees, double noise)
{
    std::vector<PlanePoint> out =
        arcPoints(3.0, -2.0, r, startDegrees, 360.0 * count / (count + 1.0), count + 1, noise);
    out.pop_back();
    return out;
}

/// The square from (0, 0) to (side, side) turned by `turn` degrees, `perSide` points a side with
/// noise of at most `noise` mm across it.
std::vector<PlanePoint> squareLoop(double side, int perSide, double turn, double noise, int startSide = 0)
{
    std::mt19937 random(7);
    std::uniform_real_distribution<double> jitter(-noise, noise);
    const PlanePoint corners[4] = {{0.0, 0.0}, {side, 0.0}, {side, side}, {0.0, side}};
    const double c = std::cos(turn * kPi / 180.0);
    const double s = std::sin(turn * kPi / 180.0);
    std::vector<PlanePoint> out;
    for (int k = 0; k < 4; ++k) {
        const PlanePoint& a = corners[(k + startSide) % 4];
        const PlanePoint& b = corners[(k + startSide + 1) % 4];
        for (int i = 0; i < perSide; ++i) {
            const double t = static_cast<double>(i) / perSide;
            const double across = i == 0 ? 0.0 : jitter(random);
            const double nx = -(b[1] - a[1]) / side;
            const double ny = (b[0] - a[0]) / side;
            const double x = a[0] + t * (b[0] - a[0]) + across * nx;
            const double y = a[1] + t * (b[1] - a[1]) + across * ny;
            out.push_back({c * x - s * y, s * x + c * y});
        }
    }
    return out;
}

double gap(double x1, double y1, double x2, double y2)
{
    return std::hypot(x2 - x1, y2 - y1);
}

/// Each curve starts exactly where the one before it ends, the last ending where the first starts.
void expectClosedChain(const std::vector<OutlineCurve>& curves)
{
    ASSERT_FALSE(curves.empty());
    for (std::size_t i = 0; i < curves.size(); ++i) {
        const OutlineCurve& a = curves[i];
        const OutlineCurve& b = curves[(i + 1) % curves.size()];
        EXPECT_EQ(a.x2, b.x1) << i;
        EXPECT_EQ(a.y2, b.y1) << i;
    }
}

TEST(CurveFit, ACircularLoopIsOneCircleWhereverItStartsAndLinesWithoutArcs)
{
    for (const double start : {0.0, 37.0, 90.0, 181.5, 300.0}) {
        SCOPED_TRACE(start);
        const PlanePolyline loop{circleLoop(12.0, 400, start, 0.02), true};
        const auto curves = scan::fitCurves(loop, true, options(0.05));
        ASSERT_EQ(curves.size(), 1u);
        EXPECT_EQ(curves[0].kind, kCircle);
        EXPECT_NEAR(curves[0].x1, 3.0, 0.02);
        EXPECT_NEAR(curves[0].y1, -2.0, 0.02);
        EXPECT_NEAR(curves[0].radius, 12.0, 0.02);

        const auto lines = scan::fitCurves(loop, true, options(0.05, false));
        ASSERT_GT(lines.size(), 4u);
        for (const OutlineCurve& curve : lines) EXPECT_EQ(curve.kind, kLine);
        expectClosedChain(lines);
    }
}

TEST(CurveFit, ASquareIsFourLinesMeetingAtCornersSnappedLevelAndUpright)
{
    for (const int startSide : {0, 1, 2, 3}) {
        SCOPED_TRACE(startSide);
        // Half a degree off the axes, with noise well inside the tolerance.
        const PlanePolyline loop{squareLoop(20.0, 80, 0.5, 0.02, startSide), true};
        const auto curves = scan::fitCurves(loop, true, options(0.1));
        ASSERT_EQ(curves.size(), 4u);
        expectClosedChain(curves);
        int level = 0;
        int upright = 0;
        for (const OutlineCurve& curve : curves) {
            EXPECT_EQ(curve.kind, kLine);
            // Level to within rounding: a corner is computed along the neighbouring line.
            level += std::abs(curve.y1 - curve.y2) < 1e-12 ? 1 : 0;
            upright += std::abs(curve.x1 - curve.x2) < 1e-12 ? 1 : 0;
        }
        EXPECT_EQ(level, 2);
        EXPECT_EQ(upright, 2);
        // The first line starts at a corner of the (turned) square.
        double nearestCorner = 1e9;
        for (const PlanePoint& corner : squareLoop(20.0, 1, 0.5, 0.0)) {
            nearestCorner = std::min(nearestCorner, gap(curves[0].x1, curves[0].y1, corner[0], corner[1]));
        }
        EXPECT_LT(nearestCorner, 0.3);

        // Without snapping the sides keep the half-degree turn, and the corners are still where
        // neighbouring lines cross.
        const auto turned = scan::fitCurves(loop, true, options(0.1, true, false));
        ASSERT_EQ(turned.size(), 4u);
        expectClosedChain(turned);
        for (const OutlineCurve& curve : turned) {
            const double angle = std::atan2(curve.y2 - curve.y1, curve.x2 - curve.x1) * 180.0 / kPi;
            const double offAxis = std::abs(std::remainder(angle, 90.0));
            EXPECT_NEAR(offAxis, 0.5, 0.1);
        }
    }
}

TEST(CurveFit, ArcsSweepAtMostAlmostATurn)
{
    const struct {
        double sweep;
        bool onePiece;
    } cases[] = {{300.0, true}, {340.0, true}, {355.0, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sweep);
        const std::vector<PlanePoint> points = arcPoints(0.0, 0.0, 10.0, 20.0, c.sweep, 200);
        scan::CurvePiece piece;
        piece.last = points.size() - 1;
        EXPECT_EQ(scan::fitPiece(points, piece, options(0.01)), c.onePiece);
        if (c.onePiece) {
            EXPECT_EQ(piece.kind, 1);
            EXPECT_NEAR(piece.circle[2], 10.0, 1e-9);
        }
        // Full circles are for closed loops only.
        std::array<double, 3> circle{};
        EXPECT_TRUE(scan::fitCircle(points, 0, points.size() - 1, 0.01, true, circle));
    }
}

TEST(CurveFit, AnArcPieceWithASagittaUnderAQuarterOfTheToleranceIsALine)
{
    // 60 degrees of a 10 mm circle: sagitta 1.34 mm against a 0.5 mm tolerance. Evenly sampled,
    // the middle point lies at the arc's middle; crowded at one end, the middle point lies 0.04 mm
    // from the chord and the arc is drawn as a line through that point's projection.
    std::vector<PlanePoint> even = arcPoints(0.0, 0.0, 10.0, 120.0, -60.0, 60);
    std::vector<PlanePoint> crowded = arcPoints(0.0, 0.0, 10.0, 120.0, -59.0, 10);
    const std::vector<PlanePoint> end = arcPoints(0.0, 0.0, 10.0, 61.0, -1.0, 200);
    crowded.insert(crowded.end(), end.begin() + 1, end.end());
    const struct {
        std::vector<PlanePoint> points;
        std::uint32_t kind;
    } cases[] = {{even, kArc}, {crowded, kLine}};
    for (const auto& c : cases) {
        const auto curves = scan::fitCurves({c.points, false}, false, options(0.5));
        ASSERT_EQ(curves.size(), 1u);
        EXPECT_EQ(curves[0].kind, c.kind);
        // Either way the curve runs from the first point to the last and keeps a point of the arc.
        EXPECT_NEAR(gap(curves[0].x1, curves[0].y1, c.points.front()[0], c.points.front()[1]), 0.0, 1e-9);
        EXPECT_NEAR(gap(curves[0].x2, curves[0].y2, c.points.back()[0], c.points.back()[1]), 0.0, 1e-9);
        EXPECT_NEAR(std::hypot(curves[0].mx, curves[0].my), 10.0, 1e-9);
    }
}

TEST(CurveFit, TooShortPolylinesGiveNothing)
{
    EXPECT_TRUE(scan::fitCurves({{{1.0, 2.0}}, false}, false, options(0.1)).empty());
    EXPECT_TRUE(scan::fitCurves({{}, true}, true, options(0.1)).empty());
    CurveFitOptions longer = options(0.1);
    longer.minLength = 30.0;
    const PlanePolyline line{{{0.0, 0.0}, {10.0, 0.0}, {20.0, 0.0}}, false};
    EXPECT_TRUE(scan::fitCurves(line, false, longer).empty());
    // Closed, the same three points are 40 mm round: a sliver along one line, with nothing to draw.
    EXPECT_TRUE(scan::fitCurves(line, true, longer).empty());
    const auto open = scan::fitCurves(line, false, options(0.1));
    ASSERT_EQ(open.size(), 1u);
    EXPECT_EQ(open[0].x1, 0.0);
    EXPECT_EQ(open[0].x2, 20.0);
}

TEST(CurveFit, ShortPiecesGoToANeighbourAndNearlyParallelLinesMeetHalfway)
{
    // An open run: level, a step 0.05 mm up, level again. The step's piece is shorter than 4 x
    // the tolerance and is dropped into the piece before it; the two level lines then are parallel
    // and meet at the midpoint of the shared point's projections.
    std::vector<PlanePoint> points;
    for (int i = 0; i <= 20; ++i) points.push_back({i * 0.5, 0.0});
    points.push_back({10.0, 0.025});
    for (int i = 0; i <= 20; ++i) points.push_back({10.0 + i * 0.5, 0.05});
    const auto curves = scan::fitCurves({points, false}, false, options(0.02, false));
    ASSERT_EQ(curves.size(), 2u);
    EXPECT_EQ(curves[0].x2, curves[1].x1);
    EXPECT_EQ(curves[0].y2, curves[1].y1);
    EXPECT_NEAR(curves[0].y1, 0.0, 1e-12);
    EXPECT_NEAR(curves[1].y2, 0.05, 1e-12);
    EXPECT_NEAR(curves[0].x2, 10.0, 1e-12);
    EXPECT_NEAR(curves[0].y2, 0.025, 1e-12);
}

TEST(CurveFit, IntersectionsAndProjections)
{
    scan::CurvePiece line;
    line.line = {0.0, 1.0, 1.0, 0.0};
    scan::CurvePiece circle;
    circle.kind = 1;
    circle.circle = {0.0, 0.0, 2.0};
    const auto across = scan::pieceIntersections(line, circle);
    ASSERT_EQ(across.size(), 2u);
    EXPECT_NEAR(across[0][0], -std::sqrt(3.0), 1e-12);
    EXPECT_NEAR(across[1][0], std::sqrt(3.0), 1e-12);
    // A line that misses the circle gives its point nearest to the centre, in either order.
    line.line[1] = 5.0;
    const auto missed = scan::pieceIntersections(circle, line);
    ASSERT_EQ(missed.size(), 1u);
    EXPECT_NEAR(missed[0][1], 5.0, 1e-12);
    // Concentric circles and parallel lines give nothing.
    EXPECT_TRUE(scan::pieceIntersections(circle, circle).empty());
    EXPECT_TRUE(scan::pieceIntersections(line, line).empty());
    const PlanePoint onCircle = scan::projectOntoPiece(circle, {3.0, 4.0});
    EXPECT_NEAR(onCircle[0], 1.2, 1e-12);
    EXPECT_NEAR(onCircle[1], 1.6, 1e-12);
    EXPECT_EQ(scan::projectOntoPiece(circle, {0.0, 0.0}), (PlanePoint{0.0, 0.0}));
}

/// A zigzag whose swing grows along it: every split peels off one point at the end, as a long
/// noisy outline can, so a split by recursion would go one call deeper per point.
std::vector<PlanePoint> growingZigzag(int count)
{
    std::vector<PlanePoint> points;
    for (int i = 0; i < count; ++i)
        points.push_back({static_cast<double>(i), (i % 2 == 0 ? 1e-3 : -1e-3) * i});
    return points;
}

struct SplitRun {
    const std::vector<PlanePoint>* points = nullptr;
    std::vector<scan::CurvePiece> pieces;
};

TEST(CurveFit, SplittingALongNoisyRunNeedsNoDeepStack)
{
    const std::vector<PlanePoint> points = growingZigzag(6000);
    SplitRun run{&points, {}};
    // A worker thread with a small stack, as the workspace runs the fitting on.
    pthread_attr_t attributes;
    ASSERT_EQ(pthread_attr_init(&attributes), 0);
    ASSERT_EQ(pthread_attr_setstacksize(&attributes, 128 * 1024), 0);
    pthread_t thread;
    const auto work = [](void* data) -> void* {
        auto* r = static_cast<SplitRun*>(data);
        scan::splitPieces(*r->points, 0, r->points->size() - 1, options(1e-4, false), r->pieces);
        return nullptr;
    };
    ASSERT_EQ(pthread_create(&thread, &attributes, work, &run), 0);
    pthread_join(thread, nullptr);
    pthread_attr_destroy(&attributes);
    // Pieces in index order, each sharing its first point with the last of the one before.
    ASSERT_EQ(run.pieces.size(), points.size() - 1);
    for (std::size_t i = 0; i < run.pieces.size(); ++i) {
        EXPECT_EQ(run.pieces[i].first, i);
        EXPECT_EQ(run.pieces[i].last, i + 1);
    }
}

}  // namespace
}  // namespace cad::test
