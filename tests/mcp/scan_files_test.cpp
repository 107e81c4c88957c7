// End to end: a client's scan work (a moved scan with regions, a fitted primitive and a deviation)
// saved in a project and opened again unchanged, read by unzip; and scans exported where they
// stand, read back by open3d and admesh.
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <sstream>

#include "core/scan/fit.h"
#include "core/scan/scan_object.h"
#include "tests/mcp/modelling_fixture.h"
#include "tests/scan/scan_test_support.h"
#include "tests/support/test_pictures.h"

namespace cad::test {
namespace {

/// The first number printed after `label` in a tool's output; NaN when there is none.
double numberAfter(const std::string& output, const std::string& label)
{
    const std::size_t at = output.find(label);
    if (at == std::string::npos) return std::nan("");
    const std::size_t start = output.find_first_of("-0123456789", at + label.size());
    if (start == std::string::npos) return std::nan("");
    double value = std::nan("");
    std::from_chars(output.data() + start, output.data() + output.size(), value);
    return value;
}

const std::string kBearing = (kOcctStlFolder / "bearing.stl").string();
// Small enough for region finding to stay well inside its time limit in the sanitized build.
const std::string kShape = (kOcctStlFolder / "shape.stl").string();

/// A count as the scan's "size" writes it: thousands set apart by commas.
std::string grouped(std::size_t count)
{
    std::string digits = std::to_string(count);
    for (auto at = static_cast<std::ptrdiff_t>(digits.size()) - 3; at > 0; at -= 3) {
        digits.insert(static_cast<std::size_t>(at), ",");
    }
    return digits;
}

class ScanFiles : public ModellingFixture {
protected:
    const ScanObject& scanNamed(const std::string& name)
    {
        const auto* scan = host.document().findAs<ScanObject>(name);
        EXPECT_NE(scan, nullptr) << name;
        return *scan;
    }

    std::string path(const std::string& name) const { return (folder.path() / name).string(); }

