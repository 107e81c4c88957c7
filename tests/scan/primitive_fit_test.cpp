// Fitting planes, cylinders, cones and spheres: known surfaces with Gaussian noise against the
// truth and against python3-scipy's least_squares on the same sampled points; the messages for
// degenerate input; the kind names; the points of a triangle list; the ray pick.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>

#include "core/scan/adjacency.h"
#include "core/scan/fit_numerics.h"
#include "core/scan/primitive_fit.h"
#include "core/scan/vec3.h"
#include "tests/scan/fit_fixtures.h"
#include "tests/scan/scan_test_support.h"
#include "tests/support/test_pictures.h"

namespace cad::scan {
namespace {

const double kPi = std::acos(-1.0);
constexpr double kSigma = 0.01;

// The angle between two lines (either direction), degrees.
double lineAngle(const Vec3& a, const Vec3& b)
{
    return std::acos(std::min(1.0, std::abs(dot(normalized(a), normalized(b))))) * 180.0 / kPi;
}

// The distance of `p` from the line through `q` along `axis`.
double fromLine(const Vec3& p, const Vec3& q, const Vec3& axis)
{
    const Vec3 a = normalized(axis);
    const Vec3 d = minus(p, q);
    return length(minus(d, scaled(a, dot(d, a))));
}

// Two unit vectors perpendicular to unit `a` and to each other.
void across(const Vec3& a, Vec3& u, Vec3& w)
{
    u = normalized(cross(a, std::abs(a[0]) < 0.9 ? Vec3{1, 0, 0} : Vec3{0, 1, 0}));
    w = cross(a, u);
}

// A known primitive: its noisy points, and the same primitive as a fit to compare with.
struct Known {
    const char* name;
    Fit truth;
    test::NoisyPoints sample;
};

Known plane()
{
    Fit truth;
    truth.origin = {1, 2, 3};
    truth.axis = normalized({0.2, -0.3, 1.0});
    Vec3 u;
    Vec3 w;
    across(truth.axis, u, w);
    return {"plane", truth, test::noisySurface(6000, kSigma, 11, [&](double s, double t, Vec3& p, Vec3& n) {
                p = plus(truth.origin, plus(scaled(u, 40.0 * s - 20.0), scaled(w, 30.0 * t - 15.0)));
                n = truth.axis;
            })};
}

Known cylinder()
{
    Fit truth;
    truth.kind = static_cast<std::int32_t>(FitKind::Cylinder);
    truth.origin = {5, -3, 2};
    truth.axis = normalized({1, 1, 3});
    truth.radius = 12.7;
    Vec3 u;
    Vec3 w;
    across(truth.axis, u, w);
    // Three quarters of the way round, 30 mm long.
    return {"cylinder", truth,
            test::noisySurface(6000, kSigma, 12, [&](double s, double t, Vec3& p, Vec3& n) {
                const double a = 1.5 * kPi * s;
                n = plus(scaled(u, std::cos(a)), scaled(w, std::sin(a)));
                p = plus(truth.origin, plus(scaled(n, truth.radius), scaled(truth.axis, 30.0 * t)));
            })};
}

// A cone of half angle `degrees`, 5 to 25 mm along its axis from the apex.
Known cone(double degrees, std::size_t count = 6000)
{
    Fit truth;
    truth.kind = static_cast<std::int32_t>(FitKind::Cone);
    truth.origin = {2, 1, -4};
    truth.axis = normalized({0, 1, 1});
    truth.angle = degrees * kPi / 180.0;
    Vec3 u;
    Vec3 w;
    across(truth.axis, u, w);
    return {"cone", truth, test::noisySurface(count, kSigma, 13, [&](double s, double t, Vec3& p, Vec3& n) {
                const double a = 1.6 * kPi * s;
                const Vec3 radial = plus(scaled(u, std::cos(a)), scaled(w, std::sin(a)));
                const double h = 5.0 + 20.0 * t;
                p = plus(truth.origin,
                         plus(scaled(truth.axis, h), scaled(radial, h * std::tan(truth.angle))));
                n = minus(scaled(radial, std::cos(truth.angle)), scaled(truth.axis, std::sin(truth.angle)));
            })};
}

Known sphere()
{
    Fit truth;
    truth.kind = static_cast<std::int32_t>(FitKind::Sphere);
    truth.origin = {-3, 4, 10};
    truth.radius = 20.0;
    // A cap reaching 70 degrees from its pole.
    return {"sphere", truth, test::noisySurface(6000, kSigma, 14, [&](double s, double t, Vec3& p, Vec3& n) {
                const double polar = 70.0 * kPi / 180.0 * std::sqrt(s);
                const double a = 2.0 * kPi * t;
                n = {std::sin(polar) * std::cos(a), std::sin(polar) * std::sin(a), std::cos(polar)};
                p = plus(truth.origin, scaled(n, truth.radius));
            })};
}

Result<Fit> fitKnown(const Known& known)
{
    switch (static_cast<FitKind>(known.truth.kind)) {
        case FitKind::Plane:
            return fitPlane(known.sample.points);
        case FitKind::Cylinder:
            return fitCylinder(known.sample.points, known.sample.normals);
        case FitKind::Cone:
            return fitCone(known.sample.points, known.sample.normals);
        default:
            return fitSphere(known.sample.points);
    }
}

// How far apart two fits of one kind are: the largest length difference (mm) and the largest
// angle difference (degrees) between their parameters.
std::pair<double, double> apart(const Fit& a, const Fit& b)
{
    switch (static_cast<FitKind>(a.kind)) {
        case FitKind::Plane:
            return {std::abs(dot(minus(b.origin, a.origin), normalized(a.axis))), lineAngle(a.axis, b.axis)};
        case FitKind::Cylinder:
            return {std::max({std::abs(a.radius - b.radius), fromLine(b.origin, a.origin, a.axis),
                              fromLine(a.origin, b.origin, b.axis)}),
                    lineAngle(a.axis, b.axis)};
        case FitKind::Cone:
            return {length(minus(a.origin, b.origin)),
                    std::max(lineAngle(a.axis, b.axis), std::abs(a.angle - b.angle) * 180.0 / kPi)};
        default:
            return {std::max(length(minus(a.origin, b.origin)), std::abs(a.radius - b.radius)), 0.0};
    }
}

// The primitive python3-scipy's least_squares finds for `points`, started at `start`.
Fit scipyFit(const test::ScratchFolder& folder, const std::vector<Vec3>& points, const Fit& start)
{
    const std::string file = (folder.path() / "points.txt").string();
    std::ofstream(file) << test::pointLines(points);
    std::ostringstream x0;
    x0.precision(17);
    const std::array<double, 3>& o = start.origin;
    const std::array<double, 3>& a = start.axis;
    x0 << o[0] << ',' << o[1] << ',' << o[2] << ',' << a[0] << ',' << a[1] << ',' << a[2] << ','
       << start.radius << ',' << start.angle;
    const test::ToolRun run =
        test::runPython(folder.path(), R"(
import sys
import numpy as np
from scipy.optimize import least_squares
kind = sys.argv[1]
pts = np.loadtxt(sys.argv[2])
x0 = np.array([float(v) for v in sys.argv[3].split(',')])
def unit(a):
    return a / np.linalg.norm(a)
def axial(x):
    d = pts - x[0:3]
    a = unit(x[3:6])
    h = d @ a
    return h, np.linalg.norm(d - np.outer(h, a), axis=1)
def residuals(x):
    if kind == 'plane':
        return (pts - x[0:3]) @ unit(x[3:6])
    if kind == 'cylinder':
        return axial(x)[1] - x[6]
    if kind == 'cone':
        h, rho = axial(x)
        return rho * np.cos(x[7]) - h * np.sin(x[7])
    return np.linalg.norm(pts - x[0:3], axis=1) - x[6]
fit = least_squares(residuals, x0, method='trf', xtol=1e-15, ftol=1e-15, gtol=1e-15, max_nfev=20000)
print('FIT ' + ' '.join(repr(float(v)) for v in fit.x))
)",
                        {std::string(fitKindName(static_cast<FitKind>(start.kind))), file, x0.str()});
    const std::size_t at = run.output.find("FIT ");
    EXPECT_NE(at, std::string::npos) << run.output << " (python3-scipy is installed by scripts/setup.sh)";
    Fit out = start;
    if (at == std::string::npos) return out;
    std::istringstream values(run.output.substr(at + 4));
    std::array<double, 8> x{};
    for (double& v : x) values >> v;
    out.origin = {x[0], x[1], x[2]};
    out.axis = normalized({x[3], x[4], x[5]});
    out.radius = std::abs(x[6]);
    out.angle = std::abs(x[7]);
    return out;
}

TEST(PrimitiveFits, NoisySurfacesAgreeWithTheTruthAndWithScipy)
{
    const test::ScratchFolder folder;
    for (const Known& known : {plane(), cylinder(), cone(30.0), sphere()}) {
        SCOPED_TRACE(known.name);
        const Result<Fit> fit = fitKnown(known);
        ASSERT_TRUE(fit.ok()) << fit.error();
        EXPECT_EQ(fit->kind, known.truth.kind);
        EXPECT_NEAR(fit->rms, kSigma, 0.1 * kSigma);
        EXPECT_GT(fit->maxError, 3.0 * kSigma);
        const auto [offTruth, turnTruth] = apart(*fit, known.truth);
        EXPECT_LT(offTruth, 0.01);
        EXPECT_LT(turnTruth, 0.05);

        // scipy on the points our fit sampled, started at the truth.
        std::vector<Vec3> sampled;
        for (const std::size_t i : sampleIndices(known.sample.points.size(), 4000)) {
            sampled.push_back(known.sample.points[i]);
        }
        const Fit reference =
            scipyFit(folder, known.truth.kind == 0 ? known.sample.points : sampled, known.truth);
        const auto [offScipy, turnScipy] = apart(*fit, reference);
        EXPECT_LT(offScipy, 1e-5);
        EXPECT_LT(turnScipy * kPi / 180.0, 1e-5);
    }
}

TEST(PrimitiveFits, DegenerateInputGetsItsMessage)
{
    const std::vector<Vec3> two{{0, 0, 0}, {1, 0, 0}};
    const std::vector<Vec3> collinear{{0, 0, 0}, {1, 1, 1}, {2, 2, 2}};
    const std::vector<Vec3> three{{20, 0, 0}, {0, 20, 0}, {0, 0, 20}};
    const Known narrow = cone(0.5, 200);
    const Known wide = cone(89.0, 200);
    const std::vector<Vec3> five(5, Vec3{1, 2, 3});
    struct Case {
        const char* what;
        Result<Fit> fit;
        const char* message;
    };
    const Case cases[] = {
        {"two points", fitPlane(two), "Too few points to fit a plane."},
        {"collinear", fitPlane(collinear), "The points lie on a line: no plane through them."},
        {"five points", fitCylinder(five, five), "Too few points to fit a cylinder."},
        {"seven cone points", fitCone(std::vector<Vec3>(7, Vec3{}), std::vector<Vec3>(7, Vec3{})),
         "Too few points to fit a cone."},
        {"fewer normals", fitCone(narrow.sample.points, five), "Too few points to fit a cone."},
        {"0.5 degree cone", fitCone(narrow.sample.points, narrow.sample.normals),
         "These points aren't on a cone."},
        {"89 degree cone", fitCone(wide.sample.points, wide.sample.normals),
         "These points aren't on a cone."},
        {"three sphere points", fitSphere(three), "Too few points to fit a sphere."},
    };
    for (const Case& c : cases) {
        ASSERT_FALSE(c.fit.ok()) << c.what;
        EXPECT_EQ(c.fit.error(), c.message) << c.what;
    }
    const Mesh flat = test::gridMesh(2, 2, [](double u, double v) { return Vec3{u, v, 0}; });
    for (const std::int32_t kind : {4, -1, 7}) {
        const Result<Fit> fit = fitPrimitive(flat, {0, 1, 2}, kind);
        ASSERT_FALSE(fit.ok());
        EXPECT_EQ(fit.error(), "Freeform regions aren't fitted.") << kind;
    }
    // Four points on a sphere that do not lie in a plane determine it.
    const Result<Fit> four = fitSphere({{20, 0, 0}, {0, 20, 0}, {0, 0, 20}, {-20, 0, 0}});
    ASSERT_TRUE(four.ok());
    EXPECT_NEAR(four->radius, 20.0, 1e-9);
    EXPECT_NEAR(four->rms, 0.0, 1e-9);
}

TEST(FitKinds, NamesAreExact)
{
    const std::pair<const char*, std::optional<FitKind>> cases[] = {
        {"plane", FitKind::Plane},   {"cylinder", FitKind::Cylinder}, {"cone", FitKind::Cone},
        {"sphere", FitKind::Sphere}, {"freeform", FitKind::Freeform}, {"Plane", std::nullopt},
        {"plane ", std::nullopt},    {" cone", std::nullopt},         {"", std::nullopt}};
    for (const auto& [text, kind] : cases) EXPECT_EQ(parseFitKind(text), kind) << '"' << text << '"';
    for (const FitKind kind :
         {FitKind::Plane, FitKind::Cylinder, FitKind::Cone, FitKind::Sphere, FitKind::Freeform}) {
        EXPECT_EQ(parseFitKind(fitKindName(kind)), kind);
    }
    EXPECT_EQ(fitKindName(static_cast<FitKind>(7)), "freeform");
    EXPECT_EQ(fitKindName(static_cast<FitKind>(-1)), "freeform");
}

TEST(FitPoints, SmallListsBringTheirCorners)
{
    // 10 x 10 quads: 200 triangles over 121 vertices, every vertex used by the first 199.
    Mesh grid = test::gridMesh(10, 10, [](double u, double v) { return Vec3{10 * u, 10 * v, u * v}; });
    std::vector<std::uint32_t> all(200);
    for (std::uint32_t t = 0; t < 200; ++t) all[t] = t;
    std::vector<Vec3> points;
    std::vector<Vec3> normals;
    const std::pair<std::vector<std::uint32_t>, std::size_t> cases[] = {
        {{57}, 4}, {std::vector<std::uint32_t>(all.begin(), all.end() - 1), 199 + 121}, {all, 200}, {{}, 0}};
    for (const auto& [list, count] : cases) {
        grid.fitPoints(list, points, normals);
        EXPECT_EQ(points.size(), count) << list.size();
        EXPECT_EQ(normals.size(), count) << list.size();
    }
    // One triangle: its centroid and unit normal, then its corners in vertex order with theirs.
    grid.fitPoints({57}, points, normals);
    EXPECT_EQ(points[0], grid.triangleCentroid(57));
    EXPECT_EQ(normals[0], unitOrZero(grid.triangleNormal(57)));
    std::array<std::uint32_t, 3> corners = grid.triangles[57];
    std::sort(corners.begin(), corners.end());
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(points[1 + k], toDouble(grid.vertices[corners[k]]));
        EXPECT_EQ(normals[1 + k], toDouble(grid.normals[corners[k]]));
    }
    // Without a normal per vertex, the corners carry the first triangle's normal.
    grid.normals.clear();
    grid.fitPoints({57, 3}, points, normals);
    for (std::size_t k = 2; k < normals.size(); ++k) EXPECT_EQ(normals[k], normals[0]);
}

