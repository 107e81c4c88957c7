// The Section Sketch and Outline Sketch form in the window: the raw cut previewed as wires where
// the plane meets the scan, OK making the sketch MCP's section_scan makes and opening it for
// editing, only the options changed written, a plane along a flat face of a box scan refused until
// it is moved off, and the outline variant without offset or drag handle.
#include <gtest/gtest.h>

#include <BRepBndLib.hxx>
#include <Bnd_Box.hxx>

#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include "app/scan_workspace/scan_analysis_forms.h"
#include "app/scan_workspace/scan_form_parts.h"
#include "core/document/sketch_object.h"
#include "tests/scan_workspace/scan_analysis_fixture.h"

namespace cad::ui::test {
namespace {

class SectionSketchForm : public ScanAnalysisTest {
protected:
    void TearDown() override
    {
        if (window().hooks().stopSketch) window().hooks().stopSketch();
        ScanAnalysisTest::TearDown();
    }
    /// Looking down on the XY plane, the scans fitted in the view.
    void lookDown()
    {
        view().setStandardView(V3d_Zpos);
        view().fitAll();
    }
    /// A click on the XY plane's square, outside a scan about the Z axis of radius up to 10.
    void clickXY()
    {
        render();
        const double size = card().picker().planeSize();
        click(at(gp_Pnt(0.45 * size, 0.45 * size, 0.0)));
    }
    QToolButton* flagButton(const QString& label)
    {
        for (QToolButton* button : form().findChildren<QToolButton*>(QStringLiteral("flagField"))) {
            if (button->text() == label) return button;
        }
        ADD_FAILURE() << "no flag " << label.toStdString();
        return nullptr;
    }
};

/// The radii of the circles get_sketch reports.
std::vector<double> circleRadii(const Json& sketch)
{
    std::vector<double> radii;
    for (const Json& entity : sketch.value("entities", Json::array())) {
        if (entity.contains("radius") && !entity.contains("start"))
            radii.push_back(entity["radius"].get<double>());
    }
    return radii;
}

TEST_F(SectionSketchForm, CutAtOffsetFiveSketchesTheCircleSectionScanMakesAndOpensIt)
{
    importAs(cylinderMesh(10.0, 40.0, 0.5), "cyl");
    call("create_sketch", {{"plane", "XZ"}});
    lookDown();
    scanAction("sectionSketch")->trigger();
    ASSERT_TRUE(window().isFormOpen());
    EXPECT_EQ(form().spec().title, "Section Sketch");
    EXPECT_EQ(form().spec().icon, "section-sketch");
    EXPECT_EQ(okButton()->text(), "Sketch");
    EXPECT_EQ(formScanName(form()), "cyl");
    EXPECT_EQ(form().activePick(), "plane");
    EXPECT_FALSE(okButton()->isEnabled());
    EXPECT_EQ(message(), "Pick the plane to sketch on.");

    clickXY();
    ASSERT_EQ(form().picks("plane"), std::vector<std::string>{"XY"});
    type("Offset", "5");
    ASSERT_TRUE(okButton()->isEnabled()) << message().toStdString();
    EXPECT_EQ(card().dragHandleKey(), "offset");
    // The cut: a ring of radius 10 at z = 5, drawn where the scan is.
    ASSERT_FALSE(card().previewPresentation().IsNull());
    Bnd_Box box;
    BRepBndLib::Add(card().previewPresentation()->Shape(), box);
    ASSERT_FALSE(box.IsVoid());
    double x0 = 0, y0 = 0, z0 = 0, x1 = 0, y1 = 0, z1 = 0;
    box.Get(x0, y0, z0, x1, y1, z1);
    EXPECT_NEAR(x1 - x0, 20.0, 0.1);
    EXPECT_NEAR(y1 - y0, 20.0, 0.1);
    EXPECT_NEAR(0.5 * (z0 + z1), 5.0, 1e-3);
    view().setStandardView(V3d_XposYnegZpos);
    view().fitAll();
    screenshot("section_sketch_preview");

    QTest::mouseClick(okButton(), Qt::LeftButton);
    EXPECT_FALSE(window().isFormOpen());
    ASSERT_TRUE(waitForStep("section_scan"));
    const std::string logged = lastLoggedCall();
    EXPECT_EQ(logged, R"(section_scan(scan="cyl", plane="XY", offset=5, name="Sketch2"))");
    // The new sketch is the last in the document, and the one being edited.
    const DocumentObject* last = document().objects().back().get();
    ASSERT_NE(dynamic_cast<const SketchObject*>(last), nullptr);
    EXPECT_EQ(last->name(), "Sketch2");
    EXPECT_EQ(window().hooks().sketchName(), "Sketch2");
    EXPECT_TRUE(toast().startsWith("Created Sketch2 from the cut")) << toast().toStdString();
    const Json fromForm = callJson("get_sketch", {{"sketch", "Sketch2"}});
    const std::vector<double> radii = circleRadii(fromForm);
    ASSERT_EQ(radii.size(), 1u) << fromForm.dump();
    EXPECT_NEAR(radii[0], 10.0, 0.05);
    screenshot("section_sketch_editing");

    // The same calls from a client in a fresh document.
    window().hooks().stopSketch();
    freshDocument();
    importAs(cylinderMesh(10.0, 40.0, 0.5), "cyl");
    call("create_sketch", {{"plane", "XZ"}});
    call("section_scan", {{"scan", "cyl"}, {"plane", "XY"}, {"offset", 5}});
    EXPECT_EQ(lastLoggedCall(), logged);
    EXPECT_EQ(callJson("get_sketch", {{"sketch", "Sketch2"}}), fromForm);
}

TEST_F(SectionSketchForm, OnlyTheOptionsChangedAreWritten)
{
    importAs(cylinderMesh(10.0, 40.0, 0.5), "cyl");
    lookDown();
    scanAction("sectionSketch")->trigger();
    clickXY();
    openOptions();
    ScanCache cache;
    const auto record = [&] {
        return buildScanSketchRecord(document(), cache, form(), false).value().toText();
    };
    EXPECT_EQ(record(), R"(section_scan(scan="cyl", plane="XY"))");
    QTest::mouseClick(flagButton("Arcs"), Qt::LeftButton);
    EXPECT_EQ(record(), R"(section_scan(scan="cyl", plane="XY", arcs=false))");
    QTest::mouseClick(flagButton("Level lines"), Qt::LeftButton);
    type("Tolerance", "0.2");
    type("Offset", "-3");
    EXPECT_EQ(record(),
              R"(section_scan(scan="cyl", plane="XY", offset=-3, tolerance=0.2, arcs=false, snap=false))");
    ASSERT_TRUE(okButton()->isEnabled()) << message().toStdString();
}

TEST_F(SectionSketchForm, APlaneAlongAFlatFaceIsRefusedUntilMovedOff)
{
    importAs(boxMesh(30.0, 20.0, 10.0, 1.0), "box");
    call("extract_scan", {{"scan", "box"}, {"kind", "plane"}, {"point", "15 10 10"}});
    lookDown();
    scanAction("sectionSketch")->trigger();
    // The fitted top plane is drawn just over the box's top.
    move(at(gp_Pnt(15.0, 10.0, 10.0)));
    screenshot("section_fit_plane_hover");
    click(at(gp_Pnt(15.0, 10.0, 10.0)));
    ASSERT_EQ(form().picks("plane"), std::vector<std::string>{"Extract1"});
    EXPECT_TRUE(message().startsWith(
        "The plane lies along a face of box, so the cut would only follow that face's noise."))
        << message().toStdString();
    EXPECT_FALSE(okButton()->isEnabled());
    EXPECT_TRUE(card().previewPresentation().IsNull() ||
                !view().context()->IsDisplayed(card().previewPresentation()));

    // Half a millimetre off the face either way passes; below it the cut runs round the box.
    type("Offset", "0.5");
    EXPECT_TRUE(okButton()->isEnabled()) << message().toStdString();
    type("Offset", "-0.5");
    EXPECT_TRUE(okButton()->isEnabled()) << message().toStdString();
    EXPECT_TRUE(message().isEmpty()) << message().toStdString();

    type("Offset", "1000");
    EXPECT_EQ(message(), "The plane doesn't cut the scan here.");
    EXPECT_TRUE(okButton()->isEnabled());
    window().closeForm();

    // The outline looks along the normal and has nothing to move.
    scanAction("outlineSketch")->trigger();
    ASSERT_TRUE(window().isFormOpen());
    EXPECT_EQ(form().spec().title, "Outline Sketch");
    EXPECT_FALSE(form().isShown("offset"));
    click(at(gp_Pnt(15.0, 10.0, 10.0)));
    ASSERT_EQ(form().picks("plane"), std::vector<std::string>{"Extract1"});
    ASSERT_TRUE(okButton()->isEnabled()) << message().toStdString();
    EXPECT_TRUE(card().dragHandleKey().isEmpty());
    EXPECT_FALSE(card().previewPresentation().IsNull());
    screenshot("outline_sketch_preview");
    QTest::mouseClick(okButton(), Qt::LeftButton);
    ASSERT_TRUE(waitForStep("outline_scan"));
    EXPECT_EQ(lastLoggedCall(), R"(outline_scan(scan="box", plane="Extract1", name="Sketch1"))");
    EXPECT_EQ(window().hooks().sketchName(), "Sketch1");
}

}  // namespace
}  // namespace cad::ui::test