    ScratchFolder folder;
};

TEST_F(ScanFiles, ScanWorkReopensFromTheProjectAsItWasSaved)
{
    ok("create_box", {{"width", 40}, {"depth", 40}, {"height", 20}});
    ok("import_scan", {{"path", kShape}});
    const std::size_t triangles = scanNamed("Scan1").mesh()->triangles.size();
    ok("move_scan", {{"scan", "Scan1"}, {"rotate_z", 30}, {"rotate_x", -12.5}, {"x", 1.5}, {"z", -0.25}});
    EXPECT_EQ(ok("scan_regions", {{"scan", "Scan1"}}).rfind("Found ", 0), 0u);
    // Extract the first region of a primitive kind, with that kind.
    const scan::Segmentation& regions = *scanNamed("Scan1").regions();
    std::size_t region = 0;
    while (region < regions.regions.size() &&
           regions.regions[region].kind == static_cast<std::int32_t>(scan::FitKind::Freeform)) {
        ++region;
    }
    ASSERT_LT(region, regions.regions.size());
    const std::string kind(scan::fitKindName(static_cast<scan::FitKind>(regions.regions[region].kind)));
    ok("extract_scan", {{"scan", "Scan1"}, {"kind", kind}, {"region", region}});
    ok("add_deviation", {{"scan", "Scan1"}, {"body", "Box1"}});
    ok("import_scan", {{"path", kBearing}, {"name", "Unmoved"}});

    const Json scanBefore = reportOf("Scan1");
    const Json extractBefore = reportOf("Extract1");
    const Json deviationBefore = reportOf("Deviation1");
    const scan::RigidTransform placementBefore = scanNamed("Scan1").transform;
    const std::shared_ptr<const scan::Segmentation> regionsBefore = scanNamed("Scan1").regions();
    ASSERT_FALSE(placementBefore.isIdentity());
    ASSERT_TRUE(deviationBefore["measured"].get<bool>());

    EXPECT_EQ(ok("save_project", {{"path", path("scans")}}), "Saved " + path("scans.ksd") + ".");
    const ToolRun listing = runTool("unzip -l '" + path("scans.ksd") + "'");
    ASSERT_EQ(listing.status, 0) << listing.output;
    EXPECT_NE(listing.output.find(" scans/Scan1.mesh\n"), std::string::npos) << listing.output;
    EXPECT_NE(listing.output.find(std::to_string(4 * triangles) + "  "), std::string::npos) << listing.output;
    EXPECT_NE(listing.output.find(" scans/Scan1.regions\n"), std::string::npos) << listing.output;
    EXPECT_NE(listing.output.find(" scans/Unmoved.mesh\n"), std::string::npos) << listing.output;
    const ToolRun document = runTool("unzip -p '" + path("scans.ksd") + "' document.json");
    ASSERT_EQ(document.status, 0);
    const Json objects = Json::parse(document.output)["objects"];
    const auto keysOf = [&](const std::string& name) {
        std::vector<std::string> keys;
        for (const Json& object : objects) {
            if (object["name"] != name) continue;
            for (const auto& item : object.items()) keys.push_back(item.key());
        }
        return keys;
    };
    const auto tail = [](std::vector<std::string> keys, std::size_t n) {
        return std::vector<std::string>(keys.end() - static_cast<std::ptrdiff_t>(std::min(n, keys.size())),
                                        keys.end());
    };
    EXPECT_EQ(tail(keysOf("Scan1"), 5),
              (std::vector<std::string>{"mesh", "file", "size", "placement", "regions"}));
    EXPECT_EQ(tail(keysOf("Unmoved"), 4), (std::vector<std::string>{"name", "mesh", "file", "size"}));
    EXPECT_EQ(tail(keysOf("Extract1"), 2), (std::vector<std::string>{"params", "summary"}));
    EXPECT_EQ(tail(keysOf("Deviation1"), 2), (std::vector<std::string>{"params", "summary"}));
    for (const Json& object : objects) {
        if (object["name"] == "Scan1") {
            EXPECT_EQ(object["size"], grouped(triangles) + " triangles");
            EXPECT_EQ(object["regions"]["list"].size(), regions.regions.size());
        }
        if (object["name"] == "Deviation1") {
            EXPECT_EQ(object["summary"], deviationBefore["summary"]);
        }
    }

    EXPECT_EQ(ok("open_project", {{"path", path("scans.ksd")}}), "Opened " + path("scans.ksd") + ".");
    EXPECT_EQ(reportOf("Scan1"), scanBefore);
    EXPECT_EQ(reportOf("Extract1"), extractBefore);
    EXPECT_EQ(reportOf("Deviation1"), deviationBefore);
    const ScanObject& reopened = scanNamed("Scan1");
    EXPECT_EQ(std::memcmp(&reopened.transform, &placementBefore, sizeof placementBefore), 0);
    EXPECT_TRUE(scanNamed("Unmoved").transform.isIdentity());
    ASSERT_NE(reopened.regions(), nullptr);
    EXPECT_EQ(reopened.regions()->regionOf, regionsBefore->regionOf);
    ASSERT_EQ(reopened.regions()->regions.size(), regionsBefore->regions.size());
    for (std::size_t i = 0; i < regionsBefore->regions.size(); ++i) {
        EXPECT_EQ(reopened.regions()->regions[i].kind, regionsBefore->regions[i].kind) << i;
        EXPECT_EQ(reopened.regions()->regions[i].origin, regionsBefore->regions[i].origin) << i;
        EXPECT_EQ(reopened.regions()->regions[i].radius, regionsBefore->regions[i].radius) << i;
    }
}

TEST_F(ScanFiles, ExportWritesTheScanWhereItStands)
{
    ok("import_scan", {{"path", kBearing}});
    ok("move_scan", {{"scan", "bearing"}, {"rotate_x", 90}, {"x", 100}, {"y", -7.25}});
    ok("import_scan", {{"path", folder.write("points.xyz", "0 0 0\n1 0 0\n0 1 0\n")}});
    const std::string before = text(call("test_inspect_document"));

    scan::Mesh placed = *scanNamed("Scan1").mesh();
    placed.transform(scanNamed("Scan1").transform);
    const scan::Bounds expected = placed.bounds();

    for (const char* name : {"moved.ply", "moved.stl"}) {
        EXPECT_EQ(ok("export_scan", {{"scan", "bearing"}, {"path", path(name)}}),
                  "Exported bearing to " + path(name) + ".");
    }
    const ToolRun run = runPython(folder.path(), R"(
import sys
import open3d as o3d
for path in sys.argv[1:]:
    mesh = o3d.io.read_triangle_mesh(path)
    box = mesh.get_axis_aligned_bounding_box()
    print(path.rsplit(".", 1)[1], len(mesh.triangles), *box.min_bound, *box.max_bound)
)",
                                  {path("moved.ply"), path("moved.stl")});
    for (const char* format : {"ply", "stl"}) {
        const std::size_t at = run.output.find(std::string(format) + " ");
        ASSERT_NE(at, std::string::npos) << run.output;
        std::istringstream line(run.output.substr(at + 4));
        long triangles = 0;
        std::array<double, 6> box{};
        line >> triangles >> box[0] >> box[1] >> box[2] >> box[3] >> box[4] >> box[5];
        EXPECT_EQ(triangles, 24680) << format;
        for (int i = 0; i < 3; ++i) {
            EXPECT_NEAR(box[i], expected.min[i], 1e-4) << format << " " << i;
            EXPECT_NEAR(box[3 + i], expected.max[i], 1e-4) << format << " " << i;
        }
    }
    const ToolRun admesh = runTool("admesh '" + path("moved.stl") + "'");
    EXPECT_EQ(numberAfter(admesh.output, "Number of facets"), 24680) << admesh.output;
    const char* axes[] = {"X", "Y", "Z"};
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(numberAfter(admesh.output, std::string("Min ") + axes[i]), expected.min[i], 1e-4)
            << admesh.output;
        EXPECT_NEAR(numberAfter(admesh.output, std::string("Max ") + axes[i]), expected.max[i], 1e-4)
            << admesh.output;
    }

    const struct {
        Json arguments;
        std::string message;
    } refusals[] = {
        {{{"scan", "bearing"}, {"path", path("moved.txt")}}, "Scans are saved as STL, PLY, OBJ or XYZ."},
        {{{"scan", "points"}, {"path", path("points.stl")}},
         "A point cloud has no triangles to write as STL."},
        {{{"scan", "Scan9"}, {"path", path("x.stl")}}, "export_scan: no scan named 'Scan9'."},
        {{{"scan", "bearing"}}, "export_scan: give the file's 'path'."},
        {{{"path", path("x.stl")}}, "export_scan: missing string argument 'scan'."},
        {{{"scan", "bearing"}, {"path", path("no folder/x.stl")}}, "Couldn't write x.stl."},
    };
    for (const auto& c : refusals) refused("export_scan", c.arguments, c.message);
    EXPECT_FALSE(std::filesystem::exists(path("moved.txt")));
    EXPECT_FALSE(std::filesystem::exists(path("points.stl")));
    EXPECT_EQ(ok("export_scan", {{"scan", "points"}, {"path", path("points.xyz")}}),
              "Exported points to " + path("points.xyz") + ".");
    EXPECT_EQ(text(call("test_inspect_document")), before);
}

}  // namespace
}  // namespace cad::test
