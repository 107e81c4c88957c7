// Sketching in the real window on a virtual X display, driven with real X input (xdotool) and an
// MCP client on the window's socket: a sketch opened from its browser row, rectangles and line
// chains drawn with the grid, point snaps, typed values and the automatic constraints, read back
// from the command log; the status line's coordinates in both units; Escape's three steps; and
// the log's calls replayed through the MCP test host to the same sketch.
#include "tests/shell/sketch_window_fixture.h"

namespace cad::ui {
namespace {

class MainWindowSketch : public SketchWindowTest {};

TEST_F(MainWindowSketch, ARowsDoubleClickOpensTheSketchLookingDownZ)
{
    EXPECT_FALSE(stripShown());
    openSketchFromRow();
    EXPECT_TRUE(stripShown()) << "the sketch tool strip shows";
    EXPECT_TRUE(finishShown());
    EXPECT_TRUE(bannerShown());
    EXPECT_EQ(bannerText(), "SKETCH  Sketch1  \u00b7  Esc to finish");
    EXPECT_EQ(hud(), session().prompt());
    EXPECT_EQ(
        hud(),
        "Click a curve to see its dimensions \u00b7 drag points \u00b7 double-click a dimension to edit "
        "\u00b7 Esc to finish");
    const gp_Dir direction = view().view()->Camera()->Direction();
    EXPECT_NEAR(direction.Z(), -1.0, 1e-9) << "the camera looks along -Z";
    EXPECT_TRUE(window().presenter()->focusObject() == window().document().objectNamed("Sketch1")->id());
    EXPECT_EQ(view().tool(), &session());
    screenshot("sketch_opened");
}

TEST_F(MainWindowSketch, RectangleSendsFourLinesAndTheirConstraintsAsOneUndoStep)
{
    openSketchFromRow();
    const qsizetype start = logLines().size();
    keys({"r"});
    EXPECT_EQ(session().tool(), SketchTool::Rectangle);
    clickAt(5.0, 5.0);
    EXPECT_TRUE(window().dimensionBar()->isVisible()) << "the bar shows once the first corner is placed";
    moveTo(20.0, 12.0);
    screenshot("rectangle_in_progress");
    clickAt(25.0, 15.0);
    EXPECT_FALSE(window().dimensionBar()->isVisible());
    const QStringList expected{
        R"(add_line(sketch="Sketch1", x1=5, y1=5, x2=25, y2=5))",
        R"(add_line(sketch="Sketch1", x1=25, y1=5, x2=25, y2=15))",
        R"(add_line(sketch="Sketch1", x1=25, y1=15, x2=5, y2=15))",
        R"(add_line(sketch="Sketch1", x1=5, y1=15, x2=5, y2=5))",
        R"(add_constraint(sketch="Sketch1", type="coincident", a="Line1.end", b="Line2.start"))",
        R"(add_constraint(sketch="Sketch1", type="coincident", a="Line2.end", b="Line3.start"))",
        R"(add_constraint(sketch="Sketch1", type="coincident", a="Line3.end", b="Line4.start"))",
        R"(add_constraint(sketch="Sketch1", type="coincident", a="Line4.end", b="Line1.start"))",
        R"(add_constraint(sketch="Sketch1", type="horizontal", a="Line1"))",
        R"(add_constraint(sketch="Sketch1", type="vertical", a="Line2"))",
        R"(add_constraint(sketch="Sketch1", type="horizontal", a="Line3"))",
        R"(add_constraint(sketch="Sketch1", type="vertical", a="Line4"))",
    };
    EXPECT_EQ(loggedCalls(start).join("\n").toStdString(), expected.join("\n").toStdString());
    screenshot("rectangle_drawn");

    // One step: a client's undo takes the whole rectangle.
    call("undo", Json::object());
    const Json report = Json::parse(call("get_sketch", {{"sketch", "Sketch1"}}));
    EXPECT_TRUE(report["entities"].empty()) << report.dump();
    EXPECT_TRUE(report["constraints"].empty()) << report.dump();

    // Construction on (X): every line says so, last.
    keys({"x"});
    EXPECT_TRUE(session().constructionMode());
    const qsizetype construction = logLines().size();
    clickAt(5.0, 5.0);
    clickAt(25.0, 15.0);
    QStringList lines;
    for (const QString& logged : loggedCalls(construction)) {
        if (logged.startsWith("add_line")) {
            lines << logged;
        }
    }
    ASSERT_EQ(lines.size(), 4);
    for (const QString& line : lines) {
        EXPECT_TRUE(line.endsWith(", construction=true)")) << line.toStdString();
    }
    screenshot("rectangle_construction");
}

TEST_F(MainWindowSketch, LineFromTheOriginWithATypedLengthThenAChainEndedOnItsEnd)
{
    openSketchFromRow();
    keys({"l"});
    EXPECT_EQ(hud(), "Line \u00b7 click to start");
    clickAt(0.0, 0.0);
    moveTo(15.0, 0.0);
    EXPECT_TRUE(
        hud().startsWith("Line   15 mm  \u00b7  0.0\u00b0   \u00b7   type a value   \u00b7   (15 mm, 0 mm)"))
        << hud().toStdString();
    keys({"2", "5"});
    ASSERT_TRUE(window().dimensionBar()->isVisible());
    EXPECT_EQ(window().dimensionBar()->editor("length")->text(), "25");
    screenshot("line_typed_length");
    const qsizetype start = logLines().size();
    keys({"Return"});
    const QStringList expected{
        R"(add_line(sketch="Sketch1", x1=0, y1=0, x2=25, y2=0))",
        R"(add_constraint(sketch="Sketch1", type="coincident", a="Line1.start", b="Origin"))",
        R"(add_constraint(sketch="Sketch1", type="length", a="Line1", value=25))",
        R"(add_constraint(sketch="Sketch1", type="horizontal", a="Line1"))",
    };
    EXPECT_EQ(loggedCalls(start).join("\n").toStdString(), expected.join("\n").toStdString());
    ASSERT_EQ(session().stepPoints().size(), 1u) << "the chain goes on";
    EXPECT_NEAR(session().stepPoints().front().X(), 25.0, 1e-12);
    EXPECT_NEAR(session().stepPoints().front().Y(), 0.0, 1e-12);

    const qsizetype beforeEnd = logLines().size();
    clickAt(25.0, 0.0);
    EXPECT_TRUE(loggedCalls(beforeEnd).isEmpty()) << "a click on the chain's end adds nothing";
    EXPECT_TRUE(session().stepPoints().empty()) << "and ends the chain";
    EXPECT_FALSE(window().dimensionBar()->isVisible());
}

TEST_F(MainWindowSketch, AClosedTriangleTiesItsLastCornerAndEndsTheChain)
{
    openSketchFromRow();
    keys({"l"});
    clickAt(10.0, 10.0);
    clickAt(40.0, 10.0);
    clickAt(25.0, 35.0);
    const qsizetype start = logLines().size();
    clickAt(10.0, 10.0);
    const QStringList expected{
        R"(add_line(sketch="Sketch1", x1=25, y1=35, x2=10, y2=10))",
        R"(add_constraint(sketch="Sketch1", type="coincident", a="Line3.start", b="Line2.end"))",
        R"(add_constraint(sketch="Sketch1", type="coincident", a="Line3.end", b="Line1.start"))",
    };
    EXPECT_EQ(loggedCalls(start).join("\n").toStdString(), expected.join("\n").toStdString());
    EXPECT_TRUE(session().stepPoints().empty()) << "the closed chain ends the step";
    EXPECT_TRUE(hud().startsWith("Line \u00b7 click to start")) << hud().toStdString();
    screenshot("triangle");
}

TEST_F(MainWindowSketch, StatusCoordinatesFollowTheGridInBothUnits)
{
    openSketchFromRow();
    keys({"l"});
    struct UnitCase {
        const char* unit;
        const char* tail;
    };
    for (const UnitCase c : {UnitCase{"in", "(0.4 in, 0.8 in)"}, UnitCase{"mm", "(11 mm, 21 mm)"}}) {
        SCOPED_TRACE(c.unit);
        call("set_units", {{"length", c.unit}});
        moveTo(12.0, 22.0);
        moveTo(10.6, 20.7);
        EXPECT_TRUE(hud().endsWith(c.tail)) << hud().toStdString();
    }
}

TEST_F(MainWindowSketch, EscapeDropsTheStepThenSelectsThenEndsAndADeleteEndsToo)
{
    openSketchFromRow();
    keys({"l"});
    clickAt(5.0, 5.0);
    ASSERT_EQ(session().stepPoints().size(), 1u);
    keys({"Escape"});
    EXPECT_TRUE(session().stepPoints().empty());
    EXPECT_EQ(session().tool(), SketchTool::Line);
    keys({"Escape"});
    EXPECT_EQ(session().tool(), SketchTool::Select);
    EXPECT_TRUE(session().isActive());
    keys({"Escape"});
    EXPECT_FALSE(session().isActive());
    EXPECT_FALSE(stripShown());
    EXPECT_FALSE(bannerShown());
    EXPECT_FALSE(finishShown());
    EXPECT_EQ(view().tool(), nullptr);
    screenshot("sketch_ended");

    openSketchFromRow();
    call("delete_object", {{"object", "Sketch1"}});
    EXPECT_FALSE(session().isActive()) << "deleting the edited sketch ends its editing";
    EXPECT_FALSE(bannerShown());

    // A new document takes the edited sketch with it.
    call("undo", Json::object());
    openSketchFromRow();
    window().newDocument();
    EXPECT_FALSE(session().isActive());
    EXPECT_FALSE(bannerShown());
    EXPECT_FALSE(stripShown());
}

TEST_F(MainWindowSketch, TheBarRefusesWhatDoesNotReadAndEnterThenAddsNothing)
{
    openSketchFromRow();
    keys({"l"});
    clickAt(5.0, 5.0);
    moveTo(20.0, 5.0);
    // A digit starts typing in the bar; the rest goes into its first field.
    keys({"1", "BackSpace", "a", "b", "c"});
    LengthEdit* length = window().dimensionBar()->editor("length");
    ASSERT_NE(length, nullptr);
    EXPECT_EQ(length->text(), "abc");
    EXPECT_TRUE(length->property("error").toBool());
    // In the window a word is looked for among the document's parameters.
    EXPECT_EQ(length->toolTip(), "There's no parameter 'abc'.");
    screenshot("bar_error");
    const qsizetype start = logLines().size();
    keys({"Return"});
    EXPECT_TRUE(loggedCalls(start).isEmpty()) << "nothing is drawn at the cursor";
    EXPECT_EQ(length->text(), "abc") << "the refused text stays to be mended";
    EXPECT_TRUE(length->property("error").toBool());
    // Lengths take no exponents: the stray word is named.
    keys({"ctrl+a", "1", "e", "4", "0", "0"});
    EXPECT_EQ(length->toolTip(), "Unexpected text after the value.");
    keys({"Return"});
    EXPECT_TRUE(loggedCalls(start).isEmpty());
    // Mended, Enter draws.
    keys({"ctrl+a", "3", "0", "Return"});
    const QStringList calls = loggedCalls(start);
    ASSERT_FALSE(calls.isEmpty());
    EXPECT_EQ(calls.front(), R"(add_line(sketch="Sketch1", x1=5, y1=5, x2=35, y2=5))");
    EXPECT_FALSE(length->property("error").toBool()) << "the bar was cleared with its error look";
}

TEST_F(MainWindowSketch, PolygonSidesOutsideTheRangeShowTheirMessageAndAreKeptForTheNext)
{
    openSketchFromRow();
    keys({"g"});
    EXPECT_EQ(session().tool(), SketchTool::Polygon);
    clickAt(0.0, 0.0);
    moveTo(10.0, 0.0);
    LengthEdit* sides = window().dimensionBar()->editor("sides");
    ASSERT_NE(sides, nullptr);
    EXPECT_EQ(sides->placeholderText(), "6");
    const qsizetype start = logLines().size();
    keys({"2"});
    EXPECT_TRUE(sides->property("error").toBool());
    EXPECT_EQ(sides->toolTip(), "Enter a whole number from 3 to 1000.");
    screenshot("polygon_sides_error");
    keys({"Return"});
    EXPECT_TRUE(loggedCalls(start).isEmpty());
    keys({"BackSpace", "8", "Return"});
    const QStringList calls = loggedCalls(start);
    ASSERT_FALSE(calls.isEmpty());
    EXPECT_EQ(calls.front(), R"(add_polygon(sketch="Sketch1", cx=0, cy=0, sides=8, radius=10, rotation=0))");
    EXPECT_EQ(session().polygonSides(), 8);
    clickAt(40.0, 0.0);
    moveTo(45.0, 0.0);
    EXPECT_EQ(sides->placeholderText(), "8") << "the next polygon starts with the last one's sides";
}

TEST_F(MainWindowSketch, CirclesCentreRectanglesSplinesAndArcsSendTheirRecords)
{
    openSketchFromRow();
    // A circle on the origin with a typed diameter.
    keys({"c"});
    clickAt(0.0, 0.0);
    moveTo(6.0, 0.0);
    qsizetype start = logLines().size();
    keys({"1", "2", "Return"});
    EXPECT_EQ(
        loggedCalls(start).join("\n").toStdString(),
        QStringList({R"(add_circle(sketch="Sketch1", cx=0, cy=0, radius=6))",
                     R"(add_constraint(sketch="Sketch1", type="coincident", a="Circle1.center", b="Origin"))",
                     R"(add_constraint(sketch="Sketch1", type="diameter", a="Circle1", value=12))"})
            .join("\n")
            .toStdString());

    // A centre rectangle: the sides, two construction diagonals and a plain centre point.
    keys({"shift+r"});
    EXPECT_EQ(session().tool(), SketchTool::CenterRectangle);
    start = logLines().size();
    clickAt(40.0, 20.0);
    clickAt(50.0, 25.0);
    // The second midpoint is left out: a rectangle's diagonals already halve each other.
    const QStringList rectangle{
        R"(add_line(sketch="Sketch1", x1=30, y1=15, x2=50, y2=15))",
        R"(add_line(sketch="Sketch1", x1=50, y1=15, x2=50, y2=25))",
        R"(add_line(sketch="Sketch1", x1=50, y1=25, x2=30, y2=25))",
        R"(add_line(sketch="Sketch1", x1=30, y1=25, x2=30, y2=15))",
        R"(add_constraint(sketch="Sketch1", type="coincident", a="Line1.end", b="Line2.start"))",
        R"(add_constraint(sketch="Sketch1", type="coincident", a="Line2.end", b="Line3.start"))",
        R"(add_constraint(sketch="Sketch1", type="coincident", a="Line3.end", b="Line4.start"))",
        R"(add_constraint(sketch="Sketch1", type="coincident", a="Line4.end", b="Line1.start"))",
        R"(add_constraint(sketch="Sketch1", type="horizontal", a="Line1"))",
        R"(add_constraint(sketch="Sketch1", type="vertical", a="Line2"))",
        R"(add_constraint(sketch="Sketch1", type="horizontal", a="Line3"))",
        R"(add_constraint(sketch="Sketch1", type="vertical", a="Line4"))",
        R"(add_line(sketch="Sketch1", x1=30, y1=15, x2=50, y2=25, construction=true))",
        R"(add_line(sketch="Sketch1", x1=50, y1=15, x2=30, y2=25, construction=true))",
        R"(add_point(sketch="Sketch1", x=40, y=20))",
        R"(add_constraint(sketch="Sketch1", type="coincident", a="Line5.start", b="Line1.start"))",
        R"(add_constraint(sketch="Sketch1", type="coincident", a="Line5.end", b="Line3.start"))",
        R"(add_constraint(sketch="Sketch1", type="coincident", a="Line6.start", b="Line2.start"))",
        R"(add_constraint(sketch="Sketch1", type="coincident", a="Line6.end", b="Line4.start"))",
        R"(add_constraint(sketch="Sketch1", type="midpoint", a="Point1", b="Line5"))",
    };
    EXPECT_EQ(loggedCalls(start).join("\n").toStdString(), rectangle.join("\n").toStdString());
    // One step: undo takes the sides, diagonals, centre and constraints together.
    call("undo", Json::object());
    const Json afterUndo = Json::parse(call("get_sketch", {{"sketch", "Sketch1"}}));
    EXPECT_EQ(afterUndo["entities"].size(), 1u) << "only the circle stays";
    call("redo", Json::object());

    // A spline of two points ends with Enter, open.
    keys({"s"});
    EXPECT_EQ(session().tool(), SketchTool::Spline);
    start = logLines().size();
    clickAt(-40.0, -20.0);
    clickAt(-20.0, -30.0);
    keys({"Return"});
    EXPECT_EQ(loggedCalls(start).value(0), R"(add_spline(sketch="Sketch1", points="-40,-20; -20,-30"))");

    // An arc from its start and end through a third point.
    keys({"a"});
    start = logLines().size();
    clickAt(-40.0, 40.0);
    clickAt(-20.0, 40.0);
    clickAt(-30.0, 50.0);
    EXPECT_EQ(loggedCalls(start).value(0),
              R"(add_arc(sketch="Sketch1", cx=-30, cy=40, radius=10, start_angle=180, sweep_angle=-180))");
    screenshot("tools_drawn");
}

/// The Sketch1 object of a saved project's document.json, keys sorted, as jq prints it.
std::string savedSketch(const QString& project)
{
    QProcess shell;
    shell.start(
        "sh", {"-c", "unzip -p \"$1\" document.json | jq -S '[.. | objects | select(.name? == \"Sketch1\")]'",
               "sh", project});
    EXPECT_TRUE(shell.waitForFinished(cad::test::kStateWaitMs));
    EXPECT_EQ(shell.exitCode(), 0) << shell.readAllStandardError().toStdString();
    return shell.readAllStandardOutput().toStdString();
}

TEST_F(MainWindowSketch, TheLoggedCallsReplayedByAClientMakeTheSameSketch)
{
    // Every record the window ran, as the log shows it.
    std::vector<CommandRecord> records;
    const CommandStack::ListenerId listener =
        window().commandStack().addListener([&records](const CommandEvent& event) {
            if (event.kind == CommandEvent::Kind::Executed) {
                records.push_back(event.record);
            }
        });
    openSketchFromRow();
    keys({"r"});
    clickAt(-20.0, -10.0);
    clickAt(-5.0, 5.0);
    keys({"l"});
    clickAt(0.0, 0.0);
    moveTo(12.0, 0.0);
    keys({"1", "8", "Return"});
    clickAt(18.0, 20.0);
    clickAt(18.0, 20.0);
    keys({"c"});
    clickAt(-5.0, 5.0);
    moveTo(2.0, 5.0);
    keys({"1", "4", "Return"});
    window().commandStack().removeListener(listener);
    const QStringList logged = loggedCalls();
    ASSERT_EQ(static_cast<std::size_t>(logged.size()), records.size());
    for (std::size_t i = 0; i < records.size(); ++i) {
        EXPECT_EQ(logged[static_cast<qsizetype>(i)].toStdString(), records[i].toText());
    }
    ASSERT_GE(records.size(), 14u);
    EXPECT_EQ(records.back().toText(),
              R"(add_constraint(sketch="Sketch1", type="diameter", a="Circle1", value=14))");
    const std::string windowSketch = call("get_sketch", {{"sketch", "Sketch1"}});
    QTemporaryDir saved;
    call("save_project", {{"path", saved.filePath("window.ksd").toStdString()}});

    // The same calls from a client of the MCP test host on its standard input, then its project saved.
    const std::string clientSketch = replayedSketch(
        records, "Sketch1",
        {CommandRecord("save_project").set("path", saved.filePath("client.ksd").toStdString())});
    EXPECT_EQ(Json::parse(clientSketch, nullptr, false), Json::parse(windowSketch, nullptr, false));
    const std::string fromWindow = savedSketch(saved.filePath("window.ksd"));
    EXPECT_NE(fromWindow.find("Sketch1"), std::string::npos) << fromWindow;
    EXPECT_EQ(savedSketch(saved.filePath("client.ksd")), fromWindow);
}

}  // namespace
}  // namespace cad::ui
