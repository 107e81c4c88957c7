// Tests of the generic feature form in the real window: a revolve picked in the view and edited, a
// flange with the sheet preferences and the material's K-factor, an edge flange's relief sizes and
// length arrow, split and combine run by their own OK, the record compared with the same call sent
// over MCP and the document read back over the window's socket; bad kinds and stored values.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QProcess>
#include <QSettings>
#include <QTest>

#include <AIS_InteractiveContext.hxx>

#include "app/chrome/drag_handle.h"
#include "app/forms/param_feature_form.h"
#include "core/commands/command_registry.h"
#include "core/document/geometry_object.h"
#include "core/document/param_feature.h"
#include "core/document/references.h"
#include "core/features/body_operation_kinds.h"
#include "core/features/deadline.h"
#include "core/modelling_commands/feature_arguments.h"
#include "tests/forms/form_card_fixture.h"
#include "tests/rendering/support/x_input.h"
#include "tests/support/state_wait.h"

namespace cad::ui::test {
namespace {

constexpr double kPi = 3.14159265358979323846;

class FeatureKindForms : public FormCardTest {
protected:
    void TearDown() override
    {
        QSettings().remove("prefs/sheetThickness");
        QSettings().remove("prefs/sheetBendRadius");
        FormCardTest::TearDown();
    }

