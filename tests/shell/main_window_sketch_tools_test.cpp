// The sketch editing tools in the real window on a virtual X display, driven with xdotool:
// Fillet and Chamfer on a corner with the value editor opened on the new dimension, Offset's
// chain picks with a typed distance, Control+click and Shift+click, Mirror about an axis, Trim,
// and Chain Selection reaching the session. Records are read from the command log.
#include <QRegularExpression>

#include "app/chrome/length_edit.h"
#include "app/shell/window_actions.h"
#include "core/sketch/connected_chain.h"
#include "tests/shell/sketch_window_fixture.h"

namespace cad::ui {
namespace {

class MainWindowSketchTools : public SketchWindowTest {
protected:
    void TearDown() override
    {
        if (window().dimensionEditor()->isVisible()) {
            window().hideDimensionEditor();
        }
        window().windowActions().chainSelection->setChecked(true);
    }

    const SketchObject& sketch() { return *window().document().findAs<SketchObject>("Sketch1"); }

    /// Sketch1 opened with a 40 × 25 mm rectangle from (10, 10), framed, back in Select.
    void rectangleSketch()
    {
        openSketchFromRow();
        keys({"r"});
        clickAt(10.0, 10.0);
        clickAt(50.0, 35.0);
        keys({"Escape"});
        ASSERT_EQ(session().tool(), SketchTool::Select);
        ASSERT_EQ(sketch().entities().size(), 4u);
        keys({"f"});
        settleCamera();
    }

    void chooseTool(SketchTool tool)
    {
        for (const auto& [action, value] : window().windowActions().sketchTools) {
            if (value == static_cast<int>(tool)) {
                ASSERT_TRUE(action->isEnabled()) << action->text().toStdString();
                action->trigger();
                ASSERT_EQ(session().tool(), tool);
                return;
            }
        }
        FAIL() << "no action for the tool";
    }

    /// A click at the sketch point with a key held.
    void clickWith(const char* key, double x, double y)
    {
        QTest::qWait(QApplication::doubleClickInterval() + 20);
        const QPoint at = screenAt(x, y);
        pointerTo(at + QPoint(3, 0));
        pointerTo(at);
        xdotool({"keydown", key});
        xdotool({"click", "1"});
        xdotool({"keyup", key});
    }

    /// The one logged call since `from` that starts with `name(`.
    QString onlyCall(const QString& name, qsizetype from = -1)
    {
        const QStringList calls = loggedCalls(from).filter(QRegularExpression("^" + name + "\\("));
        EXPECT_EQ(calls.size(), 1) << shown(loggedCalls(from));
        return calls.isEmpty() ? QString() : calls.front();
    }

    /// A number argument of a logged call.
    static double argument(const QString& call, const QString& key)
    {
        const QRegularExpressionMatch match =
            QRegularExpression("[(, ]" + key + "=(-?[0-9.e+-]+)").match(call);
        EXPECT_TRUE(match.hasMatch()) << call.toStdString() << " has no " << key.toStdString();
        return match.captured(1).toDouble();
    }
};

TEST_F(MainWindowSketchTools, FilletAndChamferRoundACornerAndOfferTheNewDimension)
{
    rectangleSketch();
    chooseTool(SketchTool::Fillet);
    clickAt(50.0, 10.0);
    const QStringList calls = loggedCalls();
    EXPECT_TRUE(calls.contains(R"(sketch_fillet(sketch="Sketch1", corner="Line2.start", radius=5))"))
        << shown(calls);
    // The value editor opens on the radius the fillet added.
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return window().dimensionEditor()->isVisible(); }, cad::test::kStateWaitMs));
    EXPECT_EQ(window().dimensionEditor()->text(), "5 mm");
    screenshot("tools_fillet_editor");
    window().hideDimensionEditor();
    view().setFocus();

    // A press off any corner sends nothing and says why.
    const qsizetype before = logLines().size();
    clickAt(30.0, 22.0);
    EXPECT_EQ(hud(),
              "That isn't a corner where two lines meet   \u00b7   Fillet \u00b7 click a corner where two "
              "lines meet");
    EXPECT_TRUE(loggedCalls(before).isEmpty()) << shown(loggedCalls(before));

    // Two 3 mm lines: a fifth of 3 rounded to the 1 mm grid is 1.
    call("add_line", {{"sketch", "Sketch1"}, {"x1", 60.0}, {"y1", 30.0}, {"x2", 63.0}, {"y2", 30.0}});
    call("add_line", {{"sketch", "Sketch1"}, {"x1", 63.0}, {"y1", 30.0}, {"x2", 63.0}, {"y2", 33.0}});
    chooseTool(SketchTool::Chamfer);
    const qsizetype chamferFrom = logLines().size();
    clickAt(63.0, 30.0);
    const QString chamfer = onlyCall("sketch_chamfer", chamferFrom);
    EXPECT_TRUE(chamfer.endsWith(", distance=1)")) << chamfer.toStdString();
    EXPECT_TRUE(chamfer.startsWith(R"(sketch_chamfer(sketch="Sketch1", corner="Line)"))
        << chamfer.toStdString();
}

