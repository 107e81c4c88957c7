// The hole panel in a card over the real window's view: its two layouts in millimetres and
// inches and after the hole-standard preference, the size list from the thread table, the rows
// that follow the choices, loading existing holes and threads, and the records it writes, which
// the MCP test host runs to cut the holes get_body measures.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include "app/chrome/length_edit.h"
#include "app/chrome/preferences.h"
#include "app/chrome/segmented.h"
#include "app/panels/hole_panel.h"
#include "core/features/hole_spec.h"
#include "core/features/thread_feature.h"
#include "core/features/thread_table.h"
#include "tests/panels/panel_card_host.h"
#include "tests/panels/stdio_host.h"
#include "tests/shell/main_window_fixture.h"

namespace cad::ui::test {
namespace {

class HolePanelTest : public MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        resizeView(QSize(1200, 860));
        Preferences preferences = Preferences::load();
        preferences.holeStandard = "document";
        preferences.save();
        panel_ = new HolePanel();
        hostInCard(view(), panel_, "Hole", "hole");
    }

    QComboBox* sizes() { return panel_->findChild<QComboBox*>(); }
    Segmented* standard() { return panel_->findChild<Segmented*>("holeStandard"); }
    Segmented* placement() { return panel_->findChild<Segmented*>("holePlacement"); }
    /// The choice button with that text.
    QToolButton* choice(const QString& text)
    {
        for (QToolButton* candidate : panel_->findChildren<QToolButton*>()) {
            if (candidate->text() == text) return candidate;
        }
        ADD_FAILURE() << "no button " << text.toStdString();
        return nullptr;
    }
    LengthEdit* field(const QString& name)
    {
        for (LengthEdit* candidate : panel_->findChildren<LengthEdit*>()) {
            if (candidate->accessibleName() == name) return candidate;
        }
        ADD_FAILURE() << "no field " << name.toStdString();
        return nullptr;
    }
    /// Whether the widget shows in the card.
    bool shows(QWidget* widget) { return widget != nullptr && widget->isVisibleTo(panel_); }
    /// The row label with that text shows.
    bool labelShows(const QString& text)
    {
        for (QLabel* label : panel_->findChildren<QLabel*>("fieldLabel")) {
            if (label->text() == text && label->isVisibleTo(panel_)) return true;
        }
        return false;
    }
    void clickOn(QAbstractButton* button)
    {
        ASSERT_NE(button, nullptr);
        QTest::mouseClick(button, Qt::LeftButton);
        QApplication::processEvents();
    }
    void chooseSize(const QString& text)
    {
        const int index = sizes()->findText(text);
        ASSERT_GE(index, 0) << text.toStdString();
        sizes()->setCurrentIndex(index);
        QApplication::processEvents();
    }
    std::string written(const char* command)
    {
        return panel_->writeParameters(CommandRecord(command)).toText();
    }

    HolePanel* panel_ = nullptr;
};

