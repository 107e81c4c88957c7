// Tests of flat-pattern editing and of the drawing import form in the real window: the Edit / Finish
// Flat Pattern toggle as one undo step each, with its actions and top-bar button; a rectangle written
// by ezdxf imported into a new sketch, the same record as a client's, undone over MCP; dropped and
// unreadable files.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>

#include <QAction>
#include <QDropEvent>
#include <QMessageBox>
#include <QMimeData>
#include <QToolButton>
#include <QUrl>

#include "app/sketcher/sketch_session.h"
#include "core/commands/command_registry.h"
#include "core/document/geometry_object.h"
#include "core/document/sketch_object.h"
#include "tests/exchange/exchange_fixtures.h"
#include "tests/forms/drawing_forms_fixture.h"
#include "tests/support/document_snapshot.h"
#include "tests/support/state_wait.h"

namespace cad::ui::test {
namespace {

namespace fs = std::filesystem;

class FlatPatternEditing : public DrawingFormsTest {
protected:
    void TearDown() override
    {
        if (window().isEditingSketch()) window().hooks().stopSketch();
        DrawingFormsTest::TearDown();
    }
    QAction* action(const char* name) { return window().findChild<QAction*>(name); }
    QToolButton* finishButton()
    {
        return window().topBar()->findChild<QToolButton*>("finishFlatPatternButton");
    }
    const std::vector<CommandRecord>& lastStep()
    {
        return window().commandStack().undoSteps().back().records;
    }
    std::size_t steps() { return window().commandStack().undoSteps().size(); }

