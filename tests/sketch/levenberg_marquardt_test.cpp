// The numeric Jacobian and the Levenberg-Marquardt loop: convergence by the largest residual,
// failure on contradictions, and the same result whether groups and factorisations are split,
// dense or sparse.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "core/sketch/levenberg_marquardt.h"
#include "tests/sketch/solver_fixtures.h"

namespace cad::sketch {
namespace {

using testing::constraint;

Eigen::VectorXd startOf(const SolverSystem& system)
{
    return Eigen::Map<const Eigen::VectorXd>(system.start.data(), system.size());
}

/// The Jacobian by evaluating the whole residual vector twice per parameter.
Eigen::MatrixXd fullJacobian(const SolverSystem& system, const PinSet& pins, const Eigen::VectorXd& x)
{
    std::vector<double> work(x.data(), x.data() + x.size());
    std::vector<double> plus;
    std::vector<double> minus;
    residuals(system, pins, work, plus);
    Eigen::MatrixXd j(static_cast<Eigen::Index>(plus.size()), x.size());
    for (Eigen::Index i = 0; i < x.size(); ++i) {
        const double h = 1e-6 * std::max(std::abs(x[i]), 1.0);
        work[static_cast<std::size_t>(i)] = x[i] + h;
        residuals(system, pins, work, plus);
        work[static_cast<std::size_t>(i)] = x[i] - h;
        residuals(system, pins, work, minus);
        work[static_cast<std::size_t>(i)] = x[i];
        for (std::size_t k = 0; k < plus.size(); ++k) {
            j(static_cast<Eigen::Index>(k), i) = (plus[k] - minus[k]) / (2.0 * h);
        }
    }
    return j;
}

/// Three lines of a loose triangle, an arc and a circle, with relations and dimensions.
struct Triangle {
    std::vector<Entity> entities = {
        {"A", Line{gp_Pnt2d(0.1, -0.2), gp_Pnt2d(2.7, 0.3)}},
        {"B", Line{gp_Pnt2d(3.2, 0.1), gp_Pnt2d(2.9, 4.2)}},
        {"C", Line{gp_Pnt2d(3.1, 3.8), gp_Pnt2d(0.2, 0.3)}},
        {"Arc1", Arc{gp_Pnt2d(8, 1), 2, 10, 100}},
        {"Circle1", Circle{gp_Pnt2d(12, 4), 1.5}},
    };
    std::vector<Constraint> constraints = {
        constraint(ConstraintKind::Coincident, {"A.end", "B.start"}),
        constraint(ConstraintKind::Coincident, {"B.end", "C.start"}),
        constraint(ConstraintKind::Coincident, {"C.end", "A.start"}),
        constraint(ConstraintKind::Perpendicular, {"A", "B"}),
        constraint(ConstraintKind::Length, {"A"}, 3),
        constraint(ConstraintKind::Length, {"B"}, 4),
        constraint(ConstraintKind::Radius, {"Arc1"}, 2.5),
        constraint(ConstraintKind::Tangent, {"Arc1", "Circle1"}, 0, {1}),
        constraint(ConstraintKind::Equal, {"Arc1", "Circle1"}),
    };
};

TEST(NumericJacobian, EqualsTheFullEvaluationWithPinsAndDrag)
{
    const Triangle t;
    SolverSystem system(t.entities);
    ASSERT_TRUE(buildRows(system, t.constraints).ok());
    PinSet pins;
    pins.pinned = {3, 17};
    pins.dragging = true;
    pins.drag = {RefKind::Point, 3, 2};
    pins.targetX = 5;
    Eigen::VectorXd x = startOf(system);
    x[4] += 0.3;
    const Eigen::MatrixXd full = fullJacobian(system, pins, x);
    const Eigen::MatrixXd j = numericJacobian(system, pins, x, static_cast<int>(full.rows()));
    ASSERT_EQ(j.rows(), full.rows());
    ASSERT_EQ(j.cols(), full.cols());
    EXPECT_TRUE(j == full);
    // A pin's row has a single 1, in its parameter's column.
    const Eigen::Index pinRow = full.rows() - 4;
    EXPECT_NEAR(j(pinRow, 3), 1.0, 1e-9);
    EXPECT_NEAR(j.row(pinRow).cwiseAbs().sum(), 1.0, 1e-9);
}

TEST(LevenbergMarquardt, NothingToDoLeavesParametersAlone)
{
    const std::vector<Entity> sketch = {{"L", Line{gp_Pnt2d(0, 0), gp_Pnt2d(10, 0)}}};
    SolverSystem system(sketch);
    Eigen::VectorXd x = startOf(system);
    EXPECT_TRUE(levenbergMarquardt(system, PinSet{}, x));
    EXPECT_TRUE(x == startOf(system));
    // Holding already within the tolerance: no step at all.
    const std::vector<Constraint> list = {constraint(ConstraintKind::Length, {"L"}, 10 + 5e-9)};
    ASSERT_TRUE(buildRows(system, list).ok());
    EXPECT_TRUE(levenbergMarquardt(system, PinSet{}, x));
    EXPECT_TRUE(x == startOf(system));
}

TEST(LevenbergMarquardt, ToleranceComparesTheLargestResidual)
{
    // fix on the origin with stored data: residuals that no step can change.
    const std::vector<Entity> small = {{"L", Line{gp_Pnt2d(0, 0), gp_Pnt2d(0.5, 0)}}};
    const std::vector<Entity> large = {{"L", Line{gp_Pnt2d(0, 0), gp_Pnt2d(300, 400)}}};
    struct Case {
        const char* label;
        const std::vector<Entity>* entities;
        std::vector<double> offsets;  // one fix on the origin per entry
        bool converges;
    };
    const Case cases[] = {
        {"many residuals of 0.9 tol", &small, {0.9e-9, -0.9e-9, 0.9e-9, 0.9e-9}, true},
        {"one residual of 1.1 tol", &small, {0, 1.1e-9}, false},
        {"scale 500 widens the tolerance", &large, {4.9e-7}, true},
        {"but not beyond it", &large, {5.1e-7}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        std::vector<Constraint> list;
        for (const double d : c.offsets) {
            list.push_back(constraint(ConstraintKind::Fix, {"Origin"}, 0, {d, 0}));
        }
        SolverSystem system(*c.entities);
        ASSERT_TRUE(buildRows(system, list).ok());
        Eigen::VectorXd x = startOf(system);
        EXPECT_EQ(levenbergMarquardt(system, PinSet{}, x), c.converges);
        EXPECT_TRUE(x == startOf(system));
    }
}

TEST(LevenbergMarquardt, ContradictionsDoNotConverge)
{
    const std::vector<Entity> sketch = {{"L", Line{gp_Pnt2d(0, 0), gp_Pnt2d(12, 0)}}};
    const std::vector<Constraint> lengths = {constraint(ConstraintKind::Length, {"L"}, 10),
                                             constraint(ConstraintKind::Length, {"L"}, 20)};
    SolverSystem system(sketch);
    ASSERT_TRUE(buildRows(system, lengths).ok());
    Eigen::VectorXd x = startOf(system);
    EXPECT_FALSE(levenbergMarquardt(system, PinSet{}, x));
    std::vector<double> r;
    residuals(system, PinSet{}, std::span<const double>(x.data(), 4), r);
    EXPECT_NEAR(std::max(std::abs(r[0]), std::abs(r[1])), 5.0, 1e-6);

    // A fixed point dragged away.
    const std::vector<Constraint> fixed = {constraint(ConstraintKind::Fix, {"L.end"}, 0, {12, 0})};
    SolverSystem held(sketch);
    ASSERT_TRUE(buildRows(held, fixed).ok());
    PinSet drag;
    drag.dragging = true;
    drag.drag = {RefKind::Point, 0, 1};
    drag.targetX = 20;
    x = startOf(held);
    EXPECT_FALSE(levenbergMarquardt(held, drag, x));
}

TEST(LevenbergMarquardt, SplitDenseAndSparseStepsAgree)
{
    // Several independent triangles: solved as one dense system, as separate dense groups and as
    // separate sparse groups, the results agree within the solver's tolerance.
    std::vector<Entity> entities;
    std::vector<Constraint> constraints;
    for (int k = 0; k < 6; ++k) {
        Triangle t;
        const std::string s = std::to_string(k);
        for (Entity& e : t.entities) {
            e.name += s;
            std::visit(
                [k](auto& g) {
                    if constexpr (requires { g.start; }) {
                        g.start.SetX(g.start.X() + 20 * k);
                        g.end.SetX(g.end.X() + 20 * k);
                    } else if constexpr (requires { g.center; }) {
                        g.center.SetX(g.center.X() + 20 * k);
                    }
                },
                e.geometry);
            entities.push_back(e);
        }
        for (Constraint& c : t.constraints) {
            c.id += "_" + s;
            for (Reference& r : c.refs) {
                r.entity += s;
            }
            constraints.push_back(c);
        }
    }
    SolverSystem system(entities);
    ASSERT_TRUE(buildRows(system, constraints).ok());
    const LmOptions modes[] = {{StepFactor::Dense, false},
                               {StepFactor::Dense, true},
                               {StepFactor::Sparse, true},
                               {StepFactor::Sparse, false},
                               {StepFactor::Automatic, true}};
    std::vector<Eigen::VectorXd> results;
    for (const LmOptions& mode : modes) {
        Eigen::VectorXd x = startOf(system);
        ASSERT_TRUE(levenbergMarquardt(system, PinSet{}, x, mode));
        results.push_back(x);
    }
    const double tol = system.scale * 1e-9;
    for (std::size_t i = 1; i < results.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_LE((results[i] - results[0]).cwiseAbs().maxCoeff(), tol);
    }
    // The triangle closed with its right angle: the third side is 5 long.
    const auto hyp = [&](const Eigen::VectorXd& x) { return std::hypot(x[8] - x[10], x[9] - x[11]); };
    EXPECT_NEAR(hyp(results[0]), 5.0, 1e-7);
}

}  // namespace
}  // namespace cad::sketch