TEST_F(HolePanelTest, LayoutsAndTheSizeList)
{
    panel_->showHoleOptions();
    EXPECT_EQ(panel_->objectName(), "holePanel");
    EXPECT_EQ(standard()->currentIndex(), 0) << "Metric in a millimetre document";
    EXPECT_EQ(sizes()->currentText(), "M6");
    EXPECT_TRUE(choice("Normal")->isChecked());
    EXPECT_TRUE(choice("Through")->isChecked());
    EXPECT_FALSE(shows(field("Depth")));
    EXPECT_FALSE(shows(field("Diameter")));
    EXPECT_FALSE(labelShows("Thread")) << "the fit is not Tapped";
    EXPECT_TRUE(labelShows("Fit"));
    EXPECT_FALSE(choice("Move")->isEnabled());
    EXPECT_TRUE(panel_->findChild<QPushButton*>("primaryButton")->isEnabled());
    screenshot("hole_panel_metric");

    // The list: the first item, a separator, M1 to M64, a separator, the fine sizes.
    QComboBox* list = sizes();
    EXPECT_EQ(list->itemText(0), "Custom diameter");
    auto separator = [list](int i) {
        return list->itemData(i, Qt::AccessibleDescriptionRole).toString() == "separator";
    };
    EXPECT_TRUE(separator(1));
    EXPECT_EQ(list->itemText(2), "M1");
    const int m64 = list->findText("M64");
    ASSERT_GT(m64, 2);
    for (int i = 2; i <= m64; ++i) {
        EXPECT_FALSE(separator(i)) << i;
        EXPECT_FALSE(list->itemText(i).contains('x')) << list->itemText(i).toStdString();
    }
    EXPECT_TRUE(separator(m64 + 1));
    EXPECT_TRUE(list->itemText(m64 + 2).contains('x')) << list->itemText(m64 + 2).toStdString();
    int metricRows = 0;
    for (const geometry::ThreadSize& row : geometry::threadTable()) {
        metricRows += row.family == "ISO metric" ? 1 : 0;
    }
    EXPECT_EQ(list->count(), metricRows + 3);
    EXPECT_EQ(list->itemData(0).toString(), "");

    // Inch: by the standard button (the metric size is not in the list) and by the document unit.
    QSignalSpy changed(panel_, &HolePanel::changed);
    clickOn(standard()->buttons[1]);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(sizes()->currentText(), "1/4-20 UNC");
    EXPECT_TRUE(separator(1));
    EXPECT_TRUE(sizes()->itemText(2).endsWith(" UNC"));
    int firstUnf = -1;
    for (int i = 2; i < sizes()->count() && firstUnf < 0; ++i) {
        if (sizes()->itemText(i).endsWith(" UNF")) firstUnf = i;
    }
    ASSERT_GT(firstUnf, 3);
    EXPECT_TRUE(separator(firstUnf - 1));
    panel_->setUnit(units::Length::Inches);
    panel_->showHoleOptions();
    EXPECT_EQ(standard()->currentIndex(), 1);
    EXPECT_EQ(sizes()->currentText(), "1/4-20 UNC");
    panel_->setUnit(units::Length::Millimeters);

    // The preference wins over the document unit.
    Preferences preferences = Preferences::load();
    preferences.holeStandard = "inch";
    preferences.save();
    panel_->showHoleOptions();
    EXPECT_EQ(sizes()->currentText(), "1/4-20 UNC");
    preferences.holeStandard = "metric";
    preferences.save();
    panel_->setUnit(units::Length::Feet);
    panel_->showHoleOptions();
    EXPECT_EQ(sizes()->currentText(), "M6");
    panel_->setUnit(units::Length::Millimeters);

    // Threads: the automatic size, full length; the standard's switch keeps "Auto".
    panel_->showThreadOptions();
    EXPECT_TRUE(panel_->threadMode());
    EXPECT_EQ(sizes()->currentText(), "Auto (from the face)");
    EXPECT_TRUE(choice("Full length")->isChecked());
    EXPECT_FALSE(labelShows("Type"));
    EXPECT_FALSE(labelShows("Fit"));
    EXPECT_TRUE(labelShows("Thread"));
    EXPECT_FALSE(shows(field("Depth")));
    clickOn(standard()->buttons[1]);
    EXPECT_EQ(sizes()->currentText(), "Auto (from the face)");
    EXPECT_EQ(sizes()->itemText(0), "Auto (from the face)");
    screenshot("hole_panel_thread");
}

