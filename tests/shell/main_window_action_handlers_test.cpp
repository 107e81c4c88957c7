// Tests of what the main window's own actions do on a real display: Box beside the bodies or
// framed in an empty document, the origin setting applied on the event loop's first turn, the
// assembly actions' commands, and the sketch tool, constraint and chain-selection actions.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <QApplication>
#include <QSettings>

#include "app/rendering/document_presenter.h"
#include "core/document/document.h"
#include "core/document/geometry_object.h"
#include "tests/shell/main_window_fixture.h"

namespace cad::ui::test {
namespace {

class MainWindowActionHandlers : public MainWindowTest {
protected:
    void SetUp() override
    {
        QSettings().remove("view/origin");
        QSettings().remove("sketch/chainSelection");
        MainWindowTest::SetUp();
        listener_ = window().commandStack().addListener([this](const CommandEvent& event) {
            if (event.kind == CommandEvent::Kind::Executed || event.kind == CommandEvent::Kind::Failed) {
                ran_.push_back(event.record);
            }
        });
    }
    void TearDown() override
    {
        window().commandStack().removeListener(listener_);
        MainWindowTest::TearDown();
    }

    /// A copy of the view's camera as it is now.
    Handle(Graphic3d_Camera) camera() { return new Graphic3d_Camera(view().view()->Camera()); }

