// The canvas panel and the calibration tool in the real window, the panel in a card over the view
// as the canvas card hosts it: a placed picture's values loaded without a record, one edit_canvas
// record per slider drag and per arrow key, which a client of the MCP test host replays to the same
// canvas; Escape in a field ends the card; the calibration's clicks and the typed distance.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include <QApplication>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTest>
#include <QToolButton>

#include <TopAbs_ShapeEnum.hxx>
#include <TopExp_Explorer.hxx>

#include "app/chrome/history_panel.h"
#include "app/chrome/length_edit.h"
#include "app/chrome/overlay_panel.h"
#include "app/panels/canvas_calibrate_tool.h"
#include "app/panels/canvas_panel.h"
#include "core/document/canvas_object.h"
#include "core/document/document.h"
#include "tests/rendering/support/pointer_move.h"
#include "tests/shell/main_window_fixture.h"
#include "tests/support/program_folder.h"
#include "tests/support/state_wait.h"

/// Failures print lists of texts as texts.
inline void PrintTo(const QStringList& texts, std::ostream* out)
{
    *out << '"' << texts.join("\", \"").toStdString() << '"';
}

namespace cad::ui::test {
namespace {

const char* const kPicture = "/usr/share/opencascade/data/images/Graph.PNG";

int countOf(const TopoDS_Shape& shape, TopAbs_ShapeEnum type)
{
    int count = 0;
    for (TopExp_Explorer it(shape, type); it.More(); it.Next()) {
        ++count;
    }
    return count;
}

class MainWindowCanvasPanel : public MainWindowTest {
protected:
    MainWindowCanvasPanel() { serveMcp_ = true; }

    void SetUp() override
    {
        MainWindowTest::SetUp();
        resizeView(QSize(1200, 760));
        panel_ = new CanvasPanel();
        card_ = new OverlayPanel(QStringLiteral("Canvas"), QStringLiteral("canvas"), panel_, &view());
        tool_ = std::make_unique<CanvasCalibrateTool>(window().document(), view());
        // What the canvas card does with the tool's clicks.
        QObject::connect(tool_.get(), &CanvasCalibrateTool::picked, panel_, [this] {
            panel_->showCalibrationStep(true, static_cast<int>(tool_->points().size()));
        });
        card_->show();
        place();
    }
    void TearDown() override
    {
        tool_.reset();
        MainWindowTest::TearDown();
    }
    void place()
    {
        panel_->adjustSize();
        // Left of the history along the view's edge, as the window lays its cards.
        const QWidget* history = window().historyPanel();
        const int right =
            history != nullptr && history->isVisible() ? history->x() - 10 : view().width() - 12;
        card_->setCardGeometry(QRect(right - 300, 140, 300, card_->sizeHint().height() - 20));
        card_->raise();
        QApplication::processEvents();
    }
    template <class T>
    T* child(const char* name) const
    {
        T* found = panel_->findChild<T*>(name);
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    /// Where the slider's handle is drawn, in the slider's coordinates.
    QPoint handleCentre(QSlider* slider) const
    {
        QStyleOptionSlider option;
        option.initFrom(slider);
        option.orientation = slider->orientation();
        option.minimum = slider->minimum();
        option.maximum = slider->maximum();
        option.sliderPosition = slider->sliderPosition();
        option.sliderValue = slider->value();
        option.subControls = QStyle::SC_All;
        return slider->style()
            ->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, slider)
            .center();
    }
    void placeGraph()
    {
        const ToolReply placed = callTool("insert_canvas", {{"path", kPicture}, {"plane", "XY"}});
        ASSERT_FALSE(placed.isError) << placed.text;
    }