    /// The volumes of the document's bodies in document order, read over MCP, mm³.
    std::vector<double> volumes()
    {
        std::vector<double> out;
        for (const Json& body : callJson("get_body").value("bodies", Json::array())) {
            out.push_back(body.value("volume", -1.0));
        }
        return out;
    }
    /// The text of the toast over the view; empty while it is hidden.
    QString toastText()
    {
        auto* toast = view().findChild<QLabel*>("toast");
        return toast != nullptr && toast->isVisible() ? toast->text() : QString();
    }
    bool fieldShown(const QString& label)
    {
        for (QWidget* widget : form().findChildren<QWidget*>()) {
            if (widget->accessibleName() == label && widget->isVisibleTo(&form())) return true;
        }
        return false;
    }
    /// Sketch1 on XY holding the rectangle (10, 0)-(20, 20), seen from above.
    void rectangleSketch()
    {
        call("create_sketch", {{"plane", "XY"}, {"name", "Sketch1"}});
        call("add_rectangle", {{"sketch", "Sketch1"}, {"x1", 10}, {"y1", 0}, {"x2", 20}, {"y2", 20}});
        call("set_view", {{"name", "top"}});
        view().fitAll();
        render();
    }
    /// The revolve of Sketch1 about Y made with the form: picked in the view, then OK.
    void revolveWithTheForm()
    {
        window().findChild<QAction*>("revolveFeature")->trigger();
        ASSERT_TRUE(window().isFormOpen());
        // 3 px right of the rectangle's right edge: the whole sketch, not a region.
        clickAtPixel(at(gp_Pnt(20, 10, 0)) + QPointF(3, 0));
        ASSERT_EQ(form().picks("sketch"), std::vector<std::string>{"Sketch1"});
        QTest::mouseClick(pickButton("Axis"), Qt::LeftButton);
        clickAtPixel(at(gp_Pnt(0, 35, 0)));
        ASSERT_EQ(form().picks("axis"), std::vector<std::string>{"Y"});
        QApplication::processEvents();
        QTest::mouseClick(okButton(), Qt::LeftButton);
    }
    void clickAtPixel(const QPointF& position)
    {
        click(position);
        render();
    }
};

TEST_F(FeatureKindForms, ARevolvePickedInTheViewIsTheClientsRevolve)
{
    rectangleSketch();
    window().findChild<QAction*>("revolveFeature")->trigger();
    ASSERT_TRUE(window().isFormOpen());
    EXPECT_EQ(cardTitle(), "REVOLVE");
    EXPECT_FALSE(fieldShown("Body")) << "a new body has no body to change";
    EXPECT_EQ(form().message(), "Pick the Profile.");
    EXPECT_FALSE(okButton()->isEnabled());
    screenshot("feature_form_revolve_empty");

    logged.clear();
    revolveWithTheForm();
    EXPECT_FALSE(window().isFormOpen());
    ASSERT_EQ(executed.size(), 1u);
    const Json arguments = {{"sketch", "Sketch1"},
                            {"axis", "Y"},
                            {"angle", 360.0},
                            {"symmetric", false},
                            {"operation", "new_body"}};
    EXPECT_EQ(executed[0], mcpRecord("revolve", arguments)) << executed[0].toText();
    EXPECT_FALSE(executed[0].find("target"));
    // The ring between radii 10 and 20, 20 high: pi (20² - 10²) 20.
    const std::vector<double> made = volumes();
    ASSERT_EQ(made.size(), 1u);
    EXPECT_NEAR(made[0], 6000.0 * kPi, 1e-3);
    call("undo");
    EXPECT_TRUE(volumes().empty());
    call("revolve", arguments);
    EXPECT_EQ(volumes(), made) << "the client's call makes the same body";
    ASSERT_EQ(logged.size(), 2u);
    // The same call either way; the names the command chose follow the document's counters.
    CommandRecord gui = logged[0], client = logged[1];
    for (const char* chosen : {"name", "body"}) {
        gui.erase(chosen);
        client.erase(chosen);
    }
    EXPECT_EQ(client, gui) << client.toText() << "\n" << gui.toText();
    const std::string revolve = logged[1].string("name").value_or("");

    // Edited under its label: no body field, the edit tool with the feature first.
    call("rename_object", {{"object", revolve}, {"name", "Shaft"}});
    window().openFeatureForm("Revolve", revolve);
    ASSERT_TRUE(window().isFormOpen());
    EXPECT_EQ(cardTitle(), "EDIT SHAFT");
    EXPECT_FALSE(fieldShown("Body"));
    EXPECT_EQ(form().length("angle"), 360.0);
    EXPECT_TRUE(form().activePick().isEmpty()) << "an edit takes no view clicks until asked";
    type("Angle", "180");
    screenshot("feature_form_revolve_edit");
    QTest::mouseClick(okButton(), Qt::LeftButton);
    ASSERT_EQ(executed.size(), 2u);
    EXPECT_EQ(executed[1].name, "edit_revolve");
    ASSERT_FALSE(executed[1].arguments.empty());
    EXPECT_EQ(executed[1].arguments.front().first, "feature");
    EXPECT_EQ(executed[1].string("feature"), revolve);
    EXPECT_EQ(executed[1].number("angle"), 180.0);
    EXPECT_NEAR(volumes().at(0), 3000.0 * kPi, 1e-3);
    call("undo");
    EXPECT_NEAR(volumes().at(0), 6000.0 * kPi, 1e-3);
}

TEST_F(FeatureKindForms, AFlangeStartsFromThePreferencesAndFollowsTheMaterial)
{
    QSettings().setValue("prefs/sheetThickness", 2.0);
    QSettings().setValue("prefs/sheetBendRadius", 1.0);
    rectangleSketch();
    window().setDesignTab(0);
    window().findChild<QAction*>("sheetflangeFeature")->trigger();
    ASSERT_TRUE(window().isFormOpen());
    EXPECT_EQ(cardTitle(), "FLANGE");
    EXPECT_EQ(window().designTab(), 1) << "the SHEET METAL tab";
    EXPECT_EQ(form().length("thickness"), 2.0);
    EXPECT_EQ(form().length("bend_radius"), 1.0);
    EXPECT_EQ(form().length("k_factor"), 0.44);
    form().setPicks("sketch", {"Sketch1"});
    window().refreshForm();
    QTest::mouseClick(okButton(), Qt::LeftButton);
    ASSERT_EQ(executed.size(), 1u);
    EXPECT_FALSE(executed[0].find("k_factor"))
        << "the K-factor shown is the material's: " << executed[0].toText();
    EXPECT_EQ(executed[0].number("thickness"), 2.0);
    call("undo");

    window().openFeatureForm("SheetFlange", "");
    form().setPicks("sketch", {"Sketch1"});
    type("K-factor", "0.5");
    QTest::mouseClick(okButton(), Qt::LeftButton);
    ASSERT_EQ(executed.size(), 2u);
    EXPECT_EQ(executed[1].number("k_factor"), 0.5) << executed[1].toText();
    call("undo");

    // Made without a K-factor, then given a material: the edit shows the material's.
    call("sheet_flange", {{"sketch", "Sketch1"}, {"thickness", 2}});
    const auto* sheet = document().findAs<GeometryObject>(document().objects().back()->name());
    ASSERT_NE(sheet, nullptr);
    call("set_material", {{"objects", sheet->name()}, {"material", "aluminum_6061"}});
    std::string flange;
    for (const auto& object : document().objects()) {
        if (asFeatureOfKind(object.get(), "SheetFlange") != nullptr) flange = object->name();
    }
    window().openFeatureForm("SheetFlange", flange);
    ASSERT_TRUE(window().isFormOpen());
    EXPECT_EQ(form().length("k_factor"), 0.45);
    screenshot("feature_form_flange_edit");
}

TEST_F(FeatureKindForms, TitlesAndFeaturePicks)
{
    const struct {
        const char* kind;
        const char* title;
    } cases[] = {{"SplitBody", "SPLIT BODY"},
                 {"SheetRules", "CONVERT TO SHEET METAL"},
                 {"RectangularPattern", "RECTANGULAR PATTERN"},
                 {"edit_loft", "LOFT"},
                 {"mirror_body", "MIRROR BODY"},
                 {"DeleteFaces", "DELETE FACES"}};
    for (const auto& c : cases) {
        window().openFeatureForm(c.kind, "");
        EXPECT_TRUE(window().isFormOpen()) << c.kind;
        EXPECT_EQ(cardTitle(), c.title) << c.kind;
    }
    // A stored list may hold a feature twice, once through its face: it is sent once.
    window().openFeatureForm("RectangularPattern", "");
    form().setPicks("features", {"Extrude2", "Extrude2.end"});
    form().setPicks("direction", {"X"});
    window().refreshForm();
    QTest::mouseClick(okButton(), Qt::LeftButton);
    ASSERT_EQ(executed.size(), 1u);
    EXPECT_EQ(executed[0].string("features"), "Extrude2") << executed[0].toText();
}

TEST_F(FeatureKindForms, ASplitAndItsPiecesAreOneUndoStep)
{
    call("create_box", {{"width", 30}, {"depth", 10}, {"height", 10}, {"x", -15}});
    const std::string before = call("get_body");
    const std::size_t steps = window().commandStack().undoSteps().size();
    window().openFeatureForm("SplitBody", "");
    ASSERT_TRUE(window().isFormOpen());
    EXPECT_EQ(form().activePick(), "tool");
    form().setPicks("tool", {"YZ"});
    form().setPicks("target", {"Box1"});
    window().refreshForm();
    ASSERT_TRUE(okButton()->isEnabled()) << form().message().toStdString();
    // The preview comes on the next turn of the event loop.
    QApplication::processEvents();
    ASSERT_FALSE(card().previewPresentation().IsNull());
    EXPECT_TRUE(view().context()->IsDisplayed(card().previewPresentation()));

    // With every further piece refused, the split is taken back and the form stays.
    auto& registry = const_cast<CommandRegistry&>(window().registry());
    auto entry = std::find_if(registry.entries.begin(), registry.entries.end(),
                              [](const CommandRegistry::Entry& e) { return e.name == "split_piece"; });
    ASSERT_NE(entry, registry.entries.end());
    const CommandFactory real = entry->factory;
    entry->factory = [](const CommandRecord&) -> Result<std::unique_ptr<Command>> {
        return Error{"split_piece: refused for the test."};
    };
    QTest::mouseClick(okButton(), Qt::LeftButton);
    entry->factory = real;
    EXPECT_TRUE(window().isFormOpen());
    EXPECT_EQ(toastText(), "split_piece: refused for the test.");
    EXPECT_EQ(window().commandStack().undoSteps().size(), steps);
    EXPECT_EQ(call("get_body"), before);

    QTest::mouseClick(okButton(), Qt::LeftButton);
    EXPECT_FALSE(window().isFormOpen());
    ASSERT_EQ(window().commandStack().undoSteps().size(), steps + 1);
    const std::vector<CommandRecord>& records = window().commandStack().undoSteps().back().records;
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].name, "split_body");
    const std::vector<std::string> pieces = splitReferences(records[0].string("pieces").value_or(""));
    EXPECT_EQ(std::set<std::string>(pieces.begin(), pieces.end()),
              (std::set<std::string>{"-7.5,5,5", "7.5,5,5"}))
        << records[0].toText();
    EXPECT_EQ(records[1].name, "split_piece");
    ASSERT_EQ(pieces.size(), 2u);
    EXPECT_EQ(records[1].string("at"), pieces[1]);
    const std::vector<double> made = volumes();
    ASSERT_EQ(made.size(), 2u);
    EXPECT_NEAR(made[0], 1500.0, 1e-6);
    EXPECT_NEAR(made[1], 1500.0, 1e-6);
    call("undo");
    EXPECT_EQ(call("get_body"), before) << "one undo gives the box back";
}