    std::vector<CommandRecord> ran_;
    CommandStack::ListenerId listener_ = 0;
};

/// The record as the window built it: without the name the command gives its new box.
CommandRecord unnamed(CommandRecord record)
{
    std::erase_if(record.arguments,
                  [](const CommandRecord::Argument& argument) { return argument.first == "name"; });
    return record;
}

bool sameCamera(const Handle(Graphic3d_Camera) & a, const Handle(Graphic3d_Camera) & b)
{
    return a->Eye().Distance(b->Eye()) < 1e-6 * std::max(1.0, b->Distance()) &&
           a->Center().Distance(b->Center()) < 1e-6 * std::max(1.0, b->Distance()) &&
           std::abs(a->Scale() - b->Scale()) < 1e-9 * std::max(1.0, b->Scale());
}

TEST_F(MainWindowActionHandlers, BoxIsFramedAloneAndPlacedBesideTheBodies)
{
    const CommandRecord alone =
        CommandRecord("create_box").set("width", 100.0).set("depth", 50.0).set("height", 25.0);

    Handle(Graphic3d_Camera) before = camera();
    action("Box")->trigger();
    ASSERT_EQ(ran_.size(), 1u);
    EXPECT_EQ(unnamed(ran_.back()), alone) << ran_.back().toText();
    EXPECT_FALSE(sameCamera(camera(), before)) << "the view is fitted to the first box";
    EXPECT_TRUE(sameCamera(camera(), view().fittedCamera(before)));
    screenshot("actions_box_alone");

    window().newDocument();
    run(CommandRecord("create_box")
            .set("width", 40.0)
            .set("depth", 10.0)
            .set("height", 10.0)
            .set("x", -10.0));
    fit();
    before = camera();
    action("Box")->trigger();
    EXPECT_EQ(unnamed(ran_.back()), CommandRecord(alone).set("x", 50.0).set("y", 0.0).set("z", 0.0))
        << ran_.back().toText();
    EXPECT_TRUE(sameCamera(camera(), before)) << "the camera is left alone";
    fit();
    screenshot("actions_box_beside");

    // Bodies without a shape count as none.
    window().newDocument();
    window().document().addObject(std::make_unique<GeometryObject>("Empty"));
    before = camera();
    action("Box")->trigger();
    EXPECT_EQ(unnamed(ran_.back()), alone) << ran_.back().toText();
    EXPECT_TRUE(sameCamera(camera(), view().fittedCamera(before)));
}

TEST_F(MainWindowActionHandlers, OriginIsStoredAndShownOnTheFirstTurnOfANewWindow)
{
    QAction* origin = action("Origin");
    origin->trigger();
    EXPECT_TRUE(QSettings().value("view/origin").toBool());
    EXPECT_EQ(window().originPresentations().size(), 7u);

    // The refresh after a command keeps its size in step with the bodies.
    run(CommandRecord("create_box").set("width", 300.0).set("depth", 10.0).set("height", 10.0));
    EXPECT_NEAR(window().originSize(), 240.0, 1e-3);

    {
        MainWindow second;
        QAction* secondOrigin = second.windowActions().origin;
        EXPECT_FALSE(secondOrigin->isChecked()) << "not in the constructor";
        EXPECT_TRUE(second.originPresentations().empty());
        QApplication::processEvents();
        EXPECT_TRUE(secondOrigin->isChecked());
        EXPECT_EQ(second.originPresentations().size(), 7u);
    }

    origin->trigger();
    EXPECT_FALSE(QSettings().value("view/origin").toBool());
    EXPECT_TRUE(window().originPresentations().empty());
    {
        MainWindow third;
        QApplication::processEvents();
        EXPECT_FALSE(third.windowActions().origin->isChecked());
        EXPECT_TRUE(third.originPresentations().empty());
    }
}

TEST_F(MainWindowActionHandlers, AssemblyActionsRunTheirCommandsOnTheStack)
{
    int bannerRefreshes = 0;
    window().hooks().refreshModeBanner = [&bannerRefreshes] { ++bannerRefreshes; };
    run(CommandRecord("create_box").set("width", 10.0).set("depth", 10.0).set("height", 10.0));
    run(CommandRecord("make_component").set("bodies", std::string("Box1")));
    run(CommandRecord("edit_component").set("component", std::string("Component1")));
    ASSERT_EQ(window().document().activeComponent(), "Component1");

    bannerRefreshes = 0;
    const std::size_t steps = window().commandStack().undoSteps().size();
    action("Finish Component")->trigger();
    EXPECT_EQ(ran_.back(), CommandRecord("edit_component").set("component", std::string()))
        << ran_.back().toText();
    EXPECT_EQ(window().document().activeComponent(), "");
    EXPECT_EQ(window().commandStack().undoSteps().size(), steps + 1) << "one undo step";
    EXPECT_GE(bannerRefreshes, 2) << "by the refresh and by the action itself";

    ran_.clear();
    action("Update Links")->trigger();
    ASSERT_EQ(ran_.size(), 1u);
    EXPECT_EQ(ran_.back(), CommandRecord("update_links")) << ran_.back().toText();
}

TEST_F(MainWindowActionHandlers, SketchToolsAndConstraintsSelectTheirValues)
{
    std::vector<int> tools;
    std::vector<int> kinds;
    int kind = 1;
    MainWindow::Hooks& hooks = window().hooks();
    hooks.setSketchTool = [&tools](int tool) { tools.push_back(tool); };
    hooks.setSketchConstraintKind = [&](int value) {
        kinds.push_back(value);
        kind = value;
    };
    hooks.sketchConstraintKind = [&kind] { return kind; };
    window().setSketchActionsEnabled(true);
    for (const auto& [toolAction, value] : window().windowActions().sketchTools) {
        EXPECT_TRUE(toolAction->isEnabled()) << toolAction->text().toStdString();
    }

    action("Center Rectangle")->trigger();
    action("Center Rectangle")->trigger();
    EXPECT_EQ(tools, (std::vector<int>{19, 0})) << "checked selects the tool, unchecked Select";
    tools.clear();
    action("Dimension")->trigger();
    EXPECT_EQ(tools, std::vector<int>{10});

    tools.clear();
    action("Tangent")->trigger();
    action("Collinear")->trigger();
    EXPECT_EQ(kinds, (std::vector<int>{10, 6}));
    EXPECT_EQ(tools, (std::vector<int>{11, 11}));
    // Unchecking still takes the action's kind over before going back to Select.
    kind = 3;
    action("Collinear")->trigger();
    EXPECT_EQ(kinds.back(), 6);
    EXPECT_EQ(tools.back(), 0);

    window().checkSketchTool(11);
    for (const auto& [constraint, value] : window().windowActions().constraints) {
        EXPECT_EQ(constraint->isChecked(), value == 6) << constraint->text().toStdString();
    }
    EXPECT_FALSE(action("Select")->isChecked());
    window().checkSketchTool(19);
    for (const auto& [toolAction, value] : window().windowActions().sketchTools) {
        EXPECT_EQ(toolAction->isChecked(), value == 19) << toolAction->text().toStdString();
    }
    EXPECT_FALSE(action("Collinear")->isChecked());
    window().checkSketchTool(10);
    EXPECT_TRUE(action("Dimension")->isChecked());
    window().checkSketchTool(0);
    EXPECT_TRUE(action("Select")->isChecked());
    EXPECT_FALSE(action("Dimension")->isChecked());

    window().setSketchActionsEnabled(false);
    for (const auto& [constraint, value] : window().windowActions().constraints) {
        EXPECT_FALSE(constraint->isEnabled()) << constraint->text().toStdString();
    }
}

TEST_F(MainWindowActionHandlers, ChainSelectionStartsFromItsSettingAndWritesIt)
{
    EXPECT_TRUE(action("Chain Selection")->isChecked()) << "on by default";
    QSettings().setValue("sketch/chainSelection", false);
    MainWindow other;
    QAction* chain = other.windowActions().chainSelection;
    EXPECT_FALSE(chain->isChecked());
    EXPECT_TRUE(chain->isEnabled());
    std::vector<bool> given;
    other.hooks().setSketchChainSelection = [&given](bool on) { given.push_back(on); };
    chain->trigger();
    EXPECT_TRUE(QSettings().value("sketch/chainSelection").toBool());
    chain->trigger();
    EXPECT_FALSE(QSettings().value("sketch/chainSelection").toBool());
    EXPECT_EQ(given, (std::vector<bool>{true, false}));
}

}  // namespace
}  // namespace cad::ui::test
