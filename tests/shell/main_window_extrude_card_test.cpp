// The extrude card in the real window: started with nothing to extrude, a region of a sketch on a
// box clicked, cut 5 deep and run as the record an MCP client sends (get_body's volume, undo over
// MCP); an edit with a parameter's expression; profiles gathered and dropped by clicks; a profile
// that stops resolving and a distance that does not read; clicks on history steps and browser rows
// for a form.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTreeWidgetItem>

#include <AIS_Shape.hxx>

#include "app/chrome/drag_handle.h"
#include "app/chrome/history_panel.h"
#include "app/chrome/object_browser.h"
#include "app/forms/feature_form.h"
#include "app/forms/form_card.h"
#include "app/forms/reference_picker.h"
#include "app/panels/extrude_panel.h"
#include "app/rendering/looks.h"
#include "core/document/references.h"
#include "core/document/sketch_object.h"
#include "tests/shell/modelling_cards_fixture.h"

namespace cad::ui::test {
namespace {

class MainWindowExtrudeCard : public ModellingCardsTest {
protected:
    ExtrudePanel* panel() { return window().extrudePanel(); }
    bool cardShown() { return window().extrudeCard()->isVisibleTo(&view()); }
    bool previewShown() { return window().extrudePreview().isShown(view()); }
    /// A 40 x 40 x 20 box with Sketch1 on its top holding the rectangles given in sketch
    /// coordinates (x1, y1, x2, y2), whose origin is the middle of the face.
    void boxWithSketch(const std::vector<std::array<double, 4>>& rectangles)
    {
        call("create_box", {{"width", 40}, {"depth", 40}, {"height", 20}});
        call("create_sketch", {{"on", "Box1/Box1.top"}, {"name", "Sketch1"}});
        for (const auto& r : rectangles) {
            call("add_rectangle",
                 {{"sketch", "Sketch1"}, {"x1", r[0]}, {"y1", r[1]}, {"x2", r[2]}, {"y2", r[3]}});
        }
        call("set_view", {{"name", "top"}});
        fit();
    }
    /// A click in the view on the point (x, y) of Sketch1.
    void clickSketchPoint(double x, double y)
    {
        const auto* sketch = window().document().findAs<SketchObject>("Sketch1");
        ASSERT_NE(sketch, nullptr);
        const gp_Ax3& frame = sketch->frame();
        const gp_Pnt point = frame.Location()
                                 .Translated(gp_Vec(frame.XDirection()) * x)
                                 .Translated(gp_Vec(frame.YDirection()) * y);
        click(at(point));
        settle();
    }
};

TEST_F(MainWindowExtrudeCard, ARegionCutFiveDeepRunsTheClientsRecordAndUndoesOverMcp)
{
    window().windowActions().extrude->trigger();
    ASSERT_TRUE(cardShown());
    EXPECT_EQ(text(panel(), "panelSubtitle"), "Profile: click a closed region, a sketch or a flat face");
    EXPECT_EQ(text(panel(), "panelMessage"), "Click a closed region or a flat face.");
    EXPECT_FALSE(okButton(panel())->isEnabled());
    EXPECT_FALSE(previewShown());
    EXPECT_TRUE(window().formCard()->picker().isActive());
    EXPECT_EQ(window().formCard()->picker().filter(), profileFilter());
    // The card sits at the top right, 300 wide unless its rows need more, left of the history panel.
    const QRect content = window().extrudeCard()->geometry().adjusted(10, 8, -10, -12);
    EXPECT_EQ(content.top(), 140);
    EXPECT_EQ(content.width(), std::max(300, window().extrudeCard()->minimumSizeHint().width() - 20));
    EXPECT_EQ(content.right() + 1, window().historyPanel()->x() - 10);
    window().closeExtrudePanel();
    EXPECT_FALSE(window().formCard()->picker().isActive());

    boxWithSketch({{-5, -10, 5, 10}});
    window().windowActions().extrude->trigger();
    clickSketchPoint(0, 0);
    const std::string profile = window().extrudeProfile();
    ASSERT_EQ(profile.rfind("Sketch1/Region(", 0), 0u) << profile;
    EXPECT_EQ(text(panel(), "panelSubtitle"),
              describeReference(window().document(), profile) + QString::fromUtf8("  \u00b7  on Box1"));
    type(field(panel(), "Distance"), "5");
    press(choice(panel(), "Cut"));
    settle();
    EXPECT_TRUE(field(panel(), "Distance")->text().startsWith("-5"))
        << field(panel(), "Distance")->text().toStdString();
    EXPECT_EQ(text(panel(), "panelMessage"), "1 profile");
    ASSERT_TRUE(previewShown());
    const Handle(AIS_Shape)& preview = window().extrudePreview().presentation();
    Quantity_Color color;
    preview->Color(color);
    EXPECT_TRUE(color.IsEqual(srgbColor({0.88, 0.25, 0.25})));
    EXPECT_NEAR(preview->Transparency(), 0.55, 1e-6);
    EXPECT_EQ(preview->ZLayer(), -3);
    EXPECT_TRUE(window().dragHandle()->isVisible());
    render();
    screenshot("extrude_card_cut");

    ran.clear();
    press(okButton(panel()));
    ASSERT_EQ(ran.size(), 1u);
    EXPECT_EQ(ran[0].find("extent"), nullptr) << ran[0].toText();
    EXPECT_FALSE(cardShown());
    EXPECT_FALSE(window().dragHandle()->isVisible());
    EXPECT_NEAR(volume("Box1"), 31000.0, 1e-6);
    call("undo");
    EXPECT_NEAR(volume("Box1"), 32000.0, 1e-6);
    // What a client sends runs as the same record (but for the new feature's name) and cuts the same.
    call("extrude", {{"sketch", profile}, {"distance", -5.0}, {"operation", "cut"}});
    ASSERT_EQ(ran.size(), 2u);
    EXPECT_EQ(unnamed(ran[1]), unnamed(ran[0])) << ran[1].toText() << "\n" << ran[0].toText();
    EXPECT_NEAR(volume("Box1"), 31000.0, 1e-6);
    const std::string extrusion = std::get<std::string>(*ran[1].find("name"));

    // An edit sends the extent it has, and a typed expression in the distance's place.
    call("set_parameter", {{"name", "d"}, {"expression", "5"}});
    window().editObject(window().document().findByName(extrusion)->id());
    ASSERT_TRUE(cardShown());
    EXPECT_FALSE(window().formCard()->picker().isActive()) << "an edit picks no profiles";
    type(field(panel(), "Distance"), "-d*2");
    ran.clear();
    press(okButton(panel()));
    ASSERT_EQ(ran.size(), 1u);
    EXPECT_EQ(keysOf(ran[0]),
              (std::vector<std::string>{"feature", "distance", "operation", "thickness", "extent"}))
        << ran[0].toText();
    EXPECT_EQ(ran[0].find("distance") != nullptr ? std::get<std::string>(*ran[0].find("distance")) : "",
              "-d*2");
    EXPECT_EQ(std::get<std::string>(*ran[0].find("extent")), "one_side");
    EXPECT_NEAR(volume("Box1"), 30000.0, 1e-6) << "cut 10 deep now";
    EXPECT_FALSE(cardShown());
}

TEST_F(MainWindowExtrudeCard, ClicksGatherAndDropProfiles)
{
    boxWithSketch({{-15, -5, -5, 5}, {5, -5, 15, 5}});
    window().windowActions().extrude->trigger();
    clickSketchPoint(-10, 0);
    const std::string a = window().extrudeProfile();
    clickSketchPoint(10, 0);
    const std::vector<std::string> both = splitReferences(window().extrudeProfile());
    ASSERT_EQ(both.size(), 2u) << window().extrudeProfile();
    EXPECT_EQ(both[0], a);
    const std::string b = both[1];
    EXPECT_EQ(text(panel(), "panelSubtitle"), QString::fromUtf8("2 profiles  \u00b7  on Box1"));
    EXPECT_EQ(text(panel(), "panelMessage"), "2 profiles");
    clickSketchPoint(-10, 0);
    EXPECT_EQ(window().extrudeProfile(), b);
    EXPECT_EQ(text(panel(), "panelSubtitle"),
              describeReference(window().document(), b) + QString::fromUtf8("  \u00b7  on Box1"));
    EXPECT_EQ(text(panel(), "panelMessage"), "1 profile");
    window().closeExtrudePanel();

    // Three faces of the box: three profiles on Box1, Join and Cut open to choose.
    window().windowActions().extrude->trigger();
    for (const char* face : {"Box1/Box1.front", "Box1/Box1.right", "Box1/Box1.back"})
        window().pickProfiles(face);
    settle();
    EXPECT_EQ(text(panel(), "panelSubtitle"), QString::fromUtf8("3 profiles  \u00b7  on Box1"));
    EXPECT_TRUE(choice(panel(), "Join")->isEnabled());
    EXPECT_TRUE(choice(panel(), "Cut")->isEnabled());
    EXPECT_EQ(text(panel(), "panelMessage"), "3 profiles");
    // A whole sketch after a face leaves only the sketch.
    window().pickProfiles("Sketch1");
    EXPECT_EQ(window().extrudeProfile(), "Sketch1");
    // A sketch on an origin plane has no body to join: only New body.
    call("create_sketch", {{"plane", "XY"}, {"name", "Free"}});
    window().pickProfiles("Free");
    EXPECT_FALSE(choice(panel(), "Join")->isEnabled());
    EXPECT_FALSE(choice(panel(), "Cut")->isEnabled());
    window().closeExtrudePanel();
}

TEST_F(MainWindowExtrudeCard, ProfilesThatStopResolvingAndDistancesThatDoNotRead)
{
    boxWithSketch({{-5, -10, 5, 10}});
    window().windowActions().extrude->trigger();
    clickSketchPoint(0, 0);
    type(field(panel(), "Distance"), "7");
    ASSERT_TRUE(previewShown());
    // Text that does not read builds with the last value that did.
    type(field(panel(), "Distance"), "abc");
    EXPECT_TRUE(okButton(panel())->isEnabled());
    EXPECT_TRUE(previewShown());
    EXPECT_DOUBLE_EQ(panel()->distance(), 7.0);

    // Ten changes in a burst: at most two builds, the last from the final value.
    const int before = window().extrudePreviewBuilds();
    for (int i = 1; i <= 10; ++i) panel()->setDistance(i);
    const int burst = window().extrudePreviewBuilds() - before;
    settle();
    EXPECT_LE(window().extrudePreviewBuilds() - before, 2) << burst << " at once";
    EXPECT_DOUBLE_EQ(window().dragHandle()->value(), 10.0);
    // The arrow dragged by less than 1e-9 changes nothing; beyond it, even negative, it does.
    emit window().dragHandle()->valueDragged(1e-10);
    EXPECT_DOUBLE_EQ(panel()->distance(), 10.0);
    emit window().dragHandle()->valueDragged(-3.0);
    EXPECT_DOUBLE_EQ(panel()->distance(), -3.0);

    // The sketch deleted under the card: the resolver's message, no OK, no preview.
    call("delete_object", {{"object", "Sketch1"}});
    settle();
    EXPECT_FALSE(okButton(panel())->isEnabled());
    EXPECT_FALSE(previewShown());
    EXPECT_TRUE(panel()->findChild<QLabel*>("panelMessage")->property("error").toBool());
    EXPECT_TRUE(text(panel(), "panelMessage").contains("Sketch1"))
        << text(panel(), "panelMessage").toStdString();
    screenshot("extrude_card_profile_gone");
    // The window closes with the card open (the fixture's teardown).
}

TEST_F(MainWindowExtrudeCard, HistoryStepsFillTheOpenFormsFieldWhenItTakesThem)
{
    boxWithSketch({{-5, -10, 5, 10}});
    call("extrude", {{"sketch", "Sketch1"}, {"distance", 5}, {"operation", "join"}});
    call("add_plane", {{"kind", "offset"}, {"references", "XY"}, {"distance", 3}});
    const ObjectId plane = window().document().findByName("Plane1")->id();
    const ObjectId extrusion = window().document().findByName("Extrude1")->id();
    EXPECT_FALSE(window().pickHistoryStep(extrusion)) << "no form is open";

    window().openFeatureForm("Revolve", "");
    ASSERT_TRUE(window().isFormOpen());
    ASSERT_EQ(window().formCard()->form().activePick(), "sketch");
    const std::vector<std::string> before = window().formCard()->form().allPicks();
    EXPECT_FALSE(window().pickHistoryStep(plane));
    EXPECT_EQ(window().formCard()->form().allPicks(), before);
    EXPECT_FALSE(window().pickHistoryStep(extrusion)) << "a sketch field takes no feature";
    window().closeForm();

    window().openFeatureForm("Mirror", "");
    ASSERT_TRUE(window().isFormOpen());
    ASSERT_EQ(window().formCard()->form().activePick(), "features");
    EXPECT_TRUE(window().pickHistoryStep(extrusion));
    EXPECT_EQ(window().formCard()->form().picks("features"), std::vector<std::string>{"Extrude1"});
    window().closeForm();
}

TEST_F(MainWindowExtrudeCard, ClickedBrowserAndHistoryRowsFillTheOpenFormsFieldWhenItTakesThem)
{
    boxWithSketch({{-5, -10, 5, 10}});
    call("extrude", {{"sketch", "Sketch1"}, {"distance", 5}, {"operation", "join"}});
    call("add_plane", {{"kind", "offset"}, {"references", "XY"}, {"distance", 3}});
    settle();
    ObjectBrowser& browser = *window().browser();
    // A click on the row's text, as a person clicks it, apart enough from the last to be no
    // double-click.
    const auto clickRow = [&](const char* name) {
        QTest::qWait(QApplication::doubleClickInterval() + 20);
        QTreeWidgetItem* row = browser.rowOf(window().document().objectNamed(name)->id());
        ASSERT_NE(row, nullptr) << name;
        browser.scrollToItem(row);
        const QRect rect = browser.visualItemRect(row);
        QTest::mouseClick(browser.viewport(), Qt::LeftButton, {},
                          QPoint(rect.left() + 30, rect.center().y()));
        settle();
    };
    const auto clickStep = [&](const char* name) {
        QTest::qWait(QApplication::doubleClickInterval() + 20);
        QListWidget* list = window().historyPanel()->list();
        const QList<QListWidgetItem*> rows = list->findItems(name, Qt::MatchExactly);
        ASSERT_EQ(rows.size(), 1) << name;
        list->scrollToItem(rows.front());
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(rows.front()).center());
        settle();
    };
    const auto picks = [&](const QString& field) { return window().formCard()->form().picks(field); };

