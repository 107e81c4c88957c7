// Tests of the assembly presentation on a real view, with assemblies made by commands: every
// placed copy of a component drawn at its placement, nested paths, the component being edited,
// failed connections, hidden bodies, components that hold themselves, removed instances, picks by
// real clicks and highlighting.
#include <gtest/gtest.h>

#include <cmath>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include <QCoreApplication>
#include <QElapsedTimer>

#include <BRepGProp.hxx>
#include <BRep_Builder.hxx>
#include <BRep_Tool.hxx>
#include <GProp_GProps.hxx>
#include <Geom_Line.hxx>
#include <Graphic3d_MaterialAspect.hxx>
#include <Prs3d_Drawer.hxx>
#include <Standard_Failure.hxx>
#include <TColStd_ListOfInteger.hxx>
#include <TopAbs_ShapeEnum.hxx>
#include <TopExp.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Edge.hxx>
#include <TopoDS_Vertex.hxx>

#include "app/rendering/document_presenter.h"
#include "core/document/assembly_objects.h"
#include "core/document/document.h"
#include "core/document/geometry_object.h"
#include "tests/rendering/support/presenter_fixture.h"

namespace cad::ui {
namespace {

using gui_test::Step;
using Entry = DocumentPresenter::InstanceEntry;

const Step kUndo{"undo", {}};

Step box(double size, double x)
{
    return {"create_box", {{"width", size}, {"depth", size}, {"height", size}, {"x", x}}};
}

Step makeComponent(const char* bodies)
{
    return {"make_component", {{"bodies", std::string(bodies)}}};
}

Step addInstance(const char* component, double x)
{
    return {"add_instance", {{"component", std::string(component)}, {"x", x}}};
}

Step editComponent(const char* component)
{
    return {"edit_component", {{"component", std::string(component)}}};
}

/// A line whose points can't be computed: a kernel failure while a shape is drawn.
class FailingLine : public Geom_Line {
public:
    FailingLine() : Geom_Line(gp_Pnt(0, 0, 0), gp_Dir(1, 0, 0)) {}
    void D0(const Standard_Real, gp_Pnt&) const override { throw Standard_Failure("no points on this line"); }
    void D1(const Standard_Real, gp_Pnt&, gp_Vec&) const override
    {
        throw Standard_Failure("no points on this line");
    }
};

/// An edge on a `FailingLine`, built without evaluating it.
TopoDS_Shape failingEdge()
{
    BRep_Builder builder;
    TopoDS_Edge edge;
    builder.MakeEdge(edge, new FailingLine(), 1e-7);
    TopoDS_Vertex start;
    TopoDS_Vertex end;
    builder.MakeVertex(start, gp_Pnt(0, 0, 0), 1e-7);
    builder.MakeVertex(end, gp_Pnt(10, 0, 0), 1e-7);
    builder.Add(edge, start.Oriented(TopAbs_FORWARD));
    builder.Add(edge, end.Oriented(TopAbs_REVERSED));
    builder.Range(edge, 0.0, 10.0);
    return edge;
}

class AssemblyPresentation : public gui_test::PresenterTest {
public:
    const std::vector<Entry>& entries() { return presenter().instanceEntries(); }

    /// The paths of the entries, in drawing order, each with its body name after a blank.
    std::vector<std::string> drawnPaths()
    {
        std::vector<std::string> paths;
        for (const Entry& entry : entries()) {
            paths.push_back(entry.path + " " + entry.bodyName);
        }
        return paths;
    }

    const GeometryObject& body(const char* name)
    {
        return static_cast<const GeometryObject&>(*document().findByNameExact(name));
    }

    /// Fits the view, draws a frame and clicks the left button where `point` is drawn; answers
    /// the selection the click made.
    std::vector<SelectionEntry> clickAt(const gp_Pnt& point)
    {
        render();
        click(Qt::LeftButton, viewport().projectToWidget(point));
        render();
        QCoreApplication::processEvents();
        return presenter().selection();
    }

