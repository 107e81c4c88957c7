// The document snapshot of the command tests: it must see every change a command can make.
#include <gtest/gtest.h>

#include <functional>

#include <BRepBuilderAPI_Copy.hxx>
#include <BRepBuilderAPI_Transform.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <TopLoc_Location.hxx>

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

// The body's shape and its named elements moved along x, in a new kernel shape or by its placement.
geometry::NamedShape movedBy(const geometry::NamedShape& shape, double distance, bool byPlacement)
{
    gp_Trsf move;
    move.SetTranslation(gp_Vec(distance, 0.0, 0.0));
    geometry::NamedShape moved = shape;
    if (byPlacement) {
        moved.shape = shape.shape.Moved(TopLoc_Location(move));
        for (geometry::ElementName& entry : moved.names.entries) {
            entry.shape = entry.shape.Moved(TopLoc_Location(move));
        }
        return moved;
    }
    BRepBuilderAPI_Transform transform(shape.shape, move, true);
    moved.shape = transform.Shape();
    for (geometry::ElementName& entry : moved.names.entries) {
        entry.shape = transform.ModifiedShape(entry.shape);
    }
    return moved;
}

TEST(DocumentSnapshot, SeesABodyMovedByAMillionthOfAMillimetre)
{
    struct Case {
        const char* label;
        double distance;  // mm
        bool byPlacement;
        bool seen;
    };
    const Case cases[] = {
        {"geometry moved 1e-6 mm", 1e-6, false, true},
        {"placement moved 1e-6 mm", 1e-6, true, true},
        {"placement moved -1e-6 mm", -1e-6, true, true},
        // What recomputing the same geometry may leave behind is not a change.
        {"geometry moved 1e-12 mm", 1e-12, false, false},
        {"placement moved 1e-12 mm", 1e-12, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Model model;
        const DocumentSnapshot before = takeSnapshot(model.document);
        model.body->setShape(movedBy(model.body->shape(), c.distance, c.byPlacement));
        const ::testing::AssertionResult same = sameState(before, takeSnapshot(model.document));
        EXPECT_NE(static_cast<bool>(same), c.seen) << same.message();
        if (c.seen) {
            // Seen where a user sees it: where the body is and where its faces are.
            const std::string message = same.message();
            EXPECT_NE(message.find("/objects/2/shape/box"), std::string::npos) << message;
            EXPECT_NE(message.find("/objects/2/shape/centres/faces/"), std::string::npos) << message;
        }
    }
}

TEST(DocumentSnapshot, SeesTwoFaceNamesSwapped)
{
    Model model;
    const DocumentSnapshot before = takeSnapshot(model.document);
    // Two face names change places, as a rebuild that named faces in another order would leave
    // them: the list of names, the counts and the geometry stay the same.
    geometry::NamedShape swapped = model.body->shape();
    std::vector<geometry::ElementName>& entries = swapped.names.entries;
    ASSERT_GE(entries.size(), 2u);
    ASSERT_EQ(entries[0].shape.ShapeType(), TopAbs_FACE);
    ASSERT_EQ(entries[1].shape.ShapeType(), TopAbs_FACE);
    std::swap(entries[0].shape, entries[1].shape);
    const std::vector<std::string> names = {entries[0].name, entries[1].name};
    model.body->setShape(std::move(swapped));

    const DocumentSnapshot after = takeSnapshot(model.document);
    EXPECT_EQ(after.state["objects"][2]["shape"]["names"], before.state["objects"][2]["shape"]["names"]);
    const ::testing::AssertionResult same = sameState(before, after);
    EXPECT_FALSE(same);
    const std::string message = same.message();
    for (const std::string& name : names) {
        EXPECT_NE(message.find("/objects/2/shape/centres/faces/" + name), std::string::npos) << message;
    }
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
