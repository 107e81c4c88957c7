// The scan commands through the command stack: the background result cache, which changes are
// heavy, the alignment's turns and pins, the readers, the extraction of a large plane and the
// nearest-triangle search.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

#include "core/commands/command_stack.h"
#include "core/commands/core_commands.h"
#include "core/document/document.h"
#include "core/scan/align_scan.h"
#include "core/scan/extract_scan.h"
#include "core/scan/fit_object.h"
#include "core/scan/scan_arguments.h"
#include "core/scan/scan_change_command.h"
#include "core/scan/scan_object.h"
#include "core/scan/vec3.h"
#include "tests/scan/fit_fixtures.h"
#include "tests/support/command_checks.h"

namespace cad::test {
namespace {

CommandRecord recordOf(std::string name, std::vector<CommandRecord::Argument> arguments)
{
    CommandRecord record(std::move(name));
    for (auto& [key, value] : arguments) record.set(key, value);
    return record;
}

/// A document holding the 10 mm box scan "Scan1" from (0, 0, 0), 2 x 2 quads a face.
class ScanCommands : public ::testing::Test {
protected:
    ScanCommands()
    {
        scanObject = static_cast<ScanObject*>(document.addObject(std::make_unique<ScanObject>(
            "Scan1", std::make_shared<const scan::Mesh>(boxMesh({0, 0, 0}, {10, 10, 10}, 2)), "box.stl")));
    }

    /// A segmentation no segmenting makes: one freeform region over every triangle.
    std::shared_ptr<const scan::Segmentation> markedRegions() const
    {
        auto regions = std::make_shared<scan::Segmentation>();
        regions->regionOf.assign(scanObject->mesh()->triangles.size(), 0);
        regions->regions.resize(1);
        regions->regions[0].kind = static_cast<std::int32_t>(scan::FitKind::Freeform);
        return regions;
    }

