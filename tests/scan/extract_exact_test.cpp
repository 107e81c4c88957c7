// extract_scan on fixed noisy scans of known surfaces: the triangles it takes (counted, and summed
// by index) exactly, every fitted number against the true surface within what the noise allows,
// and the bits of the fit against the slower paths that the code promises to match, in one run.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "core/commands/command_stack.h"
#include "core/commands/core_commands.h"
#include "core/document/document.h"
#include "core/scan/adjacency.h"
#include "core/scan/extract_scan.h"
#include "core/scan/fit_json.h"
#include "core/scan/fit_object.h"
#include "core/scan/primitive_fit.h"
#include "core/scan/scan_object.h"
#include "core/scan/segmentation.h"
#include "core/scan/vec3.h"
#include "tests/scan/fit_fixtures.h"
#include "tests/scan/statement_rounding.h"

namespace cad::test {
namespace {

constexpr int kSheetCuts = 260;
constexpr int kWallRows = 4;
/// Every corner of the sheet is moved by at most this along z, uniformly, mm.
constexpr double kSheetNoise = 0.003;
/// Every corner of the tube is moved by at most this along the radius, uniformly, mm.
constexpr double kTubeNoise = 0.001;
constexpr double kTubeRadius = 15.0;
constexpr double kTubeLength = 60.0;
constexpr int kTubeAround = 160;
constexpr int kTubeAlong = 90;

/// A 100 x 100 mm sheet on z = 0.02 x + 0.01 y, 0.003 mm of noise on every corner, its far edge
/// turned up into a 20 mm wall: 137,280 triangles, enough for every step that splits its work
/// over threads.
std::shared_ptr<const scan::Mesh> sheetWithWall()
{
    std::mt19937 random(82);
    std::uniform_real_distribution<double> noise(-kSheetNoise, kSheetNoise);
    return std::make_shared<const scan::Mesh>(
        gridMesh(kSheetCuts + kWallRows, kSheetCuts, [&](double u, double v) {
            const double i = u * (kSheetCuts + kWallRows);
            const double y = 100.0 * v;
            if (i <= kSheetCuts + 1e-9) {
                const double x = 100.0 * i / kSheetCuts;
                return scan::Vec3{x, y, 0.02 * x + 0.01 * y + noise(random)};
            }
            return scan::Vec3{100.0, y, 2.0 + 0.01 * y + 20.0 * (i - kSheetCuts) / kWallRows};
        }));
}

/// Half a tube of radius 15 mm about the z axis, 60 mm long, 0.001 mm of noise along the radius:
/// 28,800 triangles.
std::shared_ptr<const scan::Mesh> noisyHalfTube()
{
    std::mt19937 random(83);
    std::uniform_real_distribution<double> noise(-kTubeNoise, kTubeNoise);
    const double pi = std::acos(-1.0);
    return std::make_shared<const scan::Mesh>(gridMesh(kTubeAround, kTubeAlong, [&](double u, double v) {
        const double r = kTubeRadius + noise(random);
        return scan::Vec3{r * std::cos(pi * u), r * std::sin(pi * u), kTubeLength * v};
    }));
}

/// The sheet's triangles, none of the wall's: those with a corner short of the wall at x = 100.
std::vector<std::uint32_t> sheetTriangles(const scan::Mesh& mesh)
{
    std::vector<std::uint32_t> out;
    for (std::size_t t = 0; t < mesh.triangles.size(); ++t) {
        bool offWall = false;
        for (const std::uint32_t v : mesh.triangles[t]) offWall = offWall || mesh.vertices[v][0] < 99.9f;
        if (offWall) out.push_back(static_cast<std::uint32_t>(t));
    }
    return out;
}

std::vector<std::uint32_t> everyTriangle(const scan::Mesh& mesh)
{
    std::vector<std::uint32_t> out(mesh.triangles.size());
    std::iota(out.begin(), out.end(), 0u);
    return out;
}

/// The fit of `kind` to the triangles as the plain functions make it, on one thread from a list of
/// points gathered first: their centroids (a list this long is fitted by its centroids alone),
/// with the unit normals for a cylinder; a plane turned to the side its triangles face.
Result<scan::Fit> plainFit(const scan::Mesh& mesh, const std::vector<std::uint32_t>& list, scan::FitKind kind)
{
    std::vector<scan::Vec3> points;
    std::vector<scan::Vec3> normals;
    scan::Vec3 facing{0.0, 0.0, 0.0};
    for (const std::uint32_t t : list) {
        points.push_back(mesh.triangleCentroid(t));
        normals.push_back(scan::unitOrZero(mesh.triangleNormal(t)));
        facing = scan::plus(facing, mesh.triangleNormal(t));
    }
    Result<scan::Fit> fit =
        kind == scan::FitKind::Plane ? scan::fitPlane(points) : scan::fitCylinder(points, normals);
    if (!fit) return fit;
    if (kind == scan::FitKind::Plane && scan::dot(facing, fit->axis) < 0.0)
        fit->axis = scan::scaled(fit->axis, -1.0);
    fit->computeExtent(points);
    return fit;
}

/// Every number of `actual` within `slack` of `expected`'s, the rest the same; with no slack, the
/// same text (every number to the bit).
void expectSameFit(const Json& actual, const Json& expected, double slack)
{
    if (slack == 0.0) {
        EXPECT_EQ(actual.dump(), expected.dump());
        return;
    }
    ASSERT_EQ(actual.size(), expected.size()) << actual.dump();
    for (const auto& [key, value] : expected.items()) {
        SCOPED_TRACE(key);
        ASSERT_TRUE(actual.contains(key));
        const Json& other = actual[key];
        if (value.is_array()) {
            ASSERT_EQ(other.size(), value.size());
            for (std::size_t i = 0; i < value.size(); ++i)
                EXPECT_NEAR(other[i].get<double>(), value[i].get<double>(), slack);
        } else if (value.is_number_float()) {
            EXPECT_NEAR(other.get<double>(), value.get<double>(), slack);
        } else {
            EXPECT_EQ(other, value);
        }
    }
}

struct Extracted {
    std::string message;
    Json params;
};

/// extract_scan on a new document holding the scan as "Scan1", with `regions` when given.
Extracted extract(const std::shared_ptr<const scan::Mesh>& mesh,
                  const std::vector<CommandRecord::Argument>& arguments,
                  std::shared_ptr<const scan::Segmentation> regions = nullptr)
{
    Document document;
    const CommandRegistry registry = registerCoreCommands();
    CommandStack stack{document, registry};
    auto scanObject = std::make_unique<ScanObject>("Scan1", mesh, "scan.stl");
    scanObject->setSegmentation(std::move(regions));
    document.addObject(std::move(scanObject));
    CommandRecord record("extract_scan");
    record.set("scan", std::string("Scan1"));
    for (const auto& [key, value] : arguments) record.set(key, value);
    const CommandResult result = stack.run(record);
    EXPECT_TRUE(result.ok) << result.message;
    const auto* fit = document.findAs<FitObject>("Extract1");
    if (fit == nullptr) return {result.message, Json()};
    return {result.message, fit->params()};
}

scan::Vec3 vectorOf(const Json& values)
{
    return {values[0].get<double>(), values[1].get<double>(), values[2].get<double>()};
}

/// Which triangles a case takes: all of the surface, or those grown from its seeds.
enum class Taken { WholeSurface, Grown };

struct ExtractCase {
    const char* name;
    bool tube;
    std::vector<CommandRecord::Argument> arguments;
    Taken taken;
    /// Grown cases: the seeds, and the tolerance (mm) given in `arguments`.
    std::vector<std::uint32_t> seeds;
    double tolerance;
    /// The message, triangle count and figures rounded as printed, as this extraction gave it when
    /// it was written.
    const char* message;
    /// The sum of the taken triangles' indices, likewise.
    std::uint64_t indexSum;
};

// The counts and sums are those the extraction gave when it was written; they hold on every
// processor: a triangle joins when its corners lie within the tolerance of the fit, and rounding
// moves a corner's distance by about 1e-14 mm where the corner nearest the tolerance lies 3e-9 mm
// from it. The rounded figures are as far from a rounding step: the sheets' RMS 0.00091 to
// 0.00100 mm, the tube's 0.00034 mm and its diameter 29.9987 mm.
const ExtractCase kExtractCases[] = {
    {"sheet, automatic tolerance",
     false,
     {{"triangle", std::int64_t{68000}}},
     Taken::WholeSurface,
     {},
     0.0,
     "Extracted Plane1: Plane, 0.001 mm RMS (135200 triangles).",
     135200ull * 135199ull / 2},
    {"sheet, tolerance near the noise",
     false,
     {{"triangle", std::int64_t{68000}}, {"tolerance", 0.0028}},
     Taken::Grown,
     {68000},
     0.0028,
     "Extracted Plane1: Plane, 0.001 mm RMS (97843 triangles).",
     6251515714ull},
    {"sheet, two seeds",
     false,
     {{"triangles", std::string("1000;120001")}, {"tolerance", 0.0026}},
     Taken::Grown,
     {1000, 120001},
     0.0026,
     "Extracted Plane1: Plane, 0.001 mm RMS (41812 triangles).",
     2087648117ull},
    {"tube as a cylinder",
     true,
     {{"triangle", std::int64_t{14000}}, {"kind", std::string("cylinder")}},
     Taken::WholeSurface,
     {},
     0.0,
     "Extracted Cylinder1: Cylinder \xC3\x98 29.999 mm, 0.000 mm RMS (28800 triangles).",
     28800ull * 28799ull / 2},
};

/// The fitted plane against z = 0.02 x + 0.01 y. Its centroids lie within `kSheetNoise` of that
/// plane (a centroid's noise is the mean of its corners'), with a spread of a third of it
/// (0.001 mm: uniform noise of half-width a has deviation a / sqrt(3), and three corners average).
void expectTheSheet(const Json& params, bool whole)
{
    const double length = std::sqrt(1.0 + 0.02 * 0.02 + 0.01 * 0.01);
    const scan::Vec3 normal{-0.02 / length, -0.01 / length, 1.0 / length};
    const scan::Vec3 axis = vectorOf(params["axis"]);
    const scan::Vec3 origin = vectorOf(params["origin"]);
    const scan::Vec3 frame = vectorOf(params["frame"]);
    // The triangles face up. A tilt of 2e-5 rad moves the plane by 0.001 mm, the centroids'
    // spread, 50 mm from its middle: the least-squares plane of 40,000 centroids or more, over
    // 50 mm or more, tilts far less by chance (these regions, which keep or drop triangles by
    // their corners' noise, by 2e-7 to 7e-6 rad); a few triangles of the wall among them, or the
    // wrong eigenvector, tilt it by far more.
    EXPECT_GT(axis[2], 0.0);
    EXPECT_NEAR(axis[0], normal[0], 2e-5);
    EXPECT_NEAR(axis[1], normal[1], 2e-5);
    EXPECT_NEAR(scan::length(axis), 1.0, 1e-12);
    // The origin lies on the surface within the noise's bound.
    EXPECT_NEAR(origin[2], 0.02 * origin[0] + 0.01 * origin[1], kSheetNoise);
    // The frame is a unit direction in the plane (rounding of a few products only).
    EXPECT_NEAR(scan::length(frame), 1.0, 1e-12);
    EXPECT_NEAR(scan::dot(frame, axis), 0.0, 1e-12);
    // A region that leaves out the triangles with a corner beyond the tolerance loses only the
    // noise's tails: its RMS stays within 15 % of the 0.001 mm all the centroids have.
    EXPECT_NEAR(params["rms"].get<double>(), kSheetNoise / 3.0, 0.15 * kSheetNoise / 3.0);
    const double extent = params["extent"][1].get<double>();
    EXPECT_EQ(params["extent"][0].get<double>(), -extent);
    if (!whole) return;

    // The whole sheet: its centroids are symmetric about the sheet's centre, so the centre of
    // their bounding rectangle is that point up to the noise's tilt of it (0.003 mm x 0.02).
    EXPECT_NEAR(origin[0], 50.0, 1e-4);
    EXPECT_NEAR(origin[1], 50.0, 1e-4);
    EXPECT_NEAR(origin[2], 1.5, 1e-4);
    EXPECT_NEAR(params["rms"].get<double>(), kSheetNoise / 3.0, 0.05 * kSheetNoise / 3.0);
    // The extent is 1.5 times the RMS distance from the centre within the plane: over the sheet
    // (side 100 mm, stretched by the slopes) sqrt((100^2 / 12) (2 + 0.02^2 + 0.01^2)); centroids
    // a third of a cell (0.13 mm) in from the edges change that by under 0.01 mm.
    EXPECT_NEAR(extent, 1.5 * std::sqrt(100.0 * 100.0 / 12.0 * (2.0 + 0.02 * 0.02 + 0.01 * 0.01)), 0.01);
    // The half sizes along the frame and across it are those of the sheet's bounding rectangle in
    // that frame, less up to the 0.29 mm between a corner of the sheet and the nearest centroid
    // (a third of a 0.385 mm cell one way, two thirds the other).
    const scan::Vec3 across = scan::cross(axis, frame);
    const scan::Vec3 centre{50.0, 50.0, 1.5};
    double halfAlong = 0.0;
    double halfAcross = 0.0;
    for (const double x : {0.0, 100.0}) {
        for (const double y : {0.0, 100.0}) {
            const scan::Vec3 corner = scan::minus({x, y, 0.02 * x + 0.01 * y}, centre);
            halfAlong = std::max(halfAlong, std::abs(scan::dot(corner, frame)));
            halfAcross = std::max(halfAcross, std::abs(scan::dot(corner, across)));
        }
    }
    for (const auto& [half, truth] : {std::pair{params["half"][0].get<double>(), halfAlong},
                                      std::pair{params["half"][1].get<double>(), halfAcross}}) {
        EXPECT_LE(half, truth + 1e-4);
        EXPECT_GE(half, truth - 0.29);
    }
}

/// The fitted cylinder against the tube. A long list is fitted by its triangles' centroids, which
/// lie inside the circle through the corners: at 15 sqrt(5 + 4 cos d) / 3 from the axis, d the
/// angle of one cell (pi / 160), 14.99936 mm, and at most a third of a cell (0.22 mm) short of
/// the tube's ends. The corners' noise (at most 0.001 mm) spreads the centroids by 0.001 / 3 mm.
void expectTheTube(const Json& params)
{
    const double pi = std::acos(-1.0);
    const double centroidRadius = kTubeRadius * std::sqrt(5.0 + 4.0 * std::cos(pi / kTubeAround)) / 3.0;
    const double centroidHalfLength = kTubeLength / 2.0 - kTubeLength / kTubeAlong / 3.0;
    const scan::Vec3 axis = vectorOf(params["axis"]);
    const scan::Vec3 origin = vectorOf(params["origin"]);
    // A least-squares fit to 28,800 centroids (14,500 independent corners) places the axis and
    // radius to about 0.0003 / sqrt(14500) = 3e-6 mm: 1e-4 mm is 30 times that and a tenth of
    // the noise. A tilt of 1e-5 rad moves the axis at the tube's ends by 0.0003 mm, under the
    // noise; the axis may point either way along z.
    EXPECT_NEAR(scan::length(axis), 1.0, 1e-12);
    EXPECT_GE(std::abs(axis[2]), std::cos(1e-5));
    EXPECT_NEAR(origin[0], 0.0, 1e-4);
    EXPECT_NEAR(origin[1], 0.0, 1e-4);
    EXPECT_NEAR(origin[2], kTubeLength / 2.0, 1e-4);
    EXPECT_NEAR(params["radius"].get<double>(), centroidRadius, 1e-4);
    // The extent runs along the axis, about the origin, over the centroids.
    EXPECT_NEAR(params["extent"][0].get<double>(), -centroidHalfLength, 1e-4);
    EXPECT_NEAR(params["extent"][1].get<double>(), centroidHalfLength, 1e-4);
    // The RMS of the centroids' distances is their spread, 0.00033 mm, within 10 %: chance moves
    // it by about 1 / sqrt(2 x 14500) = 0.6 %.
    EXPECT_NEAR(params["rms"].get<double>(), kTubeNoise / 3.0, 0.1 * kTubeNoise / 3.0);
}

TEST(ExtractScanExact, TakesTheSameTrianglesAndFitsThemAsThePlainFunctionsDoWithinTheNoiseOfTheSurface)
{
    const std::shared_ptr<const scan::Mesh> sheet = sheetWithWall();
    const std::shared_ptr<const scan::Mesh> tube = noisyHalfTube();
    const scan::Adjacency sheetAdjacency = scan::buildAdjacency(*sheet);
    for (const ExtractCase& c : kExtractCases) {
        SCOPED_TRACE(c.name);
        const std::shared_ptr<const scan::Mesh>& mesh = c.tube ? tube : sheet;
        const scan::FitKind kind = c.tube ? scan::FitKind::Cylinder : scan::FitKind::Plane;
        const Extracted extracted = extract(mesh, c.arguments);
        ASSERT_TRUE(extracted.params.is_object());
        EXPECT_EQ(extracted.message, c.message);

        // The triangles it takes: the surface's own, or the region grown from the seeds.
        std::vector<std::uint32_t> list;
        if (c.taken == Taken::WholeSurface) {
            list = c.tube ? everyTriangle(*mesh) : sheetTriangles(*mesh);
        } else {
            Result<std::vector<std::uint32_t>> grown = scan::growExtractRegion(
                *mesh, sheetAdjacency, nullptr, c.seeds, static_cast<std::int32_t>(kind), c.tolerance, 20.0);
            ASSERT_TRUE(grown.ok()) << grown.error();
            list = std::move(grown).value();
        }
        const std::uint64_t indexSum = std::accumulate(list.begin(), list.end(), std::uint64_t{0});
        EXPECT_EQ(indexSum, c.indexSum);

        // Its fit, bit for bit, is the plain fitting function's of those triangles.
        Result<scan::Fit> fitted = scan::fitPrimitive(*mesh, list, static_cast<std::int32_t>(kind));
        ASSERT_TRUE(fitted.ok()) << fitted.error();
        const Json fittedJson = scan::fitToJson("Scan1", *fitted, list.size());
        EXPECT_EQ(extracted.params.dump(), fittedJson.dump());
        // That fit, worked out without a gathered copy of the points (a plane) or with the points
        // gathered on threads (a long list), is the fit of the points gathered first on one thread:
        // the same sums in the same order, so the same bits, as long as the compiler rounds each
        // statement as written. Where it fuses across statements, each path's sums round apart,
        // by about 1e-16 of the 1e8 mm^2 second moments: the plane's frame turns by about 1e-12 and
        // a half size moves by 1e-10 mm, well inside 1e-9 (a triangle more or less, or another
        // order, moves the origin by 1e-4 mm and the frame by 1e-6).
        const Result<scan::Fit> plain = plainFit(*mesh, list, kind);
        ASSERT_TRUE(plain.ok()) << plain.error();
        expectSameFit(fittedJson, scan::fitToJson("Scan1", *plain, list.size()),
                      fusesAcrossStatements() ? 1e-9 : 0.0);

        // A region of scan_regions holding the same triangles gives the same fit, bit for bit.
        auto regions = std::make_shared<scan::Segmentation>();
        regions->regionOf.assign(mesh->triangles.size(), -1);
        for (const std::uint32_t t : list) regions->regionOf[t] = 0;
        regions->regions.push_back(*fitted);
        const Extracted byRegion = extract(
            mesh, {{"region", std::int64_t{0}}, {"kind", std::string(scan::fitKindName(kind))}}, regions);
        EXPECT_EQ(byRegion.message, extracted.message);
        EXPECT_EQ(byRegion.params.dump(), extracted.params.dump());

        // Every number against the surface scanned.
        if (c.tube) {
            expectTheTube(extracted.params);
        } else {
            expectTheSheet(extracted.params, c.taken == Taken::WholeSurface);
        }
    }
}

}  // namespace
}  // namespace cad::test
