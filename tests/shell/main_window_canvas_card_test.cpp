// The canvas card in the real window: a picture chosen with the Canvas action and placed by a click
// on a plane as the insert_canvas call a client sends, the card opened on it with the invitation to
// calibrate, two clicks and a typed distance as calibrate_canvas, refused edits shown with the
// stored values back, and nothing while a sketch is edited. The document through the socket.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QTest>

#include "app/chrome/length_edit.h"
#include "app/chrome/overlay_panel.h"
#include "app/panels/canvas_calibrate_tool.h"
#include "app/panels/canvas_panel.h"
#include "app/panels/plane_picker.h"
#include "core/document/canvas_object.h"
#include "core/document/document.h"
#include "tests/rendering/support/modal_answers.h"
#include "tests/shell/main_window_fixture.h"
#include "tests/support/temporary_folder.h"

namespace cad::ui::test {
namespace {

class MainWindowCanvasCard : public MainWindowTest {
protected:
    MainWindowCanvasCard() { serveMcp_ = true; }

    void SetUp() override
    {
        MainWindowTest::SetUp();
        resizeView(QSize(1200, 760));
        // A 200 x 100 picture, grey with a dark stripe, for the canvas.
        QImage picture(200, 100, QImage::Format_RGB32);
        picture.fill(QColor(200, 205, 210));
        for (int x = 0; x < 200; ++x) {
            for (int y = 45; y < 55; ++y) {
                picture.setPixel(x, y, qRgb(40, 60, 90));
            }
        }
        picturePath_ = QString::fromStdString((folder_ / "plan.png").string());
        ASSERT_TRUE(picture.save(picturePath_));
        QSettings().remove("folders/pictures");
    }

    OverlayPanel* card() { return window().canvasCard(); }
    CanvasPanel* panel() { return window().canvasPanel(); }
    QLabel* message() { return panel()->findChild<QLabel*>("panelMessage"); }
    const CanvasObject* canvas(const char* name) { return window().document().findAs<CanvasObject>(name); }
    /// A text typed into the panel's field and committed with Return.
    void typeInto(const char* field, const QString& text)
    {
        auto* edit = panel()->findChild<LengthEdit*>(field);
        ASSERT_NE(edit, nullptr) << field;
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, text);
        QTest::keyClick(edit, Qt::Key_Return);
        QApplication::processEvents();
    }

