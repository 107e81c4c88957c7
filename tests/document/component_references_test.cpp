// References through placed component instances: whole instances, bodies and their elements,
// other objects of a component, linked components, nesting, and components that contain themselves.
#include <gtest/gtest.h>

#include <BRepBndLib.hxx>
#include <Bnd_Box.hxx>
#include <TopoDS_Iterator.hxx>

#include "core/document/assembly_objects.h"
#include "core/document/component_references.h"
#include "core/document/document.h"
#include "core/document/references.h"
#include "core/document/sketch_object.h"
#include "core/sketch/sketch_plane.h"
#include "tests/document/reference_checks.h"
#include "tests/support/test_features.h"

namespace cad {
namespace {

using test::add;
using test::BoxFeature;

gp_Trsf shift(double x, double y, double z)
{
    gp_Trsf t;
    t.SetTranslation(gp_Vec(x, y, z));
    return t;
}

gp_Pnt lowCorner(const TopoDS_Shape& shape)
{
    Bnd_Box box;
    BRepBndLib::AddOptimal(shape, box, false, false);
    double x0, y0, z0, x1, y1, z1;
    box.Get(x0, y0, z0, x1, y1, z1);
    return gp_Pnt(x0, y0, z0);
}

template <class T, class... Args>
T* addIn(Document& document, const std::string& component, Args&&... args)
{
    T* object = add<T>(document, std::forward<Args>(args)...);
    object->setComponent(component);
    return object;
}

// Component1 ("Bracket") holds Body1 (a box at the origin), Body2 (a box at x = 20) and Sketch1;
// Component1:1 places it at x = 100. Component2 holds an instance of Component1 raised by
// y = 50, and Component2:1 places Component2 at z = 1000.
struct Components : ::testing::Test {
    Components()
    {
        add<ComponentObject>(document, "Component1")->setLabel("Bracket");
        addIn<BoxFeature>(document, "Component1", "Box1", 10.0, 0.0);
        addIn<BoxFeature>(document, "Component1", "Box2", 10.0, 20.0);
        test::addBody(document, "Body1", {"Box1"})->setComponent("Component1");
        test::addBody(document, "Body2", {"Box2"})->setComponent("Component1");
        auto* sketch = addIn<SketchObject>(document, "Component1", "Sketch1", *sketch::originPlane("XY"), "");
        sketch->setEntities({{"Line1", sketch::Line{{0, 0}, {10, 0}}}});
        add<InstanceObject>(document, "Component1:1", "Component1", shift(100, 0, 0));

        add<ComponentObject>(document, "Component2");
        addIn<InstanceObject>(document, "Component2", "Component1:2", "Component1", shift(0, 50, 0));
        add<InstanceObject>(document, "Component2:1", "Component2", shift(0, 0, 1000));
        add<SketchObject>(document, "Loose", *sketch::originPlane("XY"), "");
        document.recomputeAll();
    }

    Result<ResolvedReference> resolve(const std::string& text) { return resolveReference(document, text); }