TEST(FitPrimitive, PlaneFacesItsTrianglesAndSpansThem)
{
    // A T-shaped patch facing -z, 2 mm quads: a bar 40 x 10 mm and a stem 10 x 20 mm above its
    // middle. 300 triangles, so their centroids alone stand for them.
    const Mesh down = test::gridMesh(15, 20, [](double u, double v) { return Vec3{40 * v, 30 * u, 3}; });
    std::vector<std::uint32_t> list;
    for (std::uint32_t t = 0; t < down.triangles.size(); ++t) {
        const Vec3 c = down.triangleCentroid(t);
        if (c[1] < 10 || (c[0] > 15 && c[0] < 25)) list.push_back(t);
    }
    ASSERT_EQ(list.size(), 300u);
    ASSERT_LT(down.triangleNormal(0)[2], 0.0);
    const Result<Fit> fit = fitPrimitive(down, list, 0);
    ASSERT_TRUE(fit.ok()) << fit.error();
    EXPECT_EQ(fit->axis, (Vec3{0, 0, -1}));
    EXPECT_NEAR(fit->rms, 0.0, 1e-12);
    // The origin is the middle of the centroids' bounding rectangle (y 15), not their centroid
    // (y 10); the rectangle's sides follow the patch's symmetry.
    EXPECT_NEAR(fit->origin[0], 20.0, 1e-6);
    EXPECT_NEAR(fit->origin[1], 15.0, 1e-6);
    EXPECT_NEAR(fit->origin[2], 3.0, 1e-6);
    const double large = std::max(fit->half[0], fit->half[1]);
    const double small = std::min(fit->half[0], fit->half[1]);
    EXPECT_NEAR(large, 20.0 - 2.0 / 3.0, 1e-5);
    EXPECT_NEAR(small, 15.0 - 2.0 / 3.0, 1e-5);
    EXPECT_NEAR(std::abs(fit->frame[0]) + std::abs(fit->frame[1]), 1.0, 1e-9);
    EXPECT_EQ(fit->frame[2], 0.0);
    // fitPlane alone keeps the centroid and whatever sign its eigenvector had.
    std::vector<Vec3> points;
    std::vector<Vec3> normals;
    down.fitPoints(list, points, normals);
    const Result<Fit> bare = fitPlane(points);
    ASSERT_TRUE(bare.ok());
    EXPECT_NEAR(bare->origin[1], 10.0, 1e-6);
    EXPECT_NEAR(std::abs(bare->axis[2]), 1.0, 1e-12);
}

