// The operation form in the window: what it says when the setup, the library or the tool is
// missing, which tools each kind offers, the program stop made without any library, and editing,
// where the form's preview takes the place of the operation's toolpath until OK or Cancel and an
// operation opens as what it does, whatever the form would start a new one with; a big job's
// preview worked out while the window goes on taking input.
#include <array>
#include <filesystem>
#include <functional>
#include <vector>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <BRep_Tool.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Vertex.hxx>

#include "app/cam_workspace/cam_helpers.h"
#include "app/cam_workspace/tool_library_dialog.h"
#include "app/rendering/cam_presenter.h"
#include "core/cam/cam_objects.h"
#include "core/cam/tool_library.h"
#include "tests/cam_workspace/cam_form_fixture.h"
#include "tests/support/program_folder.h"

namespace cad::ui::test {
namespace {

namespace fs = std::filesystem;

class OperationForm : public CamFormTest {
protected:
    void SetUp() override
    {
        CamFormTest::SetUp();
        fs::remove_all(toolsFolder());
    }
    void TearDown() override
    {
        if (ToolLibraryDialog* dialog = window().toolLibraryDialog()) dialog->hide();
        CamFormTest::TearDown();
        fs::remove_all(toolsFolder());
    }

    static std::string toolsFolder() { return dataFolder() + "/tools"; }
    static std::string fusionLibrary() { return toolsFolder() + "/fusion_export.json"; }
    void importFusion()
    {
        const std::string library = cad::test::besideProgram(KCAD_CAM_TEST_DATA) + "/fusion_export.json";
        call("import_tool_library", {{"path", library}, {"replace", true}});
    }
    /// A library "shop" of the hole tools a pocket never offers, and a thread mill.
    static void saveShopLibrary()
    {
        cam::ToolLibrary library;
        library.name = "shop";
        const struct {
            cam::ToolType type;
            int number;
            const char* description;
            double diameter;
        } tools[] = {{cam::ToolType::Tap, 11, "M8 tap", 8.0},
                     // The size of the drilled part's hole: a reamer takes hundredths off its wall.
                     {cam::ToolType::Reamer, 12, "6.8 reamer", 6.8},
                     {cam::ToolType::Countersink, 13, "90 sink", 12.0},
                     {cam::ToolType::SpotDrill, 14, "spot", 10.0},
                     {cam::ToolType::ThreadMill, 15, "M8 thread mill", 6.0}};
        for (const auto& t : tools) {
            cam::Tool tool;
            tool.type = t.type;
            tool.number = t.number;
            tool.description = t.description;
            tool.diameter = t.diameter;
            library.tools.push_back(tool);
        }
        ASSERT_TRUE(cam::saveToolLibrary(library, toolsFolder() + "/shop.json").ok());
    }
    /// A 60 x 40 x 20 box on the LinuxCNC mill.
    void buildBoxSetup()
    {
        call("create_box", {{"width", 60}, {"depth", 40}, {"height", 20}});
        call("add_setup", {{"machine", "generic-linuxcnc-mill"}, {"bodies", "Box1"}});
    }
    /// The entries of the drop-down with this label, joined by " | ".
    std::string entries(const QString& label)
    {
        QStringList texts;
        if (QComboBox* combo = comboField(label)) {
            for (int i = 0; i < combo->count(); ++i) texts << combo->itemText(i);
        }
        return texts.join(" | ").toStdString();
    }
    /// Unfolds a collapsed section of the open form.
    void unfold(const QString& section)
    {
        for (QPushButton* header : form().findChildren<QPushButton*>("formSection")) {
            if (header->accessibleName() == section) {
                QTest::mouseClick(header, Qt::LeftButton);
                QApplication::processEvents();
                return;
            }
        }
        ADD_FAILURE() << "no section " << section.toStdString();
    }
    /// The segmented button of the open form that shows `text`; null when none does.
    QWidget* segmentShowing(const QString& text)
    {
        for (QToolButton* button : form().findChildren<QToolButton*>()) {
            if (button->text() == text && button->isVisibleTo(&form())) return button;
        }
        return nullptr;
    }
    bool messageIsError() { return form().findChild<QLabel*>("panelMessage")->property("error").toBool(); }
    bool shown(const Handle(AIS_InteractiveObject) & object)
    {
        return !object.IsNull() && view().context()->IsDisplayed(object);
    }
    /// A plate with an 80 x 50 mm pocket 5 mm deep, a setup over it and Adaptive1 clearing the
    /// pocket's floor with the 1/4 flat: a toolpath that takes a while to work out (a fraction of a
    /// second here, well within the time limit under the sanitizers).
    void buildAdaptivePocket()
    {
        importFusion();
        call("create_sketch", {{"plane", "XY"}});
        call("add_rectangle", {{"sketch", "Sketch1"}, {"x1", 0}, {"y1", 0}, {"x2", 100}, {"y2", 70}});
        call("extrude", {{"sketch", "Sketch1"}, {"distance", 20}});
        call("create_sketch", {{"on", "Body1/Extrude1.end"}});
        call("add_rectangle", {{"sketch", "Sketch2"}, {"x1", -40}, {"y1", -25}, {"x2", 40}, {"y2", 25}});
        call("extrude", {{"sketch", "Sketch2"}, {"distance", -5}, {"operation", "cut"}});
        call("set_visibility", {{"object", "Sketch2"}, {"visible", false}});
        call("add_setup", {{"machine", "generic-linuxcnc-mill"}, {"bodies", "Body1"}});
        call("add_operation", {{"strategy", "adaptive"},
                               {"library", "fusion_export"},
                               {"tool", "1/4 flat"},
                               {"preset", "Aluminium"},
                               {"geometry", "Body1/Extrude2.end"}});
    }
    /// Replaces the text of the form's Wall stock field with `text`, key by key as a person types,
    /// without a turn of the event loop.
    void typeWallStock(const QString& text)
    {
        LengthEdit* wall = numberField("Wall stock");
        ASSERT_NE(wall, nullptr);
        wall->setFocus();
        wall->selectAll();
        QTest::keyClicks(wall, text);
    }
};

/// The ends of every edge of the drawn shapes, in order: two drawings of a toolpath are the same
/// when these are.
std::vector<std::array<double, 3>> drawnPoints(const std::vector<TopoDS_Shape>& shapes)
{
    std::vector<std::array<double, 3>> points;
    for (const TopoDS_Shape& shape : shapes) {
        if (shape.IsNull()) continue;
        for (TopExp_Explorer edges(shape, TopAbs_EDGE); edges.More(); edges.Next()) {
            TopoDS_Vertex first;
            TopoDS_Vertex last;
            TopExp::Vertices(TopoDS::Edge(edges.Current()), first, last);
            for (const TopoDS_Vertex& vertex : {first, last}) {
                const gp_Pnt p = BRep_Tool::Pnt(vertex);
                points.push_back({p.X(), p.Y(), p.Z()});
            }
        }
    }
    return points;
}

TEST_F(OperationForm, NewOperationsAreTheOperationsAddOperationMakes)
{
    const auto pocketCut = [&] {
        buildDrilledPart();
        call("create_sketch", {{"on", "Box1/Box1.top"}});
        call("add_rectangle", {{"sketch", "Sketch2"}, {"x1", 10}, {"y1", -15}, {"x2", 25}, {"y2", 15}});
        call("extrude", {{"sketch", "Sketch2"}, {"distance", -5}, {"operation", "cut"}, {"target", "Box1"}});
    };
    const std::string hole = "Box1/Extrude1.side.Circle1";
    const std::string floor = "Box1/Extrude2.end";
    const Json fusion = fusionLibrary();
    // What a client sends for each, written out in the order the form writes it.
    // clang-format off
    const Json facing = {
        {"setup", "Setup1"}, {"strategy", "facing"}, {"library", fusion}, {"tool", "t-1"}, {"preset", ""},
        {"coolant", "preset"}, {"rpm", 0}, {"feed", 0}, {"plunge_feed", 0}, {"stepover", 0}, {"stepdown", 0},
        {"top_from", "stock_top"}, {"bottom_from", "model_top"}, {"pattern", "spiral"}, {"direction", "climb"},
        {"top_offset", 0}, {"bottom_offset", 0}, {"clearance", 15}, {"retract", 5}, {"from_center", false}};
    const Json zigzag = {
        {"setup", "Setup1"}, {"strategy", "facing"}, {"library", fusion}, {"tool", "t-1"}, {"preset", ""},
        {"coolant", "preset"}, {"rpm", 0}, {"feed", 0}, {"plunge_feed", 0}, {"stepover", 0}, {"stepdown", 0},
        {"top_from", "stock_top"}, {"bottom_from", "model_top"}, {"pattern", "zigzag"}, {"direction", "climb"},
        {"top_offset", 0}, {"bottom_offset", 0}, {"clearance", 15}, {"retract", 5}, {"angle", 30}};
    const Json rpmAndDepth = {
        {"setup", "Setup1"}, {"strategy", "facing"}, {"library", fusion}, {"tool", "t-1"}, {"preset", ""},
        {"coolant", "preset"}, {"rpm", 0}, {"feed", 0}, {"plunge_feed", 0}, {"stepover", 0}, {"stepdown", 0},
        {"top_from", "stock_top"}, {"bottom_from", "model_top"}, {"pattern", "spiral"}, {"direction", "climb"},
        {"top_offset", 0}, {"bottom_offset", -2}, {"clearance", 15}, {"retract", 5}, {"from_center", false}};
    const Json drill = {
        {"setup", "Setup1"}, {"strategy", "drilling"}, {"library", fusion}, {"tool", "t-3"}, {"preset", ""},
        {"coolant", "preset"}, {"rpm", 3000}, {"feed", 300}, {"plunge_feed", 0}, {"geometry", hole},
        {"top_from", "selection"}, {"bottom_from", "selection"}, {"cycle", "drill"}, {"top_offset", 0},
        {"bottom_offset", 0}, {"clearance", 15}, {"retract", 5}, {"spot_diameter", 0}, {"breakthrough_depth", 0},
        {"breakthrough_feed", 0}, {"full_diameter", false}};
    const Json peck = {
        {"setup", "Setup1"}, {"strategy", "drilling"}, {"library", fusion}, {"tool", "t-3"}, {"preset", ""},
        {"coolant", "preset"}, {"rpm", 3000}, {"feed", 300}, {"plunge_feed", 0}, {"peck", 0}, {"geometry", hole},
        {"top_from", "selection"}, {"bottom_from", "selection"}, {"cycle", "peck"}, {"top_offset", 0},
        {"bottom_offset", 0}, {"clearance", 15}, {"retract", 5}, {"spot_diameter", 0}, {"peck_decrease", 0},
        {"min_peck", 0}, {"breakthrough_depth", 0}, {"breakthrough_feed", 0}, {"full_diameter", false}};
    const Json dwell = {
        {"setup", "Setup1"}, {"strategy", "drilling"}, {"library", fusion}, {"tool", "t-3"}, {"preset", ""},
        {"coolant", "preset"}, {"rpm", 3000}, {"feed", 300}, {"plunge_feed", 0}, {"geometry", hole},
        {"top_from", "selection"}, {"bottom_from", "selection"}, {"cycle", "dwell"}, {"top_offset", 0},
        {"bottom_offset", 0}, {"clearance", 15}, {"retract", 5}, {"dwell", 0.5}, {"spot_diameter", 0},
        {"breakthrough_depth", 0}, {"breakthrough_feed", 0}, {"full_diameter", false}};
    const Json boreInside = {
        {"setup", "Setup1"}, {"strategy", "bore"}, {"library", fusion}, {"tool", "t-1"}, {"preset", ""},
        {"coolant", "preset"}, {"rpm", 0}, {"feed", 0}, {"plunge_feed", 0}, {"stepover", 0}, {"geometry", hole},
        {"top_from", "selection"}, {"bottom_from", "selection"}, {"side", "inside"}, {"direction", "climb"},
        {"top_offset", 0}, {"bottom_offset", 0}, {"clearance", 15}, {"retract", 5}, {"allowance", 0},
        {"ramp_angle", 2}, {"pitch", 0}, {"spring_pass", false}};
    const Json boreOutside = {
        {"setup", "Setup1"}, {"strategy", "bore"}, {"library", fusion}, {"tool", "t-1"}, {"preset", ""},
        {"coolant", "preset"}, {"rpm", 0}, {"feed", 0}, {"plunge_feed", 0}, {"stepover", 0}, {"geometry", hole},
        {"top_from", "selection"}, {"bottom_from", "selection"}, {"side", "outside"}, {"direction", "climb"},
        {"top_offset", 0}, {"bottom_offset", 0}, {"clearance", 15}, {"retract", 5}, {"allowance", 0},
        {"ramp_angle", 2}, {"pitch", 0}, {"spring_pass", false}, {"passes", 1}};
    const Json adaptive = {
        {"setup", "Setup1"}, {"strategy", "adaptive"}, {"library", fusion}, {"tool", "t-1"}, {"preset", ""},
        {"coolant", "preset"}, {"rpm", 0}, {"feed", 0}, {"plunge_feed", 0}, {"stepdown", 0}, {"helix_radius", 0},
        {"optimal_load", 0}, {"geometry", floor}, {"top_from", "stock_top"}, {"bottom_from", "selection"},
        {"direction", "climb"}, {"top_offset", 0}, {"bottom_offset", 0}, {"clearance", 15}, {"retract", 5},
        {"allowance", 0}, {"floor_allowance", 0}, {"ramp_angle", 5}, {"chip_thinning", false}};
    // clang-format on
    const struct {
        const char* title;
        const char* action;
        std::function<void()> edit;
        Json arguments;
    } cases[] = {
        {"facing with its defaults", "facingOperation", [] {}, facing},
        {"zigzag facing at 30 degrees", "facingOperation",
         [&] {
             clickSegment("Zigzag");
             EXPECT_FALSE(form().isShown("from_center"));
             type("Angle", "30");
         },
         zigzag},
        {"a negative speed as 0, a negative bottom offset as typed", "facingOperation",
         [&] {
             type("Speed (rpm)", "-100");
             unfold("Heights");
             type("Bottom offset", "-2");
         },
         rpmAndDepth},
        {"drill cycle", "drillingOperation",
         [&] {
             chooseInCombo("Tool", "T7  6.8 drill  (6.8 mm)");
             form().setPicks("geometry", {hole});
             // The core's refusal is the form's error, and OK waits.
             EXPECT_EQ(form().message(), "No spindle speed: give the tool a preset, or set rpm.");
             EXPECT_TRUE(messageIsError());
             EXPECT_FALSE(okButton()->isEnabled());
             EXPECT_FALSE(shown(card().previewPresentation()));
             type("Speed (rpm)", "3000");
             type("Feed (per min)", "300");
             EXPECT_FALSE(form().isShown("peck"));
             EXPECT_FALSE(form().isShown("dwell"));
         },
         drill},
        {"peck cycle", "drillingOperation",
         [&] {
             chooseInCombo("Tool", "T7  6.8 drill  (6.8 mm)");
             type("Speed (rpm)", "3000");
             type("Feed (per min)", "300");
             form().setPicks("geometry", {hole});
             chooseInCombo("Cycle", "Peck (full retract)");
         },
         peck},
        {"dwell cycle", "drillingOperation",
         [&] {
             chooseInCombo("Tool", "T7  6.8 drill  (6.8 mm)");
             type("Speed (rpm)", "3000");
             type("Feed (per min)", "300");
             form().setPicks("geometry", {hole});
             chooseInCombo("Cycle", "Drill, dwell");
             EXPECT_EQ(numberField("Dwell (s)")->value(), 0.5);
         },
         dwell},
        {"bore inside a hole", "boreOperation", [&] { form().setPicks("geometry", {hole}); }, boreInside},
        {"bore outside a boss", "boreOperation",
         [&] {
             form().setPicks("geometry", {hole});
             clickSegment("Outside a boss");
             EXPECT_EQ(integerField("Rings")->value(), 1);
         },
         boreOutside},
        {"adaptive's helix angle", "adaptiveOperation",
         [&] {
             form().setPicks("geometry", {floor});
             unfold("Linking");
             type("Helix angle", "5");
             // A new operation's toolpath shows before it is made.
             waitForPreview();
             view().fitAll();
             render();
             EXPECT_TRUE(shown(card().previewPresentation()));
             screenshot("operation_form_adaptive_preview");
         },
         adaptive},
    };

    pocketCut();
    executed.clear();
    std::vector<CommandRecord> viaForm;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        camAction(c.action)->trigger();
        QApplication::processEvents();
        ASSERT_TRUE(window().isFormOpen());
        c.edit();
        QApplication::processEvents();
        clickOk();
        ASSERT_EQ(executed.size(), viaForm.size() + 1);
        viaForm.push_back(executed.back());
    }
    const std::string formProject = dataFolder() + "/operations-form.ksd";
    call("save_project", {{"path", formProject}});

