// The solve entry: plain solves, held and projected entities, dragging, its messages, and that a
// failed solve changes nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/sketch/exact_equal.h"
#include "core/sketch/solve.h"
#include "tests/sketch/point_matchers.h"
#include "tests/sketch/solver_fixtures.h"

namespace cad::sketch {
namespace {

using testing::constraint;
using testing::line;
using testing::near2d;

const Line& asLine(const Entity& e)
{
    return std::get<Line>(e.geometry);
}

SolveOptions dragTo(const char* point, double x, double y)
{
    SolveOptions options;
    options.drag = DragTarget{*splitReference(point), x, y};
    return options;
}

/// Entities compared field by field, geometry by its parameter values exactly.
bool sameGeometry(const std::vector<Entity>& a, const std::vector<Entity>& b)
{
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i].name != b[i].name || a[i].geometry.index() != b[i].geometry.index() ||
            keyPoints(a[i].geometry).size() != keyPoints(b[i].geometry).size()) {
            return false;
        }
        const auto pa = keyPoints(a[i].geometry);
        const auto pb = keyPoints(b[i].geometry);
        for (std::size_t k = 0; k < pa.size(); ++k) {
            if (pa[k].X() != pb[k].X() || pa[k].Y() != pb[k].Y()) {
                return false;
            }
        }
    }
    return true;
}

TEST(SketchSolve, WithoutConstraintsNothingMoves)
{
    std::vector<Entity> sketch = {line("Line1", 0, 0, 10, 0), {"Arc1", Arc{gp_Pnt2d(1, 2), 3, 33.3, 71.7}}};
    sketch[1].source = "Body1/Edge(Face1, Face2)";
    const std::vector<Entity> before = sketch;
    ASSERT_TRUE(solve(sketch, {}).ok());
    EXPECT_TRUE(sameGeometry(sketch, before));
}

TEST(SketchSolve, DraggingAnUnconstrainedLineEnd)
{
    std::vector<Entity> sketch = {line("Line1", 0, 0, 10, 0)};
    const Result<void> r = solve(sketch, {}, dragTo("Line1.end", 10, 5));
    ASSERT_TRUE(r.ok()) << r.error();
    EXPECT_TRUE(near2d(asLine(sketch[0]).end, 10, 5, 1e-7));
    EXPECT_EQ(asLine(sketch[0]).start.X(), 0.0);
    EXPECT_EQ(asLine(sketch[0]).start.Y(), 0.0);
}

