// End to end: an MCP client exports a sketch and a body's flat outline as DXF and SVG drawings,
// which python3-ezdxf and rsvg-convert read back, and is refused bad arguments and paths with the
// document left as it was. The body's drawing comes from a stand-in for the sheet-metal side.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "tests/exchange/drawing_readers.h"
#include "tests/exchange/drawing_stand_in.h"
#include "tests/exchange/exchange_fixtures.h"
#include "tests/mcp/modelling_fixture.h"
#include "tests/support/plain_number.h"
#include "tests/support/test_pictures.h"

namespace cad::test {
namespace {

class DrawingExportTools : public ModellingFixture {
protected:
    std::string path(const std::string& name) const { return (folder.path() / name).string(); }

    /// Sketch1: a 40 x 20 rectangle, a circle of diameter 10 in it, a text, and a construction line.
    void drawPlate()
    {
        ok("create_sketch", {{"plane", "XY"}});
        ok("add_rectangle", {{"sketch", "Sketch1"}, {"x1", 0}, {"y1", 0}, {"x2", 40}, {"y2", 20}});
        ok("add_circle", {{"sketch", "Sketch1"}, {"cx", 20}, {"cy", 10}, {"diameter", 10}});
        ok("add_text", {{"sketch", "Sketch1"}, {"text", "KO"}, {"x", 2}, {"y", 2}, {"height", 4}});
        ok("add_line",
           {{"sketch", "Sketch1"}, {"x1", 0}, {"y1", 0}, {"x2", 40}, {"y2", 20}, {"construction", true}});
    }

    /// The lines of an ezdxf report that start with `head`.
    static std::vector<std::string> linesStarting(const std::string& report, const std::string& head)
    {
        std::vector<std::string> lines;
        std::size_t at = 0;
        while (at < report.size()) {
            std::size_t end = report.find('\n', at);
            if (end == std::string::npos) end = report.size();
            const std::string line = report.substr(at, end - at);
            if (line.rfind(head, 0) == 0) lines.push_back(line);
            at = end + 1;
        }
        return lines;
    }

