// The numerical tools of the fits: even sampling, principal axes, the axis from normals, the
// circle fit and the solver.
#include <gtest/gtest.h>

#include <cmath>

#include "core/scan/fit_numerics.h"
#include "core/scan/primitive_fit.h"

namespace cad::scan {
namespace {

std::vector<std::size_t> range(std::size_t from, std::size_t to, std::size_t step)
{
    std::vector<std::size_t> out;
    for (std::size_t i = from; i < to; i += step) out.push_back(i);
    return out;
}

TEST(SampleIndices, SpreadEvenlyAndDeterministically)
{
    struct Case {
        std::size_t n;
        std::size_t cap;
        std::vector<std::size_t> expected;
    };
    for (const Case& c : {Case{10, 4000, range(0, 10, 1)}, Case{8000, 4000, range(0, 8000, 2)},
                          Case{5, 2, {0, 2}}, Case{0, 50000, {}}, Case{3, 0, {}}}) {
        EXPECT_EQ(sampleIndices(c.n, c.cap), c.expected) << c.n << " " << c.cap;
    }
    // A step that is not a whole number: indices from repeated addition, never n itself.
    const std::vector<std::size_t> odd = sampleIndices(10007, 4000);
    EXPECT_EQ(odd.size(), 4000u);
    EXPECT_LT(odd.back(), 10007u);
    EXPECT_TRUE(std::is_sorted(odd.begin(), odd.end()));
}

TEST(PrincipalAxes, ScatterIsSummedAndSortedAscending)
{
    // Points on the x axis and on the plane z = 1.
    const std::vector<Vec3> line{{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}};
    Vec3 centroid;
    Vec3 values;
    Eigen::Matrix3d axes = principalAxes(line, {0, 1, 2, 3}, centroid, &values);
    EXPECT_EQ(centroid, (Vec3{1.5, 0, 0}));
    EXPECT_NEAR(values[0], 0.0, 1e-12);
    EXPECT_NEAR(values[1], 0.0, 1e-12);
    EXPECT_NEAR(values[2], 5.0, 1e-12);  // the sum of squares 2.25 + 0.25 + 0.25 + 2.25
    EXPECT_NEAR(std::abs(axes(0, 2)), 1.0, 1e-12);

    const std::vector<Vec3> plane{{0, 0, 1}, {2, 0, 1}, {0, 1, 1}, {2, 1, 1}};
    axes = principalAxes(plane, {0, 1, 2, 3}, centroid, &values);
    EXPECT_NEAR(values[0], 0.0, 1e-12);
    EXPECT_NEAR(values[1], 1.0, 1e-12);
    EXPECT_NEAR(values[2], 4.0, 1e-12);
    EXPECT_NEAR(std::abs(axes(2, 0)), 1.0, 1e-12);
}

TEST(AxisFromNormals, CylinderNormalsGiveTheAxisAndFlatOnesNothing)
{
    const Vec3 axis = normalized({1.0, 2.0, 2.0});
    const Vec3 u = normalized({2.0, -1.0, 0.0});
    const Vec3 w{axis[1] * u[2] - axis[2] * u[1], axis[2] * u[0] - axis[0] * u[2],
                 axis[0] * u[1] - axis[1] * u[0]};
    std::vector<Vec3> around;
    std::vector<Vec3> flat;
    for (int k = 0; k < 40; ++k) {
        const double a = 0.05 * k;  // a quarter turn or so: a patch, not the whole cylinder
        around.push_back({std::cos(a) * u[0] + std::sin(a) * w[0], std::cos(a) * u[1] + std::sin(a) * w[1],
                          std::cos(a) * u[2] + std::sin(a) * w[2]});
        flat.push_back(normalized({0.001 * std::sin(k), 0.001 * std::cos(k), 1.0}));
    }
    const std::optional<Vec3> found = axisFromNormals(around);
    ASSERT_TRUE(found);
    EXPECT_NEAR(std::abs(found->at(0) * axis[0] + found->at(1) * axis[1] + found->at(2) * axis[2]), 1.0,
                1e-12);
    EXPECT_FALSE(axisFromNormals(flat));
    EXPECT_FALSE(axisFromNormals(std::vector<Vec3>(around.begin(), around.begin() + 6)));
}

TEST(FitCircle2d, ThreePointsGiveTheirCircleAndTwoNone)
{
    const double r = 2.5;
    std::vector<std::array<double, 2>> points;
    for (const double a : {0.3, 1.9, 4.0}) points.push_back({1.0 + r * std::cos(a), -3.0 + r * std::sin(a)});
    const std::optional<Circle2d> circle = fitCircle2d(points);
    ASSERT_TRUE(circle);
    EXPECT_NEAR(circle->cx, 1.0, 1e-12);
    EXPECT_NEAR(circle->cy, -3.0, 1e-12);
    EXPECT_NEAR(circle->r, r, 1e-12);
    points.pop_back();
    EXPECT_FALSE(fitCircle2d(points));
}

TEST(LevenbergMarquardt, ExactStartStaysAndAFarStartConverges)
{
    // Points at whole-number distance 5 from (1, 2, -1): the exact parameters leave no residual.
    std::vector<Vec3> points;
    for (const Vec3& d : {Vec3{5, 0, 0}, Vec3{0, -5, 0}, Vec3{0, 0, 5}, Vec3{3, 4, 0}, Vec3{0, -3, 4},
                          Vec3{-4, 0, 3}, Vec3{-3, 0, -4}, Vec3{4, 3, 0}}) {
        points.push_back({1.0 + d[0], 2.0 + d[1], -1.0 + d[2]});
    }
    std::vector<std::size_t> samples(points.size());
    for (std::size_t i = 0; i < samples.size(); ++i) samples[i] = i;
    const SphereResiduals residuals{&samples, &points};
    const auto m = static_cast<Eigen::Index>(samples.size());

    Eigen::VectorXd exact(4);
    exact << 1.0, 2.0, -1.0, 5.0;
    Eigen::VectorXd x = exact;
    ASSERT_EQ(residuals(x).squaredNorm(), 0.0);
    levenbergMarquardt(x, m, residuals, 30, false);
    // No step lowers the cost of the exact parameters, so none is taken.
    EXPECT_EQ(x, exact);

    x << 0.5, 2.5, -0.2, 4.0;
    levenbergMarquardt(x, m, residuals, 30, false);
    EXPECT_LT((x - exact).norm(), 1e-9);

    // No iterations: nothing moves.
    x << 0.5, 2.5, -0.2, 4.0;
    const Eigen::VectorXd before = x;
    levenbergMarquardt(x, m, residuals, 0, false);
    EXPECT_EQ(x, before);
}

}  // namespace
}  // namespace cad::scan
