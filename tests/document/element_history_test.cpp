// The history of a picked element: the steps that made its faces and the features that changed
// them afterwards.
#include <gtest/gtest.h>

#include <map>

#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepTools.hxx>
#include <BRepTools_ReShape.hxx>
#include <BRep_Tool.hxx>
#include <TopoDS.hxx>

#include "core/document/document.h"
#include "core/document/element_history.h"
#include "core/document/sketch_object.h"
#include "core/sketch/sketch_plane.h"
#include "tests/support/test_features.h"

namespace cad {
namespace {

using test::add;
using test::BoxFeature;
using Names = std::vector<std::string>;
using Renames = std::map<std::string, std::string>;

/// Rebuilds chosen faces of the body on their own edges, as a feature that reworks a face does:
/// the new face is another sub-shape, its neighbours and edges stay. Each reworked face is named
/// as the map says; every other face is handed on unchanged.
class ReworkFaceFeature : public FeatureObject {
public:
    ReworkFaceFeature(std::string name, std::map<std::string, std::string> renames)
        : FeatureObject(std::move(name)), renames_(std::move(renames))
    {
    }
    std::string_view typeName() const override { return "TestRework"; }
    std::vector<std::string> inputs() const override { return {}; }
    Result<geometry::NamedShape> build(const Document&, const geometry::NamedShape& before) const override
    {
        Handle(BRepTools_ReShape) reshape = new BRepTools_ReShape;
        std::vector<std::pair<TopoDS_Shape, std::string>> named;
        for (const auto& [name, face] : before.names.ofKind(TopAbs_FACE)) {
            const auto rename = renames_.find(name);
            if (rename == renames_.end()) {
                named.emplace_back(face, name);
                continue;
            }
            const TopoDS_Face forward = TopoDS::Face(face.Oriented(TopAbs_FORWARD));
            TopoDS_Face rebuilt = BRepBuilderAPI_MakeFace(BRep_Tool::Surface(forward),
                                                          BRepTools::OuterWire(forward), Standard_True);
            rebuilt.Orientation(face.Orientation());
            reshape->Replace(face, rebuilt);
            named.emplace_back(rebuilt, rename->second);
        }
        geometry::NamedShape after;
        after.shape = reshape->Apply(before.shape);
        for (const auto& [face, name] : named) {
            after.names.addName(face, name, "");
        }
        after.names.reset(after.shape);
        return after;
    }

private:
    std::map<std::string, std::string> renames_;
};

// Sketch1, then Body1 made by Box1 (reading Sketch1), reworked at its top by Fillet1 and at its
// bottom by Hole1.
struct ElementHistoryTest : ::testing::Test {
    ElementHistoryTest()
    {
        add<SketchObject>(document, "Sketch1", *sketch::originPlane("XY"), "");
        add<BoxFeature>(document, "Box1", 10.0, 0.0, Names{"Sketch1"});
        add<ReworkFaceFeature>(document, "Fillet1", Renames{{"Box1.top", "Box1.top"}});
        add<ReworkFaceFeature>(document, "Hole1", Renames{{"Box1.bottom", "Box1.bottom"}});
        body = test::addBody(document, "Body1", {"Box1", "Fillet1", "Hole1"});
        document.recomputeAll();
    }

    ElementHistory historyOf(const std::string& elementName)
    {
        return elementHistory(document, *body, body->shape().names.element(elementName));
    }