TEST(SketchSolve, DragRefusals)
{
    std::vector<Entity> sketch = {line("Line1", 0, 0, 10, 0), line("Edge", 0, 5, 10, 5)};
    sketch[1].source = "Body1/Edge(Face1, Face2)";
    const std::vector<Constraint> fixStart = {constraint(ConstraintKind::Fix, {"Line1.start"}, 0, {0, 0}),
                                              constraint(ConstraintKind::Length, {"Line1"}, 10)};
    struct Case {
        const char* label;
        SolveOptions options;
        std::vector<Constraint> constraints;
        const char* error;
    };
    SolveOptions held = dragTo("Line1.end", 3, 3);
    held.hold = {"Line1"};
    const Case cases[] = {
        {"whole line", dragTo("Line1", 1, 1), {}, "Only points can be dragged."},
        {"axis", dragTo("XAxis", 1, 1), {}, "Only points can be dragged."},
        {"missing", dragTo("Line9.end", 1, 1), {}, "Only points can be dragged."},
        {"projected",
         dragTo("Edge.start", 1, 1),
         {},
         "Edge is projected: it follows what it was projected from."},
        {"held", held, {}, "The constraints don't allow that position."},
        {"out of reach", dragTo("Line1.end", 20, 0), fixStart, "The constraints don't allow that position."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        std::vector<Entity> copy = sketch;
        EXPECT_EQ(solve(copy, c.constraints, c.options).error(), c.error);
        EXPECT_TRUE(sameGeometry(copy, sketch));
    }
    // Within reach, the line turns about its fixed start.
    std::vector<Entity> copy = sketch;
    ASSERT_TRUE(solve(copy, fixStart, dragTo("Line1.end", 8, 6)).ok());
    EXPECT_TRUE(near2d(asLine(copy[0]).end, 8, 6, 1e-7));
    EXPECT_TRUE(near2d(asLine(copy[0]).start, 0, 0, 1e-7));
}

TEST(SketchSolve, ADistanceMovesOnlyWhatItBinds)
{
    std::vector<Entity> sketch = {{"P", Point{gp_Pnt2d(0, 0)}},
                                  {"Q", Point{gp_Pnt2d(10, 0)}},
                                  {"Free", Arc{gp_Pnt2d(5, 5), 2, 30, 60}}};
    const std::vector<Constraint> list = {constraint(ConstraintKind::Distance, {"P", "Q"}, 50)};
    ASSERT_TRUE(solve(sketch, list).ok());
    const gp_Pnt2d p = std::get<Point>(sketch[0].geometry).position;
    const gp_Pnt2d q = std::get<Point>(sketch[1].geometry).position;
    EXPECT_NEAR(p.Distance(q), 50.0, 1e-7);
    // Untouched entities keep their values exactly, angles included.
    const Arc& arc = std::get<Arc>(sketch[2].geometry);
    EXPECT_EQ(arc.startAngle, 30.0);
    EXPECT_EQ(arc.sweepAngle, 60.0);

    // Holding P: only Q moves.
    sketch[0].geometry = Point{gp_Pnt2d(0, 0)};
    sketch[1].geometry = Point{gp_Pnt2d(10, 0)};
    SolveOptions hold;
    hold.hold = {"P", "Nobody"};
    ASSERT_TRUE(solve(sketch, list, hold).ok());
    EXPECT_EQ(std::get<Point>(sketch[0].geometry).position.X(), 0.0);
    EXPECT_EQ(std::get<Point>(sketch[0].geometry).position.Y(), 0.0);
    EXPECT_TRUE(near2d(std::get<Point>(sketch[1].geometry).position, 50, 0, 1e-7));
}

TEST(SketchSolve, FailuresChangeNothing)
{
    const std::vector<Entity> sketch = {
        {"P", Point{gp_Pnt2d(0, 0)}}, {"Q", Point{gp_Pnt2d(10, 0)}}, {"Circle1", Circle{gp_Pnt2d(0, 0), 2}}};
    Constraint second = constraint(ConstraintKind::Distance, {"P", "Q"}, 30);
    second.id = "Distance2";
    struct Case {
        const char* label;
        std::vector<Constraint> constraints;
        const char* error;
    };
    const Case cases[] = {
        {"two distances",
         {constraint(ConstraintKind::Distance, {"P", "Q"}, 50), second},
         "The constraints conflict: they can't all hold at once."},
        {"missing entity",
         {constraint(ConstraintKind::Distance, {"P", "R"}, 5)},
         "Distance1: The sketch has no entity named 'R'."},
        {"invalid result",
         {constraint(ConstraintKind::Fix, {"Circle1"}, 0, {0, 0, 0})},
         "The constraints would make Circle1 invalid: A circle's radius must be greater than zero."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        std::vector<Entity> copy = sketch;
        EXPECT_EQ(solve(copy, c.constraints).error(), c.error);
        EXPECT_TRUE(sameGeometry(copy, sketch));
    }
}

TEST(SketchSolve, ABrokenEntityElsewhereDoesNotBlockTheSolve)
{
    // A point read from a damaged file, touched by no constraint, neither stops the solve nor is
    // reported: only entities that move are checked.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    std::vector<Entity> sketch = {line("Line1", 0, 0, 10, 0), {"Broken", Point{gp_Pnt2d(nan, 1)}}};
    ASSERT_TRUE(solve(sketch, {constraint(ConstraintKind::Length, {"Line1"}, 4)}).ok());
    EXPECT_NEAR(asLine(sketch[0]).start.Distance(asLine(sketch[0]).end), 4.0, 1e-7);
}

TEST(SketchSolve, RightTriangleFromThreeFourFive)
{
    std::vector<Entity> sketch = {line("A", 0, 0, 2.5, 0.4), line("B", 2.6, 0.2, 3.1, 3.7),
                                  line("C", 3, 3.9, 0.3, -0.2)};
    Constraint c1 = constraint(ConstraintKind::Coincident, {"A.end", "B.start"});
    Constraint c2 = constraint(ConstraintKind::Coincident, {"B.end", "C.start"});
    Constraint c3 = constraint(ConstraintKind::Coincident, {"C.end", "A.start"});
    c2.id = "Coincident2";
    c3.id = "Coincident3";
    Constraint lb = constraint(ConstraintKind::Length, {"B"}, 4);
    lb.id = "Length2";
    const std::vector<Constraint> list = {c1,
                                          c2,
                                          c3,
                                          constraint(ConstraintKind::Angle, {"A", "B"}, 90, {1}),
                                          constraint(ConstraintKind::Length, {"A"}, 3),
                                          lb};
    ASSERT_TRUE(solve(sketch, list).ok());
    const Line& c = asLine(sketch[2]);
    EXPECT_NEAR(c.start.Distance(c.end), 5.0, 1e-7);
    const Line& a = asLine(sketch[0]);
    const Line& b = asLine(sketch[1]);
    const gp_Vec2d da(a.start, a.end);
    const gp_Vec2d db(b.start, b.end);
    EXPECT_NEAR(da.Angle(db), kPi / 2, 1e-8);
}

TEST(SketchSolve, SharedNamesBindTheFirstEntity)
{
    // Only a loaded file can hold two entities of one name; the solver then binds the first, as
    // the sketch's own lookups do. Holding the name holds both.
    std::vector<Entity> sketch = {line("Twin", 0, 0, 10, 0), line("Twin", 0, 5, 10, 5)};
    const std::vector<Constraint> list = {constraint(ConstraintKind::Length, {"Twin"}, 4)};
    ASSERT_TRUE(solve(sketch, list).ok());
    EXPECT_NEAR(asLine(sketch[0]).start.Distance(asLine(sketch[0]).end), 4.0, 1e-7);
    EXPECT_EQ(asLine(sketch[1]).end.X(), 10.0);

    std::vector<Entity> twins = {line("Twin", 0, 0, 10, 0), line("Twin", 0, 5, 10, 5)};
    SolveOptions hold;
    hold.hold = {"Twin"};
    EXPECT_EQ(solve(twins, list, hold).error(), "The constraints conflict: they can't all hold at once.");
}

TEST(SketchSolve, ManyIndependentPiecesSolveTogether)
{
    // An imported drawing: 5,000 lines in chains of five, each chain joined end to end and its
    // first line made horizontal. Every chain is solved as its own small group.
    std::vector<Entity> sketch;
    std::vector<Constraint> list;
    for (int i = 0; i < 5000; ++i) {
        const double x = (i % 5) * 10.0 + (i / 5 % 40) * 60.0;
        const double y = (i / 200) * 30.0 + (i % 5) * 0.5;
        sketch.push_back(line("Line" + std::to_string(i), x, y, x + 9.5, y + 1.0));
        if (i % 5 != 0) {
            Constraint c = constraint(ConstraintKind::Coincident, {"Line" + std::to_string(i - 1) + ".end",
                                                                   "Line" + std::to_string(i) + ".start"});
            c.id = "Coincident" + std::to_string(i);
            list.push_back(c);
        } else {
            Constraint c = constraint(ConstraintKind::Horizontal, {"Line" + std::to_string(i)});
            c.id = "Horizontal" + std::to_string(i);
            list.push_back(c);
        }
    }
    ASSERT_TRUE(solve(sketch, list).ok());
    for (int i = 0; i < 5000; i += 5) {
        const Line& first = asLine(sketch[static_cast<std::size_t>(i)]);
        EXPECT_NEAR(first.start.Y(), first.end.Y(), 1e-6);
        const Line& next = asLine(sketch[static_cast<std::size_t>(i) + 1]);
        EXPECT_TRUE(near2d(first.end, next.start.X(), next.start.Y(), 1e-6));
    }
}

TEST(SketchSolve, TooEntangledSketchesAreRefusedNotAttempted)
{
    // 7,000 circles all equal to one: every pair of equations shares that circle, so one step
    // system would hold 49 million entries.
    std::vector<Entity> sketch;
    std::vector<Constraint> list;
    testing::hub(7000, sketch, list);
    const std::vector<Entity> before = sketch;
    EXPECT_EQ(solve(sketch, list).error(), kSketchTooLargeMessage);
    EXPECT_TRUE(sameGeometry(sketch, before));
}

}  // namespace
}  // namespace cad::sketch

