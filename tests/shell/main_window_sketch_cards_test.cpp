// Starting a sketch, the entity Dimensions card, and the text and footprint cards in the real
// window: a sketch on a selected flat face sent as a client sends it, the refusal for an edge, the
// SKETCH banner of plane picking and its end; the dimensions of a line, circle, hexagon and closed
// spline, a committed length as the client's edit_sketch_entity, a field being typed kept, and an
// open form hiding the card; a text placed by a click, placed again and edited as a client sends
// it; the footprint card only in a sketch, restarted and closed by Escape.
#include <gtest/gtest.h>

#include <cmath>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTextDocument>

#include <AIS_AnimationCamera.hxx>
#include <AIS_InteractiveContext.hxx>
#include <Graphic3d_Camera.hxx>

#include "app/chrome/length_edit.h"
#include "app/chrome/overlay_panel.h"
#include "app/panels/footprint_tool.h"
#include "app/panels/plane_picker.h"
#include "app/panels/text_panel.h"
#include "app/rendering/document_presenter.h"
#include "app/shell/entity_dimensions.h"
#include "app/sketcher/dimension_fields.h"
#include "app/sketcher/sketch_session.h"
#include "core/document/sketch_object.h"
#include "core/sketch/fonts.h"
#include "tests/shell/modelling_cards_fixture.h"
#include "tests/support/state_wait.h"

namespace cad::ui::test {
namespace {

class MainWindowSketchCards : public ModellingCardsTest {
protected:
    QString toast() { return label("toast")->isVisible() ? label("toast")->text() : QString(); }
    QString hud() { return label("hud")->isVisible() ? label("hud")->text() : QString(); }
    QString banner()
    {
        QTextDocument html;
        html.setHtml(label("modeBanner")->text());
        return html.toPlainText().replace(QChar(0x00a0), ' ');
    }
    bool dimensionsShown() { return window().dimensionsCard()->isVisibleTo(&view()); }
    /// The text the Dimensions card shows for `key`; "(none)" without such a field.
    QString shown(const std::string& key)
    {
        LengthEdit* edit = window().dimensionFields()->editor(key);
        return edit != nullptr ? edit->text() : QStringLiteral("(none)");
    }
    /// The value the card is given for the entity's field.
    double value(const std::string& entity, const std::string& key)
    {
        const auto* sketch = window().document().findAs<SketchObject>("Sketch1");
        const sketch::Entity* found = sketch != nullptr ? sketch->findEntity(entity) : nullptr;
        if (found == nullptr) return -1.0;
        for (const auto& [name, number] : entityDimensions(*found).values) {
            if (name == key) return number;
        }
        return -1.0;
    }
    std::vector<std::string> keys()
    {
        std::vector<std::string> out;
        for (const DimensionFields::Field& field : window().dimensionFields()->fields())
            out.push_back(field.key);
        return out;
    }
    void select(const std::string& entity)
    {
        window().sketchSession()->selectEntity(entity);
        settle();
    }
    /// Edits the sketch and waits until the view has turned to it.
    void editSettled(const QString& sketch)
    {
        window().editSketch(sketch);
        ASSERT_TRUE(window().sketchSession()->isActive());
        // Frames move the camera's turn on until it ends.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                render();
                return view().ViewAnimation()->IsStopped();
            },
            cad::test::kStateWaitMs))
            << "the camera's turn did not end";
        render();
    }
    QAction* sketchTool(int tool)
    {
        for (const auto& [action, value] : window().windowActions().sketchTools) {
            if (value == tool) return action;
        }
        return nullptr;
    }
    bool textShown() { return window().textCard()->isVisibleTo(&view()); }
    bool footprintShown() { return window().footprintCard()->isVisibleTo(&view()); }
    /// A tools/call argument object holding the record's arguments.
    static Json argumentsOf(const CommandRecord& record)
    {
        Json arguments = Json::object();
        for (const auto& [key, value] : record.arguments) {
            arguments[key] = std::visit([](const auto& held) { return Json(held); }, value);
        }
        return arguments;
    }
};

