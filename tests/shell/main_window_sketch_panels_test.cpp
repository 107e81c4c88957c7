// The text style panel and the footprint library in the real window on a virtual X display: the
// text record written from the panel (every key once, sizes kept as loaded, the size units), the
// record replayed through the MCP test host, saving a sketch as a footprint with its questions and
// toasts, and the footprint panel hosted over the view with its tool placing copies by clicks.
#include <functional>

#include <QComboBox>
#include <QDirIterator>
#include <QInputDialog>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QTimer>

#include <TopoDS_Iterator.hxx>

#include "app/chrome/length_edit.h"
#include "app/chrome/overlay_panel.h"
#include "app/chrome/segmented.h"
#include "app/panels/footprint_panel.h"
#include "app/panels/footprint_tool.h"
#include "app/panels/text_panel.h"
#include "app/shell/window_actions.h"
#include "core/project/footprint_library.h"
#include "core/sketch/fonts.h"
#include "tests/shell/sketch_window_fixture.h"

namespace cad::ui {
namespace {

/// Answers the next modal widget of type T, once it shows, with `answer`.
template <class T>
void whenModal(std::function<void(T*)> answer)
{
    auto* timer = new QTimer();
    timer->setInterval(20);
    QObject::connect(timer, &QTimer::timeout, [timer, answer] {
        if (auto* widget = qobject_cast<T*>(QApplication::activeModalWidget())) {
            timer->stop();
            timer->deleteLater();
            answer(widget);
        }
    });
    timer->start();
}

void answerName(const QString& name, QString* label = nullptr, QString* initial = nullptr)
{
    whenModal<QInputDialog>([=](QInputDialog* dialog) {
        if (label != nullptr) *label = dialog->labelText();
        if (initial != nullptr) *initial = dialog->textValue();
        dialog->setTextValue(name);
        dialog->accept();
    });
}

class MainWindowSketchPanels : public SketchWindowTest {
protected:
    void SetUp() override
    {
        SketchWindowTest::SetUp();
        data_ = std::make_unique<QTemporaryDir>();
        qputenv("KESTRAVACAD_DATA_DIR", data_->path().toUtf8());
    }
    void TearDown() override
    {
        window().footprintTool()->stop();
        qunsetenv("KESTRAVACAD_DATA_DIR");
    }

    QString toast() { return view().findChild<QLabel*>("toast", Qt::FindDirectChildrenOnly)->text(); }
    QStringList footprintFiles()
    {
        QStringList files;
        QDirIterator it(data_->path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            files << QDir(data_->path()).relativeFilePath(it.next());
        }
        return files;
    }
    /// The "name" a footprint file holds, read with jq.
    QString jqName(const QString& file)
    {
        QProcess jq;
        jq.start("jq", {"-r", ".name", data_->filePath(file)});
        EXPECT_TRUE(jq.waitForFinished(cad::test::kStateWaitMs));
        return QString::fromUtf8(jq.readAllStandardOutput()).trimmed();
    }

    /// Sketch1 edited, holding a 20 × 10 rectangle at the origin drawn over MCP.
    void rectangleSketch()
    {
        openSketchFromRow();
        call("add_rectangle",
             {{"sketch", "Sketch1"}, {"x1", -10.0}, {"y1", -5.0}, {"x2", 10.0}, {"y2", 5.0}});
    }