    /// Body1: the L of legs 50 and 30 bent by sheet_flange, 2 thick, bend radius 2, 40 wide.
    void bracket()
    {
        call("create_sketch", {{"plane", "XY"}});
        call("add_line", {{"sketch", "Sketch1"}, {"x1", 0}, {"y1", 50}, {"x2", 0}, {"y2", 0}});
        call("add_line", {{"sketch", "Sketch1"}, {"x1", 0}, {"y1", 0}, {"x2", 30}, {"y2", 0}});
        call("sheet_flange", {{"sketch", "Sketch1"}, {"thickness", 2}, {"bend_radius", 2}, {"width", 40}});
    }
};

TEST_F(FlatPatternEditing, OpenedWithAFaceWorkedFlatAndFinishedAreOneStepEach)
{
    bracket();
    EXPECT_FALSE(action("finishFlatPattern")->isVisible());
    EXPECT_EQ(action("editFlatPattern")->text(), "Edit Flat Pattern");
    const std::string face = clickLargestFace("Body1");
    ASSERT_FALSE(face.empty());
    ASSERT_EQ(window().presenter()->selection().size(), 1u) << "the face is selected";

    const std::size_t before = steps();
    action("editFlatPattern")->trigger();
    ASSERT_EQ(steps(), before + 1);
    ASSERT_EQ(lastStep().size(), 2u);
    // The stack keeps each record as it replays: with the name the command gave.
    EXPECT_EQ(lastStep()[0].name, "unfold");
    EXPECT_EQ(lastStep()[0].string("target"), std::optional<std::string>("Body1"));
    EXPECT_EQ(lastStep()[0].string("face"), std::optional<std::string>("Body1/" + face))
        << lastStep()[0].toText();
    EXPECT_EQ(lastStep()[1].name, "fold");
    EXPECT_EQ(lastStep()[1].string("target"), std::optional<std::string>("Body1"));
    EXPECT_EQ(lastStep()[1].boolean("open"), std::optional<bool>(true)) << lastStep()[1].toText();
    EXPECT_EQ(window().editedFlatPattern(), "Body1");
    EXPECT_EQ(window().designTab(), 1);
    EXPECT_EQ(action("editFlatPattern")->text(), "Finish Flat Pattern");
    EXPECT_TRUE(action("finishFlatPattern")->isVisible());
    EXPECT_TRUE(finishButton()->isVisible());
    EXPECT_TRUE(window().presenter()->selection().empty());
    screenshot("flat_pattern_open");

    // A hole made on a sketch while flat; the sketch hides when the part folds again.
    call("create_sketch", {{"plane", "YZ"}});
    call("add_point", {{"sketch", "Sketch2"}, {"x", 25}, {"y", 20}});
    call("hole",
         {{"sketch", "Sketch2"}, {"target", "Body1"}, {"diameter", 6}, {"through", true}, {"flip", true}});
    ASSERT_TRUE(document().findAs<SketchObject>("Sketch2")->visible());
    // While a sketch is edited the button stays hidden.
    window().editSketch("Sketch2");
    ASSERT_TRUE(window().isEditingSketch());
    EXPECT_FALSE(finishButton()->isVisible());
    window().hooks().stopSketch();
    EXPECT_TRUE(finishButton()->isVisible());
    // Nor in the Machine workspace.
    window().setMachineWorkspace(true);
    EXPECT_FALSE(finishButton()->isVisible());
    EXPECT_TRUE(action("finishFlatPattern")->isVisible()) << "the action itself stays";
    window().setMachineWorkspace(false);
    EXPECT_TRUE(finishButton()->isVisible());

    QTest::mouseClick(finishButton(), Qt::LeftButton);
    ASSERT_EQ(steps(), before + 5);
    ASSERT_EQ(lastStep().size(), 2u);
    EXPECT_EQ(lastStep()[0], mcpRecord("edit_fold", {{"feature", "Fold1"}, {"open", false}}))
        << lastStep()[0].toText();
    EXPECT_EQ(lastStep()[1], mcpRecord("set_visibility", {{"object", "Sketch2"}, {"visible", false}}))
        << lastStep()[1].toText();
    EXPECT_FALSE(document().findAs<SketchObject>("Sketch2")->visible());
    EXPECT_FALSE(finishButton()->isVisible());
    EXPECT_FALSE(action("finishFlatPattern")->isVisible());
    EXPECT_EQ(action("editFlatPattern")->text(), "Edit Flat Pattern");

    // A finished pattern opens again by its fold alone.
    action("editFlatPattern")->trigger();
    ASSERT_EQ(steps(), before + 6);
    ASSERT_EQ(lastStep().size(), 1u);
    EXPECT_EQ(lastStep()[0], mcpRecord("edit_fold", {{"feature", "Fold1"}, {"open", true}}));
    EXPECT_TRUE(finishButton()->isVisible());
    // Undone over MCP: the next refresh hides the finish action again.
    call("undo");
    EXPECT_EQ(window().editedFlatPattern(), "");
    EXPECT_FALSE(action("finishFlatPattern")->isVisible());
    EXPECT_FALSE(finishButton()->isVisible());
}

TEST_F(FlatPatternEditing, APlainBoxIsRefusedAndAFailedFoldTakesTheUnfoldBack)
{
    call("create_box", {{"width", 30}, {"depth", 20}, {"height", 10}});
    const cad::test::DocumentSnapshot box = cad::test::takeSnapshot(document());
    const std::size_t before = steps();
    window().editFlatPattern("Box1");
    EXPECT_EQ(toastText(), "Box1 isn't sheet metal: SHEET METAL \u203A Convert to Sheet Metal first.");
    EXPECT_EQ(steps(), before);
    EXPECT_TRUE(cad::test::untouched(box, cad::test::takeSnapshot(document())));
    // With nothing selected and no sheet-metal body the action says what to select.
    action("editFlatPattern")->trigger();
    EXPECT_EQ(toastText(),
              "Select the sheet metal body (or the face to keep fixed), then Edit Flat Pattern.");

    bracket();
    const cad::test::DocumentSnapshot flat = cad::test::takeSnapshot(document());
    const std::size_t withBracket = steps();
    auto& registry = const_cast<CommandRegistry&>(window().registry());
    auto entry = std::find_if(registry.entries.begin(), registry.entries.end(),
                              [](const CommandRegistry::Entry& e) { return e.name == "fold"; });
    ASSERT_NE(entry, registry.entries.end());
    const CommandFactory real = entry->factory;
    entry->factory = [](const CommandRecord&) -> Result<std::unique_ptr<Command>> {
        return Error{"fold: refused for the test."};
    };
    // The only sheet-metal body is found without a selection.
    action("editFlatPattern")->trigger();
    entry->factory = real;
    EXPECT_EQ(toastText(), "fold: refused for the test.");
    EXPECT_EQ(steps(), withBracket) << "the unfold was taken back with its step";
    EXPECT_TRUE(cad::test::sameState(flat, cad::test::takeSnapshot(document())));
    EXPECT_EQ(window().editedFlatPattern(), "");
    EXPECT_FALSE(action("finishFlatPattern")->isVisible());
}

class ImportDrawingForm : public DrawingFormsTest {
protected:
    void TearDown() override
    {
        if (window().isEditingSketch()) window().hooks().stopSketch();
        QSettings().remove("folders/drawings");
        DrawingFormsTest::TearDown();
    }
    /// r.dxf: the rectangle (10, 5)-(50, 25) as four lines, written by ezdxf.
    QString rectangleDxf(const fs::path& where)
    {
        const cad::test::ProgramRun wrote = cad::test::runPython(R"(
import sys, ezdxf
doc = ezdxf.new('R2010')
doc.units = ezdxf.units.MM
msp = doc.modelspace()
pts = [(10, 5), (50, 5), (50, 25), (10, 25)]
for i in range(4):
    msp.add_line(pts[i], pts[(i + 1) % 4])
doc.saveas(sys.argv[1])
)",
                                                                 {where.string()});
        EXPECT_EQ(wrote.status, 0) << wrote.output;
        return QString::fromStdString(where.string());
    }
    int lines(const std::string& sketch)
    {
        const Json got = callJson("get_sketch", {{"sketch", sketch}});
        int count = 0;
        for (const Json& entity : got.value("entities", Json::array())) {
            if (entity.value("kind", "") == "Line") ++count;
        }
        return count;
    }
    /// Sends a drop of `path` on the view at `position`.
    void dropAt(const QString& path, const QPointF& position)
    {
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(path)});
        QDragEnterEvent enter(position.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&view(), &enter);
        QDropEvent dropped(position, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&view(), &dropped);
    }
};