TEST_F(MainWindowSketchCards, ASketchOnTheSelectedFaceTheEdgeRefusedAndPlanePickingUnderTheBanner)
{
    call("create_box", {{"width", 40}, {"depth", 40}, {"height", 20}});
    call("set_view", {{"name", "iso"}});
    fit();
    QAction* sketchAction = window().windowActions().sketch;
    ASSERT_TRUE(sketchAction->isEnabled());

    // One flat face selected: the sketch is made on it at once and edited.
    window().presenter()->reselect({SelectionName{"Box1", "Box1.top", {}, {}}});
    ASSERT_EQ(window().presenter()->selection().size(), 1u);
    ran.clear();
    sketchAction->trigger();
    settle();
    ASSERT_EQ(ran.size(), 1u);
    const CommandRecord made = ran.front();
    EXPECT_EQ(made.name, "create_sketch");
    EXPECT_EQ(keysOf(unnamed(made)),
              (std::vector<std::string>{"origin_x", "origin_y", "origin_z", "normal_x", "normal_y",
                                        "normal_z", "x_dir_x", "x_dir_y", "x_dir_z", "support"}));
    EXPECT_EQ(made.string("support").value_or(""), "Box1");
    EXPECT_NEAR(std::get<double>(*made.find("origin_z")), 20.0, 1e-9);
    EXPECT_NEAR(std::get<double>(*made.find("normal_z")), 1.0, 1e-12);
    ASSERT_TRUE(window().sketchSession()->isActive());
    EXPECT_EQ(window().sketchSession()->sketchName(), "Sketch1");
    // The same record from a client makes the same sketch.
    window().sketchSession()->stop();
    call("undo");
    ran.clear();
    call("create_sketch", argumentsOf(made));
    ASSERT_EQ(ran.size(), 1u);
    EXPECT_EQ(unnamed(ran.front()), unnamed(made)) << ran.front().toText() << "\n" << made.toText();
    const Json sketch = call("get_sketch", {{"sketch", "Sketch1"}});
    EXPECT_EQ(sketch.dump().find("\"support\":\"Box1\"") != std::string::npos, true) << sketch.dump();
    call("undo");

    // An edge has no plane: the toast, and nothing is made.
    window().presenter()->reselect({SelectionName{"Box1", "Edge(Box1.front, Box1.top)", {}, {}}});
    ASSERT_EQ(window().presenter()->selection().size(), 1u);
    ran.clear();
    sketchAction->trigger();
    settle();
    EXPECT_TRUE(ran.empty());
    EXPECT_EQ(toast(),
              "Sketches need a flat face. Select a planar face, or clear the selection to choose a plane.");
    EXPECT_FALSE(window().sketchSession()->isActive());

    // Nothing selected: plane picking under the banner; the action again ends it.
    view().clearSelection();
    settle();
    sketchAction->trigger();
    settle();
    EXPECT_TRUE(window().planePicker()->isActive());
    EXPECT_TRUE(label("modeBanner")->isVisible());
    EXPECT_EQ(banner(), "SKETCH  Click a plane or a flat face  \u00b7  Esc to cancel");
    EXPECT_EQ(hud(), "Choose where to sketch: an origin plane, or a flat face of a body");
    render();
    screenshot("sketch_plane_picking");
    sketchAction->trigger();
    settle();
    EXPECT_FALSE(window().planePicker()->isActive());
    EXPECT_FALSE(label("modeBanner")->isVisible());
    EXPECT_TRUE(ran.empty());
}

