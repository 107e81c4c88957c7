// Selecting, dragging, dimensioning and constraining a sketch in the real window on a virtual X
// display, driven with xdotool: hover texts, the point, label and entity drags and their records,
// the Dimension tool with its label placement and in-place value editor, the Constraint tool's
// refusals, the annotations' texts and markers, Delete, Group and Construction on the selection,
// and a drag that must not outlive its sketch. Records are read from the command log.
#include <QLineEdit>
#include <QSignalSpy>

#include "app/chrome/length_edit.h"
#include "app/shell/window_actions.h"
#include "app/sketcher/sketch_annotations.h"
#include "tests/shell/sketch_window_fixture.h"

namespace cad::ui {
namespace {

/// Counts the paints of the widget it watches.
struct PaintCounter : QObject {
    int paints = 0;
    bool eventFilter(QObject*, QEvent* event) override
    {
        paints += event->type() == QEvent::Paint ? 1 : 0;
        return false;
    }
};

class MainWindowSketchEdit : public SketchWindowTest {
protected:
    void SetUp() override
    {
        SketchWindowTest::SetUp();
        hoverConnection_ = QObject::connect(&session(), &SketchSession::hoverTextChanged,
                                            [this](const QString& text) { hover_ = text; });
    }
    void TearDown() override
    {
        QObject::disconnect(hoverConnection_);
        if (window().dimensionEditor()->isVisible()) {
            window().hideDimensionEditor();
        }
    }

    SketchAnnotations& annotations() { return *window().sketchAnnotations(); }
    const SketchObject& sketch(const char* name = "Sketch1")
    {
        return *window().document().findAs<SketchObject>(name);
    }

    /// Sketch1 opened with the rectangle R draws from (5, 5) to (25, 15), back in Select.
    void rectangleSketch()
    {
        openSketchFromRow();
        keys({"r"});
        clickAt(5.0, 5.0);
        clickAt(25.0, 15.0);
        keys({"Escape"});
        ASSERT_EQ(session().tool(), SketchTool::Select);
        ASSERT_EQ(sketch().entities().size(), 4u);
        // F frames the sketch: the rectangle fills the view rather than a corner of it.
        keys({"f"});
        settleCamera();
    }

    /// Asks for a paint of the view and its overlay and waits until the overlay was painted: what
    /// it can be hit at is then that of the view as it is now.
    void paintOverlay()
    {
        PaintCounter counter;
        annotations().installEventFilter(&counter);
        view().update();
        annotations().update();
        EXPECT_TRUE(QTest::qWaitFor([&] { return counter.paints > 0; }, cad::test::kStateWaitMs))
            << "the overlay was not painted";
        annotations().removeEventFilter(&counter);
    }
    /// The dimension's label as the overlay's next paint draws it.
    QRectF labelOf(const std::string& constraint)
    {
        paintOverlay();
        return annotations().dimensionLabelRect(constraint);
    }
    QString labelText(const std::string& constraint)
    {
        labelOf(constraint);
        for (const SketchAnnotations::HitItem& item : annotations().items()) {
            if (item.isDimension && item.name == constraint) {
                return item.text;
            }
        }
        return {};
    }
    /// A point of the view (logical pixels) on the screen.
    QPoint global(const QPointF& local)
    {
        return view().mapToGlobal(
            QPoint(static_cast<int>(std::lround(local.x())), static_cast<int>(std::lround(local.y()))));
    }
    void hoverPixel(const QPointF& local)
    {
        const QPoint at = global(local);
        pointerTo(at + QPoint(2, 0));
        pointerTo(at);
    }
    /// A press at `from`, moves in steps to `to` (both view pixels), and a release there.
    void dragPixels(const QPointF& from, const QPointF& to, bool release = true)
    {
        QTest::qWait(QApplication::doubleClickInterval() + 20);
        const QPoint a = global(from);
        const QPoint b = global(to);
        // Each step is handled by the window before the next one is sent.
        pointerTo(a);
        xdotool({"mousedown", "1"});
        for (int step = 1; step <= 5; ++step) {
            pointerTo(a + (b - a) * step / 5);
        }
        if (release) {
            xdotool({"mouseup", "1"});
        }
    }
    QPointF pixelOf(double x, double y) { return view().projectToWidget(gp_Pnt(x, y, 0.0)); }
    void chooseConstraint(sketch::ConstraintKind kind)
    {
        for (const auto& [action, value] : window().windowActions().constraints) {
            if (value == static_cast<int>(kind)) {
                ASSERT_TRUE(action->isEnabled());
                action->trigger();
                return;
            }
        }
        FAIL() << "no action for the kind";
    }