    Document document;
    CommandRegistry registry = registerCoreCommands();
    CommandStack stack{document, registry};
    ScanObject* scanObject = nullptr;
};

TEST_F(ScanCommands, ARememberedResultIsTakenOnceAtTheCurrentPlacement)
{
    const CommandRecord regions = recordOf("scan_regions", {{"scan", std::string("Scan1")}});
    ScanState computed = scanObject->state();
    computed.regions = markedRegions();
    rememberScanChange(regions, scanObject->state(), computed, "Found it in the background.");

    // Moving keeps the mesh and regions, so the result still applies, at the new placement.
    ASSERT_TRUE(stack.run(recordOf("move_scan", {{"scan", std::string("Scan1")}, {"z", 5.0}})).ok);
    const CommandResult taken = stack.run(regions);
    ASSERT_TRUE(taken.ok) << taken.message;
    EXPECT_EQ(taken.message, "Found it in the background.");
    EXPECT_EQ(scanObject->regions(), computed.regions);
    EXPECT_EQ(scanObject->transform.translation, (scan::Vec3{0, 0, 5}));

    // Taken once: the same record again segments for real.
    stack.undo();
    const CommandResult again = stack.run(regions);
    ASSERT_TRUE(again.ok);
    EXPECT_EQ(again.message.rfind("Found ", 0), 0u) << again.message;
    EXPECT_NE(scanObject->regions(), computed.regions);
}

TEST_F(ScanCommands, ARememberedResultIsNotTakenForAnotherMeshOrRecord)
{
    const CommandRecord regions = recordOf("scan_regions", {{"scan", std::string("Scan1")}});
    ScanState computed = scanObject->state();
    computed.regions = markedRegions();

    rememberScanChange(regions, scanObject->state(), computed, "old");
    scanObject->setMesh(std::make_shared<const scan::Mesh>(*scanObject->mesh()));
    ASSERT_TRUE(stack.run(regions).ok);
    EXPECT_NE(scanObject->regions(), computed.regions);
    stack.undo();

    rememberScanChange(regions, scanObject->state(), computed, "old");
    const CommandResult other =
        stack.run(recordOf("scan_regions", {{"scan", std::string("Scan1")}, {"sensitivity", 60.0}}));
    ASSERT_TRUE(other.ok);
    EXPECT_NE(scanObject->regions(), computed.regions);
    stack.undo();

    // A failure computed in the background is taken like a success, without computing again.
    rememberScanChange(regions, scanObject->state(), Error{"It fell over."}, "");
    EXPECT_TRUE(failsWithoutChange(stack, regions, "It fell over."));
}

TEST_F(ScanCommands, AFreedMeshNeverMatchesANewOneAtItsAddress)
{
    const CommandRecord regions = recordOf("scan_regions", {{"scan", std::string("Scan1")}});
    const scan::Mesh points = *scanObject->mesh();
    const scan::Mesh* old = scanObject->mesh().get();
    ScanState computed = scanObject->state();
    computed.regions = markedRegions();
    rememberScanChange(regions, scanObject->state(), computed, "old");
    computed.mesh.reset();
    scanObject->setMesh(nullptr);
    std::vector<std::shared_ptr<const scan::Mesh>> made;
    for (int i = 0; i < 64 && (made.empty() || made.back().get() != old); ++i) {
        made.push_back(std::make_shared<const scan::Mesh>(points));
    }
    scanObject->setMesh(made.back());
    ASSERT_TRUE(stack.run(regions).ok);
    EXPECT_NE(scanObject->regions(), computed.regions);
}

TEST(ScanChanges, HeavyAreRepairsAndSegmenting)
{
    const struct {
        CommandRecord record;
        bool heavy;
    } cases[] = {
        {recordOf("repair_scan", {{"operation", std::string("fix_normals")}}), true},
        {recordOf("scan_regions", {}), true},
        {recordOf("scan_regions", {{"clear", true}}), false},
        {recordOf("scan_regions", {{"clear", false}}), true},
        {recordOf("scan_regions", {{"show", false}}), false},
        {recordOf("scan_regions", {{"show", std::int64_t{3}}}), false},
        {recordOf("scan_regions", {{"show", true}, {"sensitivity", 20.0}}), true},
        {recordOf("move_scan", {}), false},
        {recordOf("align_scan", {}), false},
    };
    for (const auto& c : cases) EXPECT_EQ(isHeavyScanChange(c.record), c.heavy) << c.record.toText();
}

TEST_F(ScanCommands, RegionsClearShowAndRefuse)
{
    ASSERT_TRUE(
        runUndoRedo(stack, recordOf("scan_regions", {{"scan", std::string("scan1")}, {"show", false}})));
    EXPECT_EQ(stack.undoSteps().back().records.front().string("scan"), "Scan1");
    ASSERT_TRUE(stack.run(recordOf("scan_regions", {{"scan", std::string("Scan1")}})).ok);
    scanObject->setLabel("box");
    const CommandResult cleared =
        stack.run(recordOf("scan_regions", {{"scan", std::string("Scan1")}, {"clear", true}}));
    EXPECT_EQ(cleared.message, "Cleared box's regions.");
    EXPECT_EQ(scanObject->regions(), nullptr);
    EXPECT_TRUE(failsWithoutChange(
        stack, recordOf("scan_regions", {{"scan", std::string("Scan1")}, {"sensitivity", 101.0}}),
        "scan_regions: 'sensitivity' runs from 0 to 100."));
    EXPECT_TRUE(failsWithoutChange(stack, recordOf("scan_regions", {{"scan", std::string("Scan7")}}),
                                   "scan_regions: no scan named 'Scan7'."));
}

TEST_F(ScanCommands, SegmentingStopsAtTheTimeLimit)
{
    std::string message;
    const Result<ScanState> stopped =
        runScanChange(recordOf("scan_regions", {{"scan", std::string("Scan1")}}), scanObject->state(), "box",
                      message, std::chrono::nanoseconds(-1));
    ASSERT_FALSE(stopped);
    EXPECT_EQ(stopped.error(),
              "scan_regions: finding the regions took too long (more than 0 s); lower the "
              "sensitivity, or decimate the scan first.");
    EXPECT_TRUE(runScanChange(recordOf("scan_regions", {}), scanObject->state(), "box", message).ok());
    EXPECT_EQ(runScanChange(recordOf("paint_scan", {}), scanObject->state(), "box", message).error(),
              "paint_scan isn't scan work.");
}

TEST_F(ScanCommands, AlignTurnsThePrimaryAndPinsTheOrigin)
{
    const auto align = [&](std::vector<CommandRecord::Argument> arguments) {
        arguments.emplace_back("scan", std::string("Scan1"));
        return alignScan(document, recordOf("align_scan", std::move(arguments)));
    };
    // The YZ plane's normal (+X) turned onto +Z; no shift.
    Result<scan::RigidTransform> turned = align({{"primary", std::string("YZ")}});
    ASSERT_TRUE(turned) << turned.error();
    EXPECT_NEAR(turned->apply({1, 0, 0})[2], 1.0, 1e-12);
    EXPECT_NEAR(scan::length(turned->translation), 0.0, 1e-12);
    Result<scan::RigidTransform> flipped = align({{"primary", std::string("YZ")}, {"flip", true}});
    ASSERT_TRUE(flipped);
    EXPECT_NEAR(flipped->apply({1, 0, 0})[2], -1.0, 1e-12);

    // An origin point outweighs the primary plane.
    auto* ball = static_cast<FitObject*>(document.addObject(std::make_unique<FitObject>(
        "Ball", Json::parse(R"({"scan": "Scan1", "kind": "sphere", "origin": [3, 4, 5], "radius": 1})"))));
    ball->update(document);
    Result<scan::RigidTransform> pinned =
        align({{"primary", std::string("XY")}, {"origin", std::string("Ball")}});
    ASSERT_TRUE(pinned) << pinned.error();
    // Across the plane only the point pins (and 1e-6 on the diagonal); along its normal the two
    // pull against each other by their weights.
    EXPECT_NEAR(pinned->translation[0], -3.0 * 1e6 / (1e6 + 1e-6), 1e-12);
    EXPECT_NEAR(pinned->translation[1], -4.0 * 1e6 / (1e6 + 1e-6), 1e-12);
    EXPECT_NEAR(pinned->translation[2], -5.0 * 1e6 / (1e6 + 1e3 + 1e-6), 1e-12);

    // Resting drops the lowest point onto the plane through the origin.
    scanObject->transform.translation = {0, 0, 7};
    Result<scan::RigidTransform> rested = align({{"primary", std::string("XY")}, {"rest", true}});
    ASSERT_TRUE(rested);
    EXPECT_NEAR(rested->translation[2], -7.0, 1e-9);

    // The default secondary target is X, or Y when the primary goes onto X.
    Result<scan::RigidTransform> secondary = align(
        {{"primary", std::string("XY")}, {"primary_to", std::string("X")}, {"secondary", std::string("X")}});
    ASSERT_TRUE(secondary) << secondary.error();
    EXPECT_NEAR(std::abs(secondary->apply({1, 0, 0})[1]), 1.0, 1e-9);
}

TEST(ScanArguments, ReadersWordTheirFailures)
{
    CommandRecord record =
        recordOf("move_scan", {{"x", true}, {"rotate_x", std::string("north")}, {"y", std::string("2 in")}});
    std::string message;
    EXPECT_FALSE(readOptionalLength(record, "z", message));
    EXPECT_EQ(message, "");
    EXPECT_EQ(readOptionalLength(record, "y", message), 50.8);
    EXPECT_FALSE(readOptionalLength(record, "x", message));
    EXPECT_EQ(message, "move_scan: 'x' must be a length: move_scan: 'x' must be a length.");
    EXPECT_FALSE(readOptionalNumber(record, "rotate_x", message));
    EXPECT_EQ(message, "move_scan: 'rotate_x' must be a number.");
}

TEST(ScanArguments, NewNamesPassTheSharedCheck)
{
    Document document;
    document.addObject(std::make_unique<ScanObject>("Scan1", nullptr, ""));
    const struct {
        std::string name;
        std::string message;
    } refusedNames[] = {
        {"a/b",
         "add_deviation: 'name' can't contain '/', '@', ';' or control characters: references use the name."},
        {"a;b",
         "add_deviation: 'name' can't contain '/', '@', ';' or control characters: references use the name."},
        {"..", "add_deviation: 'name' can't be made of dots only: project files use the name in paths."},
        {"SCAN1", "An object named 'SCAN1' already exists."},
    };
    for (const auto& c : refusedNames) {
        CommandRecord record = recordOf("add_deviation", {{"name", c.name}});
        const Result<std::string> name = takeObjectName(document, record, "Deviation");
        ASSERT_FALSE(name);
        EXPECT_EQ(name.error(), c.message);
    }
    CommandRecord unnamed("add_deviation");
    EXPECT_EQ(takeObjectName(document, unnamed, "Scan").value(), "Scan2");
    EXPECT_EQ(unnamed.string("name"), "Scan2");
}

// A noisy floor of 259,200 triangles on the plane z = 0.1 x + 0.05 y, its far edge turned up
// into a 20 mm wall: large enough that the neighbours, the filtering of each pass and the fit
// points are worked on several threads. The extracted plane holds every floor triangle and no
// wall triangle, and its normal and RMS are those of the plane and the noise, worked out by hand.
TEST_F(ScanCommands, ALargeFloorIsExtractedWholeUpToItsWallOnItsTruePlane)
{
    constexpr int n = 360;
    constexpr int wallRows = 4;
    std::mt19937 random(12);
    std::uniform_real_distribution<double> noise(-0.002, 0.002);
    auto mesh = std::make_shared<scan::Mesh>(gridMesh(n + wallRows, n, [&](double u, double v) {
        const double i = u * (n + wallRows);
        const double y = 100.0 * v;
        if (i <= n + 1e-9) {
            const double x = 100.0 * i / n;
            return scan::Vec3{x, y, 0.1 * x + 0.05 * y + noise(random)};
        }
        return scan::Vec3{100.0, y, 10.0 + 0.05 * y + 20.0 * (i - n) / wallRows};
    }));
    const std::size_t floorTriangles = 2u * n * n;
    ASSERT_EQ(mesh->triangles.size(), floorTriangles + 2u * wallRows * n);
    document.addObject(std::make_unique<ScanObject>("Floor", mesh, "floor.stl"));
    const std::int64_t seed = 2 * (n / 2 * n + n / 2);
    CommandRecord extract =
        recordOf("extract_scan", {{"scan", std::string("Floor")}, {"triangle", seed}, {"tolerance", 0.01}});
    const CommandResult result = stack.run(extract);
    ASSERT_TRUE(result.ok) << result.message;
    EXPECT_NE(result.message.find("(" + std::to_string(floorTriangles) + " triangles)"), std::string::npos)
        << result.message;
    const auto* fit = document.findAs<FitObject>("Extract1");
    ASSERT_NE(fit, nullptr);
    const Json& params = fit->params();
    const scan::Vec3 truth = scan::unitOrZero({-0.1, -0.05, 1.0});
    const scan::Vec3 axis{params["axis"][0].get<double>(), params["axis"][1].get<double>(),
                          params["axis"][2].get<double>()};
    EXPECT_GT(scan::dot(axis, truth), std::cos(1e-4));
    // A centroid averages three corners of independent noise, uniform over +-0.002 mm: its
    // deviation has an RMS of 0.002 / 3 mm, seen across the plane's normal (cos of its tilt).
    EXPECT_NEAR(params["rms"].get<double>(), 0.002 / 3.0 * truth[2], 0.00005);
}

TEST(NearestTriangle, KeepsTheFirstOfEqualDistances)
{
    const scan::Mesh box = boxMesh({0, 0, 0}, {10, 10, 10}, 1);
    const std::optional<std::uint32_t> near = scan::nearestTriangle(box, {5, 5, 5});
    ASSERT_TRUE(near);
    const scan::Vec3 centre{5, 5, 5};
    const auto distance = [&](std::size_t t) {
        const scan::Vec3 c = box.triangleCentroid(t);
        return (c[0] - centre[0]) * (c[0] - centre[0]) + (c[1] - centre[1]) * (c[1] - centre[1]) +
               (c[2] - centre[2]) * (c[2] - centre[2]);
    };
    for (std::size_t t = 0; t < *near; ++t) EXPECT_GT(distance(t), distance(*near));
    EXPECT_FALSE(scan::nearestTriangle(scan::Mesh{}, {0, 0, 0}));

    // A mesh large enough to be searched in ranges on several threads gives what one pass gives,
    // ties included (a point over a grid corner is as near to several centroids).
    const scan::Mesh sheet = gridMesh(400, 400, [](double u, double v) { return scan::Vec3{u, v, 0.0}; });
    for (const scan::Vec3& point :
         {scan::Vec3{0.5, 0.5, 1.0}, scan::Vec3{0.25, 0.75, 0.0}, scan::Vec3{2, 2, 2}}) {
        std::uint32_t first = 0;
        double best = std::numeric_limits<double>::infinity();
        for (std::size_t t = 0; t < sheet.triangles.size(); ++t) {
            const scan::Vec3 c = sheet.triangleCentroid(t);
            const double d = (c[0] - point[0]) * (c[0] - point[0]) + (c[1] - point[1]) * (c[1] - point[1]) +
                             (c[2] - point[2]) * (c[2] - point[2]);
            if (d < best) {
                best = d;
                first = static_cast<std::uint32_t>(t);
            }
        }
        EXPECT_EQ(scan::nearestTriangle(sheet, point), first);
    }
}

}  // namespace
}  // namespace cad::test