TEST(FitPrimitive, CylinderExtentIsSymmetricAboutItsMiddle)
{
    const Mesh tube = test::gridMesh(40, 10, [](double u, double v) {
        const double a = 1.5 * kPi * u;
        return Vec3{5 * std::cos(a), 5 * std::sin(a), 2 + 8 * v};
    });
    std::vector<std::uint32_t> list(tube.triangles.size());
    for (std::uint32_t t = 0; t < list.size(); ++t) list[t] = t;
    const Result<Fit> fit = fitPrimitive(tube, list, 1);
    ASSERT_TRUE(fit.ok()) << fit.error();
    EXPECT_NEAR(std::abs(fit->axis[2]), 1.0, 1e-6);
    EXPECT_NEAR(fit->extent[0], -fit->extent[1], 1e-9);
    EXPECT_NEAR(fit->origin[2], 6.0, 1e-3);
    EXPECT_NEAR(fit->extent[1], 4.0 - 8.0 / 30.0, 1e-3);  // centroids sit a third of a row inside
}

TEST(NoiseLevel, FlatMeshesAndCloudsGetTheirFloor)
{
    const Mesh flat = test::gridMesh(60, 60, [](double u, double v) { return Vec3{30 * u, 30 * v, 0}; });
    EXPECT_DOUBLE_EQ(flat.noiseLevel(buildAdjacency(flat)), 1e-4 * flat.typicalSpacing());
    Mesh cloud = flat;
    cloud.triangles.clear();
    EXPECT_DOUBLE_EQ(cloud.noiseLevel(buildAdjacency(cloud)), 0.1 * cloud.typicalSpacing());
    // A rough surface: about the noise of its patches, far above the floor.
    std::mt19937 random(5);
    std::normal_distribution<float> noise(0.0f, 0.02f);
    Mesh rough = flat;
    for (Point3f& p : rough.vertices) p[2] += noise(random);
    const double level = rough.noiseLevel(buildAdjacency(rough));
    EXPECT_GT(level, 0.01);
    EXPECT_LT(level, 0.02);
}

