// End to end: an MCP client imports scans (files written here and Debian's STL samples), finds a
// scan's regions, extracts fitted planes, aligns and moves the scan with its fits following, and
// compares a box with a point cloud. Every refusal leaves the document and the inspection report
// as they were; undo and redo give back each state exactly.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cmath>
#include <filesystem>
#include <sstream>

#include "core/scan/deviation_object.h"
#include "tests/mcp/scan_fixture.h"
#include "tests/scan/fit_fixtures.h"

namespace cad::test {
namespace {

/// The 10 mm box scanned as 10 x 10 quads a face: 1200 triangles.
scan::Mesh plainBracketMesh()
{
    return boxMesh({0.0, 0.0, 0.0}, {10.0, 10.0, 10.0}, 10);
}

/// The first triangle whose corners all lie at height `z`.
std::int64_t triangleAtHeight(const scan::Mesh& mesh, float z)
{
    for (std::size_t t = 0; t < mesh.triangles.size(); ++t) {
        bool level = true;
        for (const std::uint32_t v : mesh.triangles[t]) level = level && mesh.vertices[v][2] == z;
        if (level) return static_cast<std::int64_t>(t);
    }
    return -1;
}

class ScanWork : public ScanFixture {
protected:
    /// Imports the bracket (Scan1) and extracts its top face as Extract1.
    void bracketWithTopPlane()
    {
        const scan::Mesh bracket = plainBracketMesh();
        ok("import_scan", {{"path", folder.write("bracket.stl", stlOf(bracket))}});
        ok("extract_scan",
           {{"scan", "bracket"}, {"kind", "plane"}, {"triangle", triangleAtHeight(bracket, 10.0f)}});
    }
};

TEST_F(ScanWork, ImportsMeshesAndPointClouds)
{
    const std::string cube = folder.write("cube.stl", stlOf(boxMesh({0.0, 0.0, 0.0}, {10.0, 10.0, 10.0}, 1)));
    doneAndUndoable("import_scan", {{"path", cube}}, "Imported cube (12 triangles).");
    const Json scan = reportOf("Scan1");
    EXPECT_EQ(scan["type"], "Scan");
    EXPECT_EQ(scan["label"], "cube");
    EXPECT_EQ(scan["source"], "cube.stl");
    EXPECT_EQ(lastRecord().string("name"), "Scan1");

    EXPECT_EQ(ok("import_scan", {{"path", kOcctStlFolder.string() + "/bearing.stl"}}),
              "Imported bearing (24,680 triangles).");

    const std::string cloud = folder.write("points.xyz", "0 0 0\n1 0 0\n0 1 0\n0 0 1\n1 1 1\n");
    EXPECT_EQ(ok("import_scan", {{"path", cloud}}),
              "Imported points (5 points). It's a point cloud: Mesh Points makes it a mesh to fit and cut.");

    // Inches scale every coordinate by 25.4; a name given leaves the label empty.
    EXPECT_EQ(ok("import_scan", {{"path", cube}, {"unit", "in"}, {"name", "Inches"}}),
              "Imported Inches (12 triangles).");
    const Json inches = reportOf("Inches");
    EXPECT_EQ(inches["label"], "");
    EXPECT_EQ(inches["bounds"][1],
              Json::array({static_cast<float>(10.0 * 25.4), static_cast<float>(10.0 * 25.4),
                           static_cast<float>(10.0 * 25.4)}));
    // On Linux a colon is part of the name: the label keeps it.
    EXPECT_EQ(ok("import_scan", {{"path", folder.write("a:b.stl", stlOf(boxMesh({0, 0, 0}, {1, 1, 1}, 1)))}}),
              "Imported a:b (12 triangles).");
}

TEST_F(ScanWork, RefusesBadImports)
{
    const std::string cube = folder.write("cube.stl", stlOf(boxMesh({0.0, 0.0, 0.0}, {10.0, 10.0, 10.0}, 1)));
    ok("import_scan", {{"path", cube}});
    const std::string missing = (folder.path() / "gone.stl").string();
    // Only regular files are read: a pipe never blocks the import, a folder is no scan.
    const std::string fifo = (folder.path() / "fifo.stl").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::filesystem::create_directory(folder.path() / "folder.xyz");
    const struct {
        Json arguments;
        std::string message;
    } cases[] = {
        {{{"path", folder.write("x.step", "ISO-10303-21;")}},
         "import_scan: an .stl, .obj, .ply, .xyz, .asc, .txt or .csv file, please."},
        {{{"path", cube}, {"colour", "red"}},
         "import_scan: unknown argument 'colour'. Expected one of: path, unit, name."},
        {{{"path", cube}, {"name", "scan1"}}, "An object named 'scan1' already exists."},
        {{{"path", cube}, {"name", "a/b"}},
         "import_scan: 'name' can't contain '/', '@', ';' or control characters: references use the name."},
        {{{"path", cube}, {"name", "a;b"}},
         "import_scan: 'name' can't contain '/', '@', ';' or control characters: references use the name."},
        {{{"path", cube}, {"name", ".."}},
         "import_scan: 'name' can't be made of dots only: project files use the name in paths."},
        {{{"path", cube}, {"unit", "furlong"}}, "import_scan: 'unit' must be mm, cm, m, in or ft."},
        {{{"path", cube}, {"unit", true}}, "import_scan: 'unit' must be mm, cm, m, in or ft."},
        {{{"path", cube}, {"unit", -1}}, "import_scan: 'unit' must be mm, cm, m, in or ft."},
        {{{"path", cube}, {"unit", 1e308}}, "import_scan: 'unit' must be mm, cm, m, in or ft."},
        {{{"path", missing}, {"unit", "furlong"}}, "Couldn't open gone.stl."},
        {{{"path", fifo}}, "Couldn't open fifo.stl."},
        {{{"path", (folder.path() / "folder.xyz").string()}}, "Couldn't open folder.xyz."},
        {{{"unit", "mm"}}, "import_scan: give the file's 'path'."},
        {{{"path", folder.path().string() + "/a\nb.stl"}},
         "import_scan: 'path' can't contain control characters."},
    };
    for (const auto& c : cases) refusedAsBefore("import_scan", c.arguments, c.message);
}

TEST_F(ScanWork, RedoBringsBackTheSameScanWithoutTheFile)
{
    const std::string cube = folder.write("cube.stl", stlOf(boxMesh({0.0, 0.0, 0.0}, {10.0, 10.0, 10.0}, 1)));
    ok("import_scan", {{"path", cube}});
    const DocumentSnapshot imported = takeSnapshot(host.document());
    ok("undo", Json::object());
    std::filesystem::remove(cube);
    ok("redo", Json::object());
    // The very same mesh object: the file was not read again.
    EXPECT_TRUE(untouched(imported, takeSnapshot(host.document())));
}

TEST_F(ScanWork, FindsRegionsAndExtractsPlanes)
{
    const scan::Mesh bracket = plainBracketMesh();
    ok("import_scan", {{"path", folder.write("bracket.stl", stlOf(bracket))}});
    doneAndUndoable("scan_regions", {{"scan", "bracket"}},
                    "Found 6 regions: 6 planes, 0 cylinders, 0 cones, 0 spheres, 0 freeform.");
    doneAndUndoable("scan_regions", {{"scan", "bracket"}, {"show", false}}, "Hiding regions.");
    EXPECT_EQ(reportOf("Scan1")["showRegions"], false);

    const std::int64_t top = triangleAtHeight(bracket, 10.0f);
    doneAndUndoable("extract_scan", {{"scan", "bracket"}, {"kind", "plane"}, {"triangle", top}},
                    "Extracted Plane1: Plane, 0.000 mm RMS (200 triangles).");
    const Json plane = reportOf("Extract1");
    EXPECT_EQ(plane["label"], "Plane1");
    EXPECT_EQ(plane["params"]["scan"], "Scan1");
    EXPECT_NEAR(plane["fit"]["origin"][2].get<double>(), 10.0, 1e-6);

    EXPECT_EQ(ok("extract_scan", {{"scan", "bracket"}, {"kind", "plane"}, {"point", "5, 5, 10"}}),
              "Extracted Plane2: Plane, 0.000 mm RMS (200 triangles).");
    const CommandRecord& byPoint = lastRecord();
    ASSERT_NE(byPoint.find("triangle"), nullptr);
    EXPECT_EQ(byPoint.string("scan"), "Scan1");
    EXPECT_EQ(byPoint.string("name"), "Extract2");

    const struct {
        Json arguments;
        std::string message;
    } cases[] = {
        {{{"scan", "bracket"}, {"kind", "plane"}, {"region", 6}},
         "extract_scan: bracket has no region 6 (run scan_regions)."},
        {{{"scan", "bracket"}, {"kind", "plane"}, {"region", -1}},
         "extract_scan: bracket has no region -1 (run scan_regions)."},
        {{{"scan", "bracket"}, {"kind", "Plane"}, {"triangle", top}},
         "extract_scan: 'kind' must be plane, cylinder, cone or sphere."},
        {{{"scan", "bracket"}, {"kind", "freeform"}, {"triangle", top}},
         "extract_scan: 'kind' must be plane, cylinder, cone or sphere."},
        {{{"scan", "bracket"}, {"kind", "plane"}},
         "extract_scan: say where: 'triangle', 'triangles', 'point' or 'region'."},
        {{{"scan", "bracket"}, {"kind", "plane"}, {"triangles", "12; x"}},
         "extract_scan: there's no triangle  x."},
        {{{"scan", "bracket"}, {"kind", "plane"}, {"triangles", "12;99999999999"}},
         "extract_scan: there's no triangle 99999999999."},
        {{{"scan", "bracket"}, {"kind", "plane"}, {"triangles", "1200"}},
         "extract_scan: there's no triangle 1200."},
        {{{"scan", "bracket"}, {"kind", "plane"}, {"triangles", " ; ;"}},
         "extract_scan: 'triangles' is empty."},
        {{{"scan", "bracket"}, {"kind", "plane"}, {"triangle", 1e300}},
         "extract_scan: there's no such triangle."},
        {{{"scan", "bracket"}, {"kind", "plane"}, {"triangle", 1200}},
         "extract_scan: there's no such triangle."},
        {{{"scan", "bracket"}, {"kind", "plane"}, {"point", "x 1 2"}},
         "extract_scan: 'point' is \"x y z\" in the model."},
        {{{"scan", "bracket"}, {"kind", "plane"}, {"triangle", top}, {"name", "a/b"}},
         "extract_scan: 'name' can't contain '/', '@', ';' or control characters: references use the name."},
        {{{"scan", "Box9"}, {"kind", "plane"}, {"triangle", top}}, "extract_scan: no scan named 'Box9'."},
    };
    for (const auto& c : cases) refusedAsBefore("extract_scan", c.arguments, c.message);
    // A region beyond any integer is compared as given, not converted first.
    const std::string huge =
        refused("extract_scan", {{"scan", "bracket"}, {"kind", "plane"}, {"region", 1e300}});
    EXPECT_EQ(
        huge.rfind("extract_scan: bracket has no region 1000000000000000052504760255204420248704468", 0), 0u)
        << huge;
}

TEST_F(ScanWork, AlignsAndMovesWithItsFits)
{
    bracketWithTopPlane();
    doneAndUndoable("align_scan", {{"scan", "bracket"}, {"primary", "Extract1"}}, "Aligned bracket.");
    Json origin = reportOf("Extract1")["fit"]["origin"];
    EXPECT_NEAR(origin[2].get<double>(), 0.0, 1e-6);
    EXPECT_NEAR(origin[0].get<double>(), 5.0, 1e-6);  // no shift across the plane

    doneAndUndoable("move_scan", {{"scan", "bracket"}, {"rotate_x", 90}, {"x", 10}}, "Moved bracket.");
    const Json moved = reportOf("Extract1")["fit"];
    EXPECT_NEAR(moved["origin"][0].get<double>(), 15.0, 1e-6);
    EXPECT_NEAR(moved["origin"][1].get<double>(), 0.0, 1e-6);
    EXPECT_NEAR(moved["origin"][2].get<double>(), 5.0, 1e-6);
    EXPECT_NEAR(moved["axis"][1].get<double>(), -1.0, 1e-9);

    // A text length counts in the document's unit.
    ok("set_units", {{"length", "in"}});
    ok("move_scan", {{"scan", "bracket"}, {"y", "1"}});
    EXPECT_NEAR(reportOf("Extract1")["fit"]["origin"][1].get<double>(), 25.4, 1e-6);

    doneAndUndoable("align_scan", {{"scan", "bracket"}, {"reset", true}},
                    "Put bracket back where it came in.");
    EXPECT_EQ(reportOf("Scan1")["placement"],
              Json::array({1.0, 0.0, 0.0, 0.0, 1.0, 0.0, 0.0, 0.0, 1.0, 0.0, 0.0, 0.0}));

    const struct {
        std::string tool;
        Json arguments;
        std::string message;
    } cases[] = {
        {"align_scan", {{"scan", "Scan9"}, {"primary", "Extract1"}}, "align_scan: no scan named 'Scan9'."},
        {"align_scan", {{"scan", "bracket"}}, "align_scan: give the 'primary' plane or axis."},
        {"align_scan",
         {{"scan", "bracket"}, {"primary", "Origin"}},
         "align_scan: the primary must be a plane or an axis."},
        {"align_scan",
         {{"scan", "bracket"}, {"primary", "Extract1"}, {"primary_to", "XX"}},
         "align_scan: 'primary_to' must be XY, XZ, YZ, X, Y or Z."},
        {"align_scan",
         {{"scan", "bracket"}, {"primary", "Extract1"}, {"secondary", "XY"}},
         "align_scan: the secondary runs the same way as the primary."},
        {"align_scan",
         {{"scan", "bracket"}, {"primary", "Extract1"}, {"secondary", "YZ"}, {"secondary_to", "Z"}},
         "align_scan: 'secondary_to' is the primary's own direction; choose another axis."},
        {"move_scan",
         {{"scan", "bracket"}, {"x", true}},
         "move_scan: 'x' must be a length: move_scan: 'x' must be a length."},
        {"move_scan",
         {{"scan", "bracket"}, {"rotate_y", "north"}},
         "move_scan: 'rotate_y' must be a number."},
        {"move_scan",
         {{"scan", "bracket"}, {"rotate_z", 1e300}},
         "move_scan: 'rotate_z' must be from -1000000 to 1000000 degrees."},
        {"move_scan",
         {{"scan", "bracket"}, {"sensitivity", 3}},
         "move_scan: unknown argument 'sensitivity'. Expected one of: scan, rotate_x, rotate_y, rotate_z, x, "
         "y, z."},
    };
    for (const auto& c : cases) refusedAsBefore(c.tool, c.arguments, c.message);
}

/// Points 0.05 mm outside the faces of the box from (0, 0, 0) to (10, 10, 10), 25 a face.
std::string cloudAroundBox()
{
    std::ostringstream out;
    for (int i = 1; i <= 9; i += 2) {
        for (int j = 1; j <= 9; j += 2) {
            out << i << ' ' << j << " -0.05\n" << i << ' ' << j << " 10.05\n";
            out << i << " -0.05 " << j << '\n' << i << " 10.05 " << j << '\n';
            out << "-0.05 " << i << ' ' << j << '\n' << "10.05 " << i << ' ' << j << '\n';
        }
    }
    return out.str();
}

TEST_F(ScanWork, ComparesABoxWithAPointCloud)
{
    ok("create_box", {{"width", 10}, {"depth", 10}, {"height", 10}});
    ok("import_scan", {{"path", folder.write("cloud.xyz", cloudAroundBox())}});
    const struct {
        Json arguments;
        std::string message;
    } cases[] = {
        {{{"scan", "Scan9"}, {"body", "Box1"}}, "add_deviation: no scan named 'Scan9'."},
        {{{"scan", "cloud"}, {"body", "Box9"}}, "add_deviation: no body named 'Box9'."},
        {{{"scan", "cloud"}, {"body", "Box1"}, {"tolerance", 0}},
         "add_deviation: 'tolerance' must be more than zero."},
        {{{"scan", "cloud"}, {"body", "Box1"}, {"name", "a@b"}},
         "add_deviation: 'name' can't contain '/', '@', ';' or control characters: references use the name."},
    };
    for (const auto& c : cases) refusedAsBefore("add_deviation", c.arguments, c.message);

    doneAndUndoable(
        "add_deviation", {{"scan", "cloud"}, {"body", "Box1"}},
        "Deviation1: Within \u00b10.100 mm: 100.0%. Average 0.050 mm, RMS 0.050 mm, from 0.050 to "
        "0.050 mm.");
    EXPECT_NEAR(reportOf("Deviation1")["colourRange"].get<double>(), 0.3, 1e-12);

    // A range alone measures nothing again; the name as typed is written back exactly, so undo
    // and redo find the object.
    const std::uint64_t measured = DeviationObject::measurementCount();
    doneAndUndoable(
        "edit_deviation", {{"deviation", "deviation1"}, {"range", 0.5}},
        "Deviation1: Within \u00b10.100 mm: 100.0%. Average 0.050 mm, RMS 0.050 mm, from 0.050 to "
        "0.050 mm.");
    EXPECT_EQ(DeviationObject::measurementCount(), measured);
    EXPECT_EQ(lastRecord().string("deviation"), "Deviation1");
    EXPECT_EQ(reportOf("Deviation1")["colourRange"], 0.5);
    ok("undo", Json::object());
    EXPECT_NEAR(reportOf("Deviation1")["colourRange"].get<double>(), 0.3, 1e-12);
    ok("redo", Json::object());

    refusedAsBefore("edit_deviation", {{"deviation", "Deviation1"}, {"tolerance", 0}},
                    "edit_deviation: 'tolerance' must be more than zero.");
    refusedAsBefore("edit_deviation", {{"deviation", "Deviation7"}, {"tolerance", 1}},
                    "edit_deviation: no deviation named 'Deviation7'.");
    refusedAsBefore("edit_deviation", {{"deviation", "Deviation1"}, {"body", "Box7"}},
                    "edit_deviation: no such body.");

    // A tighter tolerance measures again.
    EXPECT_EQ(
        ok("edit_deviation", {{"deviation", "Deviation1"}, {"tolerance", 0.01}}),
        "Deviation1: Within \u00b10.010 mm: 0.0%. Average 0.050 mm, RMS 0.050 mm, from 0.050 to 0.050 mm.");
    EXPECT_GT(DeviationObject::measurementCount(), measured);
    ok("undo", Json::object());

    ok("delete_object", {{"object", "Box1"}});
    EXPECT_EQ(reportOf("Deviation1")["summary"], "Its body is gone or empty.");
    EXPECT_EQ(reportOf("Deviation1")["measured"], false);
    ok("undo", Json::object());
    EXPECT_EQ(reportOf("Deviation1")["summary"],
              "Within \u00b10.100 mm: 100.0%. Average 0.050 mm, RMS 0.050 mm, from 0.050 to 0.050 mm.");
    EXPECT_EQ(reportOf("Deviation1")["measured"], true);
}

TEST_F(ScanWork, ListsTheScanToolsAfterTheSectionTools)
{
    const Json tools = handler.toolsListResult()["tools"];
    std::vector<std::string> names;
    for (const Json& tool : tools) names.push_back(tool["name"]);
    const auto section = std::find(names.begin(), names.end(), "edit_section");
    ASSERT_NE(section, names.end());
    const std::vector<std::string> expected = {
        "import_scan",  "repair_scan",  "scan_regions", "extract_scan",  "align_scan",    "move_scan",
        "section_scan", "scan_to_body", "outline_scan", "add_deviation", "edit_deviation"};
    EXPECT_EQ(std::vector<std::string>(section + 1, section + 1 + 11), expected);
    const Json& importScan = tools[static_cast<std::size_t>(section - names.begin()) + 1];
    EXPECT_EQ(
        importScan["description"],
        "Bring in a 3D scan for scan-to-CAD work (the Scan workspace): a mesh (STL, OBJ, PLY) or a point "
        "cloud "
        "(PLY without faces, or XYZ/ASC/TXT/CSV: a point a line). It's kept in the project as reference, not "
        "as a body: fit planes and axes to it, align it, cut sections into sketches, and compare the model "
        "against it.");
    EXPECT_EQ(importScan["inputSchema"]["required"], Json::array({"path"}));
    EXPECT_EQ(importScan["inputSchema"]["properties"]["unit"]["enum"],
              Json::array({"mm", "cm", "m", "in", "ft"}));
    const Json& extract = tools[static_cast<std::size_t>(section - names.begin()) + 4];
    EXPECT_EQ(extract["inputSchema"]["properties"]["region"]["type"], "integer");
    EXPECT_EQ(extract["inputSchema"]["properties"]["point"]["description"],
              "A point on the scan to grow from, \"x y z\" in the model.");
}

}  // namespace
}  // namespace cad::test