TEST_F(FeatureKindForms, ACombineOfABodyWithItselfKeepsTheForm)
{
    call("create_box", {{"width", 10}, {"depth", 10}, {"height", 10}});
    window().findChild<QAction*>("combineFeature")->trigger();
    ASSERT_TRUE(window().isFormOpen());
    EXPECT_FALSE(fieldShown("Radial clearance")) << "clearances are for cuts";
    form().setPicks("target", {"Box1"});
    form().setPicks("tools", {"Box1"});
    window().refreshForm();
    QTest::mouseClick(okButton(), Qt::LeftButton);
    EXPECT_TRUE(window().isFormOpen());
    EXPECT_TRUE(toastText().endsWith("can't be combined with itself.")) << toastText().toStdString();
    EXPECT_EQ(form().picks("tools"), std::vector<std::string>{"Box1"});
    EXPECT_EQ(volumes().size(), 1u);
    screenshot("feature_form_combine_refused");
}

TEST_F(FeatureKindForms, AnEdgeFlangesReliefFollowsTheRulesUntilTyped)
{
    call("create_sketch", {{"plane", "XY"}, {"name", "Sketch1"}});
    call("add_rectangle", {{"sketch", "Sketch1"}, {"x1", 0}, {"y1", 0}, {"x2", 40}, {"y2", 30}});
    call("sheet_flange", {{"sketch", "Sketch1"}, {"thickness", 2}, {"bend_radius", 1}});
    call("set_view", {{"name", "iso"}});
    window().openFeatureForm("EdgeFlange", "");
    ASSERT_TRUE(window().isFormOpen());
    EXPECT_FALSE(fieldShown("Body")) << "the edge names its body";
    const auto* body = document().findAs<GeometryObject>(document().objects().back()->name());
    ASSERT_NE(body, nullptr);
    // An edge of the plate's top face along x.
    std::string edge;
    for (const auto& [name, shape] : body->shape().names.ofKind(TopAbs_EDGE)) {
        (void)shape;
        if (name.find(".end") != std::string::npos && name.find(".side") != std::string::npos) {
            edge = body->name() + "/" + name;
            break;
        }
    }
    ASSERT_FALSE(edge.empty());
    form().setPicks("edge", {edge});
    window().refreshForm();
    // Width = the thickness (no material), depth = thickness + bend radius + width / 2.
    EXPECT_NEAR(form().length("relief_width"), 2.0, 1e-9);
    EXPECT_NEAR(form().length("relief_depth"), 4.0, 1e-9);
    for (QPushButton* section : form().findChildren<QPushButton*>("formSection")) {
        if (section->accessibleName() == "Extent") QTest::mouseClick(section, Qt::LeftButton);
    }
    type("Relief width", "3");
    type("Bend radius", "2");
    EXPECT_NEAR(form().length("relief_width"), 3.0, 1e-9) << "typed stays";
    const double depth = form().length("relief_depth");
    EXPECT_GT(depth, 4.0) << "depth follows the rules";
    ASSERT_EQ(card().dragHandleKey(), "length");
    emit window().dragHandle()->valueDragged(30.0);
    EXPECT_EQ(form().length("length"), 30.0);
    EXPECT_TRUE(numberField("Length")->text().startsWith("30"));
    screenshot("feature_form_edge_flange");
    QTest::mouseClick(okButton(), Qt::LeftButton);
    ASSERT_EQ(executed.size(), 1u);
    EXPECT_EQ(executed[0].number("relief_width"), 3.0) << executed[0].toText();
    EXPECT_FALSE(executed[0].find("relief_depth")) << executed[0].toText();
    EXPECT_EQ(executed[0].number("length"), 30.0);
}