    window().openFeatureForm("Revolve", "");
    ASSERT_TRUE(window().isFormOpen());
    ASSERT_EQ(window().formCard()->form().activePick(), "sketch");
    const std::vector<std::string> before = window().formCard()->form().allPicks();
    clickRow("Plane1");
    clickRow("Box1");
    EXPECT_EQ(window().formCard()->form().allPicks(), before) << "a sketch field takes no plane or body";
    clickRow("Sketch1");
    EXPECT_EQ(picks("sketch"), std::vector<std::string>{"Sketch1"});
    window().closeForm();

    window().openFeatureForm("SplitBody", "");
    ASSERT_TRUE(window().isFormOpen());
    ASSERT_EQ(window().formCard()->form().activePick(), "tool");
    clickRow("Box1");
    EXPECT_EQ(picks("tool"), std::vector<std::string>{}) << "the splitting tool is no body";
    clickRow("Plane1");
    EXPECT_EQ(picks("tool"), std::vector<std::string>{"Plane1"});
    screenshot("browser_row_picked");
    window().closeForm();

    // The history panel's steps fill the field the same way.
    window().historyPanel()->setExpanded(true);
    window().openFeatureForm("Mirror", "");
    ASSERT_EQ(window().formCard()->form().activePick(), "features");
    clickStep("Extrude1");
    EXPECT_EQ(picks("features"), std::vector<std::string>{"Extrude1"});
    window().closeForm();
}

}  // namespace
}  // namespace cad::ui::test