TEST_F(HolePanelTest, RowsFollowTheChoices)
{
    panel_->showHoleOptions();
    panel_->setPlacementVisible(true);
    QApplication::processEvents();
    chooseSize("Custom diameter");
    EXPECT_FALSE(labelShows("Fit"));
    EXPECT_FALSE(labelShows("Thread"));
    EXPECT_TRUE(shows(field("Diameter")));
    clickOn(choice("Counterbore"));
    EXPECT_TRUE(labelShows("Counterbore diameter"));
    EXPECT_TRUE(labelShows("Counterbore depth"));
    EXPECT_FALSE(labelShows("Countersink diameter"));
    clickOn(choice("Countersink"));
    EXPECT_FALSE(labelShows("Counterbore depth"));
    EXPECT_TRUE(labelShows("Countersink diameter"));
    clickOn(choice("Blind"));
    EXPECT_TRUE(shows(field("Depth")));
    EXPECT_TRUE(panel_->isBlind());
    screenshot("hole_panel_custom_countersink");
    chooseSize("M8");
    EXPECT_FALSE(shows(field("Diameter")));
    EXPECT_FALSE(labelShows("Countersink diameter"));
    EXPECT_FALSE(labelShows("Thread"));
    clickOn(choice("Tapped"));
    EXPECT_TRUE(labelShows("Thread"));

    // Move: allowed only with holes; taken away while chosen, Place comes back without a signal.
    QSignalSpy changed(panel_, &HolePanel::changed);
    EXPECT_FALSE(panel_->isMoveMode());
    panel_->setMoveAllowed(true);
    clickOn(choice("Move"));
    EXPECT_TRUE(panel_->isMoveMode());
    EXPECT_EQ(changed.count(), 1);
    panel_->setMoveAllowed(false);
    EXPECT_FALSE(panel_->isMoveMode());
    EXPECT_TRUE(choice("Place")->isChecked());
    EXPECT_EQ(changed.count(), 1);
    panel_->setMoveAllowed(true);
    clickOn(choice("Move"));
    panel_->setPlacementVisible(false);
    EXPECT_FALSE(panel_->isMoveMode()) << "the row is hidden";

    // The depth arrow and OK.
    panel_->setDepth(12.5);
    EXPECT_EQ(field("Depth")->text(), "12.5 mm");
    EXPECT_DOUBLE_EQ(panel_->depth(), 12.5);
    panel_->setAcceptEnabled(false, "Drill 3");
    EXPECT_EQ(panel_->findChild<QPushButton*>("primaryButton")->text(), "Drill 3");
    EXPECT_FALSE(panel_->findChild<QPushButton*>("primaryButton")->isEnabled());
    panel_->setMessage("Click a flat face of a body", false);
    EXPECT_TRUE(panel_->findChild<QLabel*>("panelMessage")->isVisible());
}

TEST_F(HolePanelTest, EditingLoadsTheSettings)
{
    HoleSpec hole;
    hole.kind = "countersink";
    hole.size = "m10";  // another spelling of a table size keeps that size
    hole.fit = "close";
    hole.through = false;
    hole.depth = 17.0;
    hole.modeled = true;
    panel_->editHole(hole);
    EXPECT_EQ(sizes()->currentText(), "M10");
    EXPECT_EQ(
        written("edit_hole"),
        R"(edit_hole(kind="countersink", size="M10", fit="close", through=false, depth=17, modeled=true))");
    hole.size = "1/2-13";
    panel_->editHole(hole);
    EXPECT_EQ(standard()->currentIndex(), 1);
    EXPECT_EQ(sizes()->currentText(), "1/2-13 UNC");
    hole.size = "";
    hole.kind = "counterbore";
    hole.diameter = 4.2;
    hole.counterboreDiameter = 8.0;
    hole.counterboreDepth = 0.0;  // not given: the default stays
    hole.through = true;
    panel_->editHole(hole);
    EXPECT_EQ(sizes()->currentIndex(), 0);
    EXPECT_EQ(written("edit_hole"), R"(edit_hole(kind="counterbore", diameter=4.2, counterbore_diameter=8, )"
                                    R"(counterbore_depth=5, through=true, modeled=true))");

    ThreadSpec thread;
    thread.size = "M12x1.5";
    thread.length = 14.0;
    panel_->editThread(thread);
    EXPECT_EQ(written("edit_thread"), R"(edit_thread(size="M12x1.5", length=14, modeled=false))");
    thread.size = "no such size";
    thread.length = 0.0;
    thread.modeled = true;
    panel_->editThread(thread);
    EXPECT_EQ(sizes()->currentIndex(), 0);
    EXPECT_EQ(written("edit_thread"), R"(edit_thread(size="", length=0, modeled=true))");
}

