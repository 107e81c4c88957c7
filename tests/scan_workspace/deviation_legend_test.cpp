// The deviation legend over the real view: shown after add_deviation with its bar's colours and
// tick marks where a reader of the scale expects them, placed above the status line, and following
// undo and redo.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QLabel>

#include "app/scan_workspace/deviation_legend.h"
#include "tests/scan_workspace/scan_window_fixture.h"

namespace cad::ui::test {
namespace {

using DeviationLegendView = ScanWindowTest;

/// Whether `colour` is within `tolerance` of (r, g, b) in each component.
bool near(const QColor& colour, int r, int g, int b, int tolerance)
{
    return std::abs(colour.red() - r) <= tolerance && std::abs(colour.green() - g) <= tolerance &&
           std::abs(colour.blue() - b) <= tolerance;
}

/// The columns of the row band under the bar (bar bottom + 1 .. + 3) lighter than the panel.
std::vector<int> tickColumns(const QImage& grab)
{
    std::vector<int> columns;
    for (int x = 0; x < grab.width(); ++x) {
        bool lit = true;
        for (int y = 40; y <= 42; ++y) {
            if (qGray(grab.pixel(x, y)) < 90) lit = false;
        }
        if (lit) columns.push_back(x);
    }
    return columns;
}

bool hasColumnNear(const std::vector<int>& columns, int x)
{
    return std::any_of(columns.begin(), columns.end(), [x](int c) { return std::abs(c - x) <= 1; });
}

TEST_F(DeviationLegendView, AnalysisShowsItsScaleAboveTheStatusLineAndFollowsUndo)
{
    DeviationLegend* legend = window().deviationLegend();
    ASSERT_NE(legend, nullptr);
    EXPECT_FALSE(legend->isVisible());
    EXPECT_EQ(legend->size(), QSize(300, 92));
    EXPECT_TRUE(legend->testAttribute(Qt::WA_TransparentForMouseEvents));

    call("create_box", {{"width", 30}, {"depth", 20}, {"height", 10}});
    const std::filesystem::path file = folder() / "box.stl";
    call("export_model", {{"bodies", "Box1"}, {"path", file.string()}});
    call("import_scan", {{"path", file.string()}});
    call("add_deviation", {{"scan", "box"}, {"body", "Box1"}, {"tolerance", 0.1}, {"range", 0.3}});
    ASSERT_TRUE(legend->isVisible());
    EXPECT_EQ(legend->title().toStdString(), "Deviation1: box against Box1");
    EXPECT_TRUE(legend->summary().startsWith("Within")) << legend->summary().toStdString();

    const QImage grab = legend->grab().toImage();
    // The bar: green in the middle, blue at the left end, red at the right end.
    const QColor middle = grab.pixelColor(14 + 136, 33);
    EXPECT_TRUE(near(middle, 46, 204, 113, 1)) << middle.name().toStdString();
    EXPECT_TRUE(near(grab.pixelColor(14, 33), 41, 99, 255, 3))
        << grab.pixelColor(14, 33).name().toStdString();
    EXPECT_TRUE(near(grab.pixelColor(14 + 271, 33), 231, 77, 60, 3))
        << grab.pixelColor(14 + 271, 33).name().toStdString();
    // Ticks at -0.3, -0.1, +0.1 and +0.3 of a 272-pixel bar from x 14.
    const std::vector<int> ticks = tickColumns(grab);
    for (int x : {14, 104, 195, 286}) {
        EXPECT_TRUE(hasColumnNear(ticks, x)) << "no tick at " << x;
    }
    screenshot("deviation_legend");

    // Above the status line: its top is 118 px and the status line's height above the bottom.
    const auto* hud = view().findChild<QLabel*>(QStringLiteral("hud"));
    ASSERT_NE(hud, nullptr);
    EXPECT_EQ(legend->y(), view().height() - 118 - hud->height());
    EXPECT_EQ(legend->x(), (view().width() - 300) / 2);

    // A tolerance too narrow for its own ticks: one centred label instead.
    call("edit_deviation", {{"deviation", "Deviation1"}, {"tolerance", 0.05}});
    const std::vector<int> narrow = tickColumns(legend->grab().toImage());
    EXPECT_TRUE(hasColumnNear(narrow, 14));
    EXPECT_TRUE(hasColumnNear(narrow, 286));
    EXPECT_FALSE(hasColumnNear(narrow, 127));
    EXPECT_FALSE(hasColumnNear(narrow, 172));

    call("undo");
    call("undo");
    EXPECT_FALSE(legend->isVisible());
    call("redo");
    EXPECT_TRUE(legend->isVisible());
    EXPECT_EQ(legend->tolerance(), 0.1);
}

TEST(DeviationLegendScale, TicksStandWhereTheScaleSaysTheirValuesAre)
{
    // Hand-worked: a 272-pixel bar from x 14 over -0.3 .. +0.3 mm.
    const QRect bar(14, 26, 272, 14);
    struct Case {
        double value;
        int x;
    };
    for (const Case& c : {Case{-0.3, 14}, Case{-0.1, 104}, Case{0.0, 150}, Case{0.1, 195}, Case{0.3, 286},
                          Case{-0.05, 127}, Case{0.05, 172}}) {
        EXPECT_EQ(DeviationLegend::tickX(bar, c.value, 0.3), c.x) << c.value;
    }
}

}  // namespace
}  // namespace cad::ui::test
