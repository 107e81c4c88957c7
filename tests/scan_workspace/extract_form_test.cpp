// The Extract form in the window on a generated cylinder scan (radius 10 mm, 40 mm long, points
// 0.5 mm apart): clicks grow the region that is highlighted and fitted, the note gives the
// diameter, OK logs and saves what MCP's extract_scan makes, several clicks keep their order, the
// default angle is left out, Cancel leaves the view as it was; a repair or a tolerance that the
// note's text cannot tell apart still makes the growth run again.
#include <gtest/gtest.h>

#include <charconv>
#include <regex>

#include <QComboBox>
#include <QPushButton>
#include <QTest>

#include "app/rendering/document_presenter.h"
#include "app/rendering/scan_presentation.h"
#include "app/scan_workspace/scan_analysis_forms.h"
#include "core/scan/adjacency.h"
#include "core/scan/extract_scan.h"
#include "core/scan/scan_object.h"
#include "tests/scan_workspace/scan_analysis_fixture.h"

namespace cad::ui::test {
namespace {

class ExtractForm : public ScanAnalysisTest {
protected:
    /// The cylinder scan "cyl", seen from +X.
    void cylinderScan()
    {
        importAs(cylinderMesh(10.0, 40.0, 0.5), "cyl");
        view().setStandardView(V3d_Xpos);
        view().fitAll();
    }
    /// A click on the cylinder's side facing +X at height `z`.
    void clickSide(double z) { click(at(gp_Pnt(10.0, 0.0, z))); }
    const std::vector<std::uint32_t>& highlighted()
    {
        const auto* scan = document().findAs<ScanObject>("cyl");
        return window().presenter()->scanPresentation(scan->id())->highlightedTriangles();
    }
};

/// The diameter and the triangle count a note "Cylinder Ø <d> mm, <rms> mm RMS, <n> triangles"
/// gives; nothing when it reads otherwise.
std::optional<std::pair<double, std::size_t>> readCylinderNote(const QString& note)
{
    static const std::regex shape("^Cylinder \u00d8 ([0-9.]+) mm, [0-9.]+ mm RMS, ([0-9]+) triangles$");
    std::smatch match;
    const std::string text = note.toStdString();
    if (!std::regex_match(text, match, shape)) return std::nullopt;
    // Read without the process locale, as the note is written.
    double diameter = 0.0;
    std::size_t count = 0;
    const std::string first = match[1].str();
    const std::string second = match[2].str();
    std::from_chars(first.data(), first.data() + first.size(), diameter);
    std::from_chars(second.data(), second.data() + second.size(), count);
    return std::make_pair(diameter, count);
}

TEST_F(ExtractForm, OneClickNotesTheDiameterAndOkLogsAndSavesWhatExtractScanMakes)
{
    cylinderScan();
    scanAction("extractCylinder")->trigger();
    ASSERT_TRUE(window().isFormOpen());
    EXPECT_EQ(form().spec().title, "Extract");
    EXPECT_EQ(form().spec().icon, "fit-cylinder");
    EXPECT_EQ(okButton()->text(), "Extract");
    EXPECT_EQ(form().choice("kind"), "cylinder");
    QComboBox* shape = nullptr;
    for (QComboBox* combo : form().findChildren<QComboBox*>()) {
        if (combo->accessibleName() == "Shape") shape = combo;
    }
    ASSERT_NE(shape, nullptr);
    EXPECT_EQ(shape->currentText(), "Cylinder");
    EXPECT_EQ(form().activePick(), "where");
    EXPECT_FALSE(okButton()->isEnabled());

    clickSide(20.0);
    const ClickedTriangles clicked = clickedTriangles(form());
    ASSERT_EQ(clicked.scan, "cyl");
    ASSERT_EQ(clicked.seeds.size(), 1u);
    const std::optional<std::pair<double, std::size_t>> note = readCylinderNote(message());
    ASSERT_TRUE(note) << message().toStdString();
    EXPECT_NEAR(note->first, 20.0, 0.1);
    // The whole side grows from one click: two triangles a cell, 126 cells round, 80 rings.
    EXPECT_EQ(note->second, 2u * 126u * 80u);
    EXPECT_EQ(highlighted().size(), note->second);
    ASSERT_TRUE(okButton()->isEnabled());
    ASSERT_FALSE(card().previewPresentation().IsNull());
    screenshot("extract_cylinder");

    QTest::mouseClick(okButton(), Qt::LeftButton);
    EXPECT_FALSE(window().isFormOpen());
    EXPECT_TRUE(highlighted().empty()) << "closing the form takes the highlight away";
    const std::string logged = lastLoggedCall();
    EXPECT_EQ(logged, "extract_scan(scan=\"cyl\", kind=\"cylinder\", triangle=" +
                          std::to_string(clicked.seeds[0]) + ", name=\"Extract1\")");
    const Json fromForm = savedObject("Extract1");
    ASSERT_FALSE(fromForm.is_null());

    // The same call from a client in a fresh document.
    freshDocument();
    importAs(cylinderMesh(10.0, 40.0, 0.5), "cyl");
    call("extract_scan", {{"scan", "cyl"}, {"kind", "cylinder"}, {"triangle", clicked.seeds[0]}});
    EXPECT_EQ(lastLoggedCall(), logged);
    EXPECT_EQ(savedObject("Extract1"), fromForm);
}

TEST_F(ExtractForm, ClicksKeepTheirOrderAndTheDefaultAngleIsLeftOut)
{
    cylinderScan();
    scanAction("extractCylinder")->trigger();
    // Higher rings hold higher triangle numbers: the clicks go up, down, then between.
    for (double z : {30.0, 10.0, 20.0}) clickSide(z);
    const ClickedTriangles clicked = clickedTriangles(form());
    ASSERT_EQ(clicked.seeds.size(), 3u);
    ASSERT_GT(clicked.seeds[0], clicked.seeds[2]);
    ASSERT_GT(clicked.seeds[2], clicked.seeds[1]);
    const std::string list = std::to_string(clicked.seeds[0]) + "; " + std::to_string(clicked.seeds[1]) +
                             "; " + std::to_string(clicked.seeds[2]);
    ASSERT_TRUE(okButton()->isEnabled()) << message().toStdString();

    openOptions();
    const struct {
        const char* angle;
        const char* written;
    } cases[] = {
        {"20.0000000001", ""}, {"25", ", angle=25"}, {"19.9999999999", ""}, {"20.5", ", angle=20.5"}};
    ExtractCaches caches;
    for (const auto& c : cases) {
        type("Angle", c.angle);
        const Result<CommandRecord> record = buildExtractRecord(caches, document(), form());
        ASSERT_TRUE(record.ok()) << c.angle << ": " << record.error();
        EXPECT_EQ(record.value().toText(), "extract_scan(scan=\"cyl\", kind=\"cylinder\", triangles=\"" +
                                               list + "\"" + c.written + ")");
        EXPECT_TRUE(okButton()->isEnabled()) << c.angle << ": " << message().toStdString();
    }
    type("Angle", "25");
    QTest::mouseClick(okButton(), Qt::LeftButton);
    EXPECT_EQ(lastLoggedCall(), "extract_scan(scan=\"cyl\", kind=\"cylinder\", triangles=\"" + list +
                                    "\", angle=25, name=\"Extract1\")");

    // Within a billionth of 20 degrees the angle stays out of what OK runs.
    scanAction("extractCylinder")->trigger();
    clickSide(20.0);
    openOptions();
    type("Angle", "20.0000000001");
    QTest::mouseClick(okButton(), Qt::LeftButton);
    EXPECT_EQ(lastLoggedCall().rfind("extract_scan(", 0), 0u) << lastLoggedCall();
    EXPECT_EQ(lastLoggedCall().find(", angle="), std::string::npos) << lastLoggedCall();
}

TEST_F(ExtractForm, CancelLeavesTheViewAsItWasBeforeOpening)
{
    cylinderScan();
    move(QPointF(5, 5));
    const QImage opening = render();
    scanAction("extractCylinder")->trigger();
    clickSide(20.0);
    move(QPointF(5, 5));
    ASSERT_FALSE(highlighted().empty());
    EXPECT_GT(differingPixels(opening, render()), 0) << "the region and the cylinder show";

    QTest::mouseClick(cancelButton(), Qt::LeftButton);
    EXPECT_FALSE(window().isFormOpen());
    EXPECT_TRUE(highlighted().empty());
    EXPECT_EQ(differingPixels(opening, render()), 0);
    EXPECT_EQ(window().commandStack().lastUndo()->name, "import_scan");
}

TEST_F(ExtractForm, GrowthRunsAgainForANewMeshAndForATinyToleranceOnly)
{
    cylinderScan();
    scanAction("extractCylinder")->trigger();
    clickSide(20.0);
    ASSERT_TRUE(okButton()->isEnabled()) << message().toStdString();

    // The form's own answers come from its caches; these caches watch the same form.
    ExtractCaches caches;
    const ExtractGrown& first = growAndFit(caches, document(), form());
    ASSERT_TRUE(first.error.empty()) << first.error;
    const std::vector<std::uint32_t> before = first.triangles;
    growAndFit(caches, document(), form());
    EXPECT_EQ(caches.grown.computations, 1u) << "unchanged inputs reuse the result";

    // A repair lands while the form is open: same clicks, same numbers, another mesh.
    call("repair_scan", {{"scan", "cyl"}, {"operation", "decimate"}, {"share", 50}});
    const auto* scan = document().findAs<ScanObject>("cyl");
    const ExtractGrown& again = growAndFit(caches, document(), form());
    EXPECT_EQ(caches.grown.computations, 2u);
    ASSERT_TRUE(again.error.empty()) << again.error;
    const std::vector<std::uint32_t> regrown = again.triangles;
    EXPECT_NE(again.triangles, before);
    EXPECT_LT(again.triangles.back(), scan->mesh()->triangles.size());
    // Exactly what the core grows on the new mesh with the automatic tolerance.
    const scan::Adjacency adjacency = scan::buildAdjacency(*scan->mesh());
    const double automatic =
        std::max(0.05 * scan->mesh()->typicalSpacing(), 3.0 * scan->mesh()->noiseLevel(adjacency));
    const Result<std::vector<std::uint32_t>> grown = scan::growExtractRegion(
        *scan->mesh(), adjacency, nullptr, clickedTriangles(form()).seeds, 1, automatic, 20.0);
    ASSERT_TRUE(grown.ok()) << grown.error();
    EXPECT_EQ(again.triangles, grown.value());
    // The window's form follows too: its note counts the new region.
    window().refreshForm();
    const std::optional<std::pair<double, std::size_t>> note = readCylinderNote(message());
    ASSERT_TRUE(note) << message().toStdString();
    EXPECT_EQ(note->second, grown.value().size());
    EXPECT_EQ(highlighted(), grown.value());

    // A tolerance of 1e-7 mm reads "0.000000" with six decimals, yet it is not the automatic one.
    openOptions();
    type("Tolerance", "0.0000001");
    ASSERT_EQ(form().length("tolerance"), 1e-7);
    const ExtractGrown& tiny = growAndFit(caches, document(), form());
    EXPECT_EQ(caches.grown.computations, 3u);
    const Result<std::vector<std::uint32_t>> strict = scan::growExtractRegion(
        *scan->mesh(), adjacency, nullptr, clickedTriangles(form()).seeds, 1, 1e-7, 20.0);
    if (strict.ok()) {
        EXPECT_EQ(tiny.triangles, strict.value());
    } else {
        EXPECT_EQ(tiny.error, strict.error());
    }
    EXPECT_NE(tiny.triangles, regrown);
}

}  // namespace
}  // namespace cad::ui::test
