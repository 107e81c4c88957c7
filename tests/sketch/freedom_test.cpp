// Rank and null space, the add-constraint check (conflict, redundancy, ids) and the freedom
// analysis with its fixed entities and edges.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

#include <BRepAdaptor_Curve.hxx>
#include <gp_Ax3.hxx>

#include <algorithm>
#include <cmath>
#include <string>

#include "core/sketch/entity_edges.h"
#include "core/sketch/freedom.h"
#include "core/sketch/rank.h"
#include "core/sketch/row_qr.h"
#include "core/sketch/solve.h"
#include "tests/sketch/solver_fixtures.h"

namespace cad::sketch {
namespace {

using testing::line;
using testing::refs;
using testing::staircase;

/// Makes and adds a constraint, failing the test when either step fails.
void add(std::vector<Entity>& entities, std::vector<Constraint>& constraints, ConstraintKind kind,
         std::initializer_list<std::string_view> texts, std::optional<double> value = std::nullopt)
{
    Result<Constraint> c = makeConstraint(kind, refs(texts), value, entities);
    ASSERT_TRUE(c.ok()) << c.error();
    const Result<void> r = checkAddConstraint(entities, constraints, *c);
    ASSERT_TRUE(r.ok()) << r.error();
}

/// The error of adding the constraint, with both lists checked unchanged.
std::string refusal(std::vector<Entity>& entities, std::vector<Constraint>& constraints, ConstraintKind kind,
                    std::initializer_list<std::string_view> texts, std::optional<double> value = std::nullopt)
{
    Result<Constraint> c = makeConstraint(kind, refs(texts), value, entities);
    EXPECT_TRUE(c.ok()) << c.error();
    const std::vector<Constraint> before = constraints;
    const std::size_t count = entities.size();
    const Result<void> r = checkAddConstraint(entities, constraints, *c);
    EXPECT_EQ(constraints, before);
    EXPECT_EQ(entities.size(), count);
    return r.error();
}

// Factorings reuse the column order of a sparsity pattern they saw lately. Patterns of the same
// size that differ in one entry, more of them than are kept, each factored twice: the rank and the
// pivot columns (which follow the order) are those of a factoring that orders afresh.
TEST(RowQr, KeptColumnOrdersAreThoseOfFreshFactorings)
{
    using Sparse = Eigen::SparseMatrix<double, Eigen::RowMajor>;
    const auto matrix = [](int variant) {
        std::uint32_t state = 12345u + static_cast<std::uint32_t>(variant / 2);
        const auto next = [&state] { return (state = state * 1664525u + 1013904223u) >> 16; };
        std::vector<Eigen::Triplet<double>> entries;
        // Three distinct columns a row, so every pattern holds 180 entries.
        for (int r = 0; r < 60; ++r) {
            int column = static_cast<int>(next() % 80u);
            for (int k = 0; k < 3; ++k) {
                entries.emplace_back(r, column, 1.0 + (next() % 1000u) / 250.0);
                column = (column + 1 + static_cast<int>(next() % 26u)) % 80;
            }
        }
        // Odd variants move one entry to another column.
        if (variant % 2 == 1) entries.back() = {59, (entries.back().col() + 1) % 80, entries.back().value()};
        Sparse j(60, 80);
        j.setFromTriplets(entries.begin(), entries.end());
        return j;
    };
    const auto factor = [](const Sparse& j) {
        RowQr qr(j, 1e-10);
        for (Eigen::Index k = 0; k < j.rows(); ++k) qr.addRow(j, k);
        return std::make_pair(qr.rank(), qr.pivotColumns());
    };
    for (int pass = 0; pass < 2; ++pass) {
        for (int variant = 0; variant < 12; ++variant) {
            SCOPED_TRACE(variant);
            const Sparse j = matrix(variant);
            setReuseColumnOrders(false);
            const auto fresh = factor(j);
            setReuseColumnOrders(true);
            EXPECT_EQ(factor(j), fresh);
        }
    }
    releaseColumnOrders();
}

TEST(RankAndNullSpace, DenseMatrices)
{
    Eigen::MatrixXd n;
    EXPECT_EQ(rankAndNullSpace(Eigen::MatrixXd(0, 3), &n), 0);
    EXPECT_TRUE(n.isApprox(Eigen::MatrixXd::Identity(3, 3)));
    Eigen::MatrixXd j(2, 3);
    j << 1, 0, 0, 2, 0, 1e-9;  // the second row is independent only below the threshold
    EXPECT_EQ(rankAndNullSpace(j, &n), 1);
    ASSERT_EQ(n.cols(), 2);
    EXPECT_LT((j * n).norm(), 1e-8);  // only the dropped singular value remains
    Eigen::MatrixXd k(2, 20);
    k.setRandom();
    EXPECT_EQ(rankAndNullSpace(k, &n), 2);
    EXPECT_LT((k * n).norm(), 1e-10);
    EXPECT_EQ(n.cols(), 18);
}

TEST(AddConstraint, RefusesConflictsAndRedundancy)
{
    std::vector<Entity> sketch = {
        line("Line1", 0, 0, 10, 0.5), line("Line2", 10, 0.5, 12, 7), {"Point1", Point{gp_Pnt2d(3, 3)}}};
    std::vector<Constraint> list;
    add(sketch, list, ConstraintKind::Horizontal, {"Line1"});
    EXPECT_EQ(refusal(sketch, list, ConstraintKind::Horizontal, {"Line1"}),
              "That horizontal is redundant: the sketch's other constraints already determine it.");
    EXPECT_EQ(refusal(sketch, list, ConstraintKind::Horizontal, {"Line1.end", "Line1.start"}),
              "That horizontal is redundant: the sketch's other constraints already determine it.");
    add(sketch, list, ConstraintKind::Length, {"Line1"}, 10);
    EXPECT_EQ(refusal(sketch, list, ConstraintKind::Length, {"Line1"}, 20),
              "That length conflicts with the sketch's other constraints.");
    add(sketch, list, ConstraintKind::Coincident, {"Line1.end", "Line2.start"});
    EXPECT_EQ(refusal(sketch, list, ConstraintKind::Coincident, {"Line2.start", "Line1.end"}),
              "That coincident is redundant: the sketch's other constraints already determine it.");
    EXPECT_EQ(refusal(sketch, list, ConstraintKind::Fix, {"Origin"}),
              "That fix is redundant: the sketch's other constraints already determine it.");
    // Held in a line that is already horizontal, the point's horizontal is implied.
    add(sketch, list, ConstraintKind::Coincident, {"Point1", "Line1"});
    EXPECT_EQ(refusal(sketch, list, ConstraintKind::Horizontal, {"Point1", "Line1.start"}),
              "That horizontal is redundant: the sketch's other constraints already determine it.");
}

TEST(AddConstraint, IdsAndTheSolvedEntities)
{
    std::vector<Entity> sketch = {
        {"P", Point{gp_Pnt2d(0, 0)}}, {"Q", Point{gp_Pnt2d(10, 0)}}, {"R", Point{gp_Pnt2d(0, 10)}}};
    std::vector<Constraint> list;
    Constraint first = *makeConstraint(ConstraintKind::Distance, refs({"P", "Q"}), 20.0, sketch);
    ASSERT_TRUE(checkAddConstraint(sketch, list, first).ok());
    EXPECT_EQ(list.back().id, "Distance1");
    EXPECT_NEAR(
        std::get<Point>(sketch[0].geometry).position.Distance(std::get<Point>(sketch[1].geometry).position),
        20, 1e-7);
    Constraint named = *makeConstraint(ConstraintKind::Distance, refs({"P", "R"}), std::nullopt, sketch);
    named.id = "Distance3";
    ASSERT_TRUE(checkAddConstraint(sketch, list, named).ok());
    EXPECT_EQ(list.back().id, "Distance3");
    ASSERT_TRUE(
        checkAddConstraint(sketch, list,
                           *makeConstraint(ConstraintKind::Distance, refs({"Q", "R"}), std::nullopt, sketch))
            .ok());
    EXPECT_EQ(list.back().id, "Distance2");
    ASSERT_EQ(list.size(), 3u);
}

TEST(AddConstraint, RightTriangleThreeFourFive)
{
    std::vector<Entity> sketch = {line("A", 0, 0, 2.6, 0.4), line("B", 2.7, 0.3, 3.1, 3.6),
                                  line("C", 3, 3.9, 0.2, -0.1)};
    std::vector<Constraint> list;
    add(sketch, list, ConstraintKind::Coincident, {"A.end", "B.start"});
    add(sketch, list, ConstraintKind::Coincident, {"B.end", "C.start"});
    add(sketch, list, ConstraintKind::Coincident, {"C.end", "A.start"});
    add(sketch, list, ConstraintKind::Perpendicular, {"A", "B"});
    add(sketch, list, ConstraintKind::Length, {"A"}, 3);
    add(sketch, list, ConstraintKind::Length, {"B"}, 4);
    const Line& c = std::get<Line>(sketch[2].geometry);
    EXPECT_NEAR(c.start.Distance(c.end), 5.0, 1e-7);
    EXPECT_EQ(refusal(sketch, list, ConstraintKind::Length, {"C"}, 5),
              "That length is redundant: the sketch's other constraints already determine it.");
    EXPECT_EQ(refusal(sketch, list, ConstraintKind::Length, {"C"}, 6),
              "That length conflicts with the sketch's other constraints.");
    EXPECT_EQ(list.size(), 6u);
}

// From an exactly vertical start, the least-norm step of a horizontal moves both ends to their
// mean height and folds the line into a point; the retry from a turned start finds the solution
// that exists. Constraints that can only hold on a folded line are still conflicts.
TEST(AddConstraint, AFoldedEntityIsRetriedBeforeItCountsAsAConflict)
{
    struct Case {
        const char* label;
        std::vector<Entity> sketch;
        std::vector<std::pair<ConstraintKind, std::vector<std::string_view>>> before;
        ConstraintKind kind;
        std::vector<std::string_view> refs;
        const char* refusal;  // empty: accepted
    };
    const Case cases[] = {
        {"horizontal on a vertical line",
         {line("Line1", 5, 5, 5, 8)},
         {},
         ConstraintKind::Horizontal,
         {"Line1"},
         ""},
        {"vertical on a horizontal line",
         {line("Line1", -2, 4, 7, 4)},
         {},
         ConstraintKind::Vertical,
         {"Line1"},
         ""},
        {"horizontal on a vertical line whose end is fixed",
         {line("Line1", 5, 5, 5, 8)},
         {{ConstraintKind::Fix, {"Line1.start"}}},
         ConstraintKind::Horizontal,
         {"Line1"},
         ""},
        {"horizontal on one side of a closed quadrilateral",
         {line("A", 0, 0, 10, 0), line("B", 10, 0, 10, 5), line("C", 10, 5, 0, 5), line("D", 0, 5, 0, 0)},
         {{ConstraintKind::Coincident, {"A.end", "B.start"}},
          {ConstraintKind::Coincident, {"B.end", "C.start"}},
          {ConstraintKind::Coincident, {"C.end", "D.start"}},
          {ConstraintKind::Coincident, {"D.end", "A.start"}}},
         ConstraintKind::Horizontal,
         {"B"},
         ""},
        {"horizontal on a line held vertical",
         {line("Line1", 5, 5, 5, 8)},
         {{ConstraintKind::Vertical, {"Line1"}}},
         ConstraintKind::Horizontal,
         {"Line1"},
         "That horizontal conflicts with the sketch's other constraints."},
        {"horizontal between the ends of a line held vertical",
         {line("Line1", 5, 5, 5, 8)},
         {{ConstraintKind::Vertical, {"Line1"}}},
         ConstraintKind::Horizontal,
         {"Line1.start", "Line1.end"},
         "That horizontal conflicts with the sketch's other constraints."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        std::vector<Entity> sketch = c.sketch;
        std::vector<Constraint> list;
        for (const auto& [kind, texts] : c.before) {
            Result<Constraint> made = makeConstraint(kind, testing::refsOf(texts), std::nullopt, sketch);
            ASSERT_TRUE(made.ok()) << made.error();
            ASSERT_TRUE(checkAddConstraint(sketch, list, *made).ok());
        }
        const std::vector<Entity> start = sketch;
        const std::vector<Constraint> startList = list;
        Result<Constraint> made = makeConstraint(c.kind, testing::refsOf(c.refs), std::nullopt, sketch);
        ASSERT_TRUE(made.ok()) << made.error();
        const Result<void> added = checkAddConstraint(sketch, list, *made);
        if (*c.refusal != '\0') {
            ASSERT_FALSE(added.ok());
            EXPECT_EQ(added.error(), c.refusal);
            EXPECT_EQ(list, startList);
            for (std::size_t e = 0; e < sketch.size(); ++e) {
                EXPECT_TRUE(std::get<Line>(sketch[e].geometry)
                                .start.IsEqual(std::get<Line>(start[e].geometry).start, 0.0));
                EXPECT_TRUE(std::get<Line>(sketch[e].geometry)
                                .end.IsEqual(std::get<Line>(start[e].geometry).end, 0.0));
            }
            continue;
        }
        ASSERT_TRUE(added.ok()) << added.error();
        EXPECT_EQ(list.size(), startList.size() + 1);
        // Every line is valid, every constraint holds, and the constrained line is not folded.
        EXPECT_TRUE(solve(sketch, list).ok());
        for (const Entity& entity : sketch) {
            EXPECT_TRUE(checkEntity(entity.geometry).ok()) << entity.name;
        }
        const std::string target(c.refs.front());
        const auto it =
            std::find_if(sketch.begin(), sketch.end(), [&](const Entity& e) { return e.name == target; });
        ASSERT_NE(it, sketch.end());
        const Line& constrained = std::get<Line>(it->geometry);
        const gp_Vec2d along(constrained.start, constrained.end);
        EXPECT_GT(along.Magnitude(), 1.0);
        EXPECT_NEAR(c.kind == ConstraintKind::Horizontal ? along.Y() : along.X(), 0.0, 1e-7);
    }
}

TEST(AddConstraint, RedundancyInALargeGroup)
{
    std::vector<Entity> sketch;
    std::vector<Constraint> list;
    staircase(20, sketch, list);
    ASSERT_TRUE(solve(sketch, list).ok());
    // Two horizontal sides are parallel already; the free closing side is not yet vertical.
    EXPECT_EQ(refusal(sketch, list, ConstraintKind::Parallel, {"L0", "L6"}),
              "That parallel is redundant: the sketch's other constraints already determine it.");
    add(sketch, list, ConstraintKind::Vertical, {"L41"});
    add(sketch, list, ConstraintKind::Length, {"L3"}, 12);
    EXPECT_EQ(refusal(sketch, list, ConstraintKind::Length, {"L3"}, 14),
              "That length conflicts with the sketch's other constraints.");
}

TEST(GroupedRank, DenseAndSparseAgree)
{
    // Loops with redundant extras: the dense SVD and the sparse QR find the same rank and the same
    // fixed entities and edges.
    struct Case {
        const char* label;
        int steps;
        std::vector<std::pair<ConstraintKind, std::vector<std::string>>> extra;
    };
    const Case cases[] = {
        {"plain", 4, {}},
        {"parallel and equal",
         6,
         {{ConstraintKind::Parallel, {"L0", "L4"}}, {ConstraintKind::Equal, {"L1", "L3"}}}},
        {"fixed corner",
         8,
         {{ConstraintKind::Fix, {"L2.start"}}, {ConstraintKind::Horizontal, {"L2.start", "L3.end"}}}},
        {"fixed side",
         3,
         {{ConstraintKind::Fix, {"L0"}}, {ConstraintKind::Length, {"L1"}}, {ConstraintKind::Length, {"L3"}}}},
        {"more rows than parameters", 8, {}},
        {"curves and a polygon",
         6,
         {{ConstraintKind::Coincident, {"Hex.corner0", "L0.start"}},
          {ConstraintKind::Tangent, {"L2", "Circle"}},
          {ConstraintKind::Concentric, {"Circle", "Arc"}},
          {ConstraintKind::Equal, {"L1", "L3"}},
          {ConstraintKind::Radius, {"Arc"}},
          {ConstraintKind::Coincident, {"Arc.start", "L4"}},
          {ConstraintKind::Fix, {"Hex.center"}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        std::vector<Entity> sketch;
        std::vector<Constraint> list;
        staircase(c.steps, sketch, list);
        sketch.push_back({"Hex", Polygon{gp_Pnt2d(-5, -5), 5, 6, 0}});
        sketch.push_back({"Circle", Circle{gp_Pnt2d(15, 25), 4}});
        sketch.push_back({"Arc", Arc{gp_Pnt2d(15, 25), 3, 10, 200}});
        if (c.extra.empty() && c.steps == 8) {
            for (int i = 0; i < 18; ++i) {
                Constraint fix = *makeConstraint(ConstraintKind::Fix, refs({"L" + std::to_string(i)}),
                                                 std::nullopt, sketch);
                fix.id = "Fix" + std::to_string(i);
                list.push_back(fix);
            }
        }
        for (const auto& [kind, texts] : c.extra) {
            std::vector<Reference> rs;
            for (const std::string& t : texts) {
                rs.push_back(*splitReference(t));
            }
            Constraint e = *makeConstraint(kind, rs, std::nullopt, sketch);
            e.id = "X" + std::to_string(list.size());
            list.push_back(e);
        }
        sketch.push_back({"Rect", Rectangle{0, -20, 5, 3}});
        Constraint fixCorner =
            *makeConstraint(ConstraintKind::Fix, refs({"Rect.bottom_left"}), std::nullopt, sketch);
        fixCorner.id = "F";
        list.push_back(fixCorner);
        SolverSystem system(sketch);
        ASSERT_TRUE(buildRows(system, list).ok());
        const GroupedRank dense = groupedRank(system, PinSet{}, true, nullptr, RankMethod::Dense);
        const GroupedRank sparse = groupedRank(system, PinSet{}, true, nullptr, RankMethod::Sparse);
        EXPECT_EQ(dense.rank, sparse.rank);
        const Freedom a = analyseFreedom(sketch, list, RankMethod::Dense);
        const Freedom b = analyseFreedom(sketch, list, RankMethod::Sparse);
        EXPECT_EQ(a.free, b.free);
        EXPECT_EQ(a.fixedEntities, b.fixedEntities);
        EXPECT_EQ(a.fixedEdges, b.fixedEdges);
        Eigen::MatrixXd n;
        const std::int32_t rank = jacobianRank(sketch, list, &n);
        EXPECT_EQ(rank, dense.rank);
        EXPECT_EQ(n.rows(), system.size());
        EXPECT_EQ(n.cols(), system.size() - rank);
        if (n.size() > 0) {
            EXPECT_TRUE((n.transpose() * n).isIdentity(1e-9));
        }
    }
}

TEST(Freedom, FreeFixedAndPartlyFixed)
{
    std::vector<Entity> sketch = {line("Line1", 0, 0, 10, 0)};
    std::vector<Constraint> list;
    Freedom f = analyseFreedom(sketch, list);
    EXPECT_EQ(f.free, 4);
    EXPECT_TRUE(f.fixedEntities.empty());

    add(sketch, list, ConstraintKind::Fix, {"Line1"});
    f = analyseFreedom(sketch, list);
    EXPECT_EQ(f.free, 0);
    EXPECT_EQ(f.fixedEntities, (std::set<std::string>{"Line1"}));

    // A rectangle with its bottom-left corner fixed and its width dimensioned: only the height is
    // free, so the bottom edge stays while the others move.
    std::vector<Entity> rect = {{"Rectangle1", Rectangle{1, 2, 4, 3}}};
    std::vector<Constraint> rl;
    add(rect, rl, ConstraintKind::Fix, {"Rectangle1.bottom_left"});
    add(rect, rl, ConstraintKind::HorizontalDistance, {"Rectangle1.bottom_left", "Rectangle1.bottom_right"});
    f = analyseFreedom(rect, rl);
    EXPECT_EQ(f.free, 1);
    EXPECT_TRUE(f.fixedEntities.empty());
    EXPECT_EQ(f.fixedEdges, (std::set<std::string>{"Rectangle1.bottom"}));

    // Projected entities never move; a constraint on a missing entity gives the empty record.
    std::vector<Entity> projected = {line("Edge", 0, 0, 5, 5), line("Line2", 1, 1, 2, 2)};
    projected[0].source = "Body1/Edge(Face1, Face2)";
    f = analyseFreedom(projected, {});
    EXPECT_EQ(f.free, 4);
    EXPECT_EQ(f.fixedEntities, (std::set<std::string>{"Edge"}));
    Constraint missing;
    missing.kind = ConstraintKind::Length;
    missing.refs = refs({"Line9"});
    missing.value = 3;
    f = analyseFreedom(projected, {missing});
    EXPECT_EQ(f.free, 0);
    EXPECT_TRUE(f.fixedEntities.empty());
    EXPECT_TRUE(f.fixedEdges.empty());
}

TEST(Freedom, EdgesOfPolygonsAndSlots)
{
    // A hexagon whose centre and one corner are fixed cannot move at all; a slot with both centres
    // fixed can still change its width, which moves every one of its edges.
    std::vector<Entity> sketch = {{"Poly1", Polygon{gp_Pnt2d(0, 0), 5, 6, 0}},
                                  {"Slot1", Slot{gp_Pnt2d(20, 0), gp_Pnt2d(30, 0), 4}}};
    std::vector<Constraint> list;
    add(sketch, list, ConstraintKind::Fix, {"Poly1.center"});
    add(sketch, list, ConstraintKind::Fix, {"Poly1.corner0"});
    add(sketch, list, ConstraintKind::Fix, {"Slot1.start"});
    add(sketch, list, ConstraintKind::Fix, {"Slot1.end"});
    const Freedom f = analyseFreedom(sketch, list);
    EXPECT_EQ(f.fixedEntities, (std::set<std::string>{"Poly1"}));
    EXPECT_TRUE(f.fixedEdges.empty());
}

TEST(EdgeSamples, MatchTheKernelCurves)
{
    const std::vector<Entity> entities = {{"R", Rectangle{1, 2, 4, 3}},
                                          {"P", Polygon{gp_Pnt2d(1, 1), 3, 5, 17}},
                                          {"S", Slot{gp_Pnt2d(1, 1), gp_Pnt2d(4, 5), 2}},
                                          {"A", Arc{gp_Pnt2d(0, 0), 2, 30, -100}}};
    for (const Entity& entity : entities) {
        SCOPED_TRACE(entity.name);
        const std::vector<EdgeSamples> samples = edgeSamples(entity);
        const std::vector<EntityEdge> edges = entityEdges(gp_Ax3(), {entity}, true);
        ASSERT_EQ(samples.size(), edges.size());
        for (std::size_t k = 0; k < edges.size(); ++k) {
            EXPECT_EQ(samples[k].name, edges[k].name);
            const BRepAdaptor_Curve curve(edges[k].edge);
            for (int i = 0; i < 5; ++i) {
                const double t =
                    curve.FirstParameter() + i * (curve.LastParameter() - curve.FirstParameter()) / 4.0;
                const gp_Pnt p = curve.Value(t);
                EXPECT_LT(samples[k].points[static_cast<std::size_t>(i)].Distance(gp_Pnt2d(p.X(), p.Y())),
                          1e-9)
                    << k << " " << i;
            }
        }
    }
    EXPECT_TRUE(edgeSamples({"Bad", Rectangle{0, 0, 0, 1}}).empty());
    EXPECT_TRUE(edgeSamples({"Pt", Point{gp_Pnt2d(1, 1)}}).empty());
}

TEST(Freedom, GroupsTooEntangledForTheNullSpaceAreExaminedAgainstTheRows)
{
    // Circles equal to a fixed Hub, and a rectangle hanging from the hub's centre with its width
    // dimensioned: the hub is fixed, the circles are not (their centres are free), and the
    // rectangle's bottom edge stays while its height is free. With 5,000 circles the null space
    // is too large to form; the answers must be those of the same sketch with 10 circles.
    const auto build = [](int count, std::vector<Entity>& sketch, std::vector<Constraint>& list) {
        testing::hub(count, sketch, list);
        sketch.push_back({"Rect", Rectangle{0, 0, 5, 3}});
        const auto constrain = [&](ConstraintKind kind, std::initializer_list<std::string_view> texts) {
            list.push_back(*makeConstraint(kind, refs(texts), std::nullopt, sketch));
        };
        constrain(ConstraintKind::Fix, {"Hub"});
        constrain(ConstraintKind::Coincident, {"Rect.bottom_left", "Hub.center"});
        constrain(ConstraintKind::HorizontalDistance, {"Rect.bottom_left", "Rect.bottom_right"});
    };
    std::vector<Entity> small;
    std::vector<Constraint> smallList;
    build(10, small, smallList);
    std::vector<Entity> large;
    std::vector<Constraint> largeList;
    build(5000, large, largeList);

    SolverSystem system(large);
    ASSERT_TRUE(buildRows(system, largeList).ok());
    const GroupedRank grouped = groupedRank(system, PinSet{}, true);
    ASSERT_TRUE(std::any_of(grouped.groups.begin(), grouped.groups.end(),
                            [](const GroupNullSpace& group) { return !group.hasNullSpace(); }));

    const Freedom few = analyseFreedom(small, smallList);
    EXPECT_EQ(few.fixedEntities, (std::set<std::string>{"Hub"}));
    EXPECT_EQ(few.fixedEdges, (std::set<std::string>{"Rect.bottom"}));
    const Freedom many = analyseFreedom(large, largeList);
    EXPECT_TRUE(many.complete);
    EXPECT_EQ(many.free, 3 * 5001 + 4 - (5000 + 3 + 2 + 1));
    EXPECT_EQ(many.fixedEntities, few.fixedEntities);
    EXPECT_EQ(many.fixedEdges, few.fixedEdges);

    // Past its work limit the analysis says it was cut short; the count of freedoms stands.
    const Freedom cut = analyseFreedom(large, largeList, RankMethod::Automatic, 1);
    EXPECT_FALSE(cut.complete);
    EXPECT_EQ(cut.free, many.free);
    EXPECT_TRUE(std::includes(many.fixedEntities.begin(), many.fixedEntities.end(), cut.fixedEntities.begin(),
                              cut.fixedEntities.end()));
}

}  // namespace
}  // namespace cad::sketch
