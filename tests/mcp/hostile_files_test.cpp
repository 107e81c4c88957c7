// End to end, as a prober with hostile files and arguments finds them: a STEP coordinate that is
// not finite, drawings whose curves reach beyond the model or outnumber what a sketch handles,
// SVG that makes its parser slow, scans beyond the model's range, and the refusals each of them now
// gets, with the document left as it was.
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
    EXPECT_EQ(ok("import_drawing", {{"sketch", "Sketch1"}, {"path", far}, {"place", "corner"}}),
              "Imported 2 curves from the DXF file (10.00 x 10.00 mm). 1 curve out of range (beyond \u00B11e7 mm, "
              "or not finite) was left out.");

    // One path of 39,000 T segments once imported and then froze get_sketch and extrude; a circle
    // of radius 1e308 cost seconds in the parser; an element of 100,000 attributes minutes.
    std::string segments = "M0 0 Q 5 5 10 0";
    for (int i = 0; i < 39000; ++i) segments += " T " + std::to_string(i % 50) + " " + std::to_string(i * 7 % 40);
    const std::string t = folder.write("t.svg", "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"100mm\" "
                                                "height=\"100mm\" viewBox=\"0 0 100 100\"><path d=\"" +
                                                    segments + "\"/></svg>");
    const std::string circle = folder.write(
        "circle.svg", "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"100\" height=\"100\"><circle cx=\"0\" "
                      "cy=\"0\" r=\"1e308\"/></svg>");
    std::string attributes;
    for (int i = 0; i < 100000; ++i) attributes += " a" + std::to_string(i) + "=\"" + std::to_string(i) + "\"";
    const std::string many = folder.write("many.svg", "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"100\" "
                                                      "height=\"100\"><rect" + attributes +
                                                          " width=\"5\" height=\"5\"/></svg>");
    const std::string before = report();
    const std::pair<std::string, std::string> cases[] = {
        {t, "That drawing would put 39001 curves into the sketch (156004 counting each spline as 4); one import "
            "puts at most 5000. Simplify the drawing, or import it in parts."},
        {circle, "Every curve of the drawing is out of range: lengths and coordinates must stay within \u00B11e7 mm "
                 "(10 km), where the model keeps its precision."},
        {many, many + " has an element with more than 256 attributes, more than a drawing needs."},
    };
    for (const auto& [path, message] : cases) {
        const Json result = timed("import_drawing", {{"sketch", "Sketch1"}, {"path", path}}, 5.0);
        EXPECT_TRUE(isError(result));
        EXPECT_EQ(text(result), message);
        EXPECT_EQ(report(), before);
    }
}

TEST_F(HostileFiles, ScansStayWithinTheModelsRange)
{
    const std::string range = "lengths and coordinates must stay within \u00B11e7 mm (10 km), where the model keeps "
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
    refusedAsBefore("move_scan", {{"scan", "Scan1"}, {"x", 9.5e6}}, "move_scan: that would take box out of range: " + range);
    refusedAsBefore("move_scan", {{"scan", "Scan1"}, {"rotate_z", 180}, {"x", -9.5e6}},
                    "move_scan: that would take box out of range: " + range);
    scan::Mesh far = boxMesh({0.0, 0.0, 0.0}, {40.0, 30.0, 10.0}, 1);
    far.vertices[0][2] = 1e30f;
    const std::string farFile = folder.write("far.stl", stlOf(far));
    refusedAsBefore("import_scan", {{"path", farFile}}, "import_scan: far.stl has points out of range: " + range);
    const std::string metres = folder.write("metres.stl", stlOf(boxMesh({0.0, 0.0, 0.0}, {2e4, 1.0, 1.0}, 1)));
    refusedAsBefore("import_scan", {{"path", metres}, {"unit", "m"}},
                    "import_scan: metres.stl has points out of range: " + range);
}

}  // namespace
}  // namespace cad::test
