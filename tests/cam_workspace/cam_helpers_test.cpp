// The Machine workspace's shared helpers: strategy titles, tool labels, the tools of every
// library file, the preview shape of a toolpath, the file name a program is offered under, and
// the work-zero points the setup form offers and reads from older setups.
#include <fstream>

#include <gtest/gtest.h>

#include <BRepBuilderAPI_MakePolygon.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Iterator.hxx>
#include <TopoDS_Wire.hxx>

#include "app/cam_workspace/cam_forms.h"
#include "app/cam_workspace/cam_helpers.h"
#include "app/rendering/toolpath_wires.h"
#include "core/cam/cam_objects.h"
#include "core/cam/setup_evaluation.h"
#include "core/cam/tool_library.h"
#include "tests/support/scoped_environment.h"
#include "tests/support/temporary_folder.h"

namespace cad::ui {
namespace {

TEST(CamHelpers, StrategyTitlesAreExactAndFallBackToDrilling)
{
    const std::pair<const char*, const char*> cases[] = {
        {"facing", "Facing"},   {"pocket", "Pocket"},           {"adaptive", "Adaptive Clearing"},
        {"contour", "Contour"}, {"chamfer", "Chamfer"},         {"trace", "Trace"},
        {"bore", "Bore"},       {"thread_mill", "Thread Mill"}, {"stop", "Program Stop"},
        {"vcarve", "V-Carve"},  {"drilling", "Drilling"},       {"Pocket", "Drilling"},
        {"", "Drilling"},       {"pocket ", "Drilling"},
    };
    for (const auto& [strategy, title] : cases) {
        EXPECT_EQ(strategyTitle(strategy), QString::fromUtf8(title)) << strategy;
    }
}

TEST(CamHelpers, ToolLabelsPutTheDiameterInTheDisplayUnitLast)
{
    cam::Tool tool;
    tool.number = 12;
    tool.description = "1/4 flat";
    tool.diameter = 6.35;
    EXPECT_EQ(toolLabel(tool, units::Length::Millimeters), "T12  1/4 flat  (6.35 mm)");
    EXPECT_EQ(toolLabel(tool, units::Length::Inches), "T12  1/4 flat  (0.25 in)");
    tool.diameter = 10.0;
    EXPECT_EQ(toolLabel(tool, units::Length::Centimeters), "T12  1/4 flat  (1 cm)");
}

TEST(CamHelpers, TheSetupFormOffersTheEighteenPointsOfABox)
{
    const std::vector<std::string> names = boxWorkZeroNames();
    ASSERT_EQ(names.size(), 18u);
    EXPECT_EQ(names.front(), "top_front_left");
    EXPECT_EQ(names[1], "top_front_center");
    EXPECT_EQ(names[3], "top_center_left");
    EXPECT_EQ(names[13], "bottom_center_center");
    EXPECT_EQ(names.back(), "bottom_back_right");
    // Every one is a point the core knows, at the corner, edge or face centre its name says.
    const cam::Point3 lo{0, 0, 0};
    const cam::Point3 hi{10, 20, 30};
    for (const std::string& name : names) {
        const std::optional<cam::Point3> point = cam::workZeroPoint(lo, hi, name);
        ASSERT_TRUE(point.has_value()) << name;
        EXPECT_EQ(point->z, name.rfind("top", 0) == 0 ? 30.0 : 0.0) << name;
    }
    EXPECT_EQ(*cam::workZeroPoint(lo, hi, "bottom_back_right"), (cam::Point3{10, 20, 0}));
}

TEST(CamHelpers, OlderWorkZerosOpenAsABoxAndAPoint)
{
    const struct {
        const char* origin;
        const char* box;
        const char* point;
    } cases[] = {
        {"stock_top_front_left", "stock", "top_front_left"},
        {"stock_top_back_right", "stock", "top_back_right"},
        {"stock_top_center", "stock", "top_center_center"},
        {"stock_bottom_center", "stock", "bottom_center_center"},
        {"model_top_center", "model", "top_center_center"},
        // Only the stock_ prefix is taken off; the model's origin is no point of a box.
        {"model_bottom_back_right", "model", "top_front_left"},
        {"model_origin", "model", "top_front_left"},
        {"stock_", "stock", "top_front_left"},
        {"", "stock", "top_front_left"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(legacyWorkZero(c.origin), (std::pair<std::string, std::string>{c.box, c.point}))
            << c.origin;
    }
}

TEST(CamHelpers, LibraryToolsComeFromEveryReadableFileInPathOrder)
{
    const test::TemporaryFolder folder("kcad-cam-tools");
    cam::ToolLibrary second;
    second.name = "Shop B";
    cam::Tool drill;
    drill.id = "d-7";
    drill.number = 7;
    second.tools = {drill};
    cam::ToolLibrary first;
    first.name = "Shop A";
    cam::Tool unnamed;
    unnamed.number = 12;
    cam::Tool named;
    named.id = "flat";
    named.number = 3;
    first.tools = {unnamed, named};
    ASSERT_TRUE(cam::saveToolLibrary(second, (folder / "b.json").string()).ok());
    ASSERT_TRUE(cam::saveToolLibrary(first, (folder / "a.json").string()).ok());
    std::ofstream(folder / "broken.json") << "{ not json";
    std::ofstream(folder / "notes.txt") << "not a library";

    const std::vector<LibraryToolEntry> tools = collectLibraryTools(folder.path().string());
    ASSERT_EQ(tools.size(), 3u);
    EXPECT_EQ(tools[0].path, (folder / "a.json").string());
    EXPECT_EQ(tools[0].library, "Shop A");
    EXPECT_EQ(tools[0].toolKey, "12") << "a tool without an id is offered by its number";
    EXPECT_EQ(tools[1].toolKey, "flat");
    EXPECT_EQ(tools[1].tool.number, 3);
    EXPECT_EQ(tools[2].path, (folder / "b.json").string());
    EXPECT_EQ(tools[2].toolKey, "d-7");

    EXPECT_TRUE(collectLibraryTools((folder / "missing").string()).empty());
    // The workspace's own call reads the tools folder of the data folder.
    const test::ScopedEnvironment data("KESTRAVACAD_DATA_DIR", folder.path().c_str());
    std::filesystem::create_directories(folder / "tools");
    std::filesystem::copy_file(folder / "b.json", folder / "tools" / "b.json");
    ASSERT_EQ(collectLibraryTools().size(), 1u);
    EXPECT_EQ(collectLibraryTools()[0].library, "Shop B");
}

TEST(CamHelpers, PreviewShapeHoldsTheMovesThatExist)
{
    const TopoDS_Shape cutting = BRepBuilderAPI_MakePolygon(gp_Pnt(0, 0, 0), gp_Pnt(10, 0, 0)).Wire();
    const TopoDS_Shape rapid = BRepBuilderAPI_MakePolygon(gp_Pnt(0, 0, 5), gp_Pnt(0, 10, 5)).Wire();
    const auto children = [](const TopoDS_Shape& shape) {
        std::vector<TopoDS_Shape> parts;
        for (TopoDS_Iterator it(shape); it.More(); it.Next()) {
            parts.push_back(it.Value());
        }
        return parts;
    };
    EXPECT_TRUE(toolpathPreviewShape({}).IsNull());
    const std::vector<TopoDS_Shape> both = children(toolpathPreviewShape({cutting, rapid}));
    ASSERT_EQ(both.size(), 2u);
    EXPECT_TRUE(both[0].IsSame(cutting)) << "the cutting moves come first";
    EXPECT_TRUE(both[1].IsSame(rapid));
    const std::vector<TopoDS_Shape> rapidOnly = children(toolpathPreviewShape({TopoDS_Shape(), rapid}));
    ASSERT_EQ(rapidOnly.size(), 1u);
    EXPECT_TRUE(rapidOnly[0].IsSame(rapid));
}

TEST(CamHelpers, ProgramFileNamesFollowProgramNameLabelAndPost)
{
    struct Case {
        const char* label;
        const char* programName;  // null: none in the definition
        const char* post;
        const char* project;
        const char* expected;
    };
    const Case cases[] = {
        {"Bracket", nullptr, "linuxcnc-mill", "/p/part.ksd", "/p/Bracket.nc"},
        {"Bracket", nullptr, "grbl", "/p/part.ksd", "/p/Bracket.gcode"},
        {"Bracket", nullptr, "grbl", "", "Bracket.gcode"},
        {"", nullptr, "linuxcnc-mill", "", "Setup1.nc"},
        {"Bracket", "O1001", "linuxcnc-mill", "", "O1001.nc"},
        {"Bracket", "O1001", "no-such-post", "/p/part.ksd", "/p/O1001.nc"},
        // A name never steers the file out of the project's folder.
        {"../../etc/x", nullptr, "linuxcnc-mill", "/p/part.ksd", "/p/.._.._etc_x.nc"},
        {"Bracket", "..", "linuxcnc-mill", "/p/part.ksd", "/p/Setup1.nc"},
        {"a\nb", nullptr, "linuxcnc-mill", "", "a_b.nc"},
    };
    for (const Case& c : cases) {
        Json definition = {{"machine", {{"id", "generic-linuxcnc-mill"}}}};
        if (c.programName != nullptr) {
            definition["program_name"] = c.programName;
        }
        std::unique_ptr<CamSetup> setup = CamSetup::create("Setup1", definition);
        setup->setLabel(c.label);
        setup->output.post = c.post;
        EXPECT_EQ(defaultProgramPath(*setup, QString::fromUtf8(c.project)), QString::fromUtf8(c.expected))
            << c.label << " " << (c.programName ? c.programName : "-") << " " << c.post;
    }
}

}  // namespace
}  // namespace cad::ui