    CanvasPanel* panel_ = nullptr;
    OverlayPanel* card_ = nullptr;
    std::unique_ptr<CanvasCalibrateTool> tool_;
};

TEST_F(MainWindowCanvasPanel, LoadsWithoutRecordsAndSendsOneRecordPerChange)
{
    placeGraph();
    // The picture's size as Python's imaging library reads it.
    QProcess python;
    python.start("/usr/bin/python3",
                 {"-c", "import sys; from PIL import Image; w, h = Image.open(sys.argv[1]).size; print(w, h)",
                  kPicture});
    ASSERT_TRUE(python.waitForFinished(30000));
    const QStringList size = QString::fromUtf8(python.readAllStandardOutput()).trimmed().split(' ');
    ASSERT_EQ(size.size(), 2);

    QSignalSpy records(panel_, &CanvasPanel::edited);
    panel_->loadCanvas(window().document(), "Canvas1");
    place();
    EXPECT_EQ(panel_->canvasName(), "Canvas1");
    EXPECT_EQ(child<QLabel>("panelSubtitle")->text(),
              QString("Graph.PNG, %1 \u00D7 %2 pixels").arg(size[0], size[1]));
    auto* slider = child<QSlider>("canvasOpacity");
    EXPECT_EQ(slider->value(), 60);
    const auto* placed = window().document().findAs<CanvasObject>("Canvas1");
    ASSERT_NE(placed, nullptr);
    EXPECT_EQ(
        child<LengthEdit>("canvasWidth")->text(),
        QString::fromStdString(units::formatLength(placed->placement.width, units::Length::Millimeters)));
    EXPECT_EQ(child<LengthEdit>("canvasAngle")->value(), 0.0);
    EXPECT_EQ(records.count(), 0) << "loading sends nothing";
    screenshot("canvas_panel");

    // A drag from 60 to 30 sends one record, when the handle is let go.
    const QPoint start = handleCentre(slider);
    QTest::mousePress(slider, Qt::LeftButton, Qt::NoModifier, start);
    ASSERT_TRUE(slider->isSliderDown());
    for (int x = start.x(); x > 0 && slider->value() > 30; --x) {
        QTest::mouseMove(slider, QPoint(x, start.y()));
    }
    ASSERT_EQ(slider->value(), 30);
    EXPECT_EQ(records.count(), 0) << "nothing while dragging";
    QTest::mouseRelease(slider, Qt::LeftButton, Qt::NoModifier, handleCentre(slider));
    ASSERT_EQ(records.count(), 1);
    EXPECT_EQ(records.last().at(0).value<CommandRecord>().toText(),
              R"(edit_canvas(canvas="Canvas1", opacity=0.3))");

    // One arrow key: one record at once.
    slider->setFocus();
    QTest::keyClick(slider, Qt::Key_Left);
    ASSERT_EQ(records.count(), 2);
    EXPECT_EQ(records.last().at(0).value<CommandRecord>().toText(),
              R"(edit_canvas(canvas="Canvas1", opacity=0.29))");

    // A typed width and a flip: two arguments each, the field's value in millimetres.
    panel_->setUnit(units::Length::Centimeters);
    auto* width = child<LengthEdit>("canvasWidth");
    width->setFocus();
    width->selectAll();
    QTest::keyClicks(width, "25");
    QTest::keyClick(width, Qt::Key_Return);
    ASSERT_EQ(records.count(), 3);
    EXPECT_EQ(records.last().at(0).value<CommandRecord>().toText(),
              R"(edit_canvas(canvas="Canvas1", width=250))");
    QTest::mouseClick(child<QToolButton>("canvasFlipV"), Qt::LeftButton);
    ASSERT_EQ(records.count(), 4);
    EXPECT_EQ(records.last().at(0).value<CommandRecord>().toText(),
              R"(edit_canvas(canvas="Canvas1", flip_vertical=true))");

    // Escape in a value field ends the card, and goes no further.
    QSignalSpy done(panel_, &CanvasPanel::done);
    QSignalSpy selection(&view(), &rendering::Viewport::selectionChanged);
    width->setFocus();
    QTest::keyClick(width, Qt::Key_Escape);
    EXPECT_EQ(done.count(), 1);
    EXPECT_EQ(selection.count(), 0) << "the window's Escape did not run";

    // The records as a client sends them to the MCP test host change its canvas the same way.
    std::string input = R"({"jsonrpc":"2.0","id":1,"method":"initialize","params":{}})"
                        "\n";
    int id = 1;
    const auto call = [&](const std::string& name, const Json& arguments) {
        input += Json{{"jsonrpc", "2.0"},
                      {"id", ++id},
                      {"method", "tools/call"},
                      {"params", {{"name", name}, {"arguments", arguments}}}}
                     .dump() +
                 "\n";
    };
    call("insert_canvas", {{"path", kPicture}, {"plane", "XY"}});
    for (const QList<QVariant>& emitted : records) {
        const auto record = emitted.at(0).value<CommandRecord>();
        Json arguments = Json::object();
        for (const CommandRecord::Argument& argument : record.arguments) {
            std::visit([&](const auto& value) { arguments[argument.first] = value; }, argument.second);
        }
        call(record.name, arguments);
    }
    const int inspect = id + 1;
    call("test_inspect_document", Json::object());
    QProcess server;
    server.start(QString::fromStdString(cad::test::besideProgram(KCAD_STDIO_SERVER)), QStringList{});
    ASSERT_TRUE(server.waitForStarted(cad::test::kStateWaitMs));
    server.write(QByteArray::fromStdString(input));
    server.closeWriteChannel();
    ASSERT_TRUE(server.waitForFinished(60000));
    Json canvas;
    for (const QByteArray& line : server.readAllStandardOutput().split('\n')) {
        const Json reply = Json::parse(line.toStdString(), nullptr, false);
        if (!reply.is_object()) {
            continue;
        }
        EXPECT_FALSE(reply.contains("result") && reply["result"].value("isError", false)) << reply.dump();
        if (reply.value("id", 0) == inspect) {
            const Json report = Json::parse(reply["result"]["content"][0].value("text", ""), nullptr, false);
            for (const Json& object : report["objects"]) {
                if (object.value("name", "") == "Canvas1") {
                    canvas = object;
                }
            }
        }
    }
    ASSERT_TRUE(canvas.is_object()) << "the host reports Canvas1";
    const std::string text = canvas.dump();
    EXPECT_NE(text.find("\"opacity\":0.29"), std::string::npos) << text;
    EXPECT_NE(text.find("\"width\":250.0"), std::string::npos) << text;
    EXPECT_NE(text.find("\"flipVertical\":true"), std::string::npos) << text;
    EXPECT_NE(text.find("\"flipHorizontal\":false"), std::string::npos) << text;

    // No canvas loaded: nothing is sent.
    CanvasPanel empty;
    QSignalSpy none(&empty, &CanvasPanel::edited);
    empty.findChild<QSlider*>("canvasOpacity")->setValue(50);
    EXPECT_EQ(none.count(), 0);
}

TEST_F(MainWindowCanvasPanel, CalibrationTakesTwoPointsAndATypedDistance)
{
    placeGraph();
    ASSERT_FALSE(callTool("set_units", {{"length", "in"}}).isError);
    panel_->setUnit(units::Length::Inches);
    panel_->loadCanvas(window().document(), "Canvas1");
    view().setStandardView(V3d_Zpos);
    fit();

    QSignalSpy requested(panel_, &CanvasPanel::calibrateRequested);
    QTest::mouseClick(child<QPushButton>("canvasCalibrate"), Qt::LeftButton);
    ASSERT_EQ(requested.count(), 1);
    // What the canvas card does on the request.
    tool_->start(panel_->canvasName());
    panel_->showCalibrationStep(true, 0);
    place();
    EXPECT_EQ(view().tool(), tool_.get());
    QLabel* prompt = nullptr;
    for (QLabel* label : panel_->findChildren<QLabel*>("panelSubtitle")) {
        if (label->text().startsWith("Click") || label->text().startsWith("How")) {
            prompt = label;
        }
    }
    ASSERT_NE(prompt, nullptr);
    EXPECT_EQ(prompt->text(), "Click where a known length starts on the picture.");
    auto* distance = child<LengthEdit>("canvasDistance");
    EXPECT_FALSE(distance->isEnabled());
    EXPECT_FALSE(child<QPushButton>("canvasCalibrate")->isVisible());

    click(at(gp_Pnt(-30, 0, 0)));
    ASSERT_EQ(tool_->points().size(), 1u);
    EXPECT_NEAR(tool_->points()[0].first, -30.0, 0.5);
    EXPECT_NEAR(tool_->points()[0].second, 0.0, 0.5);
    EXPECT_EQ(prompt->text(), "Click where it ends.");
    // The rubber band follows the pointer.
    ASSERT_TRUE(movePointer(&view(), at(gp_Pnt(10, 20, 0)).toPoint()));
    EXPECT_EQ(countOf(tool_->marker()->Shape(), TopAbs_EDGE), 1);
    EXPECT_EQ(tool_->marker()->Shape().NbChildren(), 3) << "the point, the pointer's point and the segment";
    render();
    screenshot("canvas_calibration_rubber_band");

    click(at(gp_Pnt(30, 0, 0)));
    ASSERT_EQ(tool_->points().size(), 2u);
    EXPECT_EQ(prompt->text(), "How long is it really? Type it and press Enter.");
    EXPECT_TRUE(distance->isEnabled());
    EXPECT_EQ(distance->window()->focusWidget(), distance);

    // A third click starts again with itself.
    click(at(gp_Pnt(0, 10, 0)));
    ASSERT_EQ(tool_->points().size(), 1u);
    EXPECT_NEAR(tool_->points()[0].second, 10.0, 0.5);
    EXPECT_EQ(prompt->text(), "Click where it ends.");
    click(at(gp_Pnt(0, -10, 0)));
    ASSERT_EQ(tool_->points().size(), 2u);

    // In an inch document "2" is 50.8 mm; "0" sends nothing.
    QSignalSpy accepted(panel_, &CanvasPanel::calibrateAccepted);
    distance->setFocus();
    QTest::keyClicks(distance, "0");
    QTest::keyClick(distance, Qt::Key_Return);
    EXPECT_EQ(accepted.count(), 0);
    distance->selectAll();
    QTest::keyClicks(distance, "2");
    QTest::keyClick(distance, Qt::Key_Return);
    ASSERT_EQ(accepted.count(), 1);
    EXPECT_DOUBLE_EQ(accepted.last().at(0).toDouble(), 50.8);

    tool_->stop();
    EXPECT_EQ(view().tool(), nullptr);
    EXPECT_TRUE(tool_->marker().IsNull());
}

}  // namespace
}  // namespace cad::ui::test
