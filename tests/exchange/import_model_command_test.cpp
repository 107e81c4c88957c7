// import_model: its factory's refusals, the bodies it adds with labels and looks, undo and redo
// of the same bodies without the file, and a failed read that changes nothing.
#include <gtest/gtest.h>

#include <filesystem>

#include <BRepPrimAPI_MakeBox.hxx>

#include "core/document/geometry_object.h"
#include "core/exchange/import_model_command.h"
#include "tests/exchange/exchange_fixtures.h"
#include "tests/sketch_commands/sketch_command_fixture.h"
#include "tests/support/command_checks.h"
#include "tests/support/test_pictures.h"

namespace cad::test {
namespace {

class ImportModel : public SketchCommandTest {
protected:
    GeometryObject* body(const std::string& name) { return document.findAs<GeometryObject>(name); }

    ScratchFolder folder;
};

TEST_F(ImportModel, FactoryRefusals)
{
    const std::pair<CommandRecord, std::string> cases[] = {
        {rec("import_model"), "import_model: give the file's 'path'."},
        {rec("import_model", {{"path", ""}}), "import_model: give the file's 'path'."},
        {rec("import_model", {{"path", 5.0}}), "import_model: give the file's 'path'."},
        {rec("import_model", {{"path", "a.obj"}}), "import_model: a .step, .stp or .stl file, please."},
        {rec("import_model", {{"path", ".stl"}}), "import_model: a .step, .stp or .stl file, please."},
        {rec("import_model", {{"path", "a.stl"}, {"unit", "yd"}}),
         "import_model: 'unit' must be mm, cm, m, in or ft."},
        {rec("import_model", {{"path", "a.stl"}, {"unit", 3.0}}),
         "import_model: 'unit' must be mm, cm, m, in or ft."},
        {rec("import_model", {{"path", "a.stl"}, {"scale", 2.0}}),
         "import_model: unknown argument 'scale'. Expected one of: path, unit."},
    };
    for (const auto& [record, message] : cases) {
        EXPECT_TRUE(failsWithoutChange(stack, record, message)) << record.toText();
    }
    EXPECT_TRUE(makeImportModelCommand(rec("import_model", {{"path", "A.STL"}, {"unit", "Inches"}})).ok());
}

TEST_F(ImportModel, AReadFailureChangesNothing)
{
    const std::string missing = (folder.path() / "gone.step").string();
    EXPECT_TRUE(
        failsWithoutChange(stack, rec("import_model", {{"path", missing}}), "No file at " + missing + "."));
}

TEST_F(ImportModel, StepBodiesWithLabelsAndLooksUndoAndRedo)
{
    const std::string path = (folder.path() / "red.step").string();
    ASSERT_TRUE(writeRedBoxWithBlueFace(path));
    run(rec("create_box", {{"width", 1.0}, {"depth", 1.0}, {"height", 1.0}}));           // Box1
    const CommandRecord import = rec("import_model", {{"path", path}, {"unit", "in"}});  // unit plays no part
    ASSERT_TRUE(runUndoRedo(stack, import));
    EXPECT_EQ(stack.undoSteps().back().records.front(), import);
    const GeometryObject* imported = body("Body1");
    ASSERT_NE(imported, nullptr);
    EXPECT_EQ(imported->label(), "Red box");
    EXPECT_EQ(imported->appearance(), "#ff0000");
    ASSERT_EQ(imported->faceAppearances().size(), 1u);
    EXPECT_EQ(imported->faceAppearances().begin()->second, "#0000ff");
    EXPECT_FALSE(imported->shape().names.element(imported->faceAppearances().begin()->first).IsNull());
    EXPECT_NEAR(summarize(imported->shape().shape).volume, 1000.0, 1e-6);
}

TEST_F(ImportModel, ManyBodiesCountOnAndRedoNeedsNoFile)
{
    XcafFile file;
    for (int i = 0; i < 3; ++i) {
        file.add(BRepPrimAPI_MakeBox(gp_Pnt(20.0 * i, 0, 0), 5.0, 5.0, 5.0).Shape(),
                 ("Part " + std::to_string(i)).c_str());
    }
    const std::string path = (folder.path() / "three.stp").string();
    ASSERT_TRUE(file.write(path));
    EXPECT_EQ(run(rec("import_model", {{"path", path}})), "Imported 3 bodies.");
    std::vector<ObjectId> ids;
    for (const char* name : {"Body1", "Body2", "Body3"}) {
        ASSERT_NE(body(name), nullptr) << name;
        ids.push_back(body(name)->id());
    }
    EXPECT_EQ(body("Body3")->label(), "Part 2");
    const GeometryObject* first = body("Body1");

    ASSERT_TRUE(stack.undo());
    EXPECT_TRUE(document.objects().empty());
    std::filesystem::remove(path);
    const CommandResult redone = stack.redo();
    EXPECT_TRUE(redone.ok);
    EXPECT_EQ(redone.message, "");
    EXPECT_EQ(body("Body1"), first);
    EXPECT_EQ(body("Body1")->id(), ids[0]);
    EXPECT_EQ(body("Body3")->id(), ids[2]);
    EXPECT_EQ(run(rec("create_box", {{"width", 1.0}, {"depth", 1.0}, {"height", 1.0}})), "Created Box1.");
}

TEST_F(ImportModel, StlBodyNamedAfterTheFileInItsUnit)
{
    const std::string path = (folder.path() / "Cube.STL").string();
    ASSERT_TRUE(writeCubeWithNumpyStl(path, true));
    ASSERT_TRUE(runUndoRedo(stack, rec("import_model", {{"path", path}, {"unit", "cm"}})));
    ASSERT_NE(body("Body1"), nullptr);
    EXPECT_EQ(body("Body1")->label(), "Cube");
    EXPECT_TRUE(body("Body1")->appearance().empty());
    EXPECT_NEAR(summarize(body("Body1")->shape().shape).volume, 1e6, 1e-3);
}

TEST_F(ImportModel, StepShapesOutOfRangeOrInvalid)
{
    // A placement direction of 1e300 leaves a shape the kernel's check finds faults in; a point
    // 1e18 mm away is beyond the model's range.
    const std::string invalid = folder.write("invalid.step", boxStepText("#35", "1.E300"));
    const std::string far = folder.write("far.step", boxStepText("#12", "1.E18"));
    EXPECT_EQ(run(rec("import_model", {{"path", invalid}})),
              "Imported 1 body. Body1 isn't valid: the kernel's check finds faults in the file's shapes, and "
              "operations on it may fail.");
    EXPECT_TRUE(failsWithoutChange(stack, rec("import_model", {{"path", far}}),
                                   "import_model: " + far +
                                       " holds shapes out of range: lengths and coordinates must stay within "
                                       "\u00B11e7 mm (10 km), where the model keeps its precision."));
}

}  // namespace
}  // namespace cad::test
