// The Deviation form in the window: a body clicked in the view and compared with the scan once
// the form has closed, logged and saved as MCP's add_deviation and edit_deviation make it, the
// legend shown; bad tolerances and another scan refused while the form is open; a comparison that
// fails shown as a toast.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include "app/scan_workspace/deviation_legend.h"
#include "app/scan_workspace/scan_analysis_forms.h"
#include "app/scan_workspace/scan_form_parts.h"
#include "core/scan/deviation_object.h"
#include "tests/scan_workspace/scan_analysis_fixture.h"
#include "tests/support/document_snapshot.h"
#include "tests/support/state_wait.h"

namespace cad::ui::test {
namespace {

class DeviationForm : public ScanAnalysisTest {
protected:
    /// Box1 (30 x 20 x 10 mm) and the scan "box" made from its STL export.
    void boxAndItsScan()
    {
        call("create_box", {{"width", 30}, {"depth", 20}, {"height", 10}});
        const std::filesystem::path file = folder() / "box.stl";
        call("export_model", {{"bodies", "Box1"}, {"path", file.string()}});
        call("import_scan", {{"path", file.string()}, {"name", "box"}});
        view().setStandardView(V3d_XposYnegZpos);
        view().fitAll();
    }
    QString cardTitle() { return card().card()->findChild<QLabel*>(QStringLiteral("panelTitle"))->text(); }
    /// A click on the middle of Box1's top face.
    void clickBoxTop() { click(at(gp_Pnt(15, 10, 10))); }
};

TEST_F(DeviationForm, NewAnalysisOfTheClickedBodyLogsAndSavesWhatAddDeviationDoes)
{
    boxAndItsScan();
    scanAction("deviation")->trigger();
    ASSERT_TRUE(window().isFormOpen());
    EXPECT_EQ(form().spec().title, "Deviation");
    EXPECT_EQ(cardTitle(), "DEVIATION");
    EXPECT_EQ(form().spec().icon, "deviation");
    EXPECT_EQ(okButton()->text(), "Compare");
    EXPECT_EQ(form().activePick(), "body");
    EXPECT_EQ(formScanName(form()), "box");
    EXPECT_FALSE(okButton()->isEnabled());

    clickBoxTop();
    ASSERT_EQ(form().picks("body"), std::vector<std::string>{"Box1"});
    ASSERT_TRUE(okButton()->isEnabled()) << message().toStdString();
    const Result<CommandRecord> record = buildDeviationRecord(document(), form(), "");
    ASSERT_TRUE(record.ok()) << record.error();
    EXPECT_EQ(record.value().toText(), R"(add_deviation(scan="box", body="Box1", tolerance=0.1, range=0))");
    screenshot("deviation_form");

    QTest::mouseClick(okButton(), Qt::LeftButton);
    EXPECT_FALSE(window().isFormOpen());
    ASSERT_TRUE(waitForStep("add_deviation"));
    const std::string logged = lastLoggedCall();
    EXPECT_EQ(logged, R"(add_deviation(scan="box", body="Box1", tolerance=0.1, range=0, name="Deviation1"))");
    EXPECT_TRUE(window().deviationLegend()->isVisible());
    EXPECT_EQ(window().deviationLegend()->title(), "Deviation1: box against Box1");
    EXPECT_TRUE(toast().isEmpty()) << "a comparison that worked shows no toast: " << toast().toStdString();
    screenshot("deviation_form_done");
    const Json fromForm = savedObject("Deviation1");
    ASSERT_FALSE(fromForm.is_null());

    // The same call from a client in a fresh document.
    freshDocument();
    EXPECT_FALSE(window().deviationLegend()->isVisible());
    boxAndItsScan();
    call("add_deviation", {{"scan", "box"}, {"body", "Box1"}, {"tolerance", 0.1}, {"range", 0}});
    EXPECT_EQ(lastLoggedCall(), logged);
    EXPECT_EQ(savedObject("Deviation1"), fromForm);
}

TEST_F(DeviationForm, TypedToleranceMustBeMoreThanZero)
{
    boxAndItsScan();
    scanAction("deviation")->trigger();
    clickBoxTop();
    ASSERT_TRUE(okButton()->isEnabled()) << message().toStdString();
    const struct {
        const char* typed;
        bool accepted;
    } cases[] = {{"0", false}, {"-0.5", false}, {"0.25", true}};
    for (const auto& c : cases) {
        type("Tolerance", c.typed);
        EXPECT_EQ(okButton()->isEnabled(), c.accepted) << c.typed;
        EXPECT_EQ(message() == "The tolerance must be more than zero.", !c.accepted)
            << message().toStdString();
    }
    // The refused tolerance keeps the form open: OK's click does nothing.
    type("Tolerance", "0");
    QTest::mouseClick(okButton(), Qt::LeftButton);
    EXPECT_TRUE(window().isFormOpen());
}

TEST_F(DeviationForm, EditRequestPresetsTheAnalysisAndRunsEditDeviationOnItsOwnScanOnly)
{
    boxAndItsScan();
    call("add_deviation", {{"scan", "box"}, {"body", "Box1"}, {"tolerance", 0.2}, {"range", 0.5}});
    const auto* analysis = document().findAs<DeviationObject>("Deviation1");
    ASSERT_NE(analysis, nullptr);
    window().editObject(analysis->id());
    ASSERT_TRUE(window().isFormOpen());
    EXPECT_EQ(form().spec().title, "Edit Deviation1");
    EXPECT_EQ(okButton()->text(), "OK");
    EXPECT_EQ(form().picks("body"), std::vector<std::string>{"Box1"});
    EXPECT_EQ(formScanName(form()), "box");
    EXPECT_TRUE(form().activePick().isEmpty());
    EXPECT_DOUBLE_EQ(form().length("tolerance"), 0.2);
    EXPECT_DOUBLE_EQ(form().length("range"), 0.5);
    ASSERT_TRUE(okButton()->isEnabled()) << message().toStdString();

    // Another scan in the scan field: the analysis would keep comparing its own one.
    importAs(boxMesh(30, 20, 10, 2.0), "other");
    form().setPicks("scan", {"other"});
    EXPECT_EQ(message(), "An analysis keeps its scan; make a new one for another scan.");
    EXPECT_FALSE(okButton()->isEnabled());
    form().setPicks("scan", {"box"});
    type("Tolerance", "0.3");
    ASSERT_TRUE(okButton()->isEnabled()) << message().toStdString();

    QTest::mouseClick(okButton(), Qt::LeftButton);
    ASSERT_TRUE(waitForStep("edit_deviation"));
    const std::string logged = lastLoggedCall();
    EXPECT_EQ(logged, R"(edit_deviation(deviation="Deviation1", body="Box1", tolerance=0.3, range=0.5))");
    EXPECT_EQ(window().deviationLegend()->tolerance(), 0.3);
    const Json fromForm = savedObject("Deviation1");

    freshDocument();
    boxAndItsScan();
    call("add_deviation", {{"scan", "box"}, {"body", "Box1"}, {"tolerance", 0.2}, {"range", 0.5}});
    call("edit_deviation",
         {{"deviation", "Deviation1"}, {"body", "Box1"}, {"tolerance", 0.3}, {"range", 0.5}});
    EXPECT_EQ(lastLoggedCall(), logged);
    EXPECT_EQ(savedObject("Deviation1"), fromForm);

    // An analysis that isn't there opens nothing.
    window().closeForm();
    window().openDeviationForm("Deviation9");
    EXPECT_FALSE(window().isFormOpen());
}

TEST_F(DeviationForm, AComparisonThatFailsAfterOkIsToastedAndChangesNothing)
{
    boxAndItsScan();
    scanAction("deviation")->trigger();
    clickBoxTop();
    ASSERT_TRUE(okButton()->isEnabled()) << message().toStdString();
    // A client removes the body while the form is open.
    call("delete_object", {{"object", "Box1"}});
    const cad::test::DocumentSnapshot before = cad::test::takeSnapshot(document());
    const QString tip = undoTip();
    hideToast();

    QTest::mouseClick(okButton(), Qt::LeftButton);
    EXPECT_FALSE(window().isFormOpen());
    EXPECT_TRUE(QTest::qWaitFor([&] { return !toast().isEmpty(); }, cad::test::kStateWaitMs));
    EXPECT_EQ(toast(), "add_deviation: no body named 'Box1'.");
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(undoTip(), tip);
    EXPECT_EQ(cad::test::takeSnapshot(document()), before);
    EXPECT_FALSE(window().deviationLegend()->isVisible());
}

}  // namespace
}  // namespace cad::ui::test