    QString hover_;
    QMetaObject::Connection hoverConnection_;
};

TEST_F(MainWindowSketchEdit, HoverTextsNameTheEntityAndTheDimensionUnderThePointer)
{
    rectangleSketch();
    moveTo(15.0, 5.0);
    EXPECT_EQ(hover_, "Line1  \u00b7  Line");
    call("add_constraint",
         {{"sketch", "Sketch1"}, {"type", "horizontal_distance"}, {"a", "Line1.start"}, {"b", "Line1.end"}});
    const std::string id = sketch().constraints().back().id;
    const QRectF label = labelOf(id);
    ASSERT_FALSE(label.isEmpty());
    EXPECT_EQ(labelText(id), "20 mm");
    hoverPixel(label.center());
    EXPECT_EQ(hover_,
              "Horizontal distance 20 mm  \u00b7  Line1.start, Line1.end  \u00b7  double-click to edit");
    screenshot("edit_hover_dimension");
}

TEST_F(MainWindowSketchEdit, DraggingACornerALabelAndAnEntitySendTheirRecords)
{
    rectangleSketch();
    // The corner is Line2's end and Line3's start: the later entity's point is dragged, and the
    // solver keeps the rectangle closed and upright.
    qsizetype start = logLines().size();
    dragPixels(pixelOf(25.0, 15.0), pixelOf(31.0, 19.0));
    ASSERT_EQ(loggedCalls(start).size(), 1) << shown(loggedCalls(start));
    EXPECT_EQ(loggedCalls(start).front(),
              R"(move_sketch_point(sketch="Sketch1", point="Line3.start", x=31, y=19))");
    const Json report = Json::parse(call("get_sketch", {{"sketch", "Sketch1"}}));
    std::map<std::string, gp_Pnt2d> at;
    for (const sketch::Entity& entity : sketch().entities()) {
        const auto& line = std::get<sketch::Line>(entity.geometry);
        at[entity.name + ".start"] = line.start;
        at[entity.name + ".end"] = line.end;
    }
    for (const auto& [a, b] : {std::pair{"Line1.end", "Line2.start"},
                               {"Line2.end", "Line3.start"},
                               {"Line3.end", "Line4.start"},
                               {"Line4.end", "Line1.start"}}) {
        EXPECT_LT(at[a].Distance(at[b]), 1e-6) << a << " meets " << b << "\n" << report.dump();
    }
    EXPECT_NEAR(at["Line1.start"].Y(), at["Line1.end"].Y(), 1e-6) << "bottom stays horizontal";
    EXPECT_NEAR(at["Line2.start"].X(), at["Line2.end"].X(), 1e-6) << "right side stays vertical";
    EXPECT_NEAR(at["Line3.start"].X(), 31.0, 1e-6);
    EXPECT_NEAR(at["Line3.start"].Y(), 19.0, 1e-6);

    // A label moved 3 px sends nothing; 20 px sends its offset from the anchor.
    call("add_constraint", {{"sketch", "Sketch1"}, {"type", "length"}, {"a", "Line2"}});
    const std::string id = sketch().constraints().back().id;
    const QRectF label = labelOf(id);
    ASSERT_FALSE(label.isEmpty());
    start = logLines().size();
    dragPixels(label.center(), label.center() + QPointF(3.0, 0.0));
    EXPECT_TRUE(loggedCalls(start).isEmpty()) << shown(loggedCalls(start));
    keys({"Escape"});
    const QPointF to = labelOf(id).center() + QPointF(20.0, 0.0);
    dragPixels(labelOf(id).center(), to);
    ASSERT_EQ(loggedCalls(start).size(), 1) << shown(loggedCalls(start));
    EXPECT_TRUE(loggedCalls(start).front().startsWith(
        QString("move_dimension(sketch=\"Sketch1\", constraint=\"%1\", x=").arg(QString::fromStdString(id))));
    // The anchor of a length is the line's middle; the offset is where the pointer let go, less it.
    const auto& right = std::get<sketch::Line>(sketch().findEntity("Line2")->geometry);
    const gp_Pnt2d middle((right.start.XY() + right.end.XY()) / 2.0);
    const std::optional<gp_Pnt> released = view().pointOnPlane(to, gp_Ax3());
    ASSERT_TRUE(released.has_value());
    ASSERT_TRUE(sketch().findConstraint(id)->label.has_value());
    EXPECT_NEAR(sketch().findConstraint(id)->label->X(), released->X() - middle.X(), 0.5);
    EXPECT_NEAR(sketch().findConstraint(id)->label->Y(), released->Y() - middle.Y(), 0.5);

    // An entity dragged away and back to its start sends nothing.
    keys({"Escape"});
    start = logLines().size();
    const QPointF bottom = pixelOf(12.0, 5.0);
    QTest::qWait(QApplication::doubleClickInterval() + 20);
    const QPoint a = global(bottom);
    pointerTo(a);
    xdotool({"mousedown", "1"});
    pointerTo(a + QPoint(30, 20));
    pointerTo(a);
    xdotool({"mouseup", "1"});
    EXPECT_TRUE(loggedCalls(start).isEmpty()) << shown(loggedCalls(start));
    screenshot("edit_after_drags");
}

TEST_F(MainWindowSketchEdit, DimensionToolPlacesALengthAndTheEditorSendsItsValue)
{
    rectangleSketch();
    qsizetype start = logLines().size();
    keys({"d"});
    EXPECT_EQ(session().tool(), SketchTool::Dimension);
    clickAt(15.0, 5.0);
    EXPECT_EQ(hud(), "Dimension \u00b7 click another line or a point, or empty space for the length");
    clickAt(15.0, -6.0);
    ASSERT_EQ(loggedCalls(start).size(), 1) << shown(loggedCalls(start));
    // Sent without a value: the command measures the line and records the 20 mm it used.
    const QString added = loggedCalls(start).front();
    EXPECT_TRUE(
        added.startsWith(R"(add_constraint(sketch="Sketch1", type="length", a="Line1", value=20, label_x=)"))
        << added.toStdString();
    const std::string id = sketch().constraints().back().id;
    LengthEdit* editor = window().dimensionEditor();
    ASSERT_TRUE(editor->isVisible());
    EXPECT_EQ(editor->objectName(), "dimensionEditor");
    EXPECT_EQ(editor->text(), "20 mm") << "the measured length";
    const QRectF label = labelOf(id);
    EXPECT_LT(QLineF(QRectF(editor->geometry()).center(), label.center()).length(), 1.5) << "over the label";
    // Panned while open, the editor moves with its label.
    const Handle(Graphic3d_Camera)& camera = view().view()->Camera();
    camera->SetCenter(camera->Center().Translated(gp_Vec(4.0, 3.0, 0.0)));
    camera->SetEye(camera->Eye().Translated(gp_Vec(4.0, 3.0, 0.0)));
    view().requestRedraw();
    ASSERT_TRUE(QTest::qWaitFor([&] { return QLineF(labelOf(id).center(), label.center()).length() > 20.0; },
                                cad::test::kStateWaitMs));
    EXPECT_LT(QLineF(QRectF(editor->geometry()).center(), labelOf(id).center()).length(), 1.5)
        << "follows the label";
    screenshot("edit_dimension_editor");
    editor->selectAll();
    keys({"3", "0", "Return"});
    EXPECT_FALSE(editor->isVisible());
    EXPECT_EQ(loggedCalls(start).value(1),
              QString(R"(edit_constraint(sketch="Sketch1", constraint="%1", value=30))")
                  .arg(QString::fromStdString(id)));

    // Escape closes without a record.
    start = logLines().size();
    window().showDimensionEditor(id);
    ASSERT_TRUE(editor->isVisible());
    keys({"5", "Escape"});
    EXPECT_FALSE(editor->isVisible());
    EXPECT_TRUE(loggedCalls(start).isEmpty()) << shown(loggedCalls(start));

    // An expression naming a parameter is sent as text and the label says so.
    call("set_parameter", {{"name", "w"}, {"expression", "40"}});
    keys({"Escape"});
    start = logLines().size();
    QTest::qWait(QApplication::doubleClickInterval() + 20);
    const QPoint at = global(labelOf(id).center());
    pointerTo(at);
    doubleClickHere();
    ASSERT_TRUE(editor->isVisible()) << "a double-click on the label opens the editor";
    editor->selectAll();
    keys({"w", "slash", "2", "Return"});
    EXPECT_EQ(loggedCalls(start).value(0),
              QString(R"(edit_constraint(sketch="Sketch1", constraint="%1", value="w/2"))")
                  .arg(QString::fromStdString(id)));
    EXPECT_EQ(labelText(id), "fx: 20 mm");
    screenshot("edit_dimension_expression");

    // A label far off the view: the editor opens 130 x 26 in its middle.
    call("move_dimension", {{"sketch", "Sketch1"}, {"constraint", id}, {"x", 5000.0}, {"y", 0.0}});
    window().showDimensionEditor(id);
    ASSERT_TRUE(editor->isVisible());
    EXPECT_EQ(editor->size(), QSize(130, 26));
    EXPECT_LE((editor->geometry().center() - view().rect().center()).manhattanLength(), 2);
    window().hideDimensionEditor();
}

TEST_F(MainWindowSketchEdit, DimensionKindsFollowThePicksAndTheLabel)
{
    openSketchFromRow();
    call("add_point", {{"sketch", "Sketch1"}, {"x", 10.0}, {"y", 10.0}});
    call("add_point", {{"sketch", "Sketch1"}, {"x", 20.0}, {"y", 20.0}});
    call("add_arc", {{"sketch", "Sketch1"},
                     {"cx", -20.0},
                     {"cy", 0.0},
                     {"radius", 8.0},
                     {"start_angle", 0.0},
                     {"sweep_angle", 90.0}});
    call("add_circle", {{"sketch", "Sketch1"}, {"cx", 0.0}, {"cy", -25.0}, {"radius", 6.0}});
    keys({"d"});
    struct Case {
        std::vector<std::pair<double, double>> clicks;
        const char* type;
    };
    const Case cases[] = {
        {{{10.0, 10.0}, {20.0, 20.0}, {32.0, 15.0}}, "vertical_distance"},    // label to their right
        {{{10.0, 10.0}, {20.0, 20.0}, {15.0, 32.0}}, "horizontal_distance"},  // label above
        {{{10.0, 10.0}, {20.0, 20.0}, {30.0, 30.0}}, "distance"},             // diagonally off
        {{{-20.0 + 8.0 * 0.7071, 8.0 * 0.7071}, {-10.0, 12.0}}, "radius"},    // an arc
        {{{6.0, -25.0}, {12.0, -32.0}}, "diameter"},                          // a circle
    };
    for (const Case& c : cases) {
        const qsizetype start = logLines().size();
        for (const auto& [x, y] : c.clicks) {
            clickAt(x, y);
        }
        ASSERT_TRUE(window().dimensionEditor()->isVisible()) << c.type;
        keys({"Escape"});
        ASSERT_EQ(loggedCalls(start).size(), 1) << c.type << shown(loggedCalls(start));
        EXPECT_TRUE(loggedCalls(start).front().contains(QString("type=\"%1\"").arg(c.type)))
            << shown(loggedCalls(start));
        call("undo", Json::object());
    }
    EXPECT_EQ(session().tool(), SketchTool::Dimension);
    screenshot("edit_dimension_kinds");
}

TEST_F(MainWindowSketchEdit, ConstraintToolRefusesWhatDoesNotFitAndFixesASplineAtOnce)
{
    openSketchFromRow();
    call("add_point", {{"sketch", "Sketch1"}, {"x", 10.0}, {"y", 10.0}});
    call("add_spline", {{"sketch", "Sketch1"}, {"points", "-30,0; -20,10; -10,0"}});
    chooseConstraint(sketch::ConstraintKind::Tangent);
    EXPECT_EQ(session().tool(), SketchTool::Constraint);
    qsizetype start = logLines().size();
    clickAt(10.0, 10.0);
    EXPECT_EQ(hud(), "That can't be used here   \u00b7   Tangent \u00b7 click a line, circle or arc");
    EXPECT_TRUE(session().picks().empty());
    EXPECT_TRUE(loggedCalls(start).isEmpty()) << shown(loggedCalls(start));

    chooseConstraint(sketch::ConstraintKind::Fix);
    EXPECT_EQ(session().constraintKind(), static_cast<int>(sketch::ConstraintKind::Fix));
    const std::vector<gp_Pnt2d> points =
        std::get<sketch::Spline>(sketch().findEntity("Spline1")->geometry).points;
    // Halfway along the curve between two fit points, away from every named point.
    const QPointF between =
        (pixelOf(points[0].X(), points[0].Y()) + pixelOf(points[1].X(), points[1].Y())) / 2.0;
    std::optional<QPointF> onCurve;
    for (int dy = -12; dy <= 12 && !onCurve; ++dy) {
        if (const std::optional<Pick> pick = session().pickAt(between + QPointF(0.0, dy));
            pick && pick->kind == PickKind::Other) {
            onCurve = between + QPointF(0.0, dy);
        }
    }
    ASSERT_TRUE(onCurve.has_value());
    QTest::qWait(QApplication::doubleClickInterval() + 20);
    const QPoint at = global(*onCurve);
    pointerTo(at);
    xdotool({"click", "1"});
    EXPECT_EQ(loggedCalls(start),
              QStringList{R"(add_constraint(sketch="Sketch1", type="fix", a="Spline1"))"});
    screenshot("edit_fixed_spline");
}

TEST_F(MainWindowSketchEdit, OverlayDrawsAnglesRadiiDiametersAndJoinedEndsOnlyWhileHovered)
{
    openSketchFromRow();
    call("add_line", {{"sketch", "Sketch1"}, {"x1", 0.0}, {"y1", 0.0}, {"x2", 20.0}, {"y2", 0.0}});
    call("add_line", {{"sketch", "Sketch1"}, {"x1", 20.0}, {"y1", 0.0}, {"x2", 20.0}, {"y2", 15.0}});
    call("add_constraint",
         {{"sketch", "Sketch1"}, {"type", "coincident"}, {"a", "Line1.end"}, {"b", "Line2.start"}});
    call("add_constraint", {{"sketch", "Sketch1"}, {"type", "angle"}, {"a", "Line1"}, {"b", "Line2"}});
    const std::string right = sketch().constraints().back().id;
    call("add_line", {{"sketch", "Sketch1"}, {"x1", -40.0}, {"y1", 0.0}, {"x2", -20.0}, {"y2", 0.0}});
    call("add_line", {{"sketch", "Sketch1"}, {"x1", -40.0}, {"y1", 0.0}, {"x2", -24.0}, {"y2", 12.0}});
    call("add_constraint",
         {{"sketch", "Sketch1"}, {"type", "angle"}, {"a", "Line3"}, {"b", "Line4"}, {"value", 37.5}});
    const std::string sharp = sketch().constraints().back().id;
    call("add_circle", {{"sketch", "Sketch1"}, {"cx", 0.0}, {"cy", -30.0}, {"radius", 5.0}});
    call("add_constraint", {{"sketch", "Sketch1"}, {"type", "radius"}, {"a", "Circle1"}});
    const std::string radius = sketch().constraints().back().id;
    call("add_circle", {{"sketch", "Sketch1"}, {"cx", 30.0}, {"cy", -30.0}, {"radius", 5.0}});
    call("add_constraint", {{"sketch", "Sketch1"}, {"type", "diameter"}, {"a", "Circle2"}});
    const std::string diameter = sketch().constraints().back().id;
    moveTo(0.0, 40.0);
    EXPECT_EQ(labelText(right), "90\u00b0");
    EXPECT_EQ(labelText(sharp), "37.50\u00b0");
    EXPECT_EQ(labelText(radius), "R 5 mm");
    EXPECT_EQ(labelText(diameter), "\u2300 10 mm");
    const auto markers = [this] {
        paintOverlay();
        return std::count_if(annotations().items().begin(), annotations().items().end(),
                             [](const SketchAnnotations::HitItem& item) { return item.isCoincidence; });
    };
    EXPECT_EQ(markers(), 0) << "joined ends show no marker";
    screenshot("edit_overlay_plain");
    moveTo(10.0, 0.0);
    EXPECT_EQ(markers(), 1) << "the marker shows while Line1 is hovered";
    screenshot("edit_overlay_hovered");
    moveTo(0.0, 40.0);
    EXPECT_EQ(markers(), 0);

    // Standing still, the overlay is not painted over and over: counted for a second after the
    // paint the last move asked for.
    paintOverlay();
    QApplication::processEvents();
    PaintCounter counter;
    annotations().installEventFilter(&counter);
    QTest::qWait(1000);
    annotations().removeEventFilter(&counter);
    EXPECT_LE(counter.paints, 3);
}

TEST_F(MainWindowSketchEdit, DeleteGroupAndConstructionActOnTheSketchSelection)
{
    rectangleSketch();
    call("add_constraint", {{"sketch", "Sketch1"}, {"type", "length"}, {"a", "Line2"}});
    const std::string id = sketch().constraints().back().id;
    qsizetype start = logLines().size();
    const QRectF label = labelOf(id);
    QTest::qWait(QApplication::doubleClickInterval() + 20);
    const QPoint at = global(label.center());
    pointerTo(at);
    xdotool({"click", "1"});
    EXPECT_EQ(session().selectedConstraint(), id);
    keys({"Delete"});
    EXPECT_EQ(loggedCalls(start),
              QStringList{QString(R"(delete_constraint(sketch="Sketch1", constraint="%1"))")
                              .arg(QString::fromStdString(id))});

    // X with Line1 selected flips Line1, not the drawing mode.
    clickAt(15.0, 5.0);
    EXPECT_EQ(session().selectedEntity(), "Line1");
    start = logLines().size();
    keys({"x"});
    EXPECT_EQ(loggedCalls(start),
              QStringList{R"(set_construction(sketch="Sketch1", entity="Line1", construction=true))"});
    EXPECT_FALSE(session().constructionMode());

    // Three picked with Shift: grouped as one call, then deleted as one undo step.
    EXPECT_EQ(session().selectedEntity(), "Line1") << "the entity stays selected";
    xdotool({"keydown", "shift"});
    clickAt(25.0, 10.0);
    EXPECT_EQ(session().selection().size(), 2u);
    clickAt(15.0, 15.0);
    xdotool({"keyup", "shift"});
    ASSERT_EQ(session().selection().size(), 3u);
    start = logLines().size();
    keys({"ctrl+g"});
    EXPECT_EQ(loggedCalls(start), QStringList{R"(group(sketch="Sketch1", entities="Line1; Line2; Line3"))"});
    EXPECT_EQ(session().selection().size(), 3u) << "the group stays selected";
    start = logLines().size();
    keys({"Delete"});
    EXPECT_EQ(loggedCalls(start), (QStringList{R"(delete_sketch_entity(sketch="Sketch1", entity="Line1"))",
                                               R"(delete_sketch_entity(sketch="Sketch1", entity="Line2"))",
                                               R"(delete_sketch_entity(sketch="Sketch1", entity="Line3"))"}));
    EXPECT_EQ(sketch().entities().size(), 1u);
    call("undo", Json::object());
    EXPECT_EQ(sketch().entities().size(), 4u) << "one undo brings the three back";
}

TEST_F(MainWindowSketchEdit, ADragDoesNotOutliveItsSketchAndTheLogReplaysToTheSameSketch)
{
    std::vector<CommandRecord> records;
    const CommandStack::ListenerId listener =
        window().commandStack().addListener([&records](const CommandEvent& event) {
            if (event.kind == CommandEvent::Kind::Executed) {
                records.push_back(event.record);
            }
        });
    rectangleSketch();
    call("create_sketch", {{"plane", "XY"}});
    call("add_line", {{"sketch", "Sketch2"}, {"x1", -30.0}, {"y1", -30.0}, {"x2", -10.0}, {"y2", -30.0}});
    const std::vector<sketch::Entity> before = sketch("Sketch2").entities();

    // Pressed on Line1 and moved; Escape until the edit ends; released only then.
    dragPixels(pixelOf(15.0, 5.0), pixelOf(15.0, 12.0), false);
    for (int i = 0; i < 4 && session().isActive(); ++i) {
        keys({"Escape"});
    }
    ASSERT_FALSE(session().isActive());
    xdotool({"mouseup", "1"});
    window().editSketch("Sketch2");
    ASSERT_TRUE(session().isActive());
    settleCamera();
    const qsizetype start = logLines().size();
    moveTo(-20.0, -20.0);
    clickAt(-20.0, -20.0);
    for (const QString& logged : loggedCalls(start)) {
        EXPECT_FALSE(logged.startsWith("move_entities")) << logged.toStdString();
    }
    EXPECT_EQ(sketch("Sketch2").entities().size(), before.size());
    EXPECT_TRUE(std::get<sketch::Line>(sketch("Sketch2").entities()[0].geometry)
                    .start.IsEqual(std::get<sketch::Line>(before[0].geometry).start, 0.0));

    // Every record the window ran, sent by a client: the same sketches.
    window().commandStack().removeListener(listener);
    for (const char* name : {"Sketch1", "Sketch2"}) {
        EXPECT_EQ(Json::parse(replayedSketch(records, name), nullptr, false),
                  Json::parse(call("get_sketch", {{"sketch", name}}), nullptr, false))
            << name;
    }
}

}  // namespace
}  // namespace cad::ui