namespace cad::sketch {
namespace {

/// An open chain of `count` lines joined end to start, every other one horizontal, its first
/// line fixed in place; starts slightly off so that a solve has to move it.
/// `count` lines joined end to start, every other one horizontal, the first start fixed; with
/// `piece` set, the join after every piece-th line is left out, so the chain falls apart into
/// independent pieces of that many lines.
std::pair<std::vector<Entity>, std::vector<Constraint>> wobblyChain(int count, int piece = 0)
{
    std::vector<Entity> entities;
    std::vector<Constraint> constraints;
    for (int i = 0; i < count; ++i) {
        const double x = i * 5.0 + 0.2 * std::sin(i * 1.7);
        const double y = (i % 2) * 3.0 + 0.2 * std::cos(i * 2.3);
        entities.push_back(line("L" + std::to_string(i), x, y, x + 5.1, 3.0 - y));
    }
    for (int i = 0; i + 1 < count; ++i) {
        if (piece > 0 && (i + 1) % piece == 0) {
            continue;
        }
        const std::string end = "L" + std::to_string(i) + ".end";
        const std::string start = "L" + std::to_string(i + 1) + ".start";
        constraints.push_back(constraint(ConstraintKind::Coincident, {end, start}));
    }
    for (int i = 0; i < count; i += 2) {
        const std::string name = "L" + std::to_string(i);
        constraints.push_back(constraint(ConstraintKind::Horizontal, {name}));
    }
    constraints.push_back(constraint(ConstraintKind::Fix, {"L0.start"}));
    return {entities, constraints};
}

bool bitwiseEqual(const std::vector<Entity>& a, const std::vector<Entity>& b)
{
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(),
                      [](const Entity& x, const Entity& y) { return exactlyEqual(x, y); });
}

// Kept work buffers must give exactly the numbers fresh ones give, whatever ran before: another
// structure, a larger one, the same one dragged elsewhere, a small group solved densely, many
// groups (whose steps the next sketch's one group then takes over).
TEST(SketchSolveBuffers, KeptBuffersGiveTheNumbersOfFreshOnes)
{
    const auto big = wobblyChain(90);     // one group too large for the dense factorisation
    const auto other = wobblyChain(120);  // a different structure in between
    const auto small = wobblyChain(6);
    const auto pieces = wobblyChain(100, 5);  // twenty small groups, each solved densely
    const auto mixed = wobblyChain(110, 70);  // one sparse group and one dense one
    struct Run {
        const char* name;
        const std::pair<std::vector<Entity>, std::vector<Constraint>>* sketch;
        std::optional<DragTarget> drag;
    };
    const Run runs[] = {
        {"big", &big, std::nullopt},
        {"big again", &big, std::nullopt},
        {"big dragged", &big, DragTarget{{"L89", "end"}, 470.0, 10.0}},
        {"big dragged elsewhere", &big, DragTarget{{"L89", "end"}, 440.0, -5.0}},
        {"other", &other, std::nullopt},
        {"small", &small, DragTarget{{"L5", "end"}, 40.0, 2.0}},
        {"big after the others", &big, DragTarget{{"L89", "end"}, 470.0, 10.0}},
        {"pieces", &pieces, std::nullopt},
        {"mixed after the pieces", &mixed, std::nullopt},
        {"small after the pieces", &small, std::nullopt},
        {"pieces again", &pieces, std::nullopt},
        {"big last", &big, std::nullopt},
    };
    for (const Run& run : runs) {
        SCOPED_TRACE(run.name);
        SolveOptions kept;
        kept.drag = run.drag;
        SolveOptions fresh = kept;
        fresh.reuseBuffers = false;
        std::vector<Entity> a = run.sketch->first;
        std::vector<Entity> b = run.sketch->first;
        ASSERT_TRUE(solve(a, run.sketch->second, kept).ok());
        ASSERT_TRUE(solve(b, run.sketch->second, fresh).ok());
        EXPECT_FALSE(bitwiseEqual(a, run.sketch->first));
        EXPECT_TRUE(bitwiseEqual(a, b));
    }
}

}  // namespace
}  // namespace cad::sketch