TEST_F(HolePanelTest, RecordsCutTheHoles)
{
    panel_->showHoleOptions();
    chooseSize("Custom diameter");
    clickOn(choice("Blind"));
    const CommandRecord blind = panel_->writeParameters(CommandRecord("hole"));
    EXPECT_EQ(blind.toText(), R"(hole(kind="simple", diameter=5, through=false, depth=10, modeled=false))");
    panel_->showHoleOptions();
    clickOn(choice("Counterbore"));
    const CommandRecord counterbored = panel_->writeParameters(CommandRecord("hole"));
    EXPECT_EQ(counterbored.toText(),
              R"(hole(kind="counterbore", size="M6", fit="normal", through=true, modeled=false))");
    // Fields that do not parse give their fallbacks.
    panel_->showHoleOptions();
    chooseSize("Custom diameter");
    clickOn(choice("Blind"));
    field("Diameter")->setText("oops");
    field("Depth")->setText("");
    EXPECT_EQ(written("hole"), R"(hole(kind="simple", diameter=5, through=false, depth=10, modeled=false))");

    panel_->showThreadOptions();
    EXPECT_EQ(written("thread"), R"(thread(size="", length=0, modeled=false))");
    clickOn(choice("Custom"));
    EXPECT_TRUE(shows(field("Depth")));
    field("Depth")->setText("");
    EXPECT_EQ(written("thread"), R"(thread(size="", length=10, modeled=false))");

    // With the sketch and target the window adds, the test host drills them: a 5 mm hole 10 deep
    // with a 118° point, and an M6 counterbored hole through 20 mm.
    auto arguments = [](CommandRecord record, const char* sketch) {
        record.set("sketch", std::string(sketch));
        record.set("target", std::string("Box1"));
        Json json = Json::object();
        for (const auto& [key, value] : record.arguments) {
            std::visit([&json, &name = key](const auto& held) { json[name] = held; }, value);
        }
        return json;
    };
    auto sketchOnTop = [](const char* name) {
        return Json{{"origin_x", 0}, {"origin_y", 0}, {"origin_z", 20}, {"normal_x", 0}, {"normal_y", 0},
                    {"normal_z", 1}, {"x_dir_x", 1},  {"x_dir_y", 0},   {"x_dir_z", 0},  {"name", name}};
    };
    const std::vector<StdioReply> replies = callStdioHost({
        {"create_box", {{"width", 40}, {"depth", 40}, {"height", 20}}},
        {"get_body", {{"body", "Box1"}}},
        {"create_sketch", sketchOnTop("Sketch1")},
        {"add_point", {{"sketch", "Sketch1"}, {"x", 10}, {"y", 10}}},
        {"hole", arguments(blind, "Sketch1")},
        {"get_body", {{"body", "Box1"}}},
        {"create_sketch", sketchOnTop("Sketch2")},
        {"add_point", {{"sketch", "Sketch2"}, {"x", 30}, {"y", 30}}},
        {"hole", arguments(counterbored, "Sketch2")},
        {"get_body", {{"body", "Box1"}}},
    });
    ASSERT_EQ(replies.size(), 10u);
    for (const StdioReply& reply : replies) {
        EXPECT_FALSE(reply.isError) << reply.text;
    }
    auto volume = [](const StdioReply& reply) {
        const Json report = Json::parse(reply.text, nullptr, false);
        if (!report.is_object() || !report.contains("bodies") || report["bodies"].empty()) return -1.0;
        return report["bodies"][0].value("volume", -1.0);
    };
    const double pi = std::numbers::pi;
    const double tipHeight = 2.5 / std::tan(59.0 * pi / 180.0);
    const double blindVolume = pi * 2.5 * 2.5 * (10.0 + tipHeight / 3.0);
    const geometry::ThreadSize m6 = *geometry::findThreadSize("M6");
    const double bore = m6.counterboreDiameter / 2.0;
    const double drill = m6.normalClearance / 2.0;
    const double counterboredVolume =
        pi * bore * bore * m6.counterboreDepth + pi * drill * drill * (20.0 - m6.counterboreDepth);
    EXPECT_NEAR(volume(replies[1]), 32000.0, 1e-3);
    EXPECT_NEAR(volume(replies[1]) - volume(replies[5]), blindVolume, 0.05) << replies[5].text;
    EXPECT_NEAR(volume(replies[5]) - volume(replies[9]), counterboredVolume, 0.05) << replies[9].text;
}

}  // namespace
}  // namespace cad::ui::test
