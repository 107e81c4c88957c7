// Tests of the form card in the real window: the project, plane and section forms driven with
// clicks in the view and keys in their fields, the record OK hands to the command stack compared
// with the same call sent over MCP, and the document read back over the window's socket; the
// session's preview, drag handle, Escape, a second form, throwing callbacks and bad input.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>

#include <AIS_Shape.hxx>
#include <BRepBndLib.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <Bnd_Box.hxx>
#include <Standard_Failure.hxx>

#include "app/chrome/command_log.h"
#include "app/chrome/drag_handle.h"
#include "app/chrome/length_edit.h"
#include "app/chrome/overlay_panel.h"
#include "app/forms/form_card.h"
#include "app/forms/window_forms.h"
#include "app/rendering/document_presenter.h"
#include "app/rendering/looks.h"
#include "core/document/plane_objects.h"
#include "core/mcp/request_handler.h"
#include "tests/forms/form_card_fixture.h"
#include "tests/support/document_snapshot.h"
#include "tests/support/state_wait.h"

namespace cad::ui::test {
namespace {

using ProjectForm = FormCardTest;
using PlaneForm = FormCardTest;
using SectionForm = FormCardTest;
using FormSessions = FormCardTest;

TEST_F(ProjectForm, TwoEdgesClickedBecomeOneProjectStepAsAClientSendsIt)
{
    call("create_box", {{"width", 10}, {"depth", 10}, {"height", 10}});
    call("create_sketch", {{"on", "Box1/Box1.top"}, {"name", "Sketch1"}});
    call("set_view", {{"name", "iso"}});
    const std::string before = call("get_sketch", {{"sketch", "Sketch1"}});
    logged.clear();

    window().windowActions().project->trigger();
    EXPECT_FALSE(window().isFormOpen()) << "no sketch is edited";
    // The sketch session stands in through its hook.
    window().hooks().sketchName = [] { return QStringLiteral("Sketch1"); };
    window().setSketchActionsEnabled(true);
    ASSERT_TRUE(window().windowActions().project->isEnabled());
    window().windowActions().project->trigger();
    ASSERT_TRUE(window().isFormOpen());
    EXPECT_EQ(cardTitle(), "PROJECT");
    EXPECT_EQ(pickButton("Geometry")->text(), QString::fromUtf8("Click in the view\u2026"));
    EXPECT_FALSE(okButton()->isEnabled());
    EXPECT_EQ(okButton()->text(), "Project");
    EXPECT_EQ(card().picker().excludeSketch, "Sketch1");

    clickAt(gp_Pnt(5, 0, 10));
    EXPECT_TRUE(okButton()->isEnabled());
    clickAt(gp_Pnt(10, 5, 10));
    const std::vector<std::string> picked = form().picks("refs");
    ASSERT_EQ(picked.size(), 2u);
    EXPECT_EQ(pickButton("Geometry")->text(), "2 selected");
    screenshot("project_form_two_edges");
    QTest::mouseClick(okButton(), Qt::LeftButton);
    EXPECT_FALSE(window().isFormOpen());
    EXPECT_TRUE(card().picker().excludeSketch.empty());

    ASSERT_EQ(executed.size(), 1u) << "one undo step";
    const Json arguments = {{"sketch", "Sketch1"}, {"references", picked[0] + "; " + picked[1]}};
    EXPECT_EQ(executed[0], mcpRecord("project", arguments)) << executed[0].toText();
    ASSERT_EQ(logged.size(), 1u);
    const auto lastLogLine = [this] {
        const QStringList lines =
            window().findChild<CommandLog*>()->toPlainText().split('\n', Qt::SkipEmptyParts);
        return lines.isEmpty() ? QString() : lines.last();
    };
    const QString guiLine = lastLogLine();
    EXPECT_TRUE(guiLine.startsWith("> project(")) << guiLine.toStdString();
    const Json after = callJson("get_sketch", {{"sketch", "Sketch1"}});
    std::vector<std::string> sources;
    for (const Json& entity : after.value("entities", Json::array())) {
        if (entity.value("kind", std::string()) == "Line")
            sources.push_back(entity.value("source", std::string()));
    }
    EXPECT_EQ(sources, picked) << "two projected lines, from the edges picked: " << after.dump();

    call("undo");
    EXPECT_EQ(call("get_sketch", {{"sketch", "Sketch1"}}), before);
    call("project", arguments);
    ASSERT_EQ(logged.size(), 2u);
    EXPECT_EQ(logged[1], logged[0]) << "the log shows the same call either way";
    EXPECT_EQ(lastLogLine(), guiLine);
    EXPECT_EQ(callJson("get_sketch", {{"sketch", "Sketch1"}}), after)
        << "the client's call makes the same sketch";
}

TEST_F(PlaneForm, AnOffsetFromXYTypedAndFlippedRunsTheClientsRecord)
{
    window().windowActions().referencePlane->trigger();
    ASSERT_TRUE(window().isFormOpen());
    EXPECT_EQ(cardTitle(), "REFERENCE PLANE");
    EXPECT_EQ(form().activePick(), "off_ref");
    EXPECT_EQ(form().length("distance"), 10.0);
    EXPECT_EQ(form().length("angle"), 45.0);
    clickAt(onXY());
    EXPECT_EQ(form().picks("off_ref"), std::vector<std::string>{"XY"});
    type("Distance", "12");
    ASSERT_EQ(card().dragHandleKey(), "distance");
    EXPECT_TRUE(window().dragHandle()->isVisible());
    screenshot("plane_form_offset");
    QTest::mouseClick(okButton(), Qt::LeftButton);
    ASSERT_EQ(executed.size(), 1u);
    EXPECT_EQ(executed[0],
              mcpRecord("add_plane",
                        {{"kind", "offset"}, {"references", "XY"}, {"distance", 12.0}, {"flip", false}}))
        << executed[0].toText();
    const Json measured = callJson("measure", {{"first", "Plane1"}, {"second", "XY"}});
    EXPECT_NEAR(measured.value("distance", -1.0), 12.0, 1e-9) << measured.dump();
    EXPECT_NEAR(measured.value("angle", -1.0), 0.0, 1e-9) << measured.dump();

    // Flip on shows and sends the offset turned over; the switch itself stays off in the record.
    window().openPlaneForm("");
    clickAt(onXY());
    type("Distance", "12");
    QTest::mouseClick(flagButton("Flip"), Qt::LeftButton);
    EXPECT_EQ(form().length("distance"), -12.0);
    EXPECT_TRUE(numberField("Distance")->text().startsWith("-12"));
    // The arrow dragged to 25 shows 25, and the flip follows the sign.
    emit window().dragHandle()->valueDragged(25.0);
    EXPECT_EQ(form().length("distance"), 25.0);
    EXPECT_TRUE(numberField("Distance")->text().startsWith("25"));
    EXPECT_FALSE(form().flag("flip"));
    QTest::mouseClick(flagButton("Flip"), Qt::LeftButton);
    QTest::mouseClick(okButton(), Qt::LeftButton);
    ASSERT_EQ(executed.size(), 2u);
    EXPECT_EQ(executed[1],
              mcpRecord("add_plane",
                        {{"kind", "offset"}, {"references", "XY"}, {"distance", -25.0}, {"flip", false}}))
        << executed[1].toText();
}

TEST_F(PlaneForm, ThreePointsWithTwoSayWhatIsMissingAndAnEditLoadsTheStoredPlane)
{
    window().openPlaneForm("");
    auto* kind = form().findChild<QComboBox*>();
    ASSERT_NE(kind, nullptr) << "seven kinds: a drop-down list";
    kind->setCurrentIndex(3);
    EXPECT_EQ(form().choice("kind"), "three_points");
    EXPECT_EQ(form().activePick(), QString()) << "the offset's field went with its kind";
    form().setPicks("p1", {"Origin"});
    form().setPicks("p2", {"Origin"});
    EXPECT_FALSE(okButton()->isEnabled());
    window().acceptForm();
    EXPECT_TRUE(window().isFormOpen());
    EXPECT_EQ(form().findChild<QLabel*>("panelMessage")->text(),
              "A plane through three points needs three points.");
    EXPECT_TRUE(executed.empty());

    call("add_plane", {{"kind", "angle"}, {"references", "X; XY"}, {"angle", -30}});
    window().openPlaneForm("Plane1");
    ASSERT_TRUE(window().isFormOpen());
    EXPECT_EQ(cardTitle(), "EDIT PLANE1");
    EXPECT_EQ(form().choice("kind"), "angle");
    EXPECT_EQ(form().picks("ang_line"), std::vector<std::string>{"X"});
    EXPECT_EQ(form().picks("ang_ref"), std::vector<std::string>{"XY"});
    EXPECT_EQ(form().length("angle"), -30.0);
    EXPECT_TRUE(form().flag("flip"));
    EXPECT_EQ(form().activePick(), QString());
    EXPECT_TRUE(okButton()->isEnabled());
    QApplication::processEvents();
    EXPECT_FALSE(form().findChild<FieldsScroll*>()->verticalScrollBar()->isVisible())
        << "the card fits its fields";
    screenshot("plane_form_edit_angle");
    window().acceptForm();
    ASSERT_EQ(executed.size(), 1u);
    EXPECT_EQ(executed[0], mcpRecord("edit_plane", {{"plane", "Plane1"},
                                                    {"kind", "angle"},
                                                    {"references", "X; XY"},
                                                    {"angle", -30.0},
                                                    {"flip", false}}))
        << executed[0].toText();

    // A label from a client shows as written, in the title and on pick buttons.
    call("rename_object", {{"object", "Plane1"}, {"name", "<b>x"}});
    call("add_plane", {{"references", "Plane1"}, {"distance", 5}});
    window().openPlaneForm("Plane2");
    EXPECT_EQ(form().picks("off_ref"), std::vector<std::string>{"Plane1"});
    EXPECT_EQ(pickButton("From")->text(), "<b>x");
    window().openPlaneForm("Plane1");
    EXPECT_EQ(cardTitle(), "EDIT <B>X");
    EXPECT_EQ(card().card()->findChild<QLabel*>("panelTitle")->textFormat(), Qt::PlainText);
    screenshot("plane_form_label_markup");
}

TEST_F(PlaneForm, FlipKeepsAnExpressionAndUnreadableNumbersChangeNothing)
{
    call("set_parameter", {{"name", "w"}, {"expression", "4"}});
    window().openPlaneForm("");
    clickAt(onXY());
    type("Distance", "w*2");
    EXPECT_EQ(form().length("distance"), 8.0);
    QTest::mouseClick(flagButton("Flip"), Qt::LeftButton);
    EXPECT_EQ(numberField("Distance")->text(), "-(w*2)");
    EXPECT_EQ(form().length("distance"), -8.0);
    QTest::mouseClick(flagButton("Flip"), Qt::LeftButton);
    EXPECT_EQ(numberField("Distance")->text(), "w*2");
    QTest::mouseClick(flagButton("Flip"), Qt::LeftButton);
    QTest::mouseClick(okButton(), Qt::LeftButton);
    ASSERT_EQ(executed.size(), 1u);
    EXPECT_EQ(executed[0],
              mcpRecord("add_plane",
                        {{"kind", "offset"}, {"references", "XY"}, {"distance", "-(w*2)"}, {"flip", false}}));
    window().openPlaneForm("Plane1");
    EXPECT_EQ(numberField("Distance")->text(), "-(w*2)") << "the stored expression comes back";
    EXPECT_TRUE(form().flag("flip"));

    const cad::test::DocumentSnapshot before = cad::test::takeSnapshot(document());
    const std::size_t steps = window().commandStack().undoSteps().size();
    type("Distance", "abc");
    EXPECT_FALSE(okButton()->isEnabled());
    EXPECT_TRUE(form().findChild<QLabel*>("panelMessage")->text().startsWith("Distance: "));
    window().acceptForm();
    EXPECT_TRUE(window().isFormOpen());
    EXPECT_EQ(window().commandStack().undoSteps().size(), steps);
    EXPECT_TRUE(cad::test::untouched(before, cad::test::takeSnapshot(document())));

    // A stored plane whose references are no list opens with empty picks.
    document().addObject(
        std::make_unique<PlaneObject>("Broken", Json{{"kind", "offset"}, {"references", 5}}));
    window().openPlaneForm("Broken");
    ASSERT_TRUE(window().isFormOpen());
    EXPECT_TRUE(form().picks("off_ref").empty());
    EXPECT_FALSE(okButton()->isEnabled());
    window().openPlaneForm("NoSuchPlane");
    EXPECT_EQ(cardTitle(), "EDIT BROKEN") << "a name of no plane opens nothing";
}

TEST_F(SectionForm, XYInAnEmptyDocumentAndAnEditCancelledKeepsTheStoredCut)
{
    window().windowActions().sectionAnalysis->trigger();
    ASSERT_TRUE(window().isFormOpen());
    EXPECT_EQ(cardTitle(), "SECTION ANALYSIS");
    clickAt(onXY());
    ASSERT_EQ(form().picks("from"), std::vector<std::string>{"XY"});
    const opencascade::handle<AIS_Shape>& preview = card().previewPresentation();
    ASSERT_FALSE(preview.IsNull());
    Bnd_Box box;
    BRepBndLib::Add(preview->Shape(), box);
    double x0, y0, z0, x1, y1, z1;
    box.Get(x0, y0, z0, x1, y1, z1);
    EXPECT_NEAR(x1 - x0 - 2 * box.GetGap(), 100.0, 1e-6);
    EXPECT_NEAR(y1 - y0 - 2 * box.GetGap(), 100.0, 1e-6);
    EXPECT_FALSE(window().presenter()->clipPlanes().IsNull()) << "the view is cut while the form is open";
    QTest::mouseClick(okButton(), Qt::LeftButton);
    ASSERT_EQ(executed.size(), 1u);
    EXPECT_EQ(
        executed[0],
        mcpRecord("add_section",
                  {{"references", "XY"}, {"distance", 0.0}, {"tilt", 0.0}, {"turn", 0.0}, {"flip", false}}));

    // An edit: the stored cut is replaced while the form is open, and comes back on Cancel.
    call("create_box", {{"width", 20}, {"depth", 20}, {"height", 20}});
    call("set_parameter", {{"name", "d"}, {"expression", "5"}});
    call("edit_section", {{"section", "Section1"}, {"distance", "d"}});
    call("set_view", {{"name", "iso"}});
    const QImage stored = render();
    screenshot("section_stored");
    window().openSectionForm("Section1");
    EXPECT_EQ(cardTitle(), "EDIT SECTION1");
    EXPECT_EQ(numberField("Distance")->text(), "d") << "the stored expression is kept";
    EXPECT_EQ(form().activePick(), QString());
    type("Distance", "15");
    const QImage moved = render();
    screenshot("section_edit_live");
    EXPECT_NE(moved, stored);
    QTest::mouseClick(form().findChild<QPushButton*>("secondaryButton"), Qt::LeftButton);
    EXPECT_FALSE(window().isFormOpen());
    const QImage restored = render();
    screenshot("section_cancelled");
    EXPECT_EQ(restored, stored) << "Cancel gives the stored cut back";
    EXPECT_EQ(executed.size(), 1u);

    // OK of an unchanged edit sends the expression, not its number.
    window().openSectionForm("Section1");
    window().acceptForm();
    ASSERT_EQ(executed.size(), 2u);
    EXPECT_EQ(executed[1], mcpRecord("edit_section", {{"section", "Section1"},
                                                      {"references", "XY"},
                                                      {"distance", "d"},
                                                      {"tilt", 0.0},
                                                      {"turn", 0.0},
                                                      {"flip", false}}));
}

TEST_F(FormSessions, ASecondFormEscapeAndThrowingCallbacks)
{
    window().openSectionForm("");
    clickAt(onXY());
    ASSERT_FALSE(card().previewPresentation().IsNull());
    ASSERT_FALSE(window().presenter()->clipPlanes().IsNull());
    window().openPlaneForm("");
    EXPECT_TRUE(window().presenter()->clipPlanes().IsNull()) << "the first form's onClose ran";
    EXPECT_TRUE(card().previewPresentation().IsNull()) << "its preview went";
    EXPECT_EQ(cardTitle(), "REFERENCE PLANE");

    view().setFocus();
    QTest::keyClick(&view(), Qt::Key_Escape);
    QApplication::processEvents();
    EXPECT_FALSE(window().isFormOpen());

    FeatureForm::Spec spec;
    spec.title = "Throws";
    FeatureForm::Field width;
    width.key = "w";
    width.label = "Width";
    width.lengthDefault = 5.0;
    spec.fields = {width};
    FormSession throwing;
    throwing.command = [](const FeatureForm&) -> Result<CommandRecord> {
        return CommandRecord("create_box");
    };
    throwing.preview = [](const FeatureForm&) -> TopoDS_Shape { throw Standard_Failure("no shape today"); };
    throwing.handle = [](const FeatureForm&) -> std::optional<FormSession::Handle> {
        FormSession::Handle place;
        place.key = "w";
        return place;
    };
    window().showForm(spec, throwing);
    EXPECT_TRUE(card().previewPresentation().IsNull());
    EXPECT_FALSE(window().dragHandle()->isVisible()) << "a form that threw shows no handle";
    EXPECT_EQ(form().findChild<QLabel*>("panelMessage")->text(), "no shape today");
    EXPECT_FALSE(okButton()->isEnabled());

    FormSession shows = throwing;
    shows.preview = [](const FeatureForm& f) -> TopoDS_Shape {
        return BRepPrimAPI_MakeBox(f.length("w"), 1.0, 1.0).Shape();
    };
    shows.command = [](const FeatureForm&) -> Result<CommandRecord> {
        throw std::runtime_error("bad record");
    };
    window().showForm(spec, shows);
    EXPECT_TRUE(card().previewPresentation().IsNull()) << "a command that throws: no preview";
    EXPECT_EQ(form().findChild<QLabel*>("panelMessage")->text(), "bad record");
    shows.command = [](const FeatureForm&) -> Result<CommandRecord> { return CommandRecord("create_box"); };
    window().showForm(spec, shows);
    const opencascade::handle<AIS_Shape>& preview = card().previewPresentation();
    ASSERT_FALSE(preview.IsNull());
    Quantity_Color color;
    preview->Color(color);
    const Quantity_Color green = srgbColor({5.0 / 255.0, 170.0 / 255.0, 61.0 / 255.0});
    EXPECT_NEAR(color.Red(), green.Red(), 1e-6);
    EXPECT_NEAR(color.Green(), green.Green(), 1e-6);
    EXPECT_NEAR(color.Blue(), green.Blue(), 1e-6);
    EXPECT_NEAR(preview->Transparency(), 0.55, 1e-6);
    EXPECT_TRUE(window().dragHandle()->isVisible());
    emit window().dragHandle()->valueDragged(7.0);
    EXPECT_EQ(form().length("w"), 7.0) << "the drag writes the handle's field";
    screenshot("form_preview_green");
}

TEST_F(FormSessions, AWindowClosedWithAFormOpenAndPickingGoesCleanly)
{
    qputenv("KESTRAVACAD_MCP", "0");
    auto other = std::make_unique<MainWindow>();
    other->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(other.get(), cad::test::kStateWaitMs));
    other->openSectionForm("");
    ASSERT_TRUE(other->isFormOpen());
    other->formCard()->form().setPicks("from", {"XY"});
    ASSERT_TRUE(other->formCard()->picker().isActive());
    ASSERT_FALSE(other->presenter()->clipPlanes().IsNull());
    other->close();
    other.reset();
    QApplication::processEvents();
    qunsetenv("KESTRAVACAD_MCP");
}

}  // namespace
}  // namespace cad::ui::test