    ScratchFolder folder;
};

TEST_F(DrawingExportTools, SketchToDxfReadByEzdxf)
{
    drawPlate();
    const std::string x = path("x.dxf");
    EXPECT_EQ(ok("export_sketch", {{"sketch", "sketch1"}, {"path", x}}), "Exported Sketch1 to " + x + ".");
    const std::string report = ezdxfReport(x);
    EXPECT_EQ(linesStarting(report, "audit"), std::vector<std::string>{"audit 0 0"}) << report;
    EXPECT_EQ(linesStarting(report, "layer"), (std::vector<std::string>{"layer CUT 1", "layer ENGRAVE 5"}));
    EXPECT_EQ(dxfDeclaredLayers(fileBytes(x)), (std::vector<std::string>{"CUT 1", "ENGRAVE 5"}));
    EXPECT_EQ(linesStarting(report, "POLYLINE CUT"), std::vector<std::string>{"POLYLINE CUT closed 4"});
    EXPECT_EQ(linesStarting(report, "CIRCLE"), std::vector<std::string>{"CIRCLE CUT 20 10 5"});
    const std::vector<std::string> glyphs = linesStarting(report, "POLYLINE ENGRAVE closed");
    EXPECT_GE(glyphs.size(), 3u) << report;
    EXPECT_EQ(glyphs.size(), linesStarting(report, "POLYLINE ENGRAVE").size());
    EXPECT_TRUE(linesStarting(report, "LINE").empty());

    // With construction geometry: a third layer holding the one construction line.
    const std::string withConstruction = path("construction.dxf");
    ok("export_sketch", {{"sketch", "Sketch1"}, {"path", withConstruction}, {"construction", true}});
    const std::string second = ezdxfReport(withConstruction);
    EXPECT_EQ(linesStarting(second, "audit"), std::vector<std::string>{"audit 0 0"});
    EXPECT_EQ(linesStarting(second, "layer"),
              (std::vector<std::string>{"layer CUT 1", "layer ENGRAVE 5", "layer CONSTRUCTION 8"}));
    EXPECT_EQ(linesStarting(second, "LINE"), std::vector<std::string>{"LINE CONSTRUCTION 0 0 40 20"});

    // In inches every length is divided by 25.4; the groups are otherwise the same.
    const std::string inches = path("inches.dxf");
    ok("export_sketch", {{"sketch", "Sketch1"}, {"path", inches}, {"unit", "in"}});
    const auto mm = dxfGroups(fileBytes(x));
    const auto in = dxfGroups(fileBytes(inches));
    ASSERT_EQ(mm.size(), in.size());
    int compared = 0;
    for (std::size_t i = 0; i < mm.size(); ++i) {
        SCOPED_TRACE(mm[i].first + " " + mm[i].second + " / " + in[i].second);
        ASSERT_EQ(mm[i].first, in[i].first);
        const bool length = mm[i].first == "10" || mm[i].first == "20" || mm[i].first == "11" ||
                            mm[i].first == "21" || mm[i].first == "40";
        const bool header = i > 0 && mm[i - 1].second == "$INSUNITS";
        if (length) {
            EXPECT_NEAR(cad::test::plainNumber(in[i].second), cad::test::plainNumber(mm[i].second) / 25.4,
                        1e-6);
            ++compared;
        } else if (!header && i > 0 && mm[i - 1].second != "$MEASUREMENT") {
            EXPECT_EQ(in[i].second, mm[i].second);
        }
    }
    EXPECT_GT(compared, 20);
    EXPECT_NE(fileBytes(inches).find("$INSUNITS\n70\n1\n9\n$MEASUREMENT\n70\n0\n"), std::string::npos);
}

TEST_F(DrawingExportTools, ClockwiseArcsAndSvg)
{
    ok("create_sketch", {{"plane", "XY"}});
    ok("add_arc", {{"sketch", "Sketch1"},
                   {"cx", 0},
                   {"cy", 0},
                   {"radius", 10},
                   {"start_angle", 90},
                   {"sweep_angle", -90}});
    const std::string arc = path("arc.dxf");
    ok("export_sketch", {{"sketch", "Sketch1"}, {"path", arc}});
    EXPECT_NE(fileBytes(arc).find("0\nARC\n8\nCUT\n10\n0\n20\n0\n30\n0\n40\n10\n50\n0\n51\n90\n"),
              std::string::npos);
    EXPECT_EQ(linesStarting(ezdxfReport(arc), "ARC"), std::vector<std::string>{"ARC CUT 0 0 10 0 90"});

    ok("create_sketch", {{"plane", "XY"}});
    ok("add_rectangle", {{"sketch", "Sketch2"}, {"x1", 0}, {"y1", 0}, {"x2", 304.8}, {"y2", 152.4}});
    const std::string svg = path("plate.svg");
    EXPECT_EQ(ok("export_sketch", {{"sketch", "Sketch2"}, {"path", svg}, {"unit", "ft"}}),
              "Exported Sketch2 to " + svg + ".");
    EXPECT_NE(fileBytes(svg).find("width=\"12in\" height=\"6in\""), std::string::npos) << fileBytes(svg);
    EXPECT_EQ(rsvgPixelSize(svg), "1152 576");
}

TEST_F(DrawingExportTools, SketchRefusals)
{
    drawPlate();
    ok("create_box", {{"width", 1}, {"depth", 1}, {"height", 1}});
    refused("export_sketch", {{"sketch", "Sketch1"}, {"path", path("a.dxf")}, {"unit", "yd"}},
            "export_sketch: 'unit' must be mm, cm, m, in or ft.");
    for (const Json& tolerance : {Json(0), Json(-1), Json("0 mm")}) {
        refused("export_sketch", {{"sketch", "Sketch1"}, {"path", path("a.dxf")}, {"tolerance", tolerance}},
                "export_sketch: 'tolerance' must be greater than zero.");
    }
    refused("export_sketch", {{"sketch", "Sketch1"}, {"path", path("out.svg.txt")}},
            "Export as .dxf or .svg.");
    EXPECT_FALSE(std::filesystem::exists(path("out.svg.txt")));
    refused("export_sketch", {{"sketch", "Sketch1"}, {"path", path("missing/a.dxf")}},
            "Couldn't write " + path("missing/a.dxf") + ".");
    refused("export_sketch", {{"sketch", "Nope"}, {"path", path("a.dxf")}},
            "export_sketch: No object named 'Nope' exists.");
    refused("export_sketch", {{"sketch", "Box1"}, {"path", path("a.dxf")}},
            "export_sketch: 'Box1' is a Body, not a sketch.");
    refused("export_sketch", {{"sketch", "Sketch1"}}, "export_sketch: give the file's 'path'.");
    refused("export_sketch", {{"sketch", "Sketch1"}, {"path", path("a\n.dxf")}},
            "export_sketch: 'path' can't contain control characters.");
    refused("export_sketch", {{"sketch", "Sketch1"}, {"path", path("a.dxf")}, {"colour", "red"}},
            "export_sketch: unknown argument 'colour'. Expected one of: sketch, path, unit, construction, "
            "tolerance.");

    // A failed export over an existing file leaves its bytes.
    const std::string kept = folder.write("kept.dxf", "kept bytes");
    std::filesystem::create_directory(kept + ".saving");
    refused("export_sketch", {{"sketch", "Sketch1"}, {"path", kept}}, "Couldn't write " + kept + ".");
    EXPECT_EQ(fileBytes(kept), "kept bytes");
}

TEST_F(DrawingExportTools, FlatOfABodyThroughTheStandIn)
{
    StandInCutDrawings standIn;
    ok("create_box", {{"width", 100}, {"depth", 50}, {"height", 2}});
    refused("export_flat", {{"body", "Nope"}, {"path", path("f.dxf")}}, "No body named 'Nope'.");
    refused("export_flat", {{"body", "Box1"}, {"face", "Box1/Edge1"}, {"path", path("f.dxf")}},
            "Box1 has no face 'Edge1'.");
    refused("export_flat", {{"body", "Box1"}, {"path", path("f.svg.txt")}}, "Export as .dxf or .svg.");
    refused("export_flat", {{"body", "Box1"}, {"path", path("f.dxf")}, {"unit", "yd"}},
            "export_flat: 'unit' must be mm, cm, m, in or ft.");
    EXPECT_TRUE(standIn.calls.empty());

    const std::string flat = path("f.dxf");
    EXPECT_EQ(ok("export_flat", {{"body", "box1"}, {"path", flat}}),
              "Exported the flat of Box1 to " + flat + " (100.00 x 50.00 mm, 2.00 mm thick).");
    const std::string report = ezdxfReport(flat);
    EXPECT_EQ(report,
              "audit 0 0\nversion AC1009\nunits 4 1\n"
              "layer CUT_OUTSIDE 1\nlayer CUT_INSIDE 3\nlayer BEND 6\n"
              "LINE BEND 30 0 30 50\nCIRCLE CUT_INSIDE 70 25 5\nPOLYLINE CUT_OUTSIDE closed 4\n");

    const std::string svg = path("f.svg");
    ok("export_flat", {{"body", "Box1"}, {"path", svg}, {"unit", "cm"}});
    EXPECT_NE(fileBytes(svg).find("width=\"10cm\" height=\"5cm\""), std::string::npos);
    EXPECT_EQ(rsvgPixelSize(svg), "378 189");
    EXPECT_EQ(host.commandStack().undoSteps().size(), 1u);
}

TEST_F(DrawingExportTools, CutOutlineWithoutThickness)
{
    StandInCutDrawings standIn(false);
    ok("create_box", {{"width", 100}, {"depth", 50}, {"height", 2}});
    const std::string flat = path("outline.dxf");
    EXPECT_EQ(ok("export_flat", {{"body", "Box1"}, {"face", "Box1.top"}, {"path", flat}}),
              "Exported the flat of Box1 to " + flat + " (100.00 x 50.00 mm).");
    EXPECT_EQ(standIn.calls, std::vector<std::string>{"cut"});
    ASSERT_EQ(standIn.faces.size(), 1u);
    EXPECT_FALSE(standIn.faces[0].IsNull());
}

TEST_F(DrawingExportTools, FlatOfRealPlatesAndBentParts)
{
    // A plate without rules: the cut paths of the face picked.
    ok("create_sketch", {{"plane", "XY"}});
    ok("add_rectangle", {{"sketch", "Sketch1"}, {"x1", 0}, {"y1", 0}, {"x2", 100}, {"y2", 50}});
    ok("extrude", {{"sketch", "Sketch1"}, {"distance", 2}});
    // On its top: a hole of 4 right through and a blind one of 6, 0.5 deep, to engrave.
    ok("create_sketch", {{"on", "Body1/Extrude1.end"}, {"name", "Top"}});
    const Json plane = Json::parse(ok("get_sketch", {{"sketch", "Top"}}))["plane"];
    for (const double x : {20.0, 70.0}) {
        const double at[3] = {x, 25.0, 2.0};
        double u = 0.0, v = 0.0;
        for (int i = 0; i < 3; ++i) {
            u += (at[i] - plane["origin"][i].get<double>()) * plane["xDirection"][i].get<double>();
            v += (at[i] - plane["origin"][i].get<double>()) * plane["yDirection"][i].get<double>();
        }
        ok("add_point", {{"sketch", "Top"}, {"x", u}, {"y", v}});
    }
    ok("hole", {{"sketch", "Top"}, {"points", "Point1"}, {"diameter", 4}, {"through", true}});
    ok("hole", {{"sketch", "Top"}, {"points", "Point2"}, {"diameter", 6}, {"depth", 0.5}, {"tip_angle", 0}});
    const std::string plate = path("plate.dxf");
    EXPECT_EQ(ok("export_flat", {{"body", "Body1"}, {"face", "Body1/Extrude1.end"}, {"path", plate}}),
              "Exported the flat of Body1 to " + plate + " (100.00 x 50.00 mm, 2.00 mm thick).");
    const std::string marked = ezdxfReport(plate);
    const std::vector<std::string> circles = linesStarting(marked, "CIRCLE");
    ASSERT_EQ(circles.size(), 2u) << marked;
    EXPECT_EQ(circles[0].rfind("CIRCLE CUT_INSIDE ", 0), 0u) << circles[0];
    EXPECT_TRUE(circles[0].ends_with(" 2")) << circles[0];
    EXPECT_EQ(circles[1].rfind("CIRCLE ENGRAVE ", 0), 0u) << circles[1];
    EXPECT_TRUE(circles[1].ends_with(" 3")) << circles[1];

    // The bent L: its flat pattern, one closed outline 46 + 26 + (pi / 2) 2.88 by 40 and one bend line.
    ok("create_sketch", {{"plane", "XY"}});
    ok("add_line", {{"sketch", "Sketch2"}, {"x1", 0}, {"y1", 50}, {"x2", 0}, {"y2", 0}});
    ok("add_line", {{"sketch", "Sketch2"}, {"x1", 0}, {"y1", 0}, {"x2", 30}, {"y2", 0}});
    ok("sheet_flange", {{"sketch", "Sketch2"}, {"thickness", 2}, {"bend_radius", 2}, {"width", 40}});
    const std::string bent = path("l.dxf");
    EXPECT_EQ(ok("export_flat", {{"body", "Body2"}, {"path", bent}}),
              "Exported the flat of Body2 to " + bent + " (76.52 x 40.00 mm, 2.00 mm thick).");
    const std::string report = ezdxfReport(bent);
    EXPECT_EQ(linesStarting(report, "POLYLINE"), std::vector<std::string>{"POLYLINE CUT_OUTSIDE closed 4"});
    const std::vector<std::string> bends = linesStarting(report, "LINE");
    ASSERT_EQ(bends.size(), 1u) << report;
    EXPECT_EQ(bends[0].rfind("LINE BEND ", 0), 0u) << bends[0];
    // ezdxf's own measure of the outline.
    const ProgramRun size = runPython(R"(
import sys
import ezdxf
doc = ezdxf.readfile(sys.argv[1])
for e in doc.modelspace().query('POLYLINE[layer=="CUT_OUTSIDE"]'):
    xs = [v.dxf.location.x for v in e.vertices]
    ys = [v.dxf.location.y for v in e.vertices]
    print('%.3f x %.3f' % (max(xs) - min(xs), max(ys) - min(ys)))
)",
                                      {bent});
    EXPECT_EQ(size.output, "76.524 x 40.000\n");
}

}  // namespace
}  // namespace cad::test
