// The Tool section of the operation form in the window: a new drilling starts at a drill of the
// libraries, the speed and feed fields stay empty while they take the preset's values and show
// those greyed, and speeds and feeds read in their units (rpm, mm/min, in/min).
#include <filesystem>
#include <string>

#include <QApplication>
#include <QComboBox>

#include "app/chrome/length_edit.h"
#include "core/cam/tool_library.h"
#include "tests/cam_workspace/cam_form_fixture.h"
#include "tests/support/program_folder.h"

namespace cad::ui::test {
namespace {

namespace fs = std::filesystem;

class OperationToolFields : public CamFormTest {
protected:
    void SetUp() override
    {
        CamFormTest::SetUp();
        fs::remove_all(toolsFolder());
    }
    void TearDown() override
    {
        CamFormTest::TearDown();
        fs::remove_all(toolsFolder());
    }
    static std::string toolsFolder() { return dataFolder() + "/tools"; }

    /// The text of a speed or feed field and its greyed placeholder, as "text | placeholder".
    std::string shown(const QString& label)
    {
        LengthEdit* edit = numberField(label);
        return edit == nullptr ? std::string("(no field)")
                               : (edit->text() + " | " + edit->placeholderText()).toStdString();
    }
};

TEST_F(OperationToolFields, ANewDrillingStartsAtADrillAndTheEmptyFieldsShowThePresetsValues)
{
    // A library listed before the fusion one, whose first tools are a tap and an end mill.
    cam::ToolLibrary taps;
    taps.name = "taps";
    for (const auto& [type, number, description] : {std::tuple{cam::ToolType::Tap, 11, "M8 tap"},
                                                    std::tuple{cam::ToolType::FlatEndMill, 2, "8 flat"}}) {
        cam::Tool tool;
        tool.type = type;
        tool.number = number;
        tool.description = description;
        tool.diameter = 8.0;
        taps.tools.push_back(tool);
    }
    ASSERT_TRUE(cam::saveToolLibrary(taps, toolsFolder() + "/a_taps.json").ok());
    const std::string library = cad::test::besideProgram(KCAD_CAM_TEST_DATA) + "/fusion_export.json";
    call("import_tool_library", {{"path", library}, {"replace", true}});
    call("create_box", {{"width", 60}, {"depth", 40}, {"height", 20}});
    call("add_setup", {{"machine", "generic-linuxcnc-mill"}, {"bodies", "Box1"}});

    camAction("drillingOperation")->trigger();
    QApplication::processEvents();
    ASSERT_TRUE(window().isFormOpen());
    // Every tool is offered, the drill proposed.
    EXPECT_EQ(comboField("Tool")->count(), 6);
    EXPECT_EQ(comboField("Tool")->currentText(), "T7  6.8 drill  (6.8 mm)  ·  fusion_export");

    // The drill has no preset: nothing to show, and the form says what is missing.
    EXPECT_EQ(shown("Speed (rpm)"), " | ");
    EXPECT_EQ(shown("Feed (per min)"), " | ");
    EXPECT_EQ(shown("Plunge (per min)"), " | ");
    // The 1/4 flat, an inch tool, has the preset "Aluminium": 8000 rpm, 48 in/min and a plunge of
    // 10 in/min, shown in the document's millimetres.
    chooseInCombo("Tool", "T3  1/4 flat  (6.35 mm)  ·  fusion_export");
    EXPECT_EQ(shown("Speed (rpm)"), " | 8000 rpm");
    EXPECT_EQ(shown("Feed (per min)"), " | 1219.2 mm/min");
    EXPECT_EQ(shown("Plunge (per min)"), " | 254 mm/min");
    screenshot("operation_tool_fields_preset_values");
    // The chamfer mill's "Default" asks 12000 rpm, which the mill's spindle (10000 at most) holds
    // down, and 600 mm/min with no plunge feed of its own: a third of the feed.
    chooseInCombo("Tool", "T3  90° chamfer  (6 mm)  ·  fusion_export");
    EXPECT_EQ(shown("Speed (rpm)"), " | 10000 rpm");
    EXPECT_EQ(shown("Feed (per min)"), " | 600 mm/min");
    EXPECT_EQ(shown("Plunge (per min)"), " | 200 mm/min");
    // A value typed shows instead; emptied again, the preset's shows again.
    type("Speed (rpm)", "3000");
    EXPECT_EQ(numberField("Speed (rpm)")->text(), "3000");
    EXPECT_EQ(form().length("rpm"), 3000.0);
    type("Speed (rpm)", "");
    EXPECT_EQ(shown("Speed (rpm)"), " | 10000 rpm");
    EXPECT_EQ(form().length("rpm"), 0.0);
    EXPECT_FALSE(form().messageIsError()) << form().message().toStdString();
    clickCancel();

    // A pocket still starts at its first milling tool.
    camAction("pocketOperation")->trigger();
    QApplication::processEvents();
    EXPECT_EQ(comboField("Tool")->currentText(), "T2  8 flat  (8 mm)  ·  taps");
    clickCancel();
}

TEST_F(OperationToolFields, SpeedsAndFeedsReadInTheirUnits)
{
    buildDrilledPart();
    executed.clear();
    window().hooks().openOperationForm("drilling", "Drilling1");
    ASSERT_TRUE(window().isFormOpen());
    EXPECT_EQ(numberField("Speed (rpm)")->text(), "3000 rpm");
    EXPECT_EQ(numberField("Feed (per min)")->text(), "300 mm/min");
    EXPECT_EQ(shown("Plunge (per min)"), " | ");
    EXPECT_EQ(numberField("Break-through feed")->text(), "0 mm/min");

    // Units typed with the numbers are read as such.
    type("Feed (per min)", "250 mm/min");
    type("Speed (rpm)", "2800 rpm");
    EXPECT_FALSE(form().messageIsError()) << form().message().toStdString();
    clickOk();
    ASSERT_EQ(executed.size(), 1u);
    EXPECT_EQ(executed[0].number("feed").value_or(-1.0), 250.0);
    EXPECT_EQ(executed[0].number("rpm").value_or(-1.0), 2800.0);

    // In an inch document a feed reads in inches per minute: 250 mm/min is 9.8425 in/min.
    call("set_units", {{"length", "in"}});
    window().hooks().openOperationForm("drilling", "Drilling1");
    ASSERT_TRUE(window().isFormOpen());
    EXPECT_EQ(numberField("Feed (per min)")->text(), "9.8425 in/min");
    type("Feed (per min)", "10 in/min");
    executed.clear();
    clickOk();
    ASSERT_EQ(executed.size(), 1u);
    EXPECT_NEAR(executed[0].number("feed").value_or(-1.0), 254.0, 1e-9);
}

}  // namespace
}  // namespace cad::ui::test