TEST_F(FeatureKindForms, BadKindsAndStoredValues)
{
    for (const char* kind : {"Nope", "Extrude", ""}) {
        window().openFeatureForm(kind, "");
        EXPECT_FALSE(window().isFormOpen()) << kind;
    }
    rectangleSketch();
    call("revolve", {{"sketch", "Sketch1"}, {"axis", "Y"}});
    window().openFeatureForm("Revolve", "NoSuchFeature");
    EXPECT_FALSE(window().isFormOpen());
    auto* revolve = const_cast<ParamFeature*>(document().findAs<ParamFeature>("Revolve1"));
    ASSERT_NE(revolve, nullptr);
    Json params = revolve->params();
    params["angle"] = "x";
    revolve->setParams(params);
    call("rename_object", {{"object", "Revolve1"}, {"name", "<b>x"}});
    window().openFeatureForm("Revolve", "Revolve1");
    ASSERT_TRUE(window().isFormOpen());
    EXPECT_EQ(form().length("angle"), 360.0);
    auto* title = card().card()->findChild<QLabel*>("panelTitle");
    EXPECT_EQ(title->text(), "EDIT <B>X");
    EXPECT_EQ(title->textFormat(), Qt::PlainText);
    screenshot("feature_form_literal_title");

    // A pattern count far beyond an int opens at the field's top.
    call("create_box", {{"width", 10}, {"depth", 10}, {"height", 10}, {"x", 100}});
    call("pattern_circular", {{"axis", "Z"}, {"count", 4}, {"target", "Box1"}});
    auto* pattern = const_cast<ParamFeature*>(document().findAs<ParamFeature>("CircularPattern1"));
    ASSERT_NE(pattern, nullptr);
    for (const Json& count :
         {Json(1e30), Json(4.0), Json(-7), Json(std::numeric_limits<double>::quiet_NaN())}) {
        params = pattern->params();
        params["count"] = count;
        pattern->setParams(params);
        window().openFeatureForm("CircularPattern", "CircularPattern1");
        ASSERT_TRUE(window().isFormOpen());
        const int expected = count.is_number_float() && std::isnan(count.get<double>()) ? 6
                             : count.get<double>() > 1000                               ? 1000
                             : count.get<double>() < 1                                  ? 1
                                                                                        : 4;
        EXPECT_EQ(form().integer("count"), expected) << count.dump();
    }
}