TEST(PickTriangle, NearestHitInFrontLowerIndexOnTies)
{
    Mesh mesh;
    mesh.vertices = {{0, 0, 0}, {4, 0, 0}, {0, 4, 0},   // 0: z = 0
                     {0, 0, 2}, {4, 0, 2}, {0, 4, 2}};  // 1 and 2: z = 2, the same corners
    mesh.triangles = {{0, 1, 2}, {3, 4, 5}, {3, 4, 5}};
    // From a point on triangle 0 straight up: not triangle 0 itself, and of the equal hits 1.
    const auto hit = pickTriangle(mesh, {1, 1, 0}, {0, 0, 1});
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->first, 1u);
    EXPECT_DOUBLE_EQ(hit->second, 2.0);
    // From below: the nearest; t in units of the direction's length.
    const auto below = pickTriangle(mesh, {1, 1, -1}, {0, 0, 2});
    ASSERT_TRUE(below);
    EXPECT_EQ(below->first, 0u);
    EXPECT_DOUBLE_EQ(below->second, 0.5);
    EXPECT_FALSE(pickTriangle(mesh, {1, 1, 3}, {0, 0, 1}));   // everything behind
    EXPECT_FALSE(pickTriangle(mesh, {1, 1, -1}, {0, 0, 0}));  // no direction
    EXPECT_FALSE(pickTriangle(mesh, {-1, 1, 0}, {1, 0, 0}));  // in the plane of triangle 0
}

}  // namespace
}  // namespace cad::scan