TEST_F(MainWindowSketchCards, TheDimensionsOfEachKindACommittedLengthAndATypedFieldKept)
{
    call("create_sketch", {{"plane", "XY"}, {"name", "Sketch1"}});
    call("add_line", {{"sketch", "Sketch1"}, {"x1", 0}, {"y1", 0}, {"x2", 3}, {"y2", 4}});
    call("add_circle", {{"sketch", "Sketch1"}, {"cx", 20}, {"cy", 0}, {"radius", 5}});
    call("add_polygon", {{"sketch", "Sketch1"}, {"cx", 50}, {"cy", 0}, {"radius", 10}, {"sides", 6}});
    call("add_spline",
         {{"sketch", "Sketch1"}, {"points", "0,30; 10,40; 20,30; 20,20; 10,15; 0,20"}, {"closed", true}});
    call("add_line", {{"sketch", "Sketch1"}, {"x1", 10}, {"y1", 0}, {"x2", 0}, {"y2", 1e-3}});
    window().editSketch("Sketch1");
    ASSERT_TRUE(window().sketchSession()->isActive());
    EXPECT_FALSE(dimensionsShown());

    select("Line1");
    ASSERT_TRUE(dimensionsShown());
    EXPECT_EQ(window().dimensionsCard()->objectName(), "dimensionsCard");
    EXPECT_EQ(keys(), (std::vector<std::string>{"x1", "y1", "x2", "y2", "length", "angle"}));
    EXPECT_EQ(shown("length"), "5 mm");
    EXPECT_EQ(shown("angle"), QString("53.13") + QChar(0x00b0));
    // atan2(4, 3) = 53.130102354... degrees, kept whole behind the shown text.
    EXPECT_NEAR(value("Line1", "angle"), 53.130102354, 1e-9);
    EXPECT_EQ(hud(), "Line1");
    EXPECT_EQ(window().dimensionsCard()->width() - 20, 280) << "the card's preferred width";
    render();
    screenshot("dimensions_card_line");

    // Drawn right to left: an angle near 180.
    select("Line2");
    EXPECT_NEAR(window().dimensionFields()->editor("angle")->value().value_or(0.0), 179.9943, 1e-3);
    select("Circle1");
    EXPECT_EQ(keys(), (std::vector<std::string>{"cx", "cy", "diameter"}));
    EXPECT_EQ(shown("diameter"), "10 mm");
    select("Polygon1");
    EXPECT_EQ(keys(), (std::vector<std::string>{"cx", "cy", "sides", "across_flats", "rotation"}));
    EXPECT_EQ(shown("sides"), "6");
    // 2 · 10 · cos 30° = 17.3205080757.
    EXPECT_EQ(shown("across_flats"), "17.321 mm");
    EXPECT_NEAR(value("Polygon1", "across_flats"), 17.3205080757, 1e-9);
    select("Spline1");
    EXPECT_FALSE(dimensionsShown());
    EXPECT_EQ(hud(), "Spline1 \u00b7 6 fit points \u00b7 closed");

    // A committed length runs what a client sends, and the sketch holds it.
    select("Line1");
    ASSERT_TRUE(dimensionsShown());
    ran.clear();
    LengthEdit* length = window().dimensionFields()->editor("length");
    type(length, "10");
    QTest::keyClick(length, Qt::Key_Return);
    settle();
    ASSERT_EQ(ran.size(), 1u);
    EXPECT_EQ(ran.front(),
              mcpRecord("edit_sketch_entity", {{"sketch", "Sketch1"}, {"entity", "Line1"}, {"length", 10.0}}))
        << ran.front().toText();
    const Json report = call("get_sketch", {{"sketch", "Sketch1"}});
    const Json& line = report["entities"][0];
    ASSERT_EQ(line.value("name", ""), "Line1") << report.dump();
    EXPECT_NEAR(std::hypot(line["end"][0].get<double>() - line["start"][0].get<double>(),
                           line["end"][1].get<double>() - line["start"][1].get<double>()),
                10.0, 1e-9);
    EXPECT_EQ(shown("length"), "10 mm");

    // A field being typed in keeps its text through a refresh of the same entity.
    window().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window(), cad::test::kStateWaitMs));
    LengthEdit* x1 = window().dimensionFields()->editor("x1");
    x1->setFocus();
    x1->selectAll();
    QTest::keyClicks(x1, "7.5");
    call("add_point", {{"sketch", "Sketch1"}, {"x", -20}, {"y", -20}});
    ASSERT_TRUE(dimensionsShown());
    EXPECT_EQ(window().dimensionFields()->editor("x1")->text(), "7.5");
    window().showEntityDimensions("Line1");
    EXPECT_EQ(window().dimensionFields()->editor("x1")->text(), "7.5");
    x1->clearFocus();

    // An open form hides the card, and a selection meanwhile does not show it.
    window().openPlaneForm("");
    settle();
    ASSERT_TRUE(window().isFormOpen());
    EXPECT_FALSE(dimensionsShown());
    select("Circle1");
    EXPECT_FALSE(dimensionsShown());
    window().closeForm();
    // Editing ends: the card goes.
    select("Line1");
    EXPECT_TRUE(dimensionsShown());
    window().sketchSession()->stop();
    settle();
    EXPECT_FALSE(dimensionsShown());
}

