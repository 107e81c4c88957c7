// End to end, as a prober with hostile files and arguments finds them: a STEP coordinate that is
// not finite, drawings whose curves reach beyond the model or outnumber what a sketch handles,
// SVG that makes its parser slow, scans beyond the model's range, repairs that would blow up,
// and arguments that were taken silently; and the refusals each of them now gets, with the
// document left as it was.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "tests/exchange/exchange_fixtures.h"
#include "tests/mcp/scan_fixture.h"
#include "tests/scan/fit_fixtures.h"

namespace cad::test {
namespace {

using Clock = std::chrono::steady_clock;

class HostileFiles : public ScanFixture {
protected:
    /// The call ends within `seconds` (on a shared machine: far below what the fault took).
    Json timed(const std::string& tool, Json arguments, double seconds)
    {
        const auto started = Clock::now();
        Json result = call(tool, std::move(arguments));
        EXPECT_LT(std::chrono::duration<double>(Clock::now() - started).count(), seconds) << tool;
        return result;
    }
};

TEST_F(HostileFiles, AStepCoordinateThatIsNotFiniteIsRefusedBeforeTheKernel)
{
    // 1.E400 in a box's point once kept import_model in the kernel's healing for ever.
    const std::string path = folder.write("box.step", boxStepText("#28", "1.E400"));
    const auto started = Clock::now();
    refused("import_model", {{"path", path}},
            path + " has a number that isn't finite (1.E400 on line 39), so it can't be imported.");
    EXPECT_LT(Clock::now() - started, std::chrono::seconds(5));
}

TEST_F(HostileFiles, DrawingsBeyondTheModelOrTooLargeForASketch)
{
    ok("create_sketch", {{"plane", "XY"}});
    // A DXF line to y = -1e20 once took every other curve with it when placed by its corner.
    const std::string far = folder.write("far.dxf",
                                         "0\nSECTION\n2\nENTITIES\n"
                                         "0\nLINE\n10\n0\n20\n0\n11\n10\n21\n0\n"
                                         "0\nLINE\n10\n10\n20\n0\n11\n10\n21\n10\n"
                                         "0\nLINE\n10\n0\n20\n0\n11\n0\n21\n-1e20\n"
                                         "0\nENDSEC\n0\nEOF\n");
    EXPECT_EQ(
        ok("import_drawing", {{"sketch", "Sketch1"}, {"path", far}, {"place", "corner"}}),
        "Imported 2 curves from the DXF file (10.00 x 10.00 mm). 1 curve out of range (beyond \u00B11e7 mm, "
        "or not finite) was left out.");

    // One path of 39,000 T segments once imported and then froze get_sketch and extrude; a circle
    // of radius 1e308 cost seconds in the parser; an element of 100,000 attributes minutes.
    std::string segments = "M0 0 Q 5 5 10 0";
    for (int i = 0; i < 39000; ++i)
        segments += " T " + std::to_string(i % 50) + " " + std::to_string(i * 7 % 40);
    const std::string t = folder.write("t.svg",
                                       "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"100mm\" "
                                       "height=\"100mm\" viewBox=\"0 0 100 100\"><path d=\"" +
                                           segments + "\"/></svg>");
    const std::string circle = folder.write(
        "circle.svg",
        "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"100\" height=\"100\"><circle cx=\"0\" "
        "cy=\"0\" r=\"1e308\"/></svg>");
    std::string attributes;
    for (int i = 0; i < 100000; ++i)
        attributes += " a" + std::to_string(i) + "=\"" + std::to_string(i) + "\"";
    const std::string many = folder.write("many.svg",
                                          "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"100\" "
                                          "height=\"100\"><rect" +
                                              attributes + " width=\"5\" height=\"5\"/></svg>");
    const std::string before = report();
    const std::pair<std::string, std::string> cases[] = {
        {t,
         "That drawing would put 39001 curves into the sketch (156004 counting each spline as 4); one import "
         "puts at most 5000. Simplify the drawing, or import it in parts."},
        {circle,
         "Every curve of the drawing is out of range: lengths and coordinates must stay within \u00B11e7 mm "
         "(10 km), where the model keeps its precision."},
        {many, many + " has an element with more than 256 attributes, more than a drawing needs."},
    };
    for (const auto& [path, message] : cases) {
        const Json result = timed("import_drawing", {{"sketch", "Sketch1"}, {"path", path}}, 30.0);
        EXPECT_TRUE(isError(result));
        EXPECT_EQ(text(result), message);
        EXPECT_EQ(report(), before);
    }
}

TEST_F(HostileFiles, ScansStayWithinTheModelsRange)
{
    const std::string range =
        "lengths and coordinates must stay within \u00B11e7 mm (10 km), where the model keeps "
        "its precision.";
    importMesh("box.stl", boxMesh({0.0, 0.0, 0.0}, {40.0, 30.0, 10.0}, 4));
    // A scan moved a kilometre away is cut, and the sketch saves and opens again.
    ok("move_scan", {{"scan", "Scan1"}, {"x", 1e6}});
    EXPECT_EQ(ok("section_scan", {{"scan", "Scan1"}, {"plane", "XY"}, {"offset", 5}}),
              "Created Sketch1 from the cut: 4 lines, 0 arcs, 0 circles (within 4.514 mm).");
    const Json sketch = Json::parse(ok("get_sketch", {{"sketch", "Sketch1"}}));
    const std::string saved = (folder.path() / "far.ksd").string();
    ok("save_project", {{"path", saved}});
    ok("new_project", Json::object());
    EXPECT_EQ(ok("open_project", {{"path", saved}}), "Opened " + saved + ".");
    EXPECT_EQ(Json::parse(ok("get_sketch", {{"sketch", "Sketch1"}}))["entities"], sketch["entities"]);

    // Moves past the range, by one step or by several, are refused with the range's message; so
    // is a file with a point far out, and one whose unit takes it out.
    refusedAsBefore("move_scan", {{"scan", "Scan1"}, {"x", 9.5e6}},
                    "move_scan: that would take box out of range: " + range);
    refusedAsBefore("move_scan", {{"scan", "Scan1"}, {"rotate_z", 180}, {"x", -9.5e6}},
                    "move_scan: that would take box out of range: " + range);
    scan::Mesh far = boxMesh({0.0, 0.0, 0.0}, {40.0, 30.0, 10.0}, 1);
    far.vertices[0][2] = 1e30f;
    const std::string farFile = folder.write("far.stl", stlOf(far));
    refusedAsBefore("import_scan", {{"path", farFile}},
                    "import_scan: far.stl has points out of range: " + range);
    const std::string metres =
        folder.write("metres.stl", stlOf(boxMesh({0.0, 0.0, 0.0}, {2e4, 1.0, 1.0}, 1)));
    refusedAsBefore("import_scan", {{"path", metres}, {"unit", "m"}},
                    "import_scan: metres.stl has points out of range: " + range);
}

/// A tetrahedron missing one face whose two short sides make the scan's spacing a thousandth of
/// a millimetre while the hole spans 100 mm: once 183,945 triangles were added to close it.
scan::Mesh needleTetrahedron()
{
    scan::Mesh mesh;
    mesh.vertices = {{0, 0, 0}, {0.002f, 0, 0}, {0, 1e5f, 0}, {0.001f, 0.0005f, 0.001f}};
    mesh.triangles = {{3, 0, 1}, {3, 1, 2}, {0, 3, 2}};
    return mesh;
}

/// `copies` open boxes (a missing top) on top of one another, welded into one crowded mesh.
scan::Mesh stackedCups(int copies)
{
    const scan::Mesh box = boxMesh({0.0, 0.0, 0.0}, {10.0, 10.0, 10.0}, 1);
    scan::Mesh cups;
    cups.vertices = box.vertices;
    for (int copy = 0; copy < copies; ++copy) {
        for (const scan::Triangle& t : box.triangles) {
            bool top = true;
            for (const std::uint32_t v : t) top = top && box.vertices[v][2] > 9.0f;
            if (!top) cups.triangles.push_back(t);
        }
    }
    return cups;
}

TEST_F(HostileFiles, RepairsAreBoundedBeforeTheWork)
{
    importMesh("box.stl", boxMesh({0.0, 0.0, 0.0}, {10.0, 10.0, 10.0}, 1));
    importMesh("needle.stl", needleTetrahedron());
    importMesh("cups.stl", stackedCups(4000));
    // Refining 600 mm² to edges of 0.01 mm once ran for a minute into 4.6 GB.
    const Json refine =
        timed("repair_scan", {{"scan", "Scan1"}, {"operation", "refine"}, {"size", 0.01}}, 10.0);
    EXPECT_EQ(text(refine),
              "repair_scan: refining to 0.01 mm would make about 13,953,500 triangles, more than the "
              "5,000,000 a repair may make; choose a larger size.");
    const Json needle = timed("repair_scan", {{"scan", "Scan2"}, {"operation", "fill_holes"}}, 10.0);
    EXPECT_EQ(text(needle),
              "repair_scan: filling those holes would add about 200,000 triangles, more than the "
              "100,000 a fill may add to this scan; fill fewer holes, or give a 'size' that leaves the "
              "large ones open.");
    // A flat cap is refined to the same spacing: refused as well, before the work.
    EXPECT_TRUE(isError(
        timed("repair_scan", {{"scan", "Scan2"}, {"operation", "fill_holes"}, {"flat", true}}, 10.0)));
    // Thousands of cups welded onto one rim: every edge is shared by thousands of triangles, which
    // once made finding the holes quadratic.
    const Json cups = timed("repair_scan", {{"scan", "Scan3"}, {"operation", "fill_holes"}}, 30.0);
    EXPECT_FALSE(isError(cups)) << text(cups);
}

TEST_F(HostileFiles, ArgumentsAreCheckedAsTheCatalogueTypesThem)
{
    importMesh("box.stl", boxMesh({0.0, 0.0, 0.0}, {10.0, 10.0, 10.0}, 2));
    const struct {
        std::string tool;
        Json arguments;
        std::string message;
    } cases[] = {
        {"repair_scan",
         {{"operation", "decimate"}, {"share", -1}},
         "repair_scan: 'share' runs from 0 to 100."},
        {"repair_scan",
         {{"operation", "clean"}, {"share", 1e308}},
         "repair_scan: 'share' runs from 0 to 100."},
        {"repair_scan",
         {{"operation", "decimate"}, {"triangles", -1}},
         "repair_scan: 'triangles' must be a whole number, 0 or more."},
        {"repair_scan",
         {{"operation", "decimate"}, {"triangles", 2.5}},
         "repair_scan: 'triangles' must be a whole number, 0 or more."},
        {"repair_scan",
         {{"operation", "smooth"}, {"strength", -1e308}},
         "repair_scan: 'strength' runs from 0 to 100."},
        {"repair_scan", {{"operation", "smooth"}, {"share", true}}, "repair_scan: 'share' must be a number."},
        {"repair_scan",
         {{"operation", "fill_holes"}, {"holes", "nan"}},
         "repair_scan: 'holes' is a list of hole numbers, \"0; 3\"."},
        {"repair_scan",
         {{"operation", "fill_holes"}, {"size", 1e308}},
         "repair_scan: 'size' must be a length: repair_scan: 'size' is out of range: lengths and coordinates "
         "must "
         "stay within \u00B11e7 mm (10 km), where the model keeps its precision."},
        {"extract_scan",
         {{"kind", true}, {"triangle", 0}},
         "extract_scan: 'kind' must be plane, cylinder, cone or sphere."},
        {"extract_scan",
         {{"kind", "plane"}, {"triangle", true}},
         "extract_scan: 'triangle' must be a whole number."},
        {"extract_scan",
         {{"kind", "plane"}, {"triangle", "nan"}},
         "extract_scan: 'triangle' must be a number."},
        {"extract_scan",
         {{"kind", "plane"}, {"triangle", 2.5}},
         "extract_scan: 'triangle' must be a whole number."},
        {"extract_scan",
         {{"kind", "plane"}, {"triangle", 0}, {"angle", 1e308}},
         "extract_scan: 'angle' runs from 0 to 180 degrees."},
        {"extract_scan",
         {{"kind", "plane"}, {"point", "1e308 0 0"}},
         "extract_scan: 'point' is out of range: lengths and coordinates must stay within \u00B11e7 mm (10 "
         "km), where "
         "the model keeps its precision."},
        {"extract_scan",
         {{"kind", "plane"}, {"triangle", 0}, {"name", 5}},
         "extract_scan: 'name' must be text."},
        {"align_scan",
         {{"primary", "XY"}, {"primary_to", true}},
         "align_scan: 'primary_to' must be XY, XZ, YZ, X, Y or Z."},
        {"align_scan",
         {{"primary", "XY"}, {"secondary_to", "nan"}},
         "align_scan: 'secondary_to' must be X, Y or Z."},
        {"align_scan", {{"primary", 1e308}}, "align_scan: 'primary' must be text."},
        {"align_scan", {{"primary", "XY"}, {"origin", true}}, "align_scan: 'origin' must be text."},
        {"scan_regions", {{"sensitivity", "nan"}}, "scan_regions: 'sensitivity' must be a number."},
        {"outline_scan", {{"plane", true}}, "outline_scan: 'plane' must be text."},
        {"scan_to_body", {{"name", 1e308}}, "scan_to_body: 'name' must be text."},
    };
    for (const auto& c : cases) {
        Json arguments = c.arguments;
        arguments["scan"] = "Scan1";
        refusedAsBefore(c.tool, arguments, c.message);
    }

    // A new sheet-metal body joins nothing: a target given with it is kept nowhere.
    ok("create_sketch", {{"plane", "XY"}});
    ok("add_rectangle", {{"sketch", "Sketch1"}, {"x1", 0}, {"y1", 0}, {"x2", 40}, {"y2", 30}});
    for (const std::string& target : std::vector<std::string>{"a/b", std::string(1, '\0'), ".."}) {
        ok("sheet_flange", {{"sketch", "Sketch1"}, {"target", target}});
        EXPECT_EQ(lastRecord().find("target"), nullptr);
        const Json flange = reportOf(lastRecord().string("name").value_or(""));
        EXPECT_FALSE(flange["params"].contains("target")) << flange.dump();
        ok("undo", Json::object());
    }
}

TEST_F(HostileFiles, AClosedScanFoldedFlatIsNoSolid)
{
    // Two triangles back to back close on themselves and enclose nothing: once "a solid" of
    // 6.6e-16 mm³.
    ok("import_scan",
       {{"path", folder.write("folded.obj", "v 0 0 0\nv 10 0 0\nv 0 10 0\nf 1 2 3\nf 1 3 2\n")}});
    const std::string made = ok("scan_to_body", {{"scan", "Scan1"}});
    EXPECT_EQ(made, "Made Body1 from folded (closed but flat: it encloses no volume, so it is a surface).");
    EXPECT_EQ(reportOf("Body1").value("volume", -1.0), 0.0);
}

}  // namespace
}  // namespace cad::test
