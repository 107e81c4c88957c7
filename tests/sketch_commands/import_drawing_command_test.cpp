// import_drawing: its arguments and their refusals (which change nothing), the default placement
// by extension, the group and the message, one undo step that redo restores without the file,
// and the preview that names what the import would add.
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/sketch_commands/import_drawing_command.h"
#include "tests/sketch_commands/sketch_command_fixture.h"
#include "tests/support/command_checks.h"
#include "tests/support/test_pictures.h"

namespace cad::test {
namespace {

/// Two lines (0,0)-(100,0)-(100,50) in a DXF, and a 40 x 20 rectangle at (10, 10) in an SVG.
class ImportDrawingTest : public SketchCommandTest {
protected:
    void SetUp() override
    {
        run(rec("create_sketch", {{"plane", "XY"}}));
        dxf = folder.write("corner.DXF",
                           "0\nSECTION\n2\nENTITIES\n0\nLINE\n10\n0\n20\n0\n11\n100\n21\n0\n"
                           "0\nLINE\n10\n100\n20\n0\n11\n100\n21\n50\n0\nENDSEC\n0\nEOF\n");
        svgFile = folder.write("box.svg",
                               "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"100mm\" height=\"100mm\" "
                               "viewBox=\"0 0 100 100\"><rect x=\"10\" y=\"10\" width=\"40\" "
                               "height=\"20\"/></svg>");
    }

    const std::vector<sketch::Entity>& entities() { return sketch("Sketch1")->entities(); }

    ScratchFolder folder;
    std::string dxf;
    std::string svgFile;
};

TEST_F(ImportDrawingTest, RefusalsChangeNothing)
{
    struct Case {
        std::vector<CommandRecord::Argument> arguments;
        std::string message;
    };
    const std::string missing = (folder.path() / "missing.dxf").string();
    const Case cases[] = {
        {{{"sketch", "Sketch1"}, {"path", dxf}, {"size", 2.0}},
         "import_drawing: unknown argument 'size'. Expected one of: sketch, path, scale, width, place, x, y, "
         "construction."},
        {{{"path", dxf}}, "import_drawing: missing 'sketch'."},
        {{{"sketch", 1.0}, {"path", dxf}}, "import_drawing: missing 'sketch'."},
        {{{"sketch", "Sketch1"}}, "import_drawing: give the file's path."},
        {{{"sketch", "Sketch1"}, {"path", ""}}, "import_drawing: give the file's path."},
        {{{"sketch", "Sketch1"}, {"path", 3.0}}, "import_drawing: give the file's path."},
        {{{"sketch", "Sketch1"}, {"path", "a\nb.dxf"}},
         "import_drawing: 'path' can't contain control characters."},
        {{{"sketch", "Sketch1"}, {"path", dxf}, {"scale", 0.0}},
         "import_drawing: 'scale' must be a number greater than zero."},
        {{{"sketch", "Sketch1"}, {"path", dxf}, {"scale", -2.0}},
         "import_drawing: 'scale' must be a number greater than zero."},
        {{{"sketch", "Sketch1"}, {"path", dxf}, {"scale", "2"}},
         "import_drawing: 'scale' must be a number greater than zero."},
        {{{"sketch", "Sketch1"}, {"path", dxf}, {"width", "far"}}, ""},
        {{{"sketch", "Sketch1"}, {"path", dxf}, {"place", "Corner"}},
         "import_drawing: 'place' must be corner, center or file."},
        {{{"sketch", "Sketch1"}, {"path", dxf}, {"place", 1.0}},
         "import_drawing: 'place' must be corner, center or file."},
        {{{"sketch", "Sketch1"}, {"path", dxf}, {"construction", "yes"}},
         "import_drawing: 'construction' must be true or false."},
        {{{"sketch", "Sketch9"}, {"path", dxf}}, "No sketch named 'Sketch9' exists."},
        {{{"sketch", "Sketch1"}, {"path", "x.eps"}}, "Import .svg, .dxf, .ai or .pdf files."},
        {{{"sketch", "Sketch1"}, {"path", missing}}, "Couldn't open " + missing + "."},
        {{{"sketch", "Sketch1"}, {"path", folder.write("empty.dxf", "0\nEOF\n")}},
         (folder.path() / "empty.dxf").string() + " has no geometry I can import."},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(failsWithoutChange(stack, rec("import_drawing", c.arguments), c.message));
    }
}

TEST_F(ImportDrawingTest, ImportsAsOneGroupedUndoStepThatRedoesWithoutTheFile)
{
    const CommandRecord import = rec("import_drawing", {{"sketch", "sketch1"}, {"path", dxf}, {"x", 5.0}});
    ASSERT_TRUE(runUndoRedo(stack, import));
    ASSERT_EQ(entities().size(), 2u);
    EXPECT_EQ(entities()[0].group, "Group1");
    EXPECT_EQ(entities()[1].group, "Group1");
    // A .DXF file keeps its own coordinates (offset by x).
    EXPECT_EQ(std::get<sketch::Line>(entities()[0].geometry).start.X(), 5.0);
    ASSERT_EQ(sketch("Sketch1")->constraints().size(), 1u);
    EXPECT_EQ((*makeImportDrawingCommand(import))->record(), import);

    std::filesystem::remove(dxf);
    ASSERT_TRUE(stack.undo());
    EXPECT_TRUE(entities().empty());
    ASSERT_TRUE(stack.redo().ok);
    EXPECT_EQ(entities().size(), 2u);

    // A second import continues the names and takes the next group; an SVG is placed by its
    // lower-left corner; width wins over scale; the message counts curves after scaling.
    const CommandResult result = stack.run(rec("import_drawing", {{"sketch", "Sketch1"},
                                                                  {"path", svgFile},
                                                                  {"scale", 5.0},
                                                                  {"width", 200.0},
                                                                  {"construction", true}}));
    ASSERT_TRUE(result.ok) << result.message;
    EXPECT_EQ(result.message, "Imported 4 curves from the SVG file (200.00 x 100.00 mm).");
    ASSERT_EQ(entities().size(), 6u);
    EXPECT_EQ(entities()[2].name, "Line3");
    EXPECT_EQ(entities()[5].group, "Group2");
    EXPECT_TRUE(entities()[5].construction);
    EXPECT_EQ(sketch("Sketch1")->constraints().back().id, "Coincident5");
}

TEST_F(ImportDrawingTest, PreviewGivesTheNamesTheImportWouldAndChangesNothing)
{
    Result<std::unique_ptr<Command>> made = makeImportDrawingCommand(
        rec("import_drawing", {{"sketch", "Sketch1"}, {"path", svgFile}, {"scale", 0.5}}));
    ASSERT_TRUE(made.ok()) << made.error();
    const auto& command = dynamic_cast<const ImportDrawingCommand&>(**made);
    const std::vector<sketch::Entity> existing = {{"Line1", sketch::Line{{0, 0}, {1, 1}}}};
    const Result<std::vector<sketch::Entity>> preview = command.preview(existing, {});
    ASSERT_TRUE(preview.ok()) << preview.error();
    ASSERT_EQ(preview->size(), 4u);
    EXPECT_EQ((*preview)[0].name, "Line2");
    EXPECT_TRUE((*preview)[0].group.empty());
    const auto& line = std::get<sketch::Line>((*preview)[0].geometry);
    EXPECT_NEAR(line.start.Distance(line.end), 20.0, 1e-9);

    std::filesystem::remove(svgFile);
    EXPECT_EQ(command.preview(existing, {}).error(), "Couldn't open " + svgFile + ".");
    EXPECT_TRUE(entities().empty());
}

}  // namespace
}  // namespace cad::test