    /// Whether the selection is one element of that kind of the body's own shape (not moved by
    /// the placement), picked on the instance.
    ::testing::AssertionResult onePick(const std::vector<SelectionEntry>& picked, const char* instance,
                                       TopAbs_ShapeEnum kind, const char* bodyName)
    {
        if (picked.size() != 1 || picked[0].objectId != idOf(instance)) {
            return ::testing::AssertionFailure() << picked.size() << " entries, not one of " << instance;
        }
        TopTools_IndexedMapOfShape elements;
        TopExp::MapShapes(body(bodyName).shape().shape, kind, elements);
        if (picked[0].element.IsNull() || picked[0].element.ShapeType() != kind ||
            !elements.Contains(picked[0].element)) {
            return ::testing::AssertionFailure() << "not an element of that kind of " << bodyName;
        }
        return ::testing::AssertionSuccess();
    }

    /// Adds an instance straight to the document, as a project file may hold one that no command
    /// would make.
    InstanceObject* addRawInstance(const std::string& name, const std::string& component,
                                   const std::string& inside)
    {
        auto instance = std::make_unique<InstanceObject>(name, component, gp_Trsf());
        instance->setComponent(inside);
        return static_cast<InstanceObject*>(document().addObject(std::move(instance)));
    }
};

::testing::AssertionResult placedAt(const Entry& entry, double x, double y, double z)
{
    const gp_XYZ at = entry.presentation->LocalTransformation().TranslationPart();
    if (at.IsEqual(gp_XYZ(x, y, z), 1e-9)) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure()
           << entry.path << " at (" << at.X() << ", " << at.Y() << ", " << at.Z() << ")";
}

/// The presentation's colour as sRGB percentages.
std::vector<long> colourPercent(const Handle(AIS_ColoredShape) & shown)
{
    Quantity_Color c;
    shown->Color(c);
    Standard_Real r = 0, g = 0, b = 0;
    c.Values(r, g, b, Quantity_TOC_sRGB);
    return {std::lround(r * 100), std::lround(g * 100), std::lround(b * 100)};
}

gp_Pnt centreOf(const TopoDS_Shape& face)
{
    GProp_GProps properties;
    BRepGProp::SurfaceProperties(face, properties);
    return properties.CentreOfMass();
}

TEST_F(AssemblyPresentation, EveryTopLevelCopyIsDrawnAtItsPlacementAndPicksAsItsInstance)
{
    run({box(20.0, 0.0), makeComponent("Box1"), addInstance("Component1", 60.0)});
    ASSERT_EQ(drawnPaths(), (std::vector<std::string>{"Component1:1 Box1", "Component1:2 Box1"}));
    EXPECT_TRUE(placedAt(entries()[0], 0, 0, 0));
    EXPECT_TRUE(placedAt(entries()[1], 60, 0, 0));
    for (const Entry& entry : entries()) {
        EXPECT_EQ(entry.topLevelId, idOf(entry.path.c_str()));
        EXPECT_TRUE(context()->IsDisplayed(entry.presentation)) << entry.path;
        EXPECT_TRUE(entry.presentation->Shape().IsSame(body("Box1").shape().shape)) << "the body's own shape";
    }
    EXPECT_FALSE(drawn("Box1")) << "a component's body is drawn through its instances only";

    // A real click on the second copy's top face.
    viewport().fitAll();
    const std::vector<SelectionEntry> picked = clickAt(gp_Pnt(70.0, 10.0, 20.0));
    ASSERT_TRUE(onePick(picked, "Component1:2", TopAbs_FACE, "Box1"));
    EXPECT_TRUE(centreOf(picked[0].element).IsEqual(gp_Pnt(10, 10, 20), 1e-6)) << "in the body's coordinates";

    context()->InitSelected();
    const Handle(AIS_InteractiveObject) shown = context()->SelectedInteractive();
    EXPECT_EQ(presenter().objectIdOf(shown), idOf("Component1:2"));
    const std::optional<InstanceInfo> info = presenter().instanceInfo(shown);
    ASSERT_TRUE(info.has_value());
    EXPECT_EQ(info->path, "Component1:2");
    EXPECT_EQ(info->body, "Box1");
    EXPECT_FALSE(presenter().instanceInfo(presenter().bodyPresentation(idOf("Box1"))).has_value());
}

TEST_F(AssemblyPresentation, NestedCopiesCarryTheirPathAndTheEditedComponentIsDrawnDirectly)
{
    run({box(20.0, 0.0), makeComponent("Box1"), box(10.0, 100.0), makeComponent("Box2"),
         editComponent("Component1"), addInstance("Component2", 30.0), editComponent("")});
    EXPECT_EQ(drawnPaths(), (std::vector<std::string>{"Component1:1 Box1", "Component1:1/Component2:2 Box2",
                                                      "Component2:1 Box2"}));
    EXPECT_EQ(entries()[1].topLevelId, idOf("Component1:1")) << "picks stand for the top-level instance";
    EXPECT_TRUE(placedAt(entries()[1], 30, 0, 0));
    for (const Entry& entry : entries()) {
        EXPECT_DOUBLE_EQ(entry.presentation->Transparency(), 0.0) << entry.path;
    }

    // Editing Component1: its body is drawn directly, its own top-level copy not at all, the copy
    // inside it and the other components around it see-through.
    run(editComponent("Component1"));
    EXPECT_TRUE(drawn("Box1"));
    EXPECT_FALSE(drawn("Box2"));
    EXPECT_EQ(drawnPaths(), (std::vector<std::string>{"Component2:1 Box2", "Component2:2 Box2"}));
    for (const Entry& entry : entries()) {
        EXPECT_NE(entry.topLevelId, idOf("Component1:1"));
        EXPECT_NEAR(entry.presentation->Transparency(), 0.6, 1e-6) << entry.path;
    }
    run(kUndo);
    EXPECT_FALSE(drawn("Box1"));
    EXPECT_EQ(entries().size(), 3u);
}

TEST_F(AssemblyPresentation, HiddenBodiesOfAComponentAreInNoCopy)
{
    run({box(20.0, 0.0), box(10.0, 40.0), makeComponent("Box1; Box2"), addInstance("Component1", 100.0)});
    EXPECT_EQ(drawnPaths(), (std::vector<std::string>{"Component1:1 Box1", "Component1:1 Box2",
                                                      "Component1:2 Box1", "Component1:2 Box2"}));
    run(Step{"set_visibility", {{"object", std::string("Box2")}, {"visible", false}}});
    EXPECT_EQ(drawnPaths(), (std::vector<std::string>{"Component1:1 Box1", "Component1:2 Box1"}));
    run(Step{"set_visibility", {{"object", std::string("Component1:2")}, {"visible", false}}});
    EXPECT_EQ(drawnPaths(), (std::vector<std::string>{"Component1:1 Box1"})) << "a hidden instance";
    run({kUndo, kUndo});
    EXPECT_EQ(entries().size(), 4u);

    // A linked component draws all its file's bodies, whatever this document's bodies of the same
    // name show.
    auto* component = static_cast<ComponentObject*>(document().findByNameExact("Component1"));
    component->setLink(ComponentLink{"/nowhere/part.ksd", "", "missing"});
    component->setLinkedBodies({LinkedBody{"Box2", body("Box1").shape()}});
    run({{"set_visibility", {{"object", std::string("Box2")}, {"visible", false}}},
         {"set_appearance", {{"targets", std::string("Box2")}, {"appearance", std::string("#ff0000")}}}});
    EXPECT_EQ(drawnPaths(), (std::vector<std::string>{"Component1:1 Box2", "Component1:2 Box2"}));
    EXPECT_EQ(colourPercent(entries()[0].presentation), (std::vector<long>{80, 84, 90}));
}

TEST_F(AssemblyPresentation, ReferencesToNothingDrawNothingAndFailNothing)
{
    run({box(20.0, 0.0),
         makeComponent("Box1"),
         {"add_plane", {{"references", std::string("XY")}, {"distance", 5.0}}}});
    EXPECT_NO_THROW(addRawInstance("Ghost:1", "Missing", ""));
    EXPECT_NO_THROW(addRawInstance("Ghost:2", "Plane1", ""));
    EXPECT_NO_THROW(addRawInstance("Ghost:3", "Box1", ""));
    EXPECT_EQ(drawnPaths(), (std::vector<std::string>{"Component1:1 Box1"}));
    render();

    // Undoing make_component: no copy left, the body drawn where it stands.
    startAgain();
    run({box(20.0, 0.0), makeComponent("Box1"), addInstance("Component1", 60.0), kUndo, kUndo});
    EXPECT_TRUE(entries().empty());
    EXPECT_TRUE(drawn("Box1"));
}

TEST_F(AssemblyPresentation, AComponentThatHoldsItselfStopsAtNineLevelsAndTwentyThousandBodies)
{
    run({box(20.0, 0.0), makeComponent("Box1")});
    InstanceObject* inner = addRawInstance("Component1:2", "Component1", "Component1");
    EXPECT_EQ(entries().size(), 9u) << "the top level and eight inside it";
    EXPECT_EQ(entries().back().path,
              "Component1:1/Component1:2/Component1:2/Component1:2/Component1:2/"
              "Component1:2/Component1:2/Component1:2/Component1:2");

    // Ten copies of itself: 10^8 copies nine levels down; the refresh ends at the limit.
    inner->componentId = "Missing";
    for (int i = 3; i <= 11; ++i) {
        addRawInstance("Component1:" + std::to_string(i), "Missing", "Component1");
    }
    log().clear();
    for (const auto& object : document().objects()) {
        if (auto* instance = dynamic_cast<InstanceObject*>(object.get());
            instance && !instance->component().empty()) {
            instance->componentId = "Component1";
        }
    }
    QElapsedTimer timer;
    timer.start();
    document().notifyObservers(*inner);
    const double ms = timer.nsecsElapsed() / 1e6;
    std::cout << "[ timing ] refresh to " << entries().size() << " instance bodies: " << ms << " ms\n";
    RecordProperty("refresh_20000_ms", std::to_string(ms));
    EXPECT_EQ(entries().size(), DocumentPresenter::kMaxInstanceBodies);
    presenter().refreshAssembly();
    EXPECT_EQ(entries().size(), DocumentPresenter::kMaxInstanceBodies);
    EXPECT_EQ(log().count(QtWarningMsg, "assembly: drawing stopped after 20000 instance bodies"), 1)
        << "logged once";
    render();
}

TEST_F(AssemblyPresentation, ARemovedInstanceLeavesNoEntryUntilTheNextRefresh)
{
    run({box(20.0, 0.0), makeComponent("Box1"), addInstance("Component1", 60.0)});
    const Handle(AIS_ColoredShape) second = entries()[1].presentation;
    const DocumentObject* removed = document().findByNameExact("Component1:2");
    const auto taken = document().takeObject(removed->id());
    EXPECT_TRUE(entries().empty());
    EXPECT_FALSE(context()->IsDisplayed(second));
    // The copies left are drawn again once the event loop gets a turn, unless a refresh came first.
    QCoreApplication::processEvents();
    EXPECT_EQ(drawnPaths(), (std::vector<std::string>{"Component1:1 Box1"}));

    // The same through commands: the first copy stays drawn after the second is undone.
    run({addInstance("Component1", 60.0), kUndo});
    QCoreApplication::processEvents();
    EXPECT_EQ(drawnPaths(), (std::vector<std::string>{"Component1:1 Box1"}));
    run(addInstance("Component1", 60.0));
    EXPECT_EQ(entries().size(), 2u);

    // A body deleted from the component leaves its copies at once.
    run({box(5.0, 30.0), makeComponent("Box2"), editComponent("Component1")});
    run({box(5.0, 40.0), editComponent("")});
    EXPECT_EQ(drawnPaths(),
              (std::vector<std::string>{"Component1:1 Box1", "Component1:1 Box3", "Component1:4 Box1",
                                        "Component1:4 Box3", "Component2:1 Box2"}));
    run(Step{"delete_object", {{"object", std::string("Box3")}}});
    EXPECT_EQ(drawnPaths(),
              (std::vector<std::string>{"Component1:1 Box1", "Component1:4 Box1", "Component2:1 Box2"}));
    run(kUndo);
    EXPECT_EQ(entries().size(), 5u);
}

TEST_F(AssemblyPresentation, AFailedBodyIsLeftOutAndTheRestIsDrawn)
{
    run({box(20.0, 0.0), makeComponent("Box1")});
    // A linked component whose cached second body can't be drawn.
    auto* component = static_cast<ComponentObject*>(document().findByNameExact("Component1"));
    component->setLink(ComponentLink{"/nowhere/part.ksd", "", "missing"});
    const TopoDS_Shape bad = failingEdge();
    component->setLinkedBodies({LinkedBody{"Box1", body("Box1").shape()}, LinkedBody{"Bad", {bad, {}}},
                                LinkedBody{"Box3", body("Box1").shape()}});
    log().clear();
    EXPECT_NO_THROW(document().notifyObservers(*component));
    EXPECT_EQ(drawnPaths(), (std::vector<std::string>{"Component1:1 Box1", "Component1:1 Box3"}));
    EXPECT_EQ(log().count(QtWarningMsg, "assembly: skipped Component1:1/Bad: no points on this line"), 1);
    render();
}

TEST_F(AssemblyPresentation, HighlightingLightsWhatShowsTheObject)
{
    run({box(20.0, 0.0),
         makeComponent("Box1"),
         addInstance("Component1", 60.0),
         box(10.0, 200.0),
         {"create_sketch", {{"plane", std::string("XY")}}},
         {"add_line",
          {{"sketch", std::string("Sketch1")}, {"x1", 0.0}, {"y1", 0.0}, {"x2", 30.0}, {"y2", 10.0}}},
         {"add_plane", {{"references", std::string("XY")}, {"distance", 5.0}}},
         {"set_visibility", {{"object", std::string("Box2")}, {"visible", false}}}});
    const Handle(AIS_ColoredShape) first = entries()[0].presentation;
    const Handle(AIS_ColoredShape) second = entries()[1].presentation;
    const Handle(Prs3d_Drawer)& selected = context()->HighlightStyle(Prs3d_TypeOfHighlight_Selected);
    auto lit = [&](const Handle(AIS_InteractiveObject) & shown) {
        Handle(Prs3d_Drawer) style;
        return context()->IsHilighted(shown) && context()->HighlightStyle(shown, style) && style == selected;
    };

    presenter().setHighlighted({idOf("Component1")});
    EXPECT_TRUE(lit(first));
    EXPECT_TRUE(lit(second));
    EXPECT_FALSE(lit(presenter().bodyPresentation(idOf("Box1")))) << "the hidden body itself";

    presenter().setHighlighted({idOf("Component1:2")});
    EXPECT_FALSE(lit(first));
    EXPECT_TRUE(lit(second));

    presenter().setHighlighted({idOf("Plane1"), idOf("Sketch1"), idOf("Box2")});
    EXPECT_FALSE(lit(second));
    EXPECT_TRUE(lit(presenter().planePresentation(idOf("Plane1"))));
    for (const Handle(AIS_Shape) & layer : *presenter().sketchLayers(idOf("Sketch1"))) {
        EXPECT_TRUE(lit(layer));
    }
    EXPECT_FALSE(lit(presenter().bodyPresentation(idOf("Box2")))) << "a hidden body lights nothing";
    render();

    presenter().setHighlighted({});
    EXPECT_FALSE(lit(presenter().planePresentation(idOf("Plane1"))));
}

TEST_F(AssemblyPresentation, PickModesReachTheCopies)
{
    run({box(20.0, 0.0), makeComponent("Box1"), addInstance("Component1", 60.0)});
    viewport().fitAll();
    presenter().setPickModes({false, true, false});
    for (const Entry& entry : entries()) {
        TColStd_ListOfInteger modes;
        context()->ActivatedModes(entry.presentation, modes);
        EXPECT_EQ(std::vector<int>(modes.begin(), modes.end()), std::vector<int>{2}) << entry.path;
    }
    // Off the top face's centre, where no edge lies behind it on screen.
    EXPECT_TRUE(clickAt(gp_Pnt(72.0, 5.0, 20.0)).empty()) << "a face can't be picked";
    // The second copy's top edge towards -Y.
    const std::vector<SelectionEntry> picked = clickAt(gp_Pnt(70.0, 0.0, 20.0));
    ASSERT_TRUE(onePick(picked, "Component1:2", TopAbs_EDGE, "Box1"));
    gp_Pnt first = BRep_Tool::Pnt(TopExp::FirstVertex(TopoDS::Edge(picked[0].element)));
    gp_Pnt last = BRep_Tool::Pnt(TopExp::LastVertex(TopoDS::Edge(picked[0].element)));
    EXPECT_TRUE(gp_Pnt((first.XYZ() + last.XYZ()) / 2).IsEqual(gp_Pnt(10, 0, 20), 1e-6))
        << "that edge, in the body's coordinates";

    // Copies drawn later take the modes too.
    run(addInstance("Component1", -60.0));
    for (const Entry& entry : entries()) {
        TColStd_ListOfInteger modes;
        context()->ActivatedModes(entry.presentation, modes);
        EXPECT_EQ(std::vector<int>(modes.begin(), modes.end()), std::vector<int>{2}) << entry.path;
    }
}

TEST_F(AssemblyPresentation, CopiesWearTheComponentsLook)
{
    run({box(20.0, 0.0), makeComponent("Box1"), addInstance("Component1", 60.0)});
    EXPECT_EQ(colourPercent(entries()[1].presentation), (std::vector<long>{80, 84, 90}));
    run(Step{"set_appearance",
             {{"targets", std::string("Component1")}, {"appearance", std::string("#ff0000")}}});
    for (const Entry& entry : entries()) {
        EXPECT_EQ(colourPercent(entry.presentation), (std::vector<long>{100, 0, 0})) << entry.path;
    }
    EXPECT_EQ(colourPercent(presenter().bodyPresentation(idOf("Box1"))), (std::vector<long>{100, 0, 0}))
        << "the body itself, for when the component is edited";
}

TEST_F(AssemblyPresentation, ACopyWhoseConnectionFailedIsDrawnInSalmonPlastic)
{
    auto sketchRectangle = [](const char* sketch, double from, double to) {
        return Step{"add_rectangle",
                    {{"sketch", std::string(sketch)}, {"x1", from}, {"y1", from}, {"x2", to}, {"y2", to}}};
    };
    // A plate with a boss on it; the second copy sits on the boss's top.
    run({{"create_sketch", {{"plane", std::string("XY")}}},
         sketchRectangle("Sketch1", 0.0, 20.0),
         {"extrude", {{"sketch", std::string("Sketch1")}, {"distance", 5.0}}},
         {"create_sketch", {{"plane", std::string("XY")}}},
         sketchRectangle("Sketch2", 5.0, 15.0),
         {"extrude",
          {{"sketch", std::string("Sketch2")},
           {"distance", 10.0},
           {"operation", std::string("join")},
           {"target", std::string("Body1")}}},
         makeComponent("Body1"),
         addInstance("Component1", 60.0),
         {"add_connection",
          {{"first", std::string("Component1:1/Body1/Extrude2.end")},
           {"second", std::string("Component1:2/Body1/Extrude1.start")}}}});
    ASSERT_EQ(drawnPaths(), (std::vector<std::string>{"Component1:1 Body1", "Component1:2 Body1"}));
    EXPECT_TRUE(placedAt(entries()[1], 0, 0, 10)) << "on the boss";

    // Without the boss the connection has nothing to hold to: the copy stays at its own placement.
    run(Step{"suppress_feature", {{"feature", std::string("Extrude2")}}});
    ASSERT_FALSE(static_cast<const InstanceObject&>(*document().findByNameExact("Component1:2"))
                     .connectionError.empty());
    ASSERT_EQ(entries().size(), 2u);
    EXPECT_EQ(colourPercent(entries()[0].presentation), (std::vector<long>{80, 84, 90}));
    EXPECT_EQ(colourPercent(entries()[1].presentation), (std::vector<long>{95, 55, 45}));
    EXPECT_EQ(entries()[1].presentation->Material(), Graphic3d_NameOfMaterial_Plastified);
    EXPECT_TRUE(placedAt(entries()[1], 60, 0, 0));
    render();

    run(kUndo);
    EXPECT_EQ(colourPercent(entries()[1].presentation), (std::vector<long>{80, 84, 90})) << "repaired";
    EXPECT_TRUE(placedAt(entries()[1], 0, 0, 10));
}

TEST_F(AssemblyPresentation, ARefreshRedrawsOnlyTheCopiesThatChangedAndKeepsThemLit)
{
    run({box(20.0, 0.0), box(10.0, 30.0), makeComponent("Box1; Box2"), addInstance("Component1", 100.0)});
    auto handles = [&] {
        std::vector<Handle(AIS_ColoredShape)> out;
        for (const Entry& entry : entries()) {
            out.push_back(entry.presentation);
        }
        return out;
    };
    const std::vector<Handle(AIS_ColoredShape)> before = handles();  // Box1, Box2, Box1, Box2
    presenter().setHighlighted({idOf("Component1")});

    run(Step{"set_appearance", {{"targets", std::string("Box2")}, {"appearance", std::string("#00ff00")}}});
    EXPECT_EQ(handles(), before) << "re-dressed in place";
    EXPECT_EQ(colourPercent(entries()[3].presentation), (std::vector<long>{0, 100, 0}));
    EXPECT_EQ(colourPercent(entries()[2].presentation), (std::vector<long>{80, 84, 90}));

    run(Step{"move_instance", {{"instance", std::string("Component1:2")}, {"y", 50.0}}});
    EXPECT_EQ(handles(), before) << "moved in place";
    EXPECT_TRUE(placedAt(entries()[2], 100, 50, 0));

    run(Step{"fillet",
             {{"body", std::string("Box1")},
              {"edges", std::string("Edge(Box1.front, Box1.top)")},
              {"radius", 2.0}}});
    const std::vector<Handle(AIS_ColoredShape)> after = handles();
    ASSERT_EQ(after.size(), 4u);
    EXPECT_NE(after[0], before[0]) << "a new shape, a new presentation";
    EXPECT_NE(after[2], before[2]);
    EXPECT_EQ(after[1], before[1]);
    EXPECT_EQ(after[3], before[3]);
    EXPECT_FALSE(context()->IsDisplayed(before[0]));
    for (const Entry& entry : entries()) {
        EXPECT_TRUE(entry.presentation->Shape().IsSame(body(entry.bodyName.c_str()).shape().shape));
        EXPECT_TRUE(context()->IsHilighted(entry.presentation)) << entry.path << " " << entry.bodyName;
    }
    render();
}

}  // namespace
}  // namespace cad::ui