TEST_F(ImportDrawingForm, ARectangleFromEzdxfGoesIntoANewSketchAsAClientWouldSendIt)
{
    const QString path = rectangleDxf(folder->path() / "r.dxf");
    ASSERT_FALSE(window().isEditingSketch());
    const Dialog dialog = answerFileDialog(path, [this] { window().importDrawing(); });
    EXPECT_EQ(dialog.title, "Import Drawing");
    EXPECT_EQ(QSettings().value("folders/drawings").toString(),
              QString::fromStdString(folder->path().string()));
    ASSERT_TRUE(window().isEditingSketch()) << "a sketch on XY was made for it";
    const auto* sketch = document().findAs<SketchObject>(window().hooks().sketchName().toStdString());
    ASSERT_NE(sketch, nullptr);
    EXPECT_TRUE(sketch->frame().Direction().IsParallel(gp_Dir(0, 0, 1), 1e-12));
    const std::string name = sketch->name();
    ASSERT_TRUE(window().isFormOpen());
    EXPECT_EQ(cardTitle(), "IMPORT R.DXF");
    EXPECT_EQ(form().length("width"), 40.0);
    EXPECT_EQ(form().choice("place"), "file");
    EXPECT_TRUE(form().flag("construction") == false);
    ASSERT_FALSE(card().previewPresentation().IsNull());
    screenshot("import_drawing_form");

    type("Width", "0");
    EXPECT_EQ(form().message(), "The width must be greater than zero.");
    EXPECT_FALSE(okButton()->isEnabled());
    EXPECT_FALSE(view().context()->IsDisplayed(card().previewPresentation())) << "no preview";
    type("Width", "40");
    const std::string before = call("get_sketch", {{"sketch", name}});
    QTest::mouseClick(okButton(), Qt::LeftButton);
    EXPECT_FALSE(window().isFormOpen());
    ASSERT_EQ(executed.size(), 1u);
    EXPECT_EQ(
        executed[0],
        mcpRecord("import_drawing",
                  {{"sketch", name}, {"path", path.toStdString()}, {"width", 40.0}, {"place", "file"}}));
    EXPECT_EQ(lines(name), 4);
    call("undo");
    EXPECT_EQ(lines(name), 0);
    EXPECT_EQ(call("get_sketch", {{"sketch", name}}), before);
}

