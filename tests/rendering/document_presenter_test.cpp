// Tests of the document presenter on a real view: which objects are drawn after commands
// (hidden, rolled back, consumed by a combine, in a component, in focus), the layers a sketch is
// drawn in, empty bodies, selection, pick modes and highlighting.
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include <AIS_InteractiveContext.hxx>
#include <BRepBuilderAPI_Copy.hxx>
#include <Prs3d_LineAspect.hxx>
#include <Prs3d_PointAspect.hxx>
#include <TColStd_ListOfInteger.hxx>
#include <TopAbs_ShapeEnum.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_IndexedMapOfShape.hxx>

#include "app/rendering/document_presenter.h"
#include "app/rendering/sketch_layer_shape.h"
#include "core/document/document.h"
#include "core/document/geometry_object.h"
#include "core/document/sketch_object.h"
#include "tests/rendering/support/presenter_fixture.h"
#include "tests/support/test_features.h"

namespace cad::ui {
namespace {

class DocumentPresenterTest : public gui_test::PresenterTest {
public:
    /// Edges (or, with `vertices`, vertices) in each of a sketch's five layers.
    std::vector<int> layerCounts(const char* sketch, TopAbs_ShapeEnum kind = TopAbs_EDGE)
    {
        std::vector<int> counts;
        for (const Handle(AIS_Shape) & layer : *presenter().sketchLayers(idOf(sketch))) {
            TopTools_IndexedMapOfShape distinct;
            TopExp::MapShapes(layer->Shape(), kind, distinct);
            counts.push_back(distinct.Extent());
        }
        return counts;
    }
};

using gui_test::Step;

Step boxAt(double x)
{
    return {"create_box", {{"width", 10.0}, {"depth", 10.0}, {"height", 10.0}, {"x", x}}};
}

const Step kCombine{"combine", {{"target", std::string("Box1")}, {"tools", std::string("Box2")}}};

TEST_F(DocumentPresenterTest, DrawsWhatIsVisibleAfterEachCommand)
{
    struct Case {
        const char* what;
        std::vector<Step> steps;
        const char* object;
        bool drawn;
    };
    const Step sketch{"create_sketch", {{"plane", std::string("XZ")}}};
    const std::vector<Step> extruded{
        sketch,
        {"add_rectangle",
         {{"sketch", std::string("Sketch1")}, {"x1", 0.0}, {"y1", 0.0}, {"x2", 8.0}, {"y2", 4.0}}},
        {"extrude", {{"sketch", std::string("Sketch1")}, {"distance", 3.0}}}};
    std::vector<Step> withHidden = extruded;
    withHidden.push_back({"set_visibility", {{"object", std::string("Sketch1")}, {"visible", false}}});
    std::vector<Step> withHiddenUndone = withHidden;
    withHiddenUndone.push_back({"undo", {}});
    const std::vector<Case> cases{
        {"a new body", {}, "Box1", true},
        {"a hidden body",
         {{"set_visibility", {{"object", std::string("Box1")}, {"visible", false}}}},
         "Box1",
         false},
        {"a body shown again",
         {{"set_visibility", {{"object", std::string("Box1")}, {"visible", false}}},
          {"set_visibility", {{"object", std::string("Box1")}, {"visible", true}}}},
         "Box1",
         true},
        {"a hidden body, undone",
         {{"set_visibility", {{"object", std::string("Box1")}, {"visible", false}}}, {"undo", {}}},
         "Box1",
         true},
        {"a combine's tool", {kCombine}, "Box2", false},
        {"a combine's target", {kCombine}, "Box1", true},
        {"a tool the combine keeps",
         {{"combine", {{"target", std::string("Box1")}, {"tools", std::string("Box2")}, {"keep", true}}}},
         "Box2",
         true},
        {"a tool of an undone combine", {kCombine, {"undo", {}}}, "Box2", true},
        {"a tool of a deleted combine",
         {kCombine, {"delete_object", {{"object", std::string("Combine1")}}}},
         "Box2",
         true},
        {"a tool of a suppressed combine",
         {kCombine, {"suppress_feature", {{"feature", std::string("Combine1")}}}},
         "Box2",
         true},
        {"a tool of a rolled-back combine",
         {kCombine, {"roll_back", {{"to", std::string("Combine1")}}}},
         "Box2",
         true},
        {"a hidden sketch",
         {sketch, {"set_visibility", {{"object", std::string("Sketch1")}, {"visible", false}}}},
         "Sketch1",
         false},
        {"a sketch after the rollback marker",
         {sketch, {"roll_back", {{"to", std::string("Sketch1")}}}},
         "Sketch1",
         false},
        {"a sketch rolled forward again",
         {sketch, {"roll_back", {{"to", std::string("Sketch1")}}}, {"roll_back", {}}},
         "Sketch1",
         true},
        {"a sketch an extrude uses", extruded, "Sketch1", true},
        {"a used sketch hidden", withHidden, "Sketch1", false},
        {"a used sketch hidden, undone", withHiddenUndone, "Sketch1", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        startAgain();
        run({boxAt(0.0), boxAt(5.0)});
        run(c.steps);
        EXPECT_EQ(drawn(c.object), c.drawn);
    }
}

TEST_F(DocumentPresenterTest, ComponentBodiesShowWhileTheirComponentIsActiveOrInFocus)
{
    run({boxAt(0.0), boxAt(20.0)});
    GeometryObject& part = static_cast<GeometryObject&>(*document().findByNameExact("Box2"));
    part.setComponent("Component1");
    document().notifyChanged(part);
    struct Case {
        const char* what;
        const char* active;
        const char* focus;
        bool partDrawn;
        bool otherDrawn;
    };
    for (const Case& c :
         {Case{"top level", "", nullptr, false, true},
          Case{"its component active", "Component1", nullptr, true, true},
          Case{"another component active", "Component7", nullptr, false, true},
          Case{"in focus", "", "Box2", true, true}, Case{"back to the top", "", nullptr, false, true}}) {
        SCOPED_TRACE(c.what);
        document().setActiveComponent(c.active);
        presenter().setFocusObject(c.focus != nullptr ? idOf(c.focus) : 0);
        EXPECT_EQ(drawn("Box2"), c.partDrawn);
        EXPECT_EQ(drawn("Box1"), c.otherDrawn);
    }
}

TEST_F(DocumentPresenterTest, FocusGhostsBodiesAndDrawsTheSketchOnTopUntilCleared)
{
    run({boxAt(0.0),
         boxAt(20.0),
         {"set_appearance", {{"targets", std::string("Box2")}, {"appearance", std::string("#3a7bd5/glass")}}},
         {"create_sketch", {{"plane", std::string("XY")}}},
         {"create_sketch", {{"plane", std::string("XZ")}}}});
    auto transparency = [&](const char* body) {
        return presenter().bodyPresentation(idOf(body))->Transparency();
    };
    auto layersOn = [&](const char* sketch) {
        std::vector<int> layers;
        for (const Handle(AIS_Shape) & layer : *presenter().sketchLayers(idOf(sketch))) {
            layers.push_back(layer->ZLayer());
        }
        return layers;
    };
    const std::vector<int> topmost(5, Graphic3d_ZLayerId_Topmost);
    const std::vector<int> usual(5, Graphic3d_ZLayerId_Default);
    EXPECT_NEAR(transparency("Box2"), 0.6, 1e-6) << "the glass look";

    presenter().setFocusObject(idOf("Sketch1"));
    EXPECT_EQ(layersOn("Sketch1"), topmost);
    EXPECT_EQ(layersOn("Sketch2"), usual);
    for (const char* body : {"Box1", "Box2"}) {
        EXPECT_NEAR(transparency(body), 0.7, 1e-6) << body;
    }
    // The same focus again changes nothing (marks left on purpose stay).
    context()->SetTransparency(presenter().bodyPresentation(idOf("Box1")), 0.3, Standard_False);
    context()->SetZLayer((*presenter().sketchLayers(idOf("Sketch1")))[0], Graphic3d_ZLayerId_Default);
    presenter().setFocusObject(idOf("Sketch1"));
    EXPECT_NEAR(transparency("Box1"), 0.3, 1e-6);
    EXPECT_EQ(layersOn("Sketch1")[0], Graphic3d_ZLayerId_Default);
    context()->SetZLayer((*presenter().sketchLayers(idOf("Sketch1")))[0], Graphic3d_ZLayerId_Topmost);

    // Bodies added meanwhile are ghosted; the focus sketch shows even when hidden.
    run({boxAt(40.0), {"set_visibility", {{"object", std::string("Sketch1")}, {"visible", false}}}});
    EXPECT_NEAR(transparency("Box3"), 0.7, 1e-6);
    EXPECT_TRUE(drawn("Sketch1"));

    // Moving the focus puts the old sketch's layers back.
    presenter().setFocusObject(idOf("Sketch2"));
    EXPECT_EQ(layersOn("Sketch1"), usual);
    EXPECT_EQ(layersOn("Sketch2"), topmost);
    EXPECT_FALSE(drawn("Sketch1")) << "hidden, no longer in focus";

    presenter().setFocusObject(0);
    EXPECT_EQ(layersOn("Sketch2"), usual);
    EXPECT_DOUBLE_EQ(transparency("Box1"), 0.0);
    EXPECT_NEAR(transparency("Box2"), 0.6, 1e-6) << "its look again";
    EXPECT_DOUBLE_EQ(transparency("Box3"), 0.0);
    render();
}

TEST_F(DocumentPresenterTest, SketchCurvesGoToTheLayerOfTheirState)
{
    // Layers: free, determined, construction, points, projected.
    struct Case {
        const char* what;
        std::vector<Step> steps;
        std::vector<int> edges;
        std::vector<int> vertices;
    };
    const Step line{
        "add_line",
        {{"sketch", std::string("Sketch1")}, {"x1", 0.0}, {"y1", 0.0}, {"x2", 30.0}, {"y2", 10.0}}};
    auto fix = [](const char* point) {
        return Step{
            "add_constraint",
            {{"sketch", std::string("Sketch1")}, {"type", std::string("fix")}, {"a", std::string(point)}}};
    };
    const std::vector<Case> cases{
        {"an empty sketch", {}, {0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}},
        {"an unconstrained line", {line}, {1, 0, 0, 0, 0}, {2, 0, 0, 0, 0}},
        {"a line with one end fixed", {line, fix("Line1.start")}, {1, 0, 0, 0, 0}, {2, 0, 0, 0, 0}},
        {"a line with both ends fixed",
         {line, fix("Line1.start"), fix("Line1.end")},
         {0, 1, 0, 0, 0},
         {0, 2, 0, 0, 0}},
        {"a construction circle",
         {{"add_circle",
           {{"sketch", std::string("Sketch1")},
            {"cx", 0.0},
            {"cy", 0.0},
            {"radius", 5.0},
            {"construction", true}}}},
         {0, 0, 1, 0, 0},
         {0, 0, 1, 0, 0}},
        {"points only",
         {{"add_point", {{"sketch", std::string("Sketch1")}, {"x", 1.0}, {"y", 2.0}}},
          {"add_point", {{"sketch", std::string("Sketch1")}, {"x", 5.0}, {"y", 2.0}}}},
         {0, 0, 0, 0, 0},
         {0, 0, 0, 2, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        startAgain();
        run(Step{"create_sketch", {{"plane", std::string("XY")}}});
        run(c.steps);
        EXPECT_EQ(layerCounts("Sketch1"), c.edges);
        EXPECT_EQ(layerCounts("Sketch1", TopAbs_VERTEX), c.vertices);
        EXPECT_TRUE(drawn("Sketch1")) << "all five layers stay displayed";
    }
    const DocumentPresenter::SketchLayers& layers = *presenter().sketchLayers(idOf("Sketch1"));
    Quantity_Color construction;
    layers[2]->Color(construction);
    EXPECT_TRUE(construction.IsEqual(layers[2]->Attributes()->WireAspect()->Aspect()->Color()));
    EXPECT_EQ(layers[2]->Attributes()->WireAspect()->Aspect()->Type(), Aspect_TOL_DASH);
    EXPECT_EQ(layers[0]->Attributes()->WireAspect()->Aspect()->Type(), Aspect_TOL_SOLID);
}

TEST_F(DocumentPresenterTest, SketchLayersDrawWhatPlainShapesDrawAndDivideOnlyWhatChanged)
{
    const std::string sketch = "Sketch1";
    run(Step{"create_sketch", {{"plane", std::string("XY")}}});
    std::vector<Step> steps;
    for (int i = 0; i < 12; ++i) {
        const double x = 12.0 * i;
        steps.push_back(
            {"add_line", {{"sketch", sketch}, {"x1", x}, {"y1", 0.0}, {"x2", x + 8.0}, {"y2", 9.0}}});
        steps.push_back({"add_arc",
                         {{"sketch", sketch},
                          {"cx", x + 4.0},
                          {"cy", 20.0},
                          {"radius", 3.5},
                          {"start_angle", 10.0 * i},
                          {"sweep_angle", 200.0}}});
        steps.push_back(
            {"add_circle", {{"sketch", sketch}, {"cx", x + 4.0}, {"cy", 32.0}, {"radius", 1.0 + 0.3 * i}}});
    }
    steps.push_back({"add_spline", {{"sketch", sketch}, {"points", std::string("0,45;30,52;60,41;90,50")}}});
    steps.push_back({"add_point", {{"sketch", sketch}, {"x", 70.0}, {"y", 60.0}}});
    steps.push_back({"add_line",
                     {{"sketch", sketch},
                      {"x1", 0.0},
                      {"y1", -6.0},
                      {"x2", 140.0},
                      {"y2", -6.0},
                      {"construction", true}}});
    steps.push_back(
        {"add_constraint", {{"sketch", sketch}, {"type", std::string("fix")}, {"a", std::string("Line1")}}});
    run(steps);
    viewport().fitAll();

    // The oracle: the same compounds in plain shapes of the same looks, drawn in their place, give
    // the same frame to the pixel.
    const auto samePixelsAsPlainShapes = [&](const char* what) {
        SCOPED_TRACE(what);
        const DocumentPresenter::SketchLayers& layers = *presenter().sketchLayers(idOf("Sketch1"));
        const QImage drawn = render();
        std::vector<Handle(AIS_Shape)> plain;
        for (const Handle(AIS_Shape) & layer : layers) {
            // A copy of the edges: meshing them for the plain shape leaves the layer's own alone.
            Handle(AIS_Shape) copy = new AIS_Shape(BRepBuilderAPI_Copy(layer->Shape()).Shape());
            Quantity_Color color;
            layer->Color(color);
            copy->SetColor(color);
            copy->Attributes()->SetWireAspect(layer->Attributes()->WireAspect());
            copy->Attributes()->SetPointAspect(layer->Attributes()->PointAspect());
            context()->Erase(layer, Standard_False);
            context()->Display(copy, 0, -1, Standard_False);
            context()->SetZLayer(copy, layer->ZLayer());
            plain.push_back(copy);
        }
        const QImage expected = render();
        for (std::size_t i = 0; i < layers.size(); ++i) {
            context()->Remove(plain[i], Standard_False);
            context()->Display(layers[i], 0, -1, Standard_False);
        }
        ASSERT_EQ(drawn.size(), expected.size());
        int differing = 0;
        int lit = 0;
        for (int y = 0; y < drawn.height(); ++y) {
            for (int x = 0; x < drawn.width(); ++x) {
                differing += drawn.pixel(x, y) != expected.pixel(x, y) ? 1 : 0;
                lit += expected.pixel(x, y) != expected.pixel(0, 0) ? 1 : 0;
            }
        }
        EXPECT_EQ(differing, 0);
        EXPECT_GT(lit, 500) << "the sketch is in the frame";
    };
    const auto divided = [&](std::size_t layer) {
        const auto& shown =
            Handle(SketchLayerShape)::DownCast((*presenter().sketchLayers(idOf("Sketch1")))[layer]);
        return shown.IsNull() ? -1 : shown->edgesDividedLastTime();
    };
    samePixelsAsPlainShapes("as drawn first");
    EXPECT_EQ(layerCounts("Sketch1"), (std::vector<int>{36, 1, 1, 0, 0}));

    // One more line within the sketch's bounds (the division's deflection follows the bounds): its
    // edge is the only one divided again; the rest keep their polylines.
    run(Step{"add_line", {{"sketch", sketch}, {"x1", 100.0}, {"y1", 10.0}, {"x2", 110.0}, {"y2", 25.0}}});
    EXPECT_EQ(layerCounts("Sketch1"), (std::vector<int>{37, 1, 1, 0, 0}));
    EXPECT_EQ(divided(0), 1);
    EXPECT_EQ(divided(2), 0);
    samePixelsAsPlainShapes("after a line was added");
    // A moved circle: only it is made and divided again.
    run(Step{"move_entities",
             {{"sketch", sketch}, {"entities", std::string("Circle2")}, {"x", 1.0}, {"y", 1.0}}});
    EXPECT_EQ(divided(0), 1);
    // Undo gives the sketch before, drawn as plain shapes draw it.
    run({Step{"undo", {}}, Step{"undo", {}}});
    EXPECT_EQ(layerCounts("Sketch1"), (std::vector<int>{36, 1, 1, 0, 0}));
    samePixelsAsPlainShapes("after two undos");

    // Hidden, the sketch changes out of sight; shown again, it draws the curves it holds now.
    const Step hide{"set_visibility", {{"object", sketch}, {"visible", false}}};
    const Step show{"set_visibility", {{"object", sketch}, {"visible", true}}};
    const Step lineWhileHidden{
        "add_line", {{"sketch", sketch}, {"x1", 120.0}, {"y1", 10.0}, {"x2", 130.0}, {"y2", 25.0}}};
    run({hide, lineWhileHidden});
    EXPECT_FALSE(drawn("Sketch1"));
    run(show);
    EXPECT_EQ(layerCounts("Sketch1"), (std::vector<int>{37, 1, 1, 0, 0}));
    samePixelsAsPlainShapes("shown after a change out of sight");

    // Hidden already when the view first presents it (a project being opened), then changed and
    // shown: drawn as it is then.
    startAgain();
    presenter().hold();
    run(Step{"create_sketch", {{"plane", std::string("XY")}}});
    run(steps);
    run(hide);
    presenter().presentHeld();
    EXPECT_FALSE(drawn("Sketch1"));
    run({lineWhileHidden, show});
    EXPECT_TRUE(drawn("Sketch1"));
    EXPECT_EQ(layerCounts("Sketch1"), (std::vector<int>{37, 1, 1, 0, 0}));
    samePixelsAsPlainShapes("first shown after a change out of sight");
}

TEST_F(DocumentPresenterTest, BodyWithoutShapeShowsNothingAndDoesNotFail)
{
    GeometryObject* empty = test::addBody(document(), "Empty", {});
    const Handle(AIS_ColoredShape) shown = presenter().bodyPresentation(empty->id());
    ASSERT_FALSE(shown.IsNull());
    EXPECT_TRUE(context()->IsDisplayed(shown));
    TopExp_Explorer faces(shown->Shape(), TopAbs_FACE);
    EXPECT_FALSE(faces.More());
    document().notifyChanged(*empty);
    render();
}

TEST_F(DocumentPresenterTest, BrokenSketchGeometryFailsNothingAndTheRestIsDrawn)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* what;
        sketch::Geometry geometry;
    };
    const std::vector<Case> cases{
        {"a line of zero length", sketch::Line{gp_Pnt2d(1, 1), gp_Pnt2d(1, 1)}},
        {"a line to nowhere", sketch::Line{gp_Pnt2d(0, 0), gp_Pnt2d(nan, 1)}},
        {"a circle of radius 0", sketch::Circle{gp_Pnt2d(0, 0), 0.0}},
        {"a circle of negative radius", sketch::Circle{gp_Pnt2d(0, 0), -3.0}},
        {"a spline of one point", sketch::Spline{{gp_Pnt2d(0, 0)}, false}},
        {"a closed spline of two equal points", sketch::Spline{{gp_Pnt2d(2, 2), gp_Pnt2d(2, 2)}, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        startAgain();
        auto made = std::make_unique<SketchObject>("Broken", gp_Ax3(), "");
        made->setEntities({sketch::Entity{"Bad1", c.geometry},
                           sketch::Entity{"Good1", sketch::Line{gp_Pnt2d(0, 0), gp_Pnt2d(10, 0)}}});
        SketchObject* broken = nullptr;
        EXPECT_NO_THROW(broken = static_cast<SketchObject*>(document().addObject(std::move(made))));
        ASSERT_NE(broken, nullptr);
        EXPECT_NO_THROW(document().notifyObservers(*broken));
        EXPECT_TRUE(drawn("Broken"));
        for (const Handle(AIS_Shape) & layer : *presenter().sketchLayers(broken->id())) {
            EXPECT_FALSE(layer->Shape().IsNull());
        }
        EXPECT_GE(layerCounts("Broken")[0], 1) << "the good line is drawn";
        render();
    }
}

TEST_F(DocumentPresenterTest, ChangedBodyClearsTheSelectionAndHiddenObjectsAreNotHighlighted)
{
    run({boxAt(0.0), boxAt(20.0)});
    const Handle(AIS_ColoredShape) first = presenter().bodyPresentation(idOf("Box1"));
    // Pick the top face of Box1 as a click would.
    viewport().fitAll();
    render();
    Standard_Integer x = 0;
    Standard_Integer y = 0;
    viewport().view()->Convert(5.0, 5.0, 10.0, x, y);
    context()->MoveTo(x, y, viewport().view(), Standard_False);
    context()->SelectDetected();
    ASSERT_EQ(presenter().selection().size(), 1u);
    EXPECT_EQ(presenter().selection().front().objectId, idOf("Box1"));
    EXPECT_EQ(presenter().selection().front().element.ShapeType(), TopAbs_FACE) << "the picked face";
    document().notifyChanged(*document().findByNameExact("Box2"));
    EXPECT_TRUE(presenter().selection().empty());

    run(Step{"set_visibility", {{"object", std::string("Box2")}, {"visible", false}}});
    presenter().setHighlighted({idOf("Box1"), idOf("Box2")});
    EXPECT_TRUE(context()->IsHilighted(first));
    EXPECT_FALSE(context()->IsHilighted(presenter().bodyPresentation(idOf("Box2"))));
    presenter().setHighlighted({});
    EXPECT_FALSE(context()->IsHilighted(first));
    EXPECT_EQ(presenter().objectIdOf(first), idOf("Box1"));
    EXPECT_EQ(presenter().objectIdOf(Handle(AIS_InteractiveObject)()), 0u);
}

TEST_F(DocumentPresenterTest, PickModesActivateOnlyTheChosenElementKinds)
{
    run(boxAt(0.0));
    const Handle(AIS_ColoredShape) shown = presenter().bodyPresentation(idOf("Box1"));
    struct Case {
        PickModes modes;
        std::vector<int> active;
    };
    for (const Case& c : {Case{{true, true, true}, {1, 2, 4}}, Case{{false, true, false}, {2}},
                          Case{{false, false, false}, {}}, Case{{true, false, false}, {4}}}) {
        presenter().setPickModes(c.modes);
        TColStd_ListOfInteger modes;
        context()->ActivatedModes(shown, modes);
        std::vector<int> active(modes.begin(), modes.end());
        std::sort(active.begin(), active.end());
        EXPECT_EQ(active, c.active);
    }
    // A body hidden and shown again, or added later, takes the current modes.
    run(Step{"set_visibility", {{"object", std::string("Box1")}, {"visible", false}}});
    run(Step{"set_visibility", {{"object", std::string("Box1")}, {"visible", true}}});
    run(boxAt(20.0));
    for (const char* name : {"Box1", "Box2"}) {
        TColStd_ListOfInteger modes;
        context()->ActivatedModes(presenter().bodyPresentation(idOf(name)), modes);
        EXPECT_EQ(std::vector<int>(modes.begin(), modes.end()), std::vector<int>{4}) << name;
    }
}

}  // namespace
}  // namespace cad::ui