    call("new_project");
    pocketCut();
    executed.clear();
    for (const auto& c : cases) call("add_operation", c.arguments);
    const std::string mcpProject = dataFolder() + "/operations-mcp.ksd";
    call("save_project", {{"path", mcpProject}});
    ASSERT_EQ(executed.size(), viaForm.size());
    for (std::size_t i = 0; i < viaForm.size(); ++i) {
        SCOPED_TRACE(cases[i].title);
        EXPECT_EQ(viaForm[i].toText(), executed[i].toText());
        const std::string name = viaForm[i].string("name").value_or("");
        const std::string made = savedObject(name, formProject);
        EXPECT_FALSE(made.empty()) << name;
        EXPECT_EQ(made, savedObject(name, mcpProject));
    }
}

TEST_F(OperationForm, WhatIsMissingIsSaidAndEachKindOffersItsTools)
{
    // No setup: the toast, then the setup form, in the Machine workspace.
    camAction("facingOperation")->trigger();
    QApplication::processEvents();
    EXPECT_TRUE(window().machineWorkspace());
    EXPECT_EQ(toastText(), "Add a setup first: the machine, the bodies and the stock.");
    ASSERT_TRUE(window().isFormOpen());
    EXPECT_EQ(form().spec().title, "New Setup");
    clickCancel();

    // No library: the toast, then the tool library dialog.
    buildBoxSetup();
    executed.clear();
    camAction("pocketOperation")->trigger();
    QApplication::processEvents();
    EXPECT_EQ(toastText(), "Import a tool library first.");
    EXPECT_FALSE(window().isFormOpen());
    ASSERT_NE(window().toolLibraryDialog(), nullptr);
    EXPECT_TRUE(window().toolLibraryDialog()->isVisible());
    window().toolLibraryDialog()->hide();

    // One library: a pocket offers its milling tools, the drill and the laser not, and no label
    // names the library. Without geometry nothing is built and OK waits.
    importFusion();
    executed.clear();
    camAction("pocketOperation")->trigger();
    QApplication::processEvents();
    ASSERT_TRUE(window().isFormOpen());
    EXPECT_EQ(form().spec().title, "Pocket");
    EXPECT_EQ(entries("Tool"), "T3  1/4 flat  (6.35 mm) | T3  90° chamfer  (6 mm)");
    EXPECT_EQ(comboField("Preset")->currentText(), "The tool's first");
    EXPECT_EQ(comboField("Coolant")->currentText(), "The preset's");
    EXPECT_FALSE(okButton()->isEnabled());
    EXPECT_TRUE(form().message().isEmpty()) << form().message().toStdString();
    EXPECT_FALSE(shown(card().previewPresentation()));
    screenshot("operation_form_pocket_without_geometry");

    // A thread mill without any thread mill to offer.
    camAction("threadMillOperation")->trigger();
    QApplication::processEvents();
    EXPECT_EQ(form().spec().title, "Thread Mill");
    EXPECT_EQ(entries("Tool"), "");
    form().setPicks("geometry", {"Box1/Box1.top"});
    EXPECT_EQ(form().message(), "Choose a tool.");
    EXPECT_FALSE(okButton()->isEnabled());
    clickCancel();

    // Two library files: every label names its library, even where the kind's filter leaves the
    // tools of one library only; a pocket takes the second's thread mill but none of its hole tools.
    saveShopLibrary();
    camAction("pocketOperation")->trigger();
    QApplication::processEvents();
    EXPECT_EQ(entries("Tool"),
              "T3  1/4 flat  (6.35 mm)  ·  fusion_export | T3  90° chamfer  (6 mm)  ·  fusion_export"
              " | T15  M8 thread mill  (6 mm)  ·  shop");
    camAction("threadMillOperation")->trigger();
    QApplication::processEvents();
    EXPECT_EQ(entries("Tool"), "T15  M8 thread mill  (6 mm)  ·  shop");
    // A chamfer takes pointed tools only (the drill's tip is pointed, a tap's not); drilling every tool.
    camAction("chamferOperation")->trigger();
    QApplication::processEvents();
    EXPECT_EQ(entries("Tool"),
              "T3  90° chamfer  (6 mm)  ·  fusion_export | T7  6.8 drill  (6.8 mm)  ·  fusion_export");
    camAction("drillingOperation")->trigger();
    QApplication::processEvents();
    EXPECT_EQ(comboField("Tool")->count(), 9) << entries("Tool");
    clickCancel();
    EXPECT_TRUE(executed.empty());
}

TEST_F(OperationForm, AProgramStopNeedsNoLibraryAndIsTheStopAddOperationMakes)
{
    buildBoxSetup();
    executed.clear();
    camAction("stopOperation")->trigger();
    QApplication::processEvents();
    ASSERT_TRUE(window().isFormOpen());
    EXPECT_EQ(form().spec().title, "Program Stop");
    auto* message = form().findChild<QLineEdit*>();
    ASSERT_NE(message, nullptr);
    EXPECT_EQ(message->accessibleName(), "Message");
    QTest::keyClicks(message, "Flip the part");
    auto* optional = form().findChild<QToolButton*>("flagField");
    ASSERT_NE(optional, nullptr);
    EXPECT_EQ(optional->text(), "Only on optional stop (M1)");
    QTest::mouseClick(optional, Qt::LeftButton);
    QApplication::processEvents();
    screenshot("operation_form_stop");
    clickOk();
    ASSERT_EQ(executed.size(), 1u);
    const std::string stop = executed[0].string("name").value_or("");
    EXPECT_EQ(executed[0].toText(),
              "add_operation(setup=\"Setup1\", strategy=\"stop\", message=\"Flip the part\", "
              "optional_stop=true, name=\"" +
                  stop + "\")");

    // Opened again, it shows what it stores and an untouched OK names the stop and nothing new.
    window().hooks().openOperationForm("stop", QString::fromStdString(stop));
    ASSERT_TRUE(window().isFormOpen());
    EXPECT_EQ(form().spec().title, "Edit Program Stop");
    EXPECT_EQ(form().text("message"), "Flip the part");
    EXPECT_TRUE(form().flag("optional_stop"));
    clickOk();
    ASSERT_EQ(executed.size(), 2u);
    EXPECT_EQ(executed[1].toText(),
              "edit_operation(operation=\"" + stop + "\", message=\"Flip the part\", optional_stop=true)");

    const std::string viaForm = objectNow(stop);
    const std::string viaMcp = objectMadeByMcp(stop, [&] {
        buildBoxSetup();
        call("add_operation", {{"setup", "Setup1"},
                               {"strategy", "stop"},
                               {"message", "Flip the part"},
                               {"optional_stop", true}});
    });
    EXPECT_FALSE(viaForm.empty());
    EXPECT_EQ(viaForm, viaMcp);
    // A name that is no operation opens nothing.
    window().hooks().openOperationForm("stop", "Box1");
    EXPECT_FALSE(window().isFormOpen());
}

TEST_F(OperationForm, EditingSwapsTheToolpathForThePreviewAndKeepsTheToolUnlessAnotherIsChosen)
{
    buildDrilledPart();
    call("add_operation", {{"strategy", "facing"},
                           {"library", "fusion_export"},
                           {"tool", "1/4 flat"},
                           {"preset", "Aluminium"},
                           {"coolant", "mist"}});
    window().setMachineWorkspace(true);
    view().fitAll();
    const auto* drilling = document().findAs<const CamOperation>("Drilling1");
    ASSERT_NE(drilling, nullptr);
    CamPresenter* presenter = window().camPresenter();
    const Handle(AIS_Shape) stored = presenter->operationShapes(drilling->id())[0];
    render();
    ASSERT_TRUE(shown(stored));
    screenshot("operation_form_before_edit");
    executed.clear();

    window().hooks().openOperationForm("drilling", "Drilling1");
    ASSERT_TRUE(window().isFormOpen());
    EXPECT_EQ(form().spec().title, "Edit Drilling");
    EXPECT_EQ(comboField("Tool")->currentText(), "Current: T7  6.8 drill  (6.8 mm)");
    EXPECT_EQ(presenter->editedOperation(), drilling->id());
    EXPECT_EQ(presenter->currentOperation(), 0u);
    EXPECT_EQ(form().picks("geometry"), std::vector<std::string>{"Box1/Extrude1.side.Circle1"});
    EXPECT_EQ(comboField("Coolant")->currentText(), "The preset's");
    // The evaluation's warnings are a note, not an error: OK stays open.
    waitForPreview();
    EXPECT_EQ(form().message(), "6.8 drill has no cutting preset: set the speed and feeds.");
    EXPECT_FALSE(messageIsError());
    EXPECT_TRUE(okButton()->isEnabled());
    unfold("Heights");
    type("Clearance", "40");
    waitForPreview();
    render();
    EXPECT_FALSE(shown(stored)) << "the stored toolpath gives way to the preview";
    EXPECT_TRUE(shown(card().previewPresentation()));
    screenshot("operation_form_edit_preview");

    clickCancel();
    EXPECT_TRUE(executed.empty());
    EXPECT_EQ(presenter->editedOperation(), 0u);
    EXPECT_TRUE(shown(stored)) << "Cancel brings the stored toolpath back";
    EXPECT_FALSE(shown(card().previewPresentation()));
    screenshot("operation_form_after_cancel");

    // Untouched, the record names neither library nor tool.
    window().hooks().openOperationForm("drilling", "Drilling1");
    clickOk();
    ASSERT_EQ(executed.size(), 1u);
    EXPECT_EQ(executed[0].name, "edit_operation");
    EXPECT_EQ(executed[0].find("library"), nullptr) << executed[0].toText();
    EXPECT_EQ(executed[0].find("tool"), nullptr);
    EXPECT_EQ(executed[0].string("operation"), "Drilling1");

    // Another tool writes both, and lists its presets.
    window().hooks().openOperationForm("drilling", "Drilling1");
    chooseInCombo("Tool", "T3  1/4 flat  (6.35 mm)");
    EXPECT_EQ(entries("Preset"), "The tool's first | Aluminium");
    clickOk();
    ASSERT_EQ(executed.size(), 2u);
    EXPECT_EQ(executed[1].string("library"), fusionLibrary()) << executed[1].toText();
    EXPECT_EQ(executed[1].string("tool"), "t-1");
    EXPECT_EQ(document().findAs<const CamOperation>("Drilling1")->params()["tool"]["description"],
              "1/4 flat");

    // A stored preset and coolant open as chosen.
    window().hooks().openOperationForm("facing", "Facing1");
    ASSERT_TRUE(window().isFormOpen());
    EXPECT_EQ(form().choice("preset"), "Aluminium");
    EXPECT_EQ(form().choice("coolant"), "mist");
    clickCancel();
}

TEST_F(OperationForm, AnOperationAClientMadeWithoutAValueOpensAsWhatItCuts)
{
    buildDrilledPart();
    saveShopLibrary();
    const std::string hole = "Box1/Extrude1.side.Circle1";
    // Where a client names no entry, cycle, depth or dwell the operation plunges, taps, bores, cuts
    // as deep as its offset says or drills without a pause, while the form starts a new one at a
    // ramp, at drilling, 0.5 mm deep or with a 0.5 s dwell.
    // clang-format off
    const struct {
        const char* title;
        Json arguments;
        const char* name;
        const char* key;
        Json shown;
    } cases[] = {
        {"a contour plunges",
         {{"strategy", "contour"},
          {"library", "fusion_export"},
          {"tool", "1/4 flat"},
          {"preset", "Aluminium"},
          {"stepdown", 5},
          {"geometry", "Box1/Box1.top"}},
         "Contour1", "entry", "plunge"},
        {"a tap taps",
         {{"strategy", "drilling"}, {"library", "shop"}, {"tool", 11}, {"rpm", 300}, {"feed", 375}, {"geometry", hole}},
         "Drilling2", "cycle", "tap"},
        {"a reamer bores",
         {{"strategy", "drilling"}, {"library", "shop"}, {"tool", 12}, {"rpm", 300}, {"feed", 100}, {"geometry", hole}},
         "Drilling3", "cycle", "bore"},
        {"a trace cuts its offset below its curves",
         {{"strategy", "trace"}, {"library", "fusion_export"}, {"tool", "1/4 flat"}, {"preset", "Aluminium"},
          {"bottom_offset", -0.3}, {"geometry", "Box1/Box1.top"}},
         "Trace1", "depth", 0.0},
        {"a dwelling cycle without a dwell drills without a pause",
         {{"strategy", "drilling"}, {"library", "fusion_export"}, {"tool", 7}, {"rpm", 3000}, {"feed", 300},
          {"cycle", "dwell"}, {"geometry", hole}},
         "Drilling4", "dwell", 0.0},
    };
    // clang-format on
    window().setMachineWorkspace(true);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        call("add_operation", c.arguments);
        const auto toolpath = [&] { return document().findAs<const CamOperation>(c.name)->output.toolpath; };
        ASSERT_NE(document().findAs<const CamOperation>(c.name), nullptr);
        const cam::Toolpath before = toolpath();
        ASSERT_FALSE(before.empty());
        executed.clear();

        const auto* made = document().findAs<const CamOperation>(c.name);
        window().hooks().openOperationForm(QString::fromStdString(made->strategyName()), c.name);
        ASSERT_TRUE(window().isFormOpen());
        const bool choice = c.shown.is_string();
        if (choice) {
            EXPECT_EQ(form().choice(c.key).toStdString(), c.shown);
        } else {
            EXPECT_EQ(form().length(c.key), c.shown.get<double>());
        }
        if (std::string(c.key) == "entry") {
            // Where a person looks: the entry row, scrolled into sight.
            unfold("Linking");
            QWidget* plunge = segmentShowing("Plunge");
            ASSERT_NE(plunge, nullptr);
            QApplication::processEvents();
            form().findChild<QScrollArea*>("formScroll")->ensureWidgetVisible(plunge);
        }
        waitForPreview();
        view().fitAll();
        screenshot(("operation_form_opens_as_" + std::string(c.name)).c_str());
        clickOk();
        ASSERT_EQ(executed.size(), 1u);
        if (choice) {
            EXPECT_EQ(executed[0].string(c.key), c.shown) << executed[0].toText();
        } else {
            EXPECT_EQ(executed[0].number(c.key), c.shown.get<double>()) << executed[0].toText();
        }
        EXPECT_TRUE(toolpath() == before) << "OK without a change keeps the toolpath";
    }