    cad::test::TemporaryFolder folder_{"kcad-canvas-card"};
    QString picturePath_;
};

TEST_F(MainWindowCanvasCard, InsertedOnAPlaneThenCalibratedByTwoClicks)
{
    // A cancelled dialog: nothing waits for a plane, no folder is remembered.
    FileDialogSeen seen = answerFileDialog(QString(), [&] { action("Canvas")->trigger(); });
    ASSERT_TRUE(seen.shown);
    EXPECT_EQ(seen.title, "Insert Canvas");
    EXPECT_EQ(seen.filters, QStringList({"Pictures (*.png *.jpg *.jpeg *.gif *.bmp)", "All files (*)"}));
    EXPECT_TRUE(window().pendingCanvasPicture().isEmpty());
    EXPECT_FALSE(window().planePicker()->isActive());
    EXPECT_FALSE(QSettings().contains("folders/pictures"));

    // The picture chosen: its folder remembered, the plane pick under way with its banner.
    seen = answerFileDialog(picturePath_, [&] { action("Canvas")->trigger(); });
    ASSERT_TRUE(seen.shown);
    EXPECT_EQ(window().pendingCanvasPicture(), picturePath_);
    EXPECT_EQ(QSettings().value("folders/pictures").toString(),
              QString::fromStdString(folder_.path().string()));
    ASSERT_TRUE(window().planePicker()->isActive());
    QLabel* banner = label("modeBanner");
    ASSERT_NE(banner, nullptr);
    EXPECT_TRUE(banner->isVisible());
    EXPECT_TRUE(banner->text().contains("Click a plane or a flat face")) << banner->text().toStdString();
    view().setStandardView(V3d_XposYnegZpos);
    fit();
    screenshot("canvas_card_pick_plane");

    // The XZ square: insert_canvas with the path and the plane alone; the card on Canvas1.
    click(at(gp_Pnt(60, 0, 60)));
    EXPECT_FALSE(window().planePicker()->isActive());
    EXPECT_TRUE(window().pendingCanvasPicture().isEmpty());
    const CommandRecord* inserted = window().commandStack().lastUndo();
    ASSERT_NE(inserted, nullptr);
    EXPECT_EQ(inserted->name, "insert_canvas");
    EXPECT_EQ(inserted->string("path").value_or(""), picturePath_.toStdString());
    EXPECT_EQ(inserted->string("plane").value_or(""), "XZ");
    EXPECT_EQ(inserted->find("on"), nullptr);
    ASSERT_NE(canvas("Canvas1"), nullptr);
    ASSERT_TRUE(card()->isVisible());
    EXPECT_EQ(card()->objectName(), "canvasCard");
    EXPECT_EQ(panel()->canvasName(), "Canvas1");
    ASSERT_TRUE(message()->isVisible());
    EXPECT_EQ(message()->text(),
              "Calibrate it to set its true size: click two points a known distance apart.");
    EXPECT_FALSE(message()->property("error").toBool());
    fit();
    screenshot("canvas_card_placed");

    // Calibration: two clicks on the picture, 50 typed.
    const double widthBefore = canvas("Canvas1")->placement.width;
    QTest::mouseClick(panel()->findChild<QPushButton*>("canvasCalibrate"), Qt::LeftButton);
    CanvasCalibrateTool& tool = *window().canvasCalibrateTool();
    ASSERT_TRUE(tool.isActive());
    EXPECT_EQ(view().tool(), &tool);
    EXPECT_FALSE(message()->isVisible());
    click(at(gp_Pnt(-20, 0, 10)));
    click(at(gp_Pnt(20, 0, 10)));
    ASSERT_EQ(tool.points().size(), 2u);
    const std::vector<CanvasCalibrateTool::PlanePoint> points = tool.points();
    // XZ's plane coordinates run along X and Z.
    EXPECT_NEAR(points[0].first, -20.0, 0.5);
    EXPECT_NEAR(points[0].second, 10.0, 0.5);
    EXPECT_NEAR(points[1].first, 20.0, 0.5);
    render();
    screenshot("canvas_card_calibrating");
    typeInto("canvasDistance", "50");
    const CommandRecord* calibrated = window().commandStack().lastUndo();
    ASSERT_NE(calibrated, nullptr);
    CommandRecord expected("calibrate_canvas");
    expected.set("canvas", std::string("Canvas1"));
    expected.set("x1", points[0].first).set("y1", points[0].second);
    expected.set("x2", points[1].first).set("y2", points[1].second);
    expected.set("distance", 50.0);
    EXPECT_EQ(calibrated->toText(), expected.toText());
    EXPECT_FALSE(tool.isActive());
    EXPECT_EQ(view().tool(), nullptr);
    EXPECT_TRUE(panel()->findChild<QPushButton*>("canvasCalibrate")->isVisible())
        << "the calibration row hides";
    // The clicked length is now 50 mm: the width grows by 50 over it.
    const double clicked = std::hypot(points[1].first - points[0].first, points[1].second - points[0].second);
    EXPECT_NEAR(canvas("Canvas1")->placement.width, widthBefore * 50.0 / clicked, 1e-6);
    EXPECT_NEAR(panel()->findChild<LengthEdit*>("canvasWidth")->value().value_or(0.0),
                canvas("Canvas1")->placement.width, 1e-3)
        << "the fields show the calibrated canvas";
    EXPECT_FALSE(message()->isVisible());

    // A width the command refuses: its message as an error, the stored width back in the field.
    const double stored = canvas("Canvas1")->placement.width;
    typeInto("canvasWidth", "-5");
    ASSERT_TRUE(message()->isVisible());
    EXPECT_TRUE(message()->property("error").toBool());
    EXPECT_EQ(message()->text(), "The width must be greater than zero.");
    EXPECT_EQ(canvas("Canvas1")->placement.width, stored);
    EXPECT_NEAR(panel()->findChild<LengthEdit*>("canvasWidth")->value().value_or(0.0), stored, 1e-3);
    render();
    screenshot("canvas_card_refused");
    // A good one clears it, and is what a client sends.
    typeInto("canvasWidth", "80");
    EXPECT_FALSE(message()->isVisible());
    EXPECT_EQ(window().commandStack().lastUndo()->toText(), R"(edit_canvas(canvas="Canvas1", width=80))");

    // Escape closes the card.
    key(Qt::Key_Escape);
    EXPECT_FALSE(card()->isVisible());
}

TEST_F(MainWindowCanvasCard, TheNewestCanvasOpensAndSketchesKeepTheView)
{
    ASSERT_FALSE(callTool("insert_canvas", {{"path", picturePath_.toStdString()}, {"plane", "XY"}}).isError);
    ASSERT_FALSE(callTool("insert_canvas", {{"path", picturePath_.toStdString()}, {"plane", "YZ"}}).isError);

    // Placing a third opens the card on the third.
    window().placeCanvas(CommandRecord("insert_canvas")
                             .set("path", picturePath_.toStdString())
                             .set("plane", std::string("XZ")));
    ASSERT_TRUE(card()->isVisible());
    EXPECT_EQ(panel()->canvasName(), "Canvas3");

    // A refused insertion opens no card; the browser's activation opens the named one.
    window().closeCanvasCard();
    window().placeCanvas(CommandRecord("insert_canvas")
                             .set("path", (folder_ / "none.png").string())
                             .set("plane", std::string("XZ")));
    EXPECT_FALSE(card()->isVisible());
    window().editObject(window().document().objectNamed("Canvas1")->id());
    ASSERT_TRUE(card()->isVisible());
    EXPECT_EQ(panel()->canvasName(), "Canvas1");
    EXPECT_FALSE(message()->isVisible());

    // While a sketch is edited, Canvas does nothing, and no canvas opens.
    window().closeCanvasCard();
    ASSERT_FALSE(callTool("create_sketch", {{"plane", "XY"}}).isError);
    window().editSketch("Sketch1");
    ASSERT_TRUE(window().isEditingSketch());
    const FileDialogSeen seen = answerFileDialog(QString(), [&] { window().insertCanvas(); });
    EXPECT_FALSE(seen.shown);
    window().editCanvas("Canvas2");
    EXPECT_FALSE(card()->isVisible());
}

}  // namespace
}  // namespace cad::ui::test