    std::unique_ptr<QTemporaryDir> data_;
};

TEST_F(MainWindowSketchPanels, TheTextPanelWritesEveryKeyOnceAndKeepsSizesAsLoaded)
{
    TextPanel& panel = *window().textPanel();
    panel.setUnit(units::Length::Millimeters);
    sketch::Text style;
    style.font = geometry::defaultFontFamily();
    style.text = "Hi";
    panel.loadText(style, false, {});
    const CommandRecord record = panel.writeParameters(CommandRecord("add_text"));
    const std::string font = style.font;
    EXPECT_EQ(
        record.toText(),
        "add_text(text=\"Hi\", height=5, font=\"" + font +
            "\", path=\"\", vertical=false, align=\"left\", valign=\"baseline\", size_is=\"cap_height\", "
            "bold=false, italic=false, all_caps=false, kerning=true, path_flip=false, size_unit=\"\", "
            "angle=0, "
            "line_spacing=120, tracking=0, width_scale=100, height_scale=100, baseline_shift=0, "
            "char_rotation=0, path_offset=0)");

    // The record, with where the text goes, makes the text a client's get_sketch reports.
    CommandRecord placed = record;
    placed.set("sketch", std::string("Sketch1")).set("x", 3.0).set("y", 4.0);
    const std::string answer =
        replayedSketch({CommandRecord("create_sketch").set("plane", std::string("XY")), placed}, "Sketch1");
    const Json sketch = Json::parse(answer, nullptr, false);
    ASSERT_TRUE(sketch.is_object()) << answer;
    EXPECT_NE(answer.find("\"Hi\""), std::string::npos) << answer;
    EXPECT_NE(answer.find("Text1"), std::string::npos) << answer;

    // "Font size" and "Center": their keys where the writer puts them, each once.
    const QList<Segmented*> rows = panel.findChildren<Segmented*>();
    ASSERT_GE(rows.size(), 3);
    rows[0]->buttons[1]->click();
    rows[1]->buttons[1]->click();
    const CommandRecord chosen = panel.writeParameters(CommandRecord("add_text"));
    const QString text = QString::fromStdString(chosen.toText());
    EXPECT_EQ(text.count(", size_is="), 1) << text.toStdString();
    EXPECT_EQ(text.count(", align="), 1) << text.toStdString();
    EXPECT_TRUE(text.contains("size_is=\"font_size\"")) << text.toStdString();
    EXPECT_TRUE(text.contains(", align=\"center\"")) << text.toStdString();

    // 2.5 mm loaded and written back stays 2.5; 12 pt shown in mm keeps its exact height.
    style.height = 2.5;
    panel.loadText(style, true, {});
    EXPECT_EQ(std::get<double>(*panel.writeParameters(CommandRecord("add_text")).find("height")), 2.5);
    style.height = 12.0 * 25.4 / 72.0;
    style.sizeUnit = "pt";
    panel.loadText(style, true, {});
    LengthEdit* size = nullptr;
    QComboBox* units = nullptr;
    for (QComboBox* box : panel.findChildren<QComboBox*>()) {
        if (box->accessibleName() == "Size unit") units = box;
    }
    ASSERT_NE(units, nullptr);
    for (LengthEdit* field : panel.findChildren<LengthEdit*>()) {
        if (field->accessibleName() == "Size") size = field;
    }
    ASSERT_NE(size, nullptr);
    EXPECT_EQ(size->text(), "12");
    units->setCurrentIndex(0);
    EXPECT_EQ(size->text().left(5), "4.233");
    EXPECT_DOUBLE_EQ(std::get<double>(*panel.writeParameters(CommandRecord("add_text")).find("height")),
                     12.0 * 25.4 / 72.0);
    // Half a millimetre can be typed.
    size->setFocus();
    size->selectAll();
    QTest::keyClicks(size, "0.5");
    EXPECT_DOUBLE_EQ(std::get<double>(*panel.writeParameters(CommandRecord("add_text")).find("height")), 0.5);

    // In inches: the document's entry, then pt, mm and cm; a chosen pt stays chosen.
    units->setCurrentIndex(1);
    panel.setUnit(units::Length::Inches);
    QStringList entries;
    for (int i = 0; i < units->count(); ++i) entries << units->itemText(i);
    EXPECT_EQ(entries, (QStringList{"in (document)", "pt", "mm", "cm"}));
    EXPECT_EQ(units->currentText(), "pt");
    panel.setUnit(units::Length::Millimeters);
}

TEST_F(MainWindowSketchPanels, SaveAsFootprintAsksTheNameAndBeforeReplacing)
{
    rectangleSketch();
    QString label;
    QString initial;
    answerName("Bracket", &label, &initial);
    window().windowActions().saveFootprint->trigger();
    EXPECT_EQ(label, "Footprint name (the sketch origin is its reference point):");
    EXPECT_EQ(initial, "Sketch1");
    EXPECT_EQ(toast(), "Saved the footprint 'Bracket'.");
    QStringList files = footprintFiles();
    ASSERT_EQ(files.size(), 1) << files.join(", ").toStdString();
    EXPECT_TRUE(files.front().startsWith("footprints/")) << files.front().toStdString();
    EXPECT_EQ(jqName(files.front()), "Bracket");
    EXPECT_NE(call("list_footprints", Json::object()).find("Bracket"), std::string::npos);
    EXPECT_TRUE(window().commandLog()->toPlainText().contains("# Saved footprint 'Bracket' from Sketch1"));

    // The same name in other case: asked, and replaced on Yes.
    QString question;
    whenModal<QInputDialog>([&](QInputDialog* dialog) {
        whenModal<QMessageBox>([&](QMessageBox* box) {
            question = box->text();
            box->button(QMessageBox::Yes)->click();
        });
        dialog->setTextValue("bracket");
        dialog->accept();
    });
    window().windowActions().saveFootprint->trigger();
    EXPECT_EQ(question, "Replace the footprint 'bracket'?");
    EXPECT_EQ(toast(), "Replaced the footprint 'bracket'.");
    EXPECT_EQ(footprintFiles().size(), 1);

    // Blanks do nothing; "../x" stays inside the library folder.
    window().showToast("before");
    answerName("   ");
    window().windowActions().saveFootprint->trigger();
    EXPECT_EQ(toast(), "before");
    answerName("../x");
    window().windowActions().saveFootprint->trigger();
    files = footprintFiles();
    EXPECT_EQ(toast(), "Saved the footprint '../x'.");
    EXPECT_EQ(files.size(), 2) << files.join(", ").toStdString();
    for (const QString& file : files) {
        EXPECT_TRUE(file.startsWith("footprints/") && !file.mid(11).contains('/')) << file.toStdString();
    }
}

TEST_F(MainWindowSketchPanels, TheFootprintPanelOverTheViewPlacesOneCopyPerClick)
{
    rectangleSketch();
    answerName("Bracket");
    window().windowActions().saveFootprint->trigger();
    ASSERT_EQ(footprintFiles().size(), 1);
    session().stop();
    call("create_sketch", {{"plane", "XY"}});
    window().editSketch("Sketch2");
    ASSERT_TRUE(session().isActive());
    settleCamera();

    // The Insert Footprint action opens the window's card over the library and starts the tool.
    FootprintPanel& panel = *window().footprintPanel();
    window().windowActions().insertFootprint->trigger();
    ASSERT_TRUE(window().footprintCard()->isVisibleTo(&view()));
    ASSERT_TRUE(window().footprintTool()->isActive());
    auto* list = panel.findChild<QListWidget*>("footprintList");
    ASSERT_EQ(list->count(), 1);
    EXPECT_EQ(list->item(0)->text(), "Bracket");
    ASSERT_TRUE(window().footprintTool()->footprint().has_value());

    moveTo(10.0, 5.0);
    screenshot("panels_footprint_preview");
    clickAt(10.0, 5.0);
    QStringList places = loggedCalls().filter(QRegularExpression("^place_footprint\\("));
    ASSERT_EQ(places.size(), 1) << shown(loggedCalls());
    const QRegularExpressionMatch match =
        QRegularExpression(
            R"(^place_footprint\(sketch="Sketch2", footprint="Bracket", x=([-0-9.e]+), y=([-0-9.e]+)\)$)")
            .match(places.front());
    ASSERT_TRUE(match.hasMatch()) << places.front().toStdString();
    const double pixel = session().pixelSize(view().projectToWidget(gp_Pnt(10.0, 5.0, 0.0)));
    EXPECT_NEAR(match.captured(1).toDouble(), 10.0, 1.5 * pixel);
    EXPECT_NEAR(match.captured(2).toDouble(), 5.0, 1.5 * pixel);

    // A double click places one copy.
    const qsizetype before = logLines().size();
    QTest::qWait(QApplication::doubleClickInterval() + 20);
    const QPoint at = screenAt(-15.0, -10.0);
    pointerTo(at);
    doubleClickHere();
    EXPECT_EQ(loggedCalls(before).filter(QRegularExpression("^place_footprint\\(")).size(), 1)
        << shown(loggedCalls(before));

    // At 45° a rectangle shows no preview, and the click's refusal comes as a toast.
    LengthEdit* angle = nullptr;
    for (LengthEdit* field : panel.findChildren<LengthEdit*>()) {
        if (field->accessibleName() == "Angle") angle = field;
    }
    ASSERT_NE(angle, nullptr);
    angle->setFocus();
    angle->selectAll();
    QTest::keyClicks(angle, "45");
    EXPECT_EQ(window().footprintTool()->angle(), 45.0);
    view().setFocus();
    moveTo(30.0, 20.0);
    TopoDS_Iterator parts(window().footprintTool()->preview()->Shape());
    EXPECT_FALSE(parts.More()) << "no preview at 45°";
    clickAt(30.0, 20.0);
    EXPECT_TRUE(toast().contains("rectangle")) << toast().toStdString();
    // The refused call is in the log, marked as failed.
    EXPECT_TRUE(logLines().join("\n").contains(QRegularExpression(
        R"(place_footprint\(sketch="Sketch2", footprint="Bracket", x=[-0-9.e]+, y=[-0-9.e]+, angle=45\))")))
        << logLines().join("\n").toStdString();

    // An empty library says how to make one, and Delete is off.
    panel.setFootprints({}, QString());
    EXPECT_EQ(panel.findChild<QLabel*>("panelMessage")->text(),
              "No footprints yet. Draw one around a sketch's origin, then Save as Footprint.");
    QPushButton* remove = nullptr;
    for (QPushButton* button : panel.findChildren<QPushButton*>()) {
        if (button->text() == "Delete") remove = button;
    }
    ASSERT_NE(remove, nullptr);
    EXPECT_FALSE(remove->isEnabled());
    screenshot("panels_footprint_empty");

    // Delete asks, then the file goes.
    panel.setFootprints(listFootprints(footprintFolder().value()), QString());
    QString question;
    whenModal<QMessageBox>([&](QMessageBox* box) {
        question = box->text();
        box->button(QMessageBox::Yes)->click();
    });
    remove->click();
    EXPECT_EQ(question, "Remove 'Bracket' from the footprint library?");
    EXPECT_TRUE(footprintFiles().isEmpty());
    EXPECT_EQ(list->count(), 0);
    // Done closes the card and gives the view back to the sketch session.
    for (QPushButton* button : panel.findChildren<QPushButton*>()) {
        if (button->text() == "Done") button->click();
    }
    EXPECT_FALSE(window().footprintCard()->isVisibleTo(&view()));
    EXPECT_FALSE(window().footprintTool()->isActive());
}

}  // namespace
}  // namespace cad::ui