    // A stored value opens as stored, and a new contour still starts at the ramp.
    call("edit_operation", {{"operation", "Contour1"}, {"entry", "ramp"}});
    window().hooks().openOperationForm("contour", "Contour1");
    EXPECT_EQ(form().choice("entry").toStdString(), "ramp");
    clickCancel();
    camAction("contourOperation")->trigger();
    QApplication::processEvents();
    ASSERT_TRUE(window().isFormOpen());
    EXPECT_EQ(form().choice("entry").toStdString(), "ramp");
    clickCancel();
}

// A big job's toolpath is worked out on the card's worker thread: a change comes back to the event
// loop at once and the window goes on turning while it computes; a change typed meanwhile
// supersedes it, so only the last change's preview shows, and that preview is the toolpath OK
// then makes on the window's thread. Cancel while it computes drops it.
TEST_F(OperationForm, ABigJobsPreviewIsWorkedOutWhileTheWindowGoesOn)
{
    buildAdaptivePocket();
    window().setMachineWorkspace(true);
    const auto* adaptive = document().findAs<const CamOperation>("Adaptive1");
    ASSERT_NE(adaptive, nullptr);
    ASSERT_EQ(adaptive->error, "");
    window().hooks().openOperationForm("adaptive", "Adaptive1");
    ASSERT_TRUE(window().isFormOpen());
    waitForPreview();
    ASSERT_TRUE(shown(card().previewPresentation())) << form().message().toStdString();
    executed.clear();

    // The event loop's turns, counted from here on.
    int turns = 0;
    QTimer ticker;
    ticker.setInterval(0);
    QObject::connect(&ticker, &QTimer::timeout, [&] { ++turns; });
    ticker.start();

    // One key: back at once, with the toolpath still to come, and the loop turning until it comes.
    std::uint64_t arrived = card().previewOutcomes();
    typeWallStock("1");
    EXPECT_TRUE(card().previewComputing()) << "the change waited for its toolpath";
    EXPECT_TRUE(okButton()->isEnabled()) << "OK does not wait for the preview";
    const int atChange = turns;
    waitForPreview();
    EXPECT_GE(turns - atChange, 3) << "the window's event loop stood still while the toolpath was worked out";
    EXPECT_EQ(card().previewOutcomes(), arrived + 1);

    // A second change while the first computes: only the second's preview arrives.
    arrived = card().previewOutcomes();
    typeWallStock("2");
    ASSERT_TRUE(card().previewComputing());
    typeWallStock("3");
    waitForPreview();
    EXPECT_EQ(card().previewOutcomes(), arrived + 1) << "the superseded preview was shown";
    EXPECT_TRUE(form().message().isEmpty()) << form().message().toStdString();
    view().fitAll();
    render();
    screenshot("operation_form_big_adaptive_preview");
    ASSERT_TRUE(shown(card().previewPresentation()));
    const std::vector<TopoDS_Shape> preview{card().previewPresentation()->Shape()};

    // OK runs the record, whose toolpath the window's thread works out: the one previewed.
    clickOk();
    ASSERT_EQ(executed.size(), 1u);
    EXPECT_EQ(executed[0].number("allowance"), 3.0) << executed[0].toText();
    adaptive = document().findAs<const CamOperation>("Adaptive1");
    ASSERT_EQ(adaptive->error, "");
    const auto drawn = window().camPresenter()->operationShapes(adaptive->id());
    ASSERT_FALSE(drawn[0].IsNull());
    const auto previewPoints = drawnPoints(preview);
    EXPECT_FALSE(previewPoints.empty());
    EXPECT_TRUE(previewPoints ==
                drawnPoints({drawn[0]->Shape(), drawn[1].IsNull() ? TopoDS_Shape() : drawn[1]->Shape()}))
        << "the preview differs from the toolpath OK made";

    // Cancel while a toolpath computes: the form closes at once and its toolpath never shows.
    window().hooks().openOperationForm("adaptive", "Adaptive1");
    waitForPreview();
    arrived = card().previewOutcomes();
    typeWallStock("4");
    ASSERT_TRUE(card().previewComputing());
    clickCancel();
    EXPECT_FALSE(window().isFormOpen());
    EXPECT_FALSE(card().previewComputing());
    for (int turn = 0; turn < 50; ++turn) {
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    EXPECT_EQ(card().previewOutcomes(), arrived);
    EXPECT_FALSE(shown(card().previewPresentation()));
    EXPECT_TRUE(shown(drawn[0])) << "the stored toolpath is back";
    // The form opens again with a preview of its own.
    window().hooks().openOperationForm("adaptive", "Adaptive1");
    waitForPreview();
    EXPECT_EQ(card().previewOutcomes(), arrived + 1);
    EXPECT_TRUE(shown(card().previewPresentation()));
    clickCancel();
    EXPECT_EQ(executed.size(), 1u);
}

}  // namespace
}  // namespace cad::ui::test
