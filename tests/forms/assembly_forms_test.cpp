// Tests of the assembly forms and actions in the real window: the Move Instance and Connect forms
// driven by clicks and typing, their records compared with a client's and their previews with
// where the commands put the part; Make Component, Add Instance, linking to a file and the banner
// while a component is edited.
#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QTextDocument>
#include <QToolButton>

#include <BRepBndLib.hxx>
#include <Bnd_Box.hxx>
#include <TopoDS_Iterator.hxx>

#include "app/chrome/object_browser.h"
#include "app/chrome/segmented.h"
#include "app/forms/assembly_forms.h"
#include "app/rendering/document_presenter.h"
#include "core/document/assembly_objects.h"
#include "tests/forms/drawing_forms_fixture.h"
#include "tests/support/document_snapshot.h"

namespace cad::ui::test {
namespace {

/// A box's extent, its tolerance gap taken off.
struct Extent {
    gp_Pnt low;
    gp_Pnt high;
};

Extent extentOf(const TopoDS_Shape& shape)
{
    Bnd_Box box;
    BRepBndLib::Add(shape, box, Standard_False);
    if (box.IsVoid()) return {};
    double x0, y0, z0, x1, y1, z1;
    box.Get(x0, y0, z0, x1, y1, z1);
    const double gap = box.GetGap();
    return {gp_Pnt(x0 + gap, y0 + gap, z0 + gap), gp_Pnt(x1 - gap, y1 - gap, z1 - gap)};
}

void expectExtent(const Extent& extent, const gp_Pnt& low, const gp_Pnt& high, const char* what)
{
    EXPECT_LT(extent.low.Distance(low), 1e-6)
        << what << ": low corner " << extent.low.X() << " " << extent.low.Y() << " " << extent.low.Z();
    EXPECT_LT(extent.high.Distance(high), 1e-6)
        << what << ": high corner " << extent.high.X() << " " << extent.high.Y() << " " << extent.high.Z();
}

class AssemblyFormsTest : public DrawingFormsTest {
protected:
    /// Component1 of a 10 mm box Body1, placed as Component1:1 at x 0 and Component1:2 at x 50.
    void twoInstances()
    {
        call("create_box", {{"width", 10}, {"depth", 10}, {"height", 10}, {"name", "Body1"}});
        call("make_component", {{"bodies", "Body1"}});
        call("add_instance", {{"component", "Component1"}, {"x", 50}});
        ASSERT_NE(document().findAs<InstanceObject>("Component1:2"), nullptr);
    }
    const InstanceObject& instance(const char* name) { return *document().findAs<InstanceObject>(name); }
    /// Where the instance is drawn now: its component at the placement in use.
    Extent drawn(const char* name)
    {
        const InstanceObject& placed = instance(name);
        const auto* component = document().findAs<ComponentObject>(placed.componentId);
        return extentOf(componentShape(document(), *component, placed.effectivePlacement));
    }
    bool previewShown()
    {
        const opencascade::handle<AIS_Shape>& preview = card().previewPresentation();
        return !preview.IsNull() && view().context()->IsDisplayed(preview);
    }
    Extent previewExtent() { return extentOf(card().previewPresentation()->Shape()); }
    QAction* action(const char* name) { return window().findChild<QAction*>(name); }
    ObjectId idOf(const char* name) { return document().objectNamed(name)->id(); }
    /// Clicks the segmented choice's button with this text.
    void clickChoice(const QString& text)
    {
        for (auto* button : form().findChildren<QToolButton*>()) {
            if (button->text() == text && button->isVisibleTo(&form())) {
                QTest::mouseClick(button, Qt::LeftButton);
                QApplication::processEvents();
                return;
            }
        }
        ADD_FAILURE() << "no choice " << text.toStdString();
    }
    /// Looks at the model from the iso corner, fitted.
    void isoView()
    {
        call("set_view", {{"name", "iso"}});
        view().fitAll();
        render();
    }
    /// Looks straight down at the model, fitted.
    void topView()
    {
        view().setStandardView(V3d_Zpos);
        view().fitAll();
        render();
    }
};

class MoveForm : public AssemblyFormsTest {};
class ConnectionForm : public AssemblyFormsTest {};
class AssemblyActions : public AssemblyFormsTest {};

TEST_F(MoveForm, TheSelectedInstanceMovesAndTurnsWhereThePreviewShowed)
{
    twoInstances();
    window().browser()->selectObjects({idOf("Component1:1")});
    action("moveInstance")->trigger();
    ASSERT_TRUE(window().isFormOpen());
    EXPECT_EQ(cardTitle(), "MOVE INSTANCE");
    EXPECT_EQ(okButton()->text(), "Move");
    EXPECT_EQ(form().picks("instance"), std::vector<std::string>{"Component1:1"});
    EXPECT_EQ(form().activePick(), QString()) << "no field active";
    EXPECT_EQ(form().choice("axis"), "Z");
    ASSERT_TRUE(previewShown()) << "the preview stands at its place";
    expectExtent(previewExtent(), gp_Pnt(0, 0, 0), gp_Pnt(10, 10, 10), "untouched preview");

    type("Move X", "10");
    expectExtent(previewExtent(), gp_Pnt(10, 0, 0), gp_Pnt(20, 10, 10), "preview moved 10");
    QTest::mouseClick(okButton(), Qt::LeftButton);
    ASSERT_EQ(executed.size(), 1u);
    EXPECT_EQ(executed[0], mcpRecord("move_instance", {{"instance", "Component1:1"}, {"x", 10.0}}));
    // Its top and bottom faces measured by a client: the box's centre is midway, at (15, 5, 5).
    const Json top = callJson("measure", {{"first", "Component1:1/Body1/Body1.top"}})["first"];
    const Json bottom = callJson("measure", {{"first", "Component1:1/Body1/Body1.bottom"}})["first"];
    ASSERT_TRUE(top.contains("plane") && bottom.contains("plane")) << top.dump() << bottom.dump();
    const std::vector<double> expected{15.0, 5.0, 5.0};
    for (int i = 0; i < 3; ++i) {
        const double centre =
            0.5 * (top["plane"]["origin"][i].get<double>() + bottom["plane"]["origin"][i].get<double>());
        EXPECT_NEAR(centre, expected[i], 1e-6) << top.dump() << bottom.dump();
    }

    // 90° about X: the box turns about the line through its own origin (10, 0, 0) along X, so
    // its y and z extents go from 0..10 to -10..0 and 0..10.
    window().openMoveForm("Component1:1");
    clickChoice("X");
    type("Angle", "90");
    ASSERT_TRUE(previewShown());
    const Extent shown = previewExtent();
    expectExtent(shown, gp_Pnt(10, -10, 0), gp_Pnt(20, 0, 10), "turned preview");
    isoView();
    screenshot("move_form_turned_preview");
    QTest::mouseClick(okButton(), Qt::LeftButton);
    ASSERT_EQ(executed.size(), 2u);
    EXPECT_EQ(executed[1],
              mcpRecord("move_instance", {{"instance", "Component1:1"}, {"axis", "X"}, {"angle", 90.0}}));
    expectExtent(drawn("Component1:1"), shown.low, shown.high, "turned instance where the preview was");
    screenshot("move_form_turned_result");

    // An angle of 0 sends no axis.
    window().openMoveForm("Component1:2");
    clickChoice("Y");
    type("Move Z", "-5");
    window().acceptForm();
    ASSERT_EQ(executed.size(), 3u);
    EXPECT_EQ(executed[2], mcpRecord("move_instance", {{"instance", "Component1:2"}, {"z", -5.0}}));
}

TEST_F(MoveForm, AnEmptyFormPicksAnInstanceByClickAndIgnoresPlainBodies)
{
    twoInstances();
    call("create_box", {{"width", 10}, {"depth", 10}, {"height", 10}, {"x", 100}, {"name", "Plain"}});
    topView();
    window().openMoveForm("");
    EXPECT_EQ(form().activePick(), "instance");
    EXPECT_EQ(form().choice("axis"), "Z");
    for (const char* key : {"x", "y", "z", "angle"}) EXPECT_EQ(form().length(key), 0.0) << key;
    EXPECT_FALSE(okButton()->isEnabled());
    EXPECT_FALSE(previewShown());
    window().acceptForm();
    EXPECT_TRUE(executed.empty());
    EXPECT_EQ(form().message(), "Click the instance to move.");

    clickAt(gp_Pnt(105, 5, 10));
    EXPECT_TRUE(form().picks("instance").empty()) << "a plain body is no instance";
    clickAt(gp_Pnt(55, 5, 10));
    EXPECT_EQ(form().picks("instance"), std::vector<std::string>{"Component1:2"});
    EXPECT_TRUE(okButton()->isEnabled());
    EXPECT_TRUE(previewShown());

    // A name that places nothing: no preview, and the command says why on OK.
    window().openMoveForm("Nope:1");
    EXPECT_FALSE(previewShown());
}

TEST_F(MoveForm, BodiesPlacedByLocationDrawWhatACopyDraws)
{
    twoInstances();
    call("create_box", {{"width", 4}, {"depth", 6}, {"height", 8}, {"x", 20}});
    call("edit_component", {{"component", "Component1"}});
    call("create_box", {{"width", 3}, {"depth", 3}, {"height", 3}, {"x", -5}, {"name", "Body2"}});
    call("edit_component", {{"component", ""}});
    const auto* component = document().findAs<ComponentObject>("Component1");
    gp_Trsf turn;
    turn.SetRotation(gp_Ax1(gp_Pnt(1, 2, 3), gp_Dir(1, 1, 0)), 0.7);
    gp_Trsf shift;
    shift.SetTranslation(gp_Vec(12, -4, 9));
    const gp_Trsf placement = shift * turn;
    const TopoDS_Shape located =
        componentShape(document(), *component, placement, ComponentPlacing::ByLocation);
    const TopoDS_Shape copied =
        componentShape(document(), *component, placement, ComponentPlacing::CopyGeometry);
    const auto volume = [](const TopoDS_Shape& shape) {
        GProp_GProps props;
        BRepGProp::VolumeProperties(shape, props);
        return props.Mass();
    };
    EXPECT_NEAR(volume(located), 1000.0 + 27.0, 1e-6) << "Component1's two bodies, not the free box";
    EXPECT_NEAR(volume(copied), volume(located), 1e-6);
    const Extent a = extentOf(located);
    const Extent b = extentOf(copied);
    expectExtent(a, b.low, b.high, "placed by location against copied");
    // The located bodies share the document's geometry; the copies do not.
    TopoDS_Iterator first(located);
    TopoDS_Iterator firstCopy(copied);
    const TopoDS_Shape& body = document().findAs<GeometryObject>("Body1")->shape().shape;
    EXPECT_TRUE(first.Value().IsPartner(body));
    EXPECT_FALSE(firstCopy.Value().IsPartner(body));
    // A component without bodies draws nothing.
    const ComponentObject empty("Empty");
    const TopoDS_Shape none = componentShape(document(), empty, placement);
    EXPECT_FALSE(none.IsNull());
    EXPECT_FALSE(TopoDS_Iterator(none).More());
}

TEST_F(ConnectionForm, ASliderBetweenTwoInstancesIsTheClientsRecordAndUndoes)
{
    twoInstances();
    topView();
    action("addConnection")->trigger();
    ASSERT_TRUE(window().isFormOpen());
    EXPECT_EQ(cardTitle(), "CONNECT");
    EXPECT_EQ(form().choice("type"), "fixed");
    EXPECT_EQ(form().activePick(), "first");
    EXPECT_TRUE(form().isShown("angle"));
    EXPECT_FALSE(form().isShown("slide"));

    auto* types = form().findChild<QComboBox*>();
    ASSERT_NE(types, nullptr) << "six types are a drop-down list";
    types->setCurrentIndex(types->findText("Slider"));
    QApplication::processEvents();
    EXPECT_EQ(form().choice("type"), "slider");
    EXPECT_FALSE(form().isShown("angle")) << "the Angle row hides";
    EXPECT_TRUE(numberField("Slide") != nullptr) << "Slide shows";

    clickAt(gp_Pnt(5, 5, 10));
    clickAt(gp_Pnt(55, 5, 10));
    ASSERT_EQ(form().picks("first").size(), 1u);
    ASSERT_EQ(form().picks("second").size(), 1u);
    const std::string first = form().picks("first").front();
    const std::string second = form().picks("second").front();
    EXPECT_EQ(first.rfind("Component1:1/Body1/", 0), 0u) << first;
    EXPECT_EQ(second.rfind("Component1:2/Body1/", 0), 0u) << second;
    ASSERT_TRUE(okButton()->isEnabled()) << form().message().toStdString();
    ASSERT_TRUE(previewShown());
    const Extent shown = previewExtent();
    isoView();
    // Long references do not widen the form past its card: the clear buttons stay inside it.
    for (QToolButton* clear : form().findChildren<QToolButton*>("pickClear")) {
        if (!clear->isVisibleTo(&form())) continue;
        EXPECT_LE(clear->mapTo(card().card(), QPoint(clear->width(), 0)).x(), card().card()->width());
    }
    screenshot("connection_form_slider");
    const Extent before = drawn("Component1:2");
    QTest::mouseClick(okButton(), Qt::LeftButton);
    ASSERT_EQ(executed.size(), 1u);
    EXPECT_EQ(executed[0], mcpRecord("add_connection", {{"type", "slider"},
                                                        {"first", first},
                                                        {"second", second},
                                                        {"offset", 0.0},
                                                        {"slide", 0.0},
                                                        {"flip", false}}));
    // The two top faces meet: the moved face lies in the plane z = 10 facing down.
    const Json face = callJson("measure", {{"first", second}})["first"];
    ASSERT_TRUE(face.contains("plane")) << face.dump();
    EXPECT_NEAR(face["plane"]["origin"][2].get<double>(), 10.0, 1e-6) << face.dump();
    EXPECT_NEAR(face["plane"]["normal"][2].get<double>(), -1.0, 1e-6) << face.dump();
    expectExtent(drawn("Component1:2"), shown.low, shown.high, "placed where the preview was");
    call("undo");
    expectExtent(drawn("Component1:2"), before.low, before.high, "undone");
}

TEST_F(ConnectionForm, BothPicksOnOneInstanceOrOnAPlainBodyAreRefused)
{
    twoInstances();
    call("create_box", {{"width", 10}, {"depth", 10}, {"height", 10}, {"x", 100}, {"name", "Plain"}});
    topView();
    window().openConnectionForm("");
    clickAt(gp_Pnt(105, 5, 10));
    EXPECT_TRUE(form().picks("first").empty()) << "a plain body is on no instance";
    clickAt(gp_Pnt(3, 3, 10));
    form().setActivePick("second");
    clickAt(gp_Pnt(7, 7, 10));
    ASSERT_EQ(form().picks("second").size(), 1u);
    EXPECT_EQ(form().message(), "A connection joins two different instances.");
    EXPECT_FALSE(okButton()->isEnabled());
    EXPECT_FALSE(previewShown());

    // A pick naming no instance fails with the trial's text and changes nothing.
    const cad::test::DocumentSnapshot snapshot = cad::test::takeSnapshot(document());
    const std::size_t steps = window().commandStack().undoSteps().size();
    form().addPick("Nope:1/Body1/Face1");
    EXPECT_EQ(form().picks("second"), std::vector<std::string>{"Nope:1/Body1/Face1"});
    EXPECT_EQ(form().message(), "Both sides must be on instances.");
    EXPECT_FALSE(okButton()->isEnabled());
    window().acceptForm();
    EXPECT_TRUE(executed.empty());
    EXPECT_EQ(window().commandStack().undoSteps().size(), steps);
    EXPECT_TRUE(cad::test::takeSnapshot(document()) == snapshot);
}

TEST_F(ConnectionForm, EditsLoadTheStoredConnectionAndSendItInTheDefinitionsOrder)
{
    twoInstances();
    const std::string first = "Component1:1/Body1/Body1.top";
    const std::string second = "Component1:2/Body1/Body1.bottom";
    call("add_connection", {{"type", "ball"},
                            {"first", first},
                            {"second", second},
                            {"offset", 2},
                            {"angle", 15},
                            {"tilt", 30},
                            {"flip", true}});
    ASSERT_NE(document().findAs<ConnectionObject>("Connection1"), nullptr);
    window().editObject(idOf("Connection1"));
    ASSERT_TRUE(window().isFormOpen());
    EXPECT_EQ(cardTitle(), "EDIT CONNECTION1");
    EXPECT_EQ(form().choice("type"), "ball");
    EXPECT_EQ(form().picks("first"), std::vector<std::string>{first});
    EXPECT_EQ(form().picks("second"), std::vector<std::string>{second});
    EXPECT_EQ(form().length("offset"), 2.0);
    EXPECT_EQ(form().length("angle"), 15.0);
    EXPECT_EQ(form().length("tilt"), 30.0);
    EXPECT_TRUE(form().flag("flip"));
    EXPECT_EQ(form().activePick(), QString());
    type("Tilt", "45");
    QTest::mouseClick(okButton(), Qt::LeftButton);
    ASSERT_EQ(executed.size(), 1u);
    EXPECT_EQ(executed[0], mcpRecord("edit_connection", {{"connection", "Connection1"},
                                                         {"type", "ball"},
                                                         {"first", first},
                                                         {"second", second},
                                                         {"offset", 2.0},
                                                         {"angle", 15.0},
                                                         {"tilt", 45.0},
                                                         {"flip", true}}));

    // A definition stored without "type" and "flip" opens as Fixed with Flip off.
    document().addObject(
        std::make_unique<ConnectionObject>("Stored", Json{{"first", first}, {"second", second}}), -1);
    window().openConnectionForm("Stored");
    ASSERT_TRUE(window().isFormOpen());
    EXPECT_EQ(form().choice("type"), "fixed");
    EXPECT_FALSE(form().flag("flip"));
    // A name that designates no connection opens nothing.
    window().closeForm();
    window().openConnectionForm("Nothing");
    EXPECT_FALSE(window().isFormOpen());
}

TEST_F(AssemblyActions, AddInstanceStepsByTheBodiesWidthOrFifty)
{
    call("create_box", {{"width", 30}, {"depth", 10}, {"height", 10}, {"name", "Body1"}});
    call("make_component", {{"bodies", "Body1"}});
    document().addObject(std::make_unique<ComponentObject>("Empty"), -1);

    const auto added = [this](const char* component) {
        const std::size_t before = logged.size();
        window().addInstance(component);
        EXPECT_EQ(logged.size(), before + 1);
        return logged.empty() ? CommandRecord() : logged.back();
    };
    EXPECT_EQ(added("Component1"), mcpRecord("add_instance", {{"component", "Component1"}, {"x", 50.0}}));
    EXPECT_EQ(added("Component1"), mcpRecord("add_instance", {{"component", "Component1"}, {"x", 100.0}}));
    EXPECT_EQ(added("Empty"), mcpRecord("add_instance", {{"component", "Empty"}, {"x", 0.0}}))
        << "no instance yet";
    EXPECT_EQ(added("Empty"), mcpRecord("add_instance", {{"component", "Empty"}, {"x", 50.0}}))
        << "no bodies";
    const std::size_t before = logged.size();
    window().addInstance("Nothing");
    EXPECT_EQ(logged.size(), before);
}

TEST_F(AssemblyActions, TheBannerShowsTheEditedComponentLiterallyWithItsFinishControls)
{
    twoInstances();
    call("rename_object", {{"object", "Component1"}, {"name", "A<b>&c"}});
    QLabel* banner = window().componentBanner();
    ASSERT_NE(banner, nullptr);
    EXPECT_EQ(banner->objectName(), "modeBanner");
    EXPECT_TRUE(banner->testAttribute(Qt::WA_TransparentForMouseEvents));
    QToolButton* finish = window().topBar()->findChild<QToolButton*>("finishComponentButton");
    ASSERT_NE(finish, nullptr);
    EXPECT_FALSE(banner->isVisible());
    EXPECT_FALSE(action("finishComponent")->isVisible());
    EXPECT_FALSE(finish->isVisible());

    window().toggleComponentEditing(idOf("Component1"));
    EXPECT_EQ(logged.back(), mcpRecord("edit_component", {{"component", "Component1"}}));
    ASSERT_TRUE(banner->isVisible());
    QTextDocument shown;
    shown.setHtml(banner->text());
    const QString text = shown.toPlainText().replace(QChar(0xa0), ' ').simplified();
    EXPECT_EQ(text, QString::fromUtf8(
                        "COMPONENT A<b>&c \u00b7 new work goes into it \u00b7 Finish Component to return"));
    EXPECT_TRUE(action("finishComponent")->isVisible());
    EXPECT_TRUE(finish->isVisible());
    const QRect place = banner->geometry();
    EXPECT_NEAR(place.center().x(), view().width() / 2, 1) << "centred over the view";
    screenshot("component_banner");

    window().toggleComponentEditing(idOf("Component1"));
    EXPECT_EQ(logged.back(), mcpRecord("edit_component", {{"component", ""}}));
    EXPECT_FALSE(banner->isVisible());
    EXPECT_FALSE(action("finishComponent")->isVisible());
    EXPECT_FALSE(finish->isVisible());

    // Entered over MCP the banner follows too, and Finish Component leaves.
    call("edit_component", {{"component", "Component1"}});
    EXPECT_TRUE(banner->isVisible());
    action("finishComponent")->trigger();
    EXPECT_FALSE(banner->isVisible());
    EXPECT_EQ(document().activeComponent(), "");
}

TEST_F(AssemblyActions, MakeComponentTakesTheSelectedFreeBodies)
{
    twoInstances();
    window().browser()->selectObjects({idOf("Body1")});
    std::size_t before = logged.size();
    action("makeComponent")->trigger();
    EXPECT_EQ(logged.size(), before) << "Body1 belongs to Component1";
    EXPECT_EQ(toastText(), "Select the bodies that make the component first");

    call("create_box", {{"width", 5}, {"depth", 5}, {"height", 5}, {"x", 100}, {"name", "Body2"}});
    call("create_box", {{"width", 5}, {"depth", 5}, {"height", 5}, {"x", 120}, {"name", "Body3"}});
    window().browser()->selectObjects({idOf("Body2"), idOf("Body3"), idOf("Body1")});
    before = logged.size();
    action("makeComponent")->trigger();
    ASSERT_EQ(logged.size(), before + 1);
    EXPECT_EQ(logged.back().name, "make_component");
    EXPECT_EQ(logged.back().string("bodies"), std::optional<std::string>("Body2; Body3"));
}

TEST_F(AssemblyActions, TheBrowsersRequestsRunOneCommandEach)
{
    twoInstances();
    ObjectBrowser& browser = *window().browser();
    std::size_t before = logged.size();
    emit browser.groundRequested(idOf("Component1:1"), true);
    ASSERT_EQ(logged.size(), before + 1);
    EXPECT_EQ(logged.back(),
              mcpRecord("ground_instance", {{"instance", "Component1:1"}, {"grounded", true}}));
    EXPECT_TRUE(instance("Component1:1").grounded);
    emit browser.addInstanceRequested(idOf("Component1:1"));
    EXPECT_EQ(logged.size(), before + 1) << "an instance is no component";
    emit browser.addInstanceRequested(idOf("Component1"));
    ASSERT_EQ(logged.size(), before + 2);
    EXPECT_EQ(logged.back(), mcpRecord("add_instance", {{"component", "Component1"}, {"x", 80.0}}));
    emit browser.editComponentRequested(idOf("Component1"));
    EXPECT_EQ(document().activeComponent(), "Component1");
    EXPECT_TRUE(window().componentBanner()->isVisible());
    emit browser.editComponentRequested(idOf("Component1"));
    EXPECT_EQ(document().activeComponent(), "");
    EXPECT_EQ(logged.size(), before + 4) << "entered and left, one command each";
    before = logged.size();
    for (ObjectId gone : {ObjectId{0}, ObjectId{987654}}) {
        emit browser.groundRequested(gone, true);
        emit browser.linkRequested(gone);
        emit browser.embedRequested(gone);
        emit browser.editComponentRequested(gone);
        emit browser.addInstanceRequested(gone);
        emit browser.flatPatternRequested(gone);
    }
    EXPECT_EQ(logged.size(), before) << "requests for objects that have gone do nothing";

    // A sheet-metal body's flat pattern opens once per request: it stays open.
    call("create_sketch", {{"plane", "XY"}});
    call("add_line", {{"sketch", "Sketch1"}, {"x1", 0}, {"y1", 50}, {"x2", 0}, {"y2", 0}});
    call("add_line", {{"sketch", "Sketch1"}, {"x1", 0}, {"y1", 0}, {"x2", 30}, {"y2", 0}});
    call("sheet_flange", {{"sketch", "Sketch1"}, {"thickness", 2}, {"bend_radius", 2}, {"width", 40}});
    const DocumentObject* sheet = nullptr;
    for (const auto& object : document().objects()) {
        if (dynamic_cast<const GeometryObject*>(object.get()) != nullptr && object->component().empty()) {
            sheet = object.get();
        }
    }
    ASSERT_NE(sheet, nullptr);
    emit browser.flatPatternRequested(sheet->id());
    EXPECT_EQ(window().editedFlatPattern(), sheet->name());
    emit browser.flatPatternRequested(sheet->id());
    EXPECT_EQ(window().editedFlatPattern(), "");
}

TEST_F(AssemblyActions, LinkProposesTheDisplayNameInsideTheFolderAndCancelRunsNothing)
{
    twoInstances();
    const std::size_t before = logged.size();
    Dialog dialog = answerFileDialog({}, [this] { window().linkComponentToFile("Component1"); });
    ASSERT_TRUE(dialog.shown);
    EXPECT_EQ(dialog.title, "Link Component1 to a File");
    EXPECT_EQ(dialog.proposed, QDir(QDir::homePath()).filePath("Component1.ksd"));
    EXPECT_EQ(logged.size(), before) << "Cancel runs nothing";

    document().objectNamed("Component1")->setLabel("a/../../b");
    dialog = answerFileDialog({}, [this] { window().linkComponentToFile("Component1"); });
    EXPECT_EQ(dialog.proposed, QDir(QDir::homePath()).filePath("a_.._.._b.ksd"));
    document().objectNamed("Component1")->setLabel("a\\b");
    dialog = answerFileDialog({}, [this] { window().linkComponentToFile("Component1"); });
    EXPECT_EQ(dialog.proposed, QDir(QDir::homePath()).filePath("a_b.ksd"));
    EXPECT_EQ(logged.size(), before);
}

}  // namespace
}  // namespace cad::ui::test
