// The text side of references: list splitting, the object a text points into, dependency lists
// and rewriting object parts to exact names, also for what sketches store.
#include <gtest/gtest.h>

#include "core/document/document.h"
#include "core/document/plane_objects.h"
#include "core/document/references.h"
#include "core/document/sketch_object.h"
#include "core/sketch/sketch_plane.h"
#include "tests/support/test_features.h"

namespace cad {
namespace {

using Texts = std::vector<std::string>;

TEST(ReferenceText, SplitsListsOutsideParentheses)
{
    const struct {
        const char* text;
        Texts items;
    } cases[] = {
        {"Edge(Extrude1.end, Extrude1.side.Line1); Edge(Extrude1.end, Extrude1.side.Line2)",
         {"Edge(Extrude1.end, Extrude1.side.Line1)", "Edge(Extrude1.end, Extrude1.side.Line2)"}},
        {"Edge(A; B); Body1", {"Edge(A; B)", "Body1"}},
        {" ; ;", {}},
        {"", {}},
        {"  Body1  ", {"Body1"}},
        {"Sketch1/Region(Arc1+Line1);;Sketch2", {"Sketch1/Region(Arc1+Line1)", "Sketch2"}},
        // Brackets do not count; after an unbalanced ")" a ";" separates again once "(" balances it.
        {"[a;b];c", {"[a", "b]", "c"}},
        {"a);b(;c", {"a);b(", "c"}},
        {"a);b(;c);d", {"a);b(", "c);d"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(splitReferences(c.text), c.items);
    }
}

TEST(ReferenceText, ObjectNamesAndDatums)
{
    const struct {
        const char* text;
        const char* object;
    } cases[] = {
        {"Component1:1/Body1/Extrude1.end", "Component1:1"},
        {" Body1 @ Extrude2 / Face1", "Body1"},
        {"Body1@Extrude2", "Body1"},
        {"Sketch1/Region(A+B)", "Sketch1"},
        {"YAxis", ""},
        {" xyplane ", ""},
        {"ORIGIN", ""},
        {"z", ""},
        {"XYZ", "XYZ"},
        {"Origin/Face1", "Origin"},
        {"", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(referencedObjectName(c.text), c.object);
    }
    EXPECT_EQ(referencedObjects({"Body1/Extrude1.end", "XY", "Body1@Extrude1", "Sketch1/Line1"}),
              (Texts{"Body1", "Sketch1"}));
}

TEST(ReferenceText, SplitsObjectFeatureAndElement)
{
    const ReferenceParts parts = splitReferenceParts("  Body1 @ Extrude2 / Edge(A@x, B/y)  ");
    EXPECT_EQ(parts.object, "Body1");
    EXPECT_EQ(parts.feature, "Extrude2");
    EXPECT_EQ(parts.element, "Edge(A@x, B/y)");
    const ReferenceParts bare = splitReferenceParts("Body1@");
    EXPECT_EQ(bare.object, "Body1");
    EXPECT_EQ(bare.feature, "");
    EXPECT_EQ(bare.element, "");
}

struct Normalizing : ::testing::Test {
    Normalizing()
    {
        test::add<test::TestObject>(document, "Body1", "Body")->setLabel("Bracket");
        test::add<test::TestObject>(document, "Plane1", "Plane");
        test::add<test::TestObject>(document, "Component1", "Component")->setLabel("Gear");
        test::add<test::TestObject>(document, "Component1:1", "Instance");
    }
    Document document;
};

TEST_F(Normalizing, RewritesTheObjectPartToTheExactName)
{
    const struct {
        const char* text;
        const char* normalized;
    } cases[] = {
        {"bracket@Extrude2/Extrude2.end", "Body1@Extrude2/Extrude2.end"},
        {" BODY1 / Face1 ", "Body1/ Face1"},
        {"body1", "Body1"},
        {"plane1@x", "Plane1@x"},
        {"gear:1/Body1", "Component1:1/Body1"},
        // Unchanged: exact names, unknown objects, datums.
        {"Body1/Extrude1.end", "Body1/Extrude1.end"},
        {" Body9/Face1 ", "Body9/Face1"},
        {"xy", "xy"},
        {" Origin ", "Origin"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(normalizeReference(document, c.text), c.normalized);
    }
    EXPECT_EQ(normalizeReferenceList(document, "Body1;Plane1"), "Body1;Plane1");
    EXPECT_EQ(normalizeReferenceList(document, "bracket/Face1; Edge(a; b)"), "Body1/Face1; Edge(a; b)");
}

TEST_F(Normalizing, SketchSupportAndSourcesBecomeExactNames)
{
    auto* sketch = test::add<SketchObject>(document, "Sketch1", *sketch::originPlane("XY"), "plane1");
    sketch::Entity projected{"Line1", sketch::Line{{0, 0}, {1, 0}}};
    projected.source = "bracket/Edge(Box1.top, Box1.front)";
    sketch::Entity drawn{"Line2", sketch::Line{{0, 0}, {0, 1}}};
    sketch->setEntities({projected, drawn});

    EXPECT_EQ(normalizeStoredReferences(document), 1);
    EXPECT_EQ(sketch->support(), "Plane1");
    EXPECT_EQ(sketch->entities()[0].source, "Body1/Edge(Box1.top, Box1.front)");
    EXPECT_EQ(sketch->entities()[1].source, "");
    // Once exact, nothing changes.
    EXPECT_EQ(normalizeStoredReferences(document), 0);
    // The dependency names now match the objects exactly.
    EXPECT_EQ(referencedObjects({sketch->entities()[0].source}), Texts{"Body1"});
}

TEST_F(Normalizing, PlaneAndSectionReferencesBecomeExactNames)
{
    auto* plane = test::add<PlaneObject>(
        document, "Plane2",
        Json::parse(R"({"kind":"midplane","references":["bracket/Face1"," plane1 ",4,"XY"],"distance":2})"));
    auto* section =
        test::add<SectionObject>(document, "Section1", Json::parse(R"({"references":["gear:1/Body1"]})"));
    auto* untouched =
        test::add<SectionObject>(document, "Section2", Json::parse(R"({"references":"bracket"})"));

    EXPECT_EQ(normalizeStoredReferences(document), 2);
    EXPECT_EQ(
        plane->params(),
        Json::parse(R"({"kind":"midplane","references":["Body1/Face1","Plane1",4,"XY"],"distance":2})"));
    EXPECT_EQ(section->params(), Json::parse(R"({"references":["Component1:1/Body1"]})"));
    EXPECT_EQ(untouched->params(), Json::parse(R"({"references":"bracket"})"));
    EXPECT_EQ(plane->dependencies(), (Texts{"Body1", "Plane1"}));
    EXPECT_EQ(normalizeStoredReferences(document), 0);
}

}  // namespace
}  // namespace cad