TEST_F(FeatureKindForms, TenKeysInABurstBuildThePreviewAtMostTwice)
{
    call("create_box", {{"width", 30}, {"depth", 10}, {"height", 10}});
    window().openFeatureForm("SplitBody", "");
    form().setPicks("tool", {"YZ"});
    form().setPicks("target", {"Box1"});
    window().refreshForm();
    QApplication::processEvents();
    LengthEdit* edit = numberField("Extend by");
    ASSERT_NE(edit, nullptr);
    edit->setFocus();
    edit->selectAll();
    const std::uint64_t runs = card().previewRuns();
    // Ten key events queued at once, as a fast typist's reach the window between two turns.
    const QString keys = "1234567890";
    for (const QChar key : keys) {
        QCoreApplication::postEvent(edit, new QKeyEvent(QEvent::KeyPress, 0, Qt::NoModifier, QString(key)));
    }
    QApplication::processEvents();
    QApplication::processEvents();
    EXPECT_LE(card().previewRuns() - runs, 2u);
    EXPECT_EQ(form().length("extend_by"), 1234567890.0);
    EXPECT_TRUE(okButton()->isEnabled()) << form().message().toStdString();
}

TEST_F(FeatureKindForms, KeysTypedWhileThePreviewBuildsAllReachTheFieldAndTheRecord)
{
    using namespace std::chrono_literals;
    call("create_box", {{"width", 30}, {"depth", 10}, {"height", 10}, {"x", -15}});
    window().openFeatureForm("SplitBody", "");
    form().setPicks("tool", {"YZ"});
    form().setPicks("target", {"Box1"});
    window().refreshForm();
    QApplication::processEvents();
    LengthEdit* edit = numberField("Extend by");
    ASSERT_NE(edit, nullptr);
    window().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window(), cad::test::kStateWaitMs));
    edit->setFocus();
    edit->selectAll();
    const QPoint ok = okButton()->mapToGlobal(okButton()->rect().center());
    const std::size_t steps = window().commandStack().undoSteps().size();

    // A preview as slow as one on a plate with hundreds of holes: its kernel work polls for 800 ms
    // first. While the first one builds, "5" is typed and OK clicked with real X input; it polls
    // on until the window has received that input (the test's guard ends it otherwise).
    const auto runResponsive = card().host().runResponsive;
    std::uint64_t previews = card().previewRuns();
    bool typedMeanwhile = false;
    bool inputArrived = false;
    QString textMeanwhile;
    bool runningMeanwhile = false;
    card().host().runResponsive = [&](const std::function<void()>& work) {
        runResponsive([&] {
            if (card().previewRuns() != previews) {
                previews = card().previewRuns();
                const bool first = !typedMeanwhile;
                std::optional<cad::test::XInputMark> mark;
                if (first) {
                    typedMeanwhile = true;
                    QProcess::execute("xdotool", {"type", "5"});
                    QProcess::execute("xdotool", {"mousemove", QString::number(ok.x()),
                                                  QString::number(ok.y()), "click", "1"});
                    mark.emplace();
                }
                geometry::Deadline slow(800ms);
                geometry::Deadline guard{std::chrono::milliseconds(cad::test::kStateWaitMs)};
                while (!guard.UserBreak() && (!slow.UserBreak() || (mark && !mark->arrived()))) {
                    std::this_thread::sleep_for(1ms);
                }
                if (first) {
                    inputArrived = mark->arrived();
                    textMeanwhile = edit->text();
                    runningMeanwhile = window().commandRunning();
                }
            }
            work();
        });
    };
    QProcess typing;
    typing.start("xdotool", {"type", "2"});
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return typing.state() == QProcess::NotRunning; }, cad::test::kStateWaitMs));
    ASSERT_TRUE(QTest::qWaitFor([&] { return typedMeanwhile; }, cad::test::kStateWaitMs))
        << "no preview was built";
    // The held "5" and the preview it asks for follow the first one.
    const std::uint64_t first = previews;
    ASSERT_TRUE(QTest::qWaitFor([&] { return previews > first && !window().commandRunning(); },
                                cad::test::kStateWaitMs))
        << edit->text().toStdString();
    card().host().runResponsive = runResponsive;
    QApplication::processEvents();
    screenshot("form_keys_during_preview");

    EXPECT_TRUE(runningMeanwhile);
    EXPECT_TRUE(inputArrived) << "the typed key and the click did not reach the window during the preview";
    EXPECT_EQ(textMeanwhile, "2") << "a key reached the field inside the command";
    EXPECT_EQ(edit->text(), "25");
    EXPECT_EQ(form().length("extend_by"), 25.0);
    EXPECT_TRUE(window().isFormOpen()) << "the click on OK made while the preview built went through";
    EXPECT_EQ(window().commandStack().undoSteps().size(), steps);
    QTest::mouseClick(okButton(), Qt::LeftButton);
    ASSERT_EQ(window().commandStack().undoSteps().size(), steps + 1);
    const CommandRecord& split = window().commandStack().undoSteps().back().records.front();
    EXPECT_EQ(split.name, "split_body");
    EXPECT_EQ(split.number("extend_by"), 25.0) << split.toText();
}

}  // namespace
}  // namespace cad::ui::test
