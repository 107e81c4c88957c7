// The document snapshot of the command tests: it must see every change a command can make.
#include <gtest/gtest.h>

#include <functional>

#include <BRepBuilderAPI_Copy.hxx>
#include <BRepPrimAPI_MakeBox.hxx>

#include "core/document/assembly_objects.h"
#include "core/document/plane_objects.h"
#include "tests/support/document_snapshot.h"
#include "tests/support/test_features.h"

namespace cad::test {
namespace {

// A body of one box feature on a base box, a sketch, a plane and an instance.
struct Model {
    Model()
    {
        add<TestObject>(document, "Sketch1", "Sketch");
        box = add<BoxFeature>(document, "Box1", 10.0, 20.0);
        body = addBody(document, "Body1", {"Box1"}, BRepPrimAPI_MakeBox(5.0, 5.0, 5.0).Shape());
        EXPECT_TRUE(body->rebuild(document).ok());
        add<PlaneObject>(document, "Plane1", Json::parse(R"({"kind": "offset", "distance": 5})"));
        add<InstanceObject>(document, "Component1:1", "Component1", gp_Trsf());
    }

    Document document;
    BoxFeature* box = nullptr;
    GeometryObject* body = nullptr;
};

TEST(DocumentSnapshot, SeesEveryKindOfChange)
{
    struct Case {
        const char* label;
        std::function<void(Model&)> change;
    };
    const Case cases[] = {
        {"label", [](Model& t) { t.document.objectNamed("Sketch1")->setLabel("Top"); }},
        {"visibility", [](Model& t) { t.body->setVisible(false); }},
        {"appearance of a face",
         [](Model& t) {
             t.body->setFaceAppearances({{"Box1.top", "red"}});
         }},
        {"object added", [](Model& t) { add<TestObject>(t.document, "Sketch2", "Sketch"); }},
        {"object removed", [](Model& t) { t.document.takeObject(t.document.objectNamed("Plane1")->id()); }},
        {"order", [](Model& t) { t.document.moveObject(t.body->id(), 0); }},
        {"feature suppressed", [](Model& t) { t.box->setSuppressed(true); }},
        {"feature error", [](Model& t) { t.box->setError("Box1: no."); }},
        {"feature list", [](Model& t) { t.body->setFeatures({}); }},
        {"body shape",
         [](Model& t) {
             t.body->setFeatures({});
             ASSERT_TRUE(t.body->rebuild(t.document).ok());
             t.body->setFeatures({"Box1"});
         }},
        {"plane definition",
         [](Model& t) {
             setObjectDefinition(*static_cast<PlaneObject*>(t.document.objectNamed("Plane1")),
                                 Json::object());
         }},
        {"plane frame",
         [](Model& t) {
             static_cast<PlaneObject*>(t.document.objectNamed("Plane1"))->frame.SetLocation(gp_Pnt(0, 0, 1));
         }},
        {"instance placement",
         [](Model& t) {
             static_cast<InstanceObject*>(t.document.objectNamed("Component1:1"))
                 ->placement.SetTranslation(gp_Vec(1, 0, 0));
         }},
        {"length unit", [](Model& t) { t.document.setLengthUnit(units::Length::Inches); }},
        {"active component", [](Model& t) { t.document.setActiveComponent("Component1"); }},
        {"rollback", [](Model& t) { t.document.setRollback("Box1", false); }},
        {"parameters",
         [](Model& t) {
             t.document.setParameters(
                 {Parameter{"w", Expression{"10", units::Length::Millimeters, true}, ""}});
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Model model;
        const DocumentSnapshot before = takeSnapshot(model.document);
        EXPECT_TRUE(untouched(before, takeSnapshot(model.document)));
        c.change(model);
        EXPECT_FALSE(sameState(before, takeSnapshot(model.document)));
    }
}

TEST(DocumentSnapshot, RebuiltShapesHaveTheSameStateButNotTheSameIdentity)
{
    Model model;
    Document& document = model.document;
    GeometryObject* body = model.body;
    const DocumentSnapshot before = takeSnapshot(document);
    EXPECT_EQ(before.state["objects"][2]["shape"]["solids"], 2);
    EXPECT_EQ(before.state["objects"][2]["shape"]["volume"], 125.0 + 1000.0);

    // The same geometry in new kernel shapes, as a rebuild makes it.
    geometry::NamedShape copy = body->shape();
    copy.shape = BRepBuilderAPI_Copy(copy.shape).Shape();
    body->setShape(std::move(copy));
    const DocumentSnapshot after = takeSnapshot(document);
    EXPECT_TRUE(sameState(before, after));
    EXPECT_FALSE(untouched(before, after));
    EXPECT_TRUE(untouched(after, takeSnapshot(document)));
}

// An object kind that only a test defines adds its own state.
class Counter : public DocumentObject {
public:
    using DocumentObject::DocumentObject;
    std::string_view typeName() const override { return "Counter"; }
    int count = 0;
};

TEST(DocumentSnapshot, DescribersAddTheStateOfNewKinds)
{
    Model model;
    Document& document = model.document;
    static const bool registered = [] {
        addObjectDescriber(describerFor<Counter>(
            [](const Counter& counter, ObjectDescription& out) { out.state["count"] = counter.count; }));
        return true;
    }();
    ASSERT_TRUE(registered);
    Counter* counter = add<Counter>(document, "Counter1");
    const DocumentSnapshot before = takeSnapshot(document);
    counter->count = 1;
    const ::testing::AssertionResult same = sameState(before, takeSnapshot(document));
    EXPECT_FALSE(same);
    EXPECT_NE(std::string(same.message()).find("/objects/5/count"), std::string::npos) << same.message();
}

}  // namespace
}  // namespace cad::test