TEST_F(MainWindowSketchCards, ATextPlacedByAClickPlacedAgainAndEditedAsAClientSendsIt)
{
    call("create_sketch", {{"plane", "XY"}, {"name", "Sketch1"}});
    call("add_line", {{"sketch", "Sketch1"}, {"x1", -20}, {"y1", -10}, {"x2", 20}, {"y2", -10}});
    call("add_point", {{"sketch", "Sketch1"}, {"x", -20}, {"y", 20}});
    call("add_text", {{"sketch", "Sketch1"}, {"text", "OLD"}, {"x", -20}, {"y", 10}});
    editSettled("Sketch1");
    QAction* textTool = sketchTool(18);
    ASSERT_NE(textTool, nullptr);
    ASSERT_TRUE(textTool->isEnabled());
    textTool->trigger();
    click(at(gp_Pnt(5.0, 5.0, 0.0)));
    settle();
    ASSERT_TRUE(textShown());
    EXPECT_EQ(window().textCard()->findChild<QLabel*>("panelTitle")->text(), "TEXT");
    TextPanel* panel = window().textPanel();
    sketch::Text style = panel->style();
    EXPECT_EQ(style.text, "TEXT");
    EXPECT_DOUBLE_EQ(style.height, 5.0);
    EXPECT_EQ(style.font, geometry::defaultFontFamily());
    // Paths: the curves, not the point or the text.
    QStringList offered;
    for (QComboBox* list : panel->findChildren<QComboBox*>()) {
        if (list->accessibleName() == "Path") {
            for (int i = 0; i < list->count(); ++i) offered << list->itemText(i);
        }
    }
    EXPECT_TRUE(offered.contains("Line1")) << offered.join(", ").toStdString();
    EXPECT_FALSE(offered.contains("Point1"));
    EXPECT_FALSE(offered.contains("Text1"));
    ASSERT_FALSE(window().textPreview().IsNull());
    EXPECT_TRUE(view().context()->IsDisplayed(window().textPreview()));
    render();
    screenshot("text_card_new");

    // A second click with the card open keeps the typed text and moves the anchor.
    auto* entry = panel->findChild<QPlainTextEdit*>("textEntry");
    ASSERT_NE(entry, nullptr);
    entry->selectAll();
    QTest::keyClicks(entry, "HELLO");
    settle();
    click(at(gp_Pnt(-5.0, 15.0, 0.0)));
    settle();
    ASSERT_TRUE(textShown());
    EXPECT_EQ(panel->style().text, "HELLO");
    ran.clear();
    press(okButton(panel));
    EXPECT_FALSE(textShown());
    ASSERT_EQ(ran.size(), 1u);
    const CommandRecord gui = ran.front();
    ASSERT_EQ(gui.name, "add_text");
    EXPECT_EQ(gui.string("sketch").value_or(""), "Sketch1");
    EXPECT_NEAR(std::get<double>(*gui.find("x")), -5.0, 1.0);
    EXPECT_NEAR(std::get<double>(*gui.find("y")), 15.0, 1.0);
    call("undo");
    ran.clear();
    call("add_text", argumentsOf(unnamed(gui)));
    ASSERT_EQ(ran.size(), 1u);
    EXPECT_EQ(unnamed(ran.front()), unnamed(gui)) << ran.front().toText() << "\n" << gui.toText();
    const std::string made = ran.front().string("name").value_or("Text2");

    // Editing: "Update", and the record names the sketch and entity after the text, with no x or y.
    emit window().sketchSession()->editTextRequested(made);
    settle();
    ASSERT_TRUE(textShown());
    EXPECT_EQ(okButton(panel)->text(), "Update");
    EXPECT_EQ(panel->style().text, "HELLO");
    entry->selectAll();
    QTest::keyClicks(entry, "BYE");
    settle();
    ran.clear();
    press(okButton(panel));
    ASSERT_EQ(ran.size(), 1u);
    EXPECT_EQ(ran.front().name, "edit_sketch_entity");
    EXPECT_EQ(ran.front().string("sketch").value_or(""), "Sketch1");
    EXPECT_EQ(ran.front().find("x"), nullptr);
    EXPECT_EQ(ran.front().find("y"), nullptr);
    EXPECT_EQ(ran.front().string("entity").value_or(""), made);
    const Json report = call("get_sketch", {{"sketch", "Sketch1"}});
    EXPECT_NE(report.dump().find("\"BYE\""), std::string::npos) << report.dump();
    // An edit request for what is no text does nothing.
    emit window().sketchSession()->editTextRequested("Line1");
    EXPECT_FALSE(textShown());

    // The window closes with the card open (the fixture's teardown).
    emit window().sketchSession()->editTextRequested(made);
    EXPECT_TRUE(textShown());
}

TEST_F(MainWindowSketchCards, TheFootprintCardOnlyInASketchRestartedAndClosedByEscape)
{
    QTemporaryDir data;
    qputenv("KESTRAVACAD_DATA_DIR", data.path().toUtf8());
    window().startFootprint();
    EXPECT_FALSE(footprintShown()) << "no sketch is edited";
    call("create_sketch", {{"plane", "XY"}, {"name", "Sketch1"}});
    editSettled("Sketch1");
    window().sketchSession()->setTool(SketchTool::Line);
    QAction* insert = window().windowActions().insertFootprint;
    ASSERT_TRUE(insert->isEnabled());
    insert->trigger();
    ASSERT_TRUE(footprintShown());
    EXPECT_TRUE(window().footprintTool()->isActive());
    EXPECT_EQ(view().tool(), window().footprintTool());
    EXPECT_EQ(window().sketchSession()->tool(), SketchTool::Select);
    render();
    screenshot("footprint_card");
    insert->trigger();
    EXPECT_TRUE(footprintShown());
    EXPECT_TRUE(window().footprintTool()->isActive());
    key(Qt::Key_Escape);
    EXPECT_FALSE(footprintShown());
    EXPECT_FALSE(window().footprintTool()->isActive());
    EXPECT_EQ(view().tool(), window().sketchSession());
    EXPECT_TRUE(window().sketchSession()->isActive());
    // The window closes with the card open (the fixture's teardown).
    insert->trigger();
    EXPECT_TRUE(footprintShown());
    qunsetenv("KESTRAVACAD_DATA_DIR");
}

}  // namespace
}  // namespace cad::ui::test
