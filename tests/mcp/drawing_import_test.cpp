// End to end: an MCP client imports a plate that python3-ezdxf writes into a sketch, reads the
// lines, group and coincidents back with get_sketch, scales a second copy, undoes and redoes after
// the file is gone, and is refused bad arguments and files with the document left as it was; PDF
// pages and Illustrator files (PDF or PostScript inside) come in the same way.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <set>
#include <string>

#include "tests/exchange/drawing_fixtures.h"
#include "tests/exchange/pdf_fixtures.h"
#include "tests/mcp/modelling_fixture.h"
#include "tests/support/test_pictures.h"

namespace cad::test {
namespace {

class DrawingImport : public ModellingFixture {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(writeEzdxfFixtures(folder.path().string())) << "python3-ezdxf could not write the plate";
        plate = (folder.path() / "plate.dxf").string();
        ok("create_sketch", {{"plane", "XY"}});
    }

    Json sketchReport() { return Json::parse(text(call("get_sketch", {{"sketch", "Sketch1"}}))); }

    ScratchFolder folder;
    std::string plate;
};

TEST_F(DrawingImport, ImportsThePlateAsTwelveJoinedLinesInOneUndoStep)
{
    EXPECT_EQ(ok("import_drawing", {{"sketch", "Sketch1"}, {"path", plate}}),
              "Imported 12 curves from the DXF file (100.00 x 50.00 mm).");
    Json sketch = sketchReport();
    ASSERT_EQ(sketch["entities"].size(), 12u);
    std::set<std::pair<double, double>> corners;
    for (const Json& entity : sketch["entities"]) {
        EXPECT_EQ(entity["kind"], "Line");
        EXPECT_EQ(entity["group"], "Group1");
        corners.insert({entity["start"][0].get<double>(), entity["start"][1].get<double>()});
    }
    EXPECT_EQ(sketch["entities"][0]["name"], "Line1");
    // The file's own coordinates: the corners (0, 0) and (100, 50) are where the file has them.
    EXPECT_EQ(corners.count({0.0, 0.0}), 1u);
    EXPECT_EQ(corners.count({100.0, 50.0}), 1u);
    ASSERT_EQ(sketch["constraints"].size(), 12u);
    for (const Json& constraint : sketch["constraints"]) EXPECT_EQ(constraint["kind"], "coincident");
    EXPECT_EQ(sketch["constraints"][11]["references"], Json::array({"Line1.start", "Line12.end"}));

    EXPECT_EQ(ok("import_drawing", {{"sketch", "Sketch1"}, {"path", plate}, {"scale", 0.5}}),
              "Imported 12 curves from the DXF file (50.00 x 25.00 mm).");
    const Json twice = Json::parse(text(call("test_inspect_document")));
    EXPECT_EQ(sketchReport()["entities"].size(), 24u);

    EXPECT_EQ(ok("undo", {}), "Undid import_drawing.");
    EXPECT_EQ(ok("undo", {}), "Undid import_drawing.");
    sketch = sketchReport();
    EXPECT_TRUE(sketch["entities"].empty());
    EXPECT_TRUE(sketch["constraints"].empty());

    std::filesystem::remove(plate);
    ok("redo", {});
    ok("redo", {});
    EXPECT_EQ(Json::parse(text(call("test_inspect_document"))), twice);
    EXPECT_EQ(sketchReport()["entities"][12]["group"], "Group2");
}

TEST_F(DrawingImport, RefusalsLeaveTheDocumentAsItWas)
{
    const Json before = Json::parse(text(call("test_inspect_document")));
    const std::string folderPath = (folder.path() / "drawings.dxf").string();
    std::filesystem::create_directory(folderPath);
    const std::string fifo = (folder.path() / "pipe.svg").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string loop = folder.write("loop.dxf", selfInsertingDxf(1000));
    const std::pair<Json, std::string> cases[] = {
        {{{"sketch", "Sketch1"}, {"path", plate}, {"scale", 0}},
         "import_drawing: 'scale' must be a number greater than zero."},
        {{{"sketch", "Sketch1"}, {"path", plate}, {"scale", "2"}},
         "import_drawing: 'scale' must be a number greater than zero."},
        {{{"sketch", "Sketch1"}, {"path", plate}, {"place", "Corner"}},
         "import_drawing: 'place' must be corner, center or file."},
        {{{"sketch", "Sketch1"}, {"path", plate}, {"construction", "yes"}},
         "import_drawing: 'construction' must be true or false."},
        {{{"sketch", "Sketch1"}}, "import_drawing: give the file's path."},
        {{{"sketch", "Sketch1"}, {"path", "x.eps"}}, "Import .svg, .dxf, .ai or .pdf files."},
        {{{"sketch", "Sketch1"}, {"path", folderPath}}, "Couldn't open " + folderPath + "."},
        {{{"sketch", "Sketch1"}, {"path", fifo}}, "Couldn't open " + fifo + "."},
        {{{"sketch", "Sketch1"}, {"path", loop}},
         loop + " is too large to import: its entities and curves pass 2,000,000."},
    };
    for (const auto& [arguments, message] : cases) {
        refused("import_drawing", arguments, message);
        EXPECT_EQ(Json::parse(text(call("test_inspect_document"))), before) << arguments.dump();
    }
}

TEST_F(DrawingImport, PdfPagesAndIllustratorFiles)
{
    const std::string page = pagePdf("0 0 72 36 re S");
    EXPECT_EQ(ok("import_drawing", {{"sketch", "Sketch1"}, {"path", folder.write("page.pdf", page)}}),
              "Imported 4 curves from the PDF file (25.40 x 12.70 mm).");
    EXPECT_EQ(ok("import_drawing", {{"sketch", "Sketch1"}, {"path", folder.write("x.ai", page)}}),
              "Imported 4 curves from the Illustrator file (25.40 x 12.70 mm).");
    const std::string postScript = folder.write("ps.ai", postScriptFile("0 0 m 72 0 l 72 72 l f"));
    EXPECT_EQ(ok("import_drawing", {{"sketch", "Sketch1"}, {"path", postScript}}),
              "Imported 3 curves from the Illustrator file (25.40 x 25.40 mm).");
    const Json entities = sketchReport()["entities"];
    ASSERT_EQ(entities.size(), 11u);
    for (const Json& entity : entities) EXPECT_EQ(entity["kind"], "Line");
    EXPECT_EQ(entities[8]["end"], Json::array({25.4, 0.0}));

    const Json before = Json::parse(text(call("test_inspect_document")));
    const std::string textOnly = folder.write("text.pdf", pagePdf("BT /F1 12 Tf (0 0 m 72 0 l S) Tj ET"));
    const std::string noObjects = folder.write("none.pdf", "%PDF-1.4\nnothing here\n");
    const std::string noPage = folder.write(
        "nopage.pdf", pdfFile({"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [] /Count 0 >>"}));
    const std::string late = folder.write("late.pdf", std::string(1025, ' ') + page);
    const std::pair<std::string, std::string> cases[] = {
        {textOnly, textOnly + " has no vector paths on its first page."},
        {noObjects, noObjects + " has no PDF objects I can read."},
        {noPage, noPage + " has no pages."},
        {late, late + " isn't a PDF or Illustrator file I can read."},
    };
    for (const auto& [path, message] : cases) {
        refused("import_drawing", {{"sketch", "Sketch1"}, {"path", path}}, message);
        EXPECT_EQ(Json::parse(text(call("test_inspect_document"))), before) << path;
    }
}

}  // namespace
}  // namespace cad::test