    Document document;
    GeometryObject* body;
};

TEST_F(ElementHistoryTest, FaceIsMadeByItsFeatureAndChangedByLaterOnes)
{
    const ElementHistory top = historyOf("Box1.top");
    EXPECT_EQ(top.creators, (Names{"Sketch1", "Box1"}));
    EXPECT_EQ(top.modifiers, Names{"Fillet1"});

    const ElementHistory side = historyOf("Box1.left");
    EXPECT_EQ(side.creators, (Names{"Sketch1", "Box1"}));
    EXPECT_TRUE(side.modifiers.empty());
}

TEST_F(ElementHistoryTest, EdgeAndVertexTakeTheirFacesTogether)
{
    const ElementHistory edge = historyOf("Edge(Box1.left, Box1.top)");
    EXPECT_EQ(edge.creators, (Names{"Sketch1", "Box1"}));
    EXPECT_EQ(edge.modifiers, Names{"Fillet1"});

    const ElementHistory vertex = historyOf("Vertex(Box1.back, Box1.bottom, Box1.left)");
    EXPECT_EQ(vertex.creators, (Names{"Sketch1", "Box1"}));
    EXPECT_EQ(vertex.modifiers, Names{"Hole1"});
}

TEST_F(ElementHistoryTest, SuppressedAndRolledBackFeaturesAreNoModifiers)
{
    document.findAs<FeatureObject>("Fillet1")->setSuppressed(true);
    document.recomputeAll();
    EXPECT_TRUE(historyOf("Box1.top").modifiers.empty());

    document.findAs<FeatureObject>("Fillet1")->setSuppressed(false);
    document.setRollback("Hole1", true);
    EXPECT_EQ(historyOf("Box1.top").modifiers, Names{"Fillet1"});
    EXPECT_TRUE(historyOf("Box1.bottom").modifiers.empty());
}

TEST_F(ElementHistoryTest, ACreatorIsNeverAModifier)
{
    // Round1 reworks Box1.top and turns Box1.left into its own face: it made one face of the
    // edge between them and changed the other.
    add<ReworkFaceFeature>(document, "Round1",
                           Renames{{"Box1.top", "Box1.top"}, {"Box1.left", "Round1.face"}});
    body->setFeatures({"Box1", "Round1", "Hole1"});
    ASSERT_TRUE(body->rebuild(document).ok());
    const ElementHistory edge = historyOf("Edge(Box1.top, Round1.face)");
    EXPECT_EQ(edge.creators, (Names{"Sketch1", "Box1", "Round1"}));
    EXPECT_TRUE(edge.modifiers.empty());
}

TEST_F(ElementHistoryTest, AFaceNamedAfterAnEdgeIsMadeByItsOwnFeature)
{
    // A round's face is named after the edge it replaced; the faces of that edge did not make it.
    const std::string round = "Round1.round(Edge(Box1.left, Box1.top))";
    add<ReworkFaceFeature>(document, "Round1", Renames{{"Box1.left", round}});
    body->setFeatures({"Box1", "Round1", "Fillet1", "Hole1"});
    ASSERT_TRUE(body->rebuild(document).ok());
    const ElementHistory face = historyOf(round);
    EXPECT_EQ(face.creators, Names{"Round1"});
    EXPECT_TRUE(face.modifiers.empty());
    const ElementHistory edge = historyOf("Edge(Box1.front, " + round + ")");
    EXPECT_EQ(edge.creators, (Names{"Sketch1", "Box1", "Round1"}));
}

TEST(ElementHistory, TheStepsAnElementNameStandsOn)
{
    const std::vector<std::pair<std::string, Names>> cases = {
        {"Extrude1.end", {"Extrude1"}},
        {"Edge(Extrude1.end, Extrude1.side.Line1)", {"Extrude1"}},
        {"Vertex(Box1.top, Fillet1.round(Edge(Box1.top, Box1.left)), Cut2.side[3])",
         {"Box1", "Fillet1", "Cut2"}},
        {"Fillet1.round(Edge(Extrude1.end, Extrude1.side.Rectangle1.right))", {"Fillet1"}},
        {"Edge(Chamfer1.bevel(Edge(A.x, B.y)),Hole2.wall)", {"Chamfer1", "Hole2"}},
        {"Body1.face[3]", {"Body1"}},
        {"Sketch1", {"Sketch1"}},
        {"", {}},
    };
    for (const auto& [name, steps] : cases) {
        EXPECT_EQ(stepsOfElement(name), steps) << name;
    }
}

TEST(ElementHistory, BaseShapeFacesUnhintedFacesAndStrangers)
{
    Document document;
    auto* body = test::addBody(document, "Body1", {}, BRepPrimAPI_MakeBox(10, 10, 10).Shape());
    document.recomputeAll();
    const ElementHistory top = elementHistory(document, *body, body->shape().names.element("Body1.top"));
    EXPECT_EQ(top.creators, Names{"Body1"});
    EXPECT_TRUE(top.modifiers.empty());

    // A face without a hint is named "Face[n]": no object is called "Face".
    auto* plain = test::addBody(document, "Body2", {});
    const TopoDS_Shape box = BRepPrimAPI_MakeBox(5, 5, 5).Shape();
    geometry::NamedShape unnamed{box, {}};
    unnamed.names.reset(box);
    plain->setShape(unnamed);
    const ElementHistory anonymous =
        elementHistory(document, *plain, unnamed.names.ofKind(TopAbs_FACE)[0].second);
    EXPECT_TRUE(anonymous.creators.empty());
    EXPECT_TRUE(anonymous.modifiers.empty());

    // A shape that is not part of the body.
    const ElementHistory stranger = elementHistory(document, *body, BRepPrimAPI_MakeBox(1, 1, 1).Shape());
    EXPECT_TRUE(stranger.creators.empty());
    EXPECT_TRUE(stranger.modifiers.empty());
}

}  // namespace
}  // namespace cad