TEST_F(MainWindowSketchTools, OffsetPicksAChainAndATypedNegativeDistanceGoesToTheOtherSide)
{
    rectangleSketch();
    chooseTool(SketchTool::Offset);
    clickAt(30.0, 10.0);
    const std::vector<std::string> chain = sketch::connectedChain(sketch().entities(), "Line1");
    ASSERT_EQ(chain.size(), 4u);
    EXPECT_EQ(session().offsetPicks(), chain);
    EXPECT_TRUE(hud().startsWith("Offset \u00b7 click where the copy goes")) << hud().toStdString();
    // The pointer inside the rectangle; -5 puts the copy outside, away from it.
    moveTo(30.0, 15.0);
    screenshot("tools_offset_preview");
    keys({"minus", "5", "Return"});
    const QString offset = onlyCall("offset");
    const QString names =
        QString::fromStdString(chain[0] + "; " + chain[1] + "; " + chain[2] + "; " + chain[3]);
    EXPECT_TRUE(offset.startsWith(R"(offset(sketch="Sketch1", entities=")" + names + R"(", distance=5, x=)"))
        << offset.toStdString();
    EXPECT_NEAR(argument(offset, "x"), 30.0, 1.0);
    EXPECT_LT(argument(offset, "y"), 10.0);
    EXPECT_EQ(sketch().entities().size(), 8u);
    // A typed distance asks for no editor (it would open as the key is handled).
    QApplication::processEvents();
    EXPECT_FALSE(window().dimensionEditor()->isVisible());
    EXPECT_TRUE(session().offsetPicks().empty());

    // Control+click on a picked side drops its whole chain; Shift+click picks one side alone.
    clickAt(30.0, 10.0);
    ASSERT_EQ(session().offsetPicks().size(), 4u);
    clickWith("ctrl", 50.0, 20.0);
    EXPECT_TRUE(session().offsetPicks().empty());
    session().cancelStep();
    clickWith("shift", 30.0, 10.0);
    EXPECT_EQ(session().offsetPicks(), std::vector<std::string>{"Line1"});
    keys({"Escape"});
    EXPECT_TRUE(session().offsetPicks().empty());

    // Chain Selection off: a plain click picks the one side.
    window().windowActions().chainSelection->setChecked(false);
    EXPECT_FALSE(session().chainSelection);
    clickAt(50.0, 20.0);
    EXPECT_EQ(session().offsetPicks(), std::vector<std::string>{"Line2"});
}

TEST_F(MainWindowSketchTools, MirrorAboutAnAxisAndTrimAPiece)
{
    openSketchFromRow();
    call("add_circle", {{"sketch", "Sketch1"}, {"cx", 20.0}, {"cy", 20.0}, {"radius", 5.0}});
    call("add_line", {{"sketch", "Sketch1"}, {"x1", 0.0}, {"y1", 30.0}, {"x2", 40.0}, {"y2", 30.0}});
    call("add_line", {{"sketch", "Sketch1"}, {"x1", 30.0}, {"y1", 25.0}, {"x2", 30.0}, {"y2", 40.0}});
    keys({"f"});
    settleCamera();
    chooseTool(SketchTool::Mirror);
    clickAt(25.0, 20.0);
    EXPECT_EQ(session().mirrorPicks(), std::vector<std::string>{"Circle1"});
    EXPECT_EQ(hud(), "Mirror \u00b7 1 picked; click more, or Enter for the mirror line");
    keys({"Return"});
    EXPECT_TRUE(session().mirrorLinePhase());
    EXPECT_EQ(hud(), "Mirror \u00b7 click the mirror line or an axis");
    clickAt(12.0, 0.1);
    EXPECT_EQ(onlyCall("mirror"), R"(mirror(sketch="Sketch1", entities="Circle1", line="XAxis"))");
    EXPECT_FALSE(session().mirrorLinePhase());
    EXPECT_TRUE(session().mirrorPicks().empty());
    // Return with nothing picked is left to the window.
    keys({"Return"});
    EXPECT_FALSE(session().mirrorLinePhase());

    chooseTool(SketchTool::Trim);
    const qsizetype from = logLines().size();
    clickAt(35.0, 30.0);
    const QString trim = onlyCall("trim", from);
    EXPECT_TRUE(trim.startsWith(R"(trim(sketch="Sketch1", entity="Line1", x=)")) << trim.toStdString();
    EXPECT_NEAR(argument(trim, "x"), 35.0, 1.0);
    EXPECT_NEAR(argument(trim, "y"), 30.0, 1.0);
    screenshot("tools_mirror_trim");
}

}  // namespace
}  // namespace cad::ui