TEST_F(ImportDrawingForm, PlacesFollowTheFileAndTheDropAndOddPathsImportLikeOthers)
{
    call("create_sketch", {{"plane", "XY"}, {"name", "Sketch1"}});
    window().editSketch("Sketch1");
    ASSERT_TRUE(window().isEditingSketch());
    const fs::path odd = folder->path() / "a;b";
    fs::create_directories(odd);
    rectangleDxf(odd / "r.dxf");
    {
        std::ofstream svg(folder->path() / "r.svg");
        svg << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"40mm\" height=\"20mm\" viewBox=\"0 0 40 "
               "20\">"
               "<rect x=\"0\" y=\"0\" width=\"40\" height=\"20\" fill=\"none\" stroke=\"black\"/></svg>";
    }
    window().openImportForm(QString::fromStdString((folder->path() / "r.svg").string()), std::nullopt);
    ASSERT_TRUE(window().isFormOpen());
    EXPECT_EQ(form().choice("place"), "corner");
    EXPECT_NEAR(form().length("width"), 40.0, 1e-6);

    // A drop at the sketch origin sends no point.
    const QString dxf = QString::fromStdString((odd / ".." / "a;b" / "r.dxf").string());
    window().openImportForm(dxf, gp_Pnt2d(0.0, 0.0));
    EXPECT_EQ(form().choice("place"), "center");
    QTest::mouseClick(flagButton("As construction"), Qt::LeftButton);
    QTest::mouseClick(okButton(), Qt::LeftButton);
    ASSERT_EQ(executed.size(), 1u);
    EXPECT_FALSE(executed[0].find("x"));
    EXPECT_FALSE(executed[0].find("y"));
    EXPECT_EQ(executed[0].boolean("construction"), std::optional<bool>(true));
    EXPECT_EQ(executed[0].string("path"), std::optional<std::string>(dxf.toStdString()));
    EXPECT_EQ(lines("Sketch1"), 4) << "the path with ';' and '..' imported";

    // Dropped on the sketch plane: centred on the drop point.
    view().setStandardView(V3d_Zpos);
    view().fitAll();
    render();
    const gp_Pnt target(30.0, 15.0, 0.0);
    dropAt(dxf, at(target));
    ASSERT_TRUE(QTest::qWaitFor([&] { return window().isFormOpen(); }, cad::test::kStateWaitMs));
    EXPECT_EQ(form().choice("place"), "center");
    QTest::mouseClick(okButton(), Qt::LeftButton);
    ASSERT_EQ(executed.size(), 2u);
    ASSERT_TRUE(executed[1].number("x").has_value());
    EXPECT_NEAR(*executed[1].number("x"), 30.0, 0.5);
    EXPECT_NEAR(*executed[1].number("y"), 15.0, 0.5);
    EXPECT_FALSE(executed[1].find("construction")) << "absent when off, not false";
}

TEST_F(ImportDrawingForm, AnUnreadableFileShowsTheWarningAsPlainTextAndNoForm)
{
    call("create_sketch", {{"plane", "XY"}, {"name", "Sketch1"}});
    window().editSketch("Sketch1");
    const fs::path pdf = folder->path() / "<b>x.pdf";
    {
        std::mt19937 random(96);
        std::ofstream out(pdf, std::ios::binary);
        for (int i = 0; i < 100; ++i) out.put(static_cast<char>(random() & 0xFF));
    }
    auto title = std::make_shared<QString>();
    auto text = std::make_shared<QString>();
    auto format = std::make_shared<Qt::TextFormat>(Qt::RichText);
    auto waiting = whenModal([=](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        if (box == nullptr) return false;
        *title = box->windowTitle();
        *text = box->text();
        *format = box->textFormat();
        box->accept();
        return true;
    });
    window().openImportForm(QString::fromStdString(pdf.string()), std::nullopt);
    QApplication::processEvents();
    EXPECT_FALSE(*waiting);
    EXPECT_EQ(*title, "Import Drawing");
    EXPECT_TRUE(text->contains("<b>x.pdf")) << text->toStdString();
    EXPECT_EQ(*format, Qt::PlainText);
    EXPECT_FALSE(window().isFormOpen());
}

}  // namespace
}  // namespace cad::ui::test