    Document document;
};

TEST_F(Components, WholeInstanceIsACompoundOfItsPlacedBodies)
{
    const Result<ResolvedReference> whole = resolve("Component1:1");
    ASSERT_TRUE(whole.ok()) << whole.error();
    EXPECT_EQ(whole->kind, ReferenceKind::Body);
    EXPECT_TRUE(whole->point->IsEqual(gp_Pnt(100, 0, 0), 1e-9));
    EXPECT_EQ(whole->shape.ShapeType(), TopAbs_COMPOUND);
    EXPECT_TRUE(lowCorner(whole->shape).IsEqual(gp_Pnt(100, 0, 0), 1e-6));
    // The placed bodies share the kernel data of the originals.
    const auto* body1 = document.findAs<GeometryObject>("Body1");
    TopoDS_Iterator first(whole->shape);
    ASSERT_TRUE(first.More());
    EXPECT_TRUE(first.Value().IsPartner(body1->shape().shape));

    const std::vector<ComponentBody> bodies =
        componentBodies(document, *document.findAs<ComponentObject>("Component1"));
    ASSERT_EQ(bodies.size(), 2u);
    EXPECT_EQ(bodies[0].name, "Body1");
    EXPECT_EQ(bodies[0].shape, &body1->shape().shape);
}

TEST_F(Components, ResolvesBodiesElementsAndObjectsInside)
{
    const Result<ResolvedReference> body = resolve("Component1:1/body1");
    ASSERT_TRUE(body.ok()) << body.error();
    EXPECT_EQ(body->kind, ReferenceKind::Body);
    EXPECT_TRUE(lowCorner(body->shape).IsEqual(gp_Pnt(100, 0, 0), 1e-6));

    const Result<ResolvedReference> top = resolve("Component1:1/Body2/Box2.top");
    ASSERT_TRUE(top.ok()) << top.error();
    EXPECT_EQ(top->kind, ReferenceKind::Face);
    EXPECT_TRUE(top->plane->Location().IsEqual(gp_Pnt(125, 5, 10), 1e-9));
    EXPECT_TRUE(top->point->IsEqual(gp_Pnt(125, 5, 10), 1e-9));
    EXPECT_TRUE(top->plane->Direction().IsEqual(gp_Dir(0, 0, 1), 1e-12));

    const Result<ResolvedReference> line = resolve("Component1:1/Sketch1/Line1");
    ASSERT_TRUE(line.ok()) << line.error();
    EXPECT_EQ(line->kind, ReferenceKind::SketchCurve);
    EXPECT_TRUE(line->point->IsEqual(gp_Pnt(105, 0, 0), 1e-9));

    // Through the component's name or label.
    EXPECT_TRUE(resolve("bracket:1/Body1").ok());
}

TEST_F(Components, NestedInstancesApplyTheInnerPlacementThenTheOuter)
{
    const Result<ResolvedReference> top = resolve("Component2:1/Component1:2/Body1/Box1.top");
    ASSERT_TRUE(top.ok()) << top.error();
    EXPECT_TRUE(top->point->IsEqual(gp_Pnt(5, 55, 1010), 1e-9));
    const Result<ResolvedReference> inside =
        resolveInComponent(document, "Component2", "Component1:2/Body1/Box1.top");
    ASSERT_TRUE(inside.ok()) << inside.error();
    EXPECT_TRUE(inside->point->IsEqual(gp_Pnt(5, 55, 10), 1e-9));
}

TEST_F(Components, GivesInstanceMessages)
{
    test::expectMessages(
        {
            {"Component1:1/Body9/Face1", "'Component1:1/Body9/Face1': 'Body9/Face1' isn't part of Bracket."},
            {"Component1:1/Body1/Box9.top",
             "'Component1:1/Body1/Box9.top': 'Body1/Box9.top': Body1 has no element "
             "with that name now."},
            {"Component1:1/Loose", "'Component1:1/Loose': 'Loose' isn't part of Bracket."},
            {"Component2:1/Component1:1/Body1",
             "'Component2:1/Component1:1/Body1': 'Component1:1/Body1' isn't part "
             "of Component2."},
        },
        [&](const std::string& text) { return resolve(text); });
}

TEST_F(Components, AnInstanceOfADeletedComponentIsOnlyAPoint)
{
    document.takeObject(document.findAs<ComponentObject>("Component1")->id());
    const Result<ResolvedReference> whole = resolve("Component1:1");
    ASSERT_TRUE(whole.ok()) << whole.error();
    EXPECT_EQ(whole->kind, ReferenceKind::Body);
    EXPECT_TRUE(whole->shape.IsNull());
    EXPECT_TRUE(whole->point->IsEqual(gp_Pnt(100, 0, 0), 1e-9));
    const Result<ResolvedReference> body = resolve("Component1:1/Body1");
    ASSERT_FALSE(body.ok());
    EXPECT_EQ(body.error(), "'Component1:1/Body1': No component named 'Component1'.");
}

TEST_F(Components, ALinkedComponentAnswersFromItsCachedBodies)
{
    auto* component = document.findAs<ComponentObject>("Component1");
    const geometry::NamedShape cached = document.findAs<GeometryObject>("Body2")->shape();
    component->setLink(ComponentLink{"/parts/bracket.ksd", "abc", ""});
    component->setLinkedBodies({LinkedBody{"Plate", cached}});

    const Result<ResolvedReference> plate = resolve("Component1:1/Plate/Box2.top");
    ASSERT_TRUE(plate.ok()) << plate.error();
    EXPECT_TRUE(plate->point->IsEqual(gp_Pnt(125, 5, 10), 1e-9));
    const Result<ResolvedReference> sketch = resolve("Component1:1/Sketch1");
    ASSERT_FALSE(sketch.ok());
    EXPECT_EQ(sketch.error(), "'Component1:1/Sketch1': 'Sketch1' isn't part of Bracket.");
    EXPECT_FALSE(resolve("Component1:1/Body1").ok());
}

TEST_F(Components, AComponentThatContainsItselfGivesAMessage)
{
    // Component1 gets an instance of itself; Component2 and Component3 contain each other.
    addIn<InstanceObject>(document, "Component1", "Component1:3", "Component1", shift(0, 0, 0));
    add<ComponentObject>(document, "Component3");
    addIn<InstanceObject>(document, "Component3", "Component2:2", "Component2", shift(0, 0, 0));
    addIn<InstanceObject>(document, "Component2", "Component3:1", "Component3", shift(0, 0, 0));

    EXPECT_TRUE(resolve("Component1:1/Body1").ok());
    EXPECT_TRUE(resolve("Component1:1").ok());
    test::expectMessages(
        {
            {"Component1:1/Component1:3/Body1",
             "'Component1:1/Component1:3/Body1': Bracket contains itself."},
            {"Component2:1/Component3:1/Component2:2/Component1:2/Body1",
             "'Component2:1/Component3:1/Component2:2/Component1:2/Body1': Component2 contains itself."},
        },
        [&](const std::string& text) { return resolve(text); });
    const Result<ResolvedReference> inside = resolveInComponent(document, "Component1", "Component1:3/Body1");
    ASSERT_FALSE(inside.ok());
    EXPECT_EQ(inside.error(), "Bracket contains itself.");
}

TEST_F(Components, ALongPathThroughInstancesEndsWithoutDeepRecursion)
{
    addIn<InstanceObject>(document, "Component1", "Component1:3", "Component1", shift(0, 0, 0));
    std::string selfNested = "Component1:1";
    std::string unrelated = "Component1:1";
    for (int i = 0; i < 200000; ++i) {
        selfNested += "/Component1:3";
        unrelated += "/Component2:1";
    }
    const Result<ResolvedReference> nested = resolve(selfNested + "/Body1");
    ASSERT_FALSE(nested.ok());
    EXPECT_NE(nested.error().find("Bracket contains itself."), std::string::npos);
    const Result<ResolvedReference> other = resolve(unrelated);
    ASSERT_FALSE(other.ok());
    EXPECT_NE(other.error().find("isn't part of Bracket."), std::string::npos);
}

}  // namespace
}  // namespace cad
