// Fillets and chamfers of named edges: volumes and face names, blended corners, the cut-back to
// the picked edges of a tangent chain, the sleeve, the chain the kernel sees, and every refusal.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

#include <BRepAlgoAPI_Cut.hxx>
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <TopoDS.hxx>
#include <gp_Circ.hxx>

#include "core/features/blend_edges.h"
#include "core/features/shape_info.h"
#include "tests/features/feature_fixtures.h"

namespace cad::geometry {
namespace {

using namespace testing;

/// A 10 mm cube from the origin with its faces named "Box1.top", "Box1.front"...
NamedShape cube()
{
    const TopoDS_Shape shape = BRepPrimAPI_MakeBox(10.0, 10.0, 10.0).Shape();
    return {shape, nameFacesBySide("Box1", shape)};
}

const std::string kFrontRight = "Edge(Box1.front, Box1.right)";
const std::string kFrontTop = "Edge(Box1.front, Box1.top)";
const std::string kRightTop = "Edge(Box1.right, Box1.top)";

/// The cube with its vertical front-right edge rounded by 2 mm: the front-top edge then runs on
/// tangentially into the round's top edge and the right-top edge, a chain of three.
NamedShape roundedCube()
{
    Result<NamedShape> rounded = filletEdges(cube(), {kFrontRight}, 2.0, "Fillet1", true);
    CAD_ASSERT(rounded.ok());
    return std::move(rounded).value();
}

bool hasName(const NamedShape& shape, const std::string& name)
{
    return !shape.names.element(name).IsNull();
}

double volumeOutside(const TopoDS_Shape& shape, const TopoDS_Shape& tool)
{
    return volumeOf(BRepAlgoAPI_Cut(shape, tool).Shape());
}

TEST(BlendEdges, RoundsAndBevelsANamedEdge)
{
    const struct {
        const char* kind;
        double size;
        double volume;
        const char* face;
    } cases[] = {
        {"fillet", 2.0, 1000.0 - (4.0 - std::numbers::pi) * 10.0,
         "Fillet1.round(Edge(Box1.front, Box1.right))"},
        {"chamfer", 2.0, 1000.0 - 2.0 * 10.0, "Fillet1.bevel(Edge(Box1.front, Box1.right))"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        const NamedShape body = cube();
        // Edge names are found in either order of their faces.
        const std::vector<std::string> edges{"Edge(Box1.right, Box1.front)"};
        const Result<NamedShape> blended = std::string(c.kind) == "fillet"
                                               ? filletEdges(body, edges, c.size, "Fillet1", true)
                                               : chamferEdges(body, edges, c.size, "Fillet1", true);
        ASSERT_TRUE(blended.ok()) << blended.error();
        EXPECT_NEAR(volumeOf(blended->shape), c.volume, 1e-6);
        EXPECT_TRUE(isValidShape(blended->shape));
        EXPECT_FALSE(face(*blended, c.face).IsNull());
        // The six faces of the cube keep their names; the input is untouched.
        for (const char* side : {"top", "bottom", "front", "back", "left", "right"}) {
            EXPECT_FALSE(face(*blended, std::string("Box1.") + side).IsNull()) << side;
        }
        EXPECT_EQ(countOf(blended->shape, TopAbs_FACE), 7);
        EXPECT_NEAR(volumeOf(body.shape), 1000.0, 1e-9);
    }
}

TEST(BlendEdges, NamesTheCornerWhereThreeRoundedEdgesMeet)
{
    const Result<NamedShape> rounded =
        filletEdges(cube(), {kFrontRight, kFrontTop, kRightTop}, 2.0, "F", true);
    ASSERT_TRUE(rounded.ok()) << rounded.error();
    EXPECT_TRUE(isValidShape(rounded->shape));
    for (const std::string& edge : {kFrontRight, kFrontTop, kRightTop}) {
        EXPECT_FALSE(face(*rounded, "F.round(" + edge + ")").IsNull()) << edge;
    }
    const TopoDS_Shape corner = face(*rounded, "F.corner(Vertex(Box1.front, Box1.right, Box1.top))");
    ASSERT_FALSE(corner.IsNull());
    // The corner patch lies at the cube's corner.
    EXPECT_GT(centreOf(corner).X(), 8.0);
    EXPECT_LT(centreOf(corner).Y(), 2.0);
    EXPECT_GT(centreOf(corner).Z(), 8.0);
}

TEST(BlendEdges, WithoutTheChainOnlyThePickedEdgeIsRounded)
{
    const NamedShape body = roundedCube();
    const double before = volumeOf(body.shape);

    const Result<NamedShape> picked = filletEdges(body, {kFrontTop}, 1.0, "Fillet2", false);
    ASSERT_TRUE(picked.ok()) << picked.error();
    EXPECT_TRUE(isValidShape(picked->shape));
    // The front-top edge is 8 mm long once the first round has trimmed it.
    EXPECT_NEAR(volumeOf(picked->shape), before - (1.0 - std::numbers::pi / 4.0) * 8.0, 1e-6);
    EXPECT_FALSE(face(*picked, "Fillet2.round(" + kFrontTop + ")").IsNull());
    EXPECT_FALSE(face(*picked, "Fillet1.round(" + kFrontRight + ")").IsNull());
    EXPECT_FALSE(hasName(*picked, "Fillet2.round(" + kRightTop + ")"));

    // Outside the square tube around the picked edge the body is as it was.
    const TopoDS_Edge edge = TopoDS::Edge(body.names.element(kFrontTop));
    const TopoDS_Shape sleeve = edgeSleeve(edge, 1.5 * 1.0 + 0.1);
    EXPECT_NEAR(volumeOutside(picked->shape, sleeve), volumeOutside(body.shape, sleeve), 1e-6);

    // With the chain the round runs on along the other two edges and takes more away.
    const Result<NamedShape> chained = filletEdges(body, {kFrontTop}, 1.0, "Fillet2", true);
    ASSERT_TRUE(chained.ok()) << chained.error();
    EXPECT_LT(volumeOf(chained->shape), volumeOf(picked->shape) - 0.1);
    EXPECT_TRUE(hasName(*chained, "Fillet2.round(" + kRightTop + ")"));

    // Picking the whole chain is the kernel's own blend: the same as following the chain.
    const std::vector<TopoDS_Edge> chain = tangentChain(body.shape, edge);
    ASSERT_EQ(chain.size(), 3u);
    std::vector<std::string> all;
    for (const TopoDS_Edge& e : chain) all.push_back(body.names.nameOf(e));
    const Result<NamedShape> whole = filletEdges(body, all, 1.0, "Fillet2", false);
    ASSERT_TRUE(whole.ok()) << whole.error();
    EXPECT_NEAR(volumeOf(whole->shape), volumeOf(chained->shape), 1e-9);
    EXPECT_EQ(countOf(whole->shape, TopAbs_FACE), countOf(chained->shape, TopAbs_FACE));
}

TEST(BlendEdges, ChamfersLimitToThePickedEdgeToo)
{
    const NamedShape body = roundedCube();
    const Result<NamedShape> picked = chamferEdges(body, {kFrontTop}, 1.0, "Chamfer1", false);
    ASSERT_TRUE(picked.ok()) << picked.error();
    EXPECT_NEAR(volumeOf(picked->shape), volumeOf(body.shape) - 0.5 * 8.0, 1e-6);
    EXPECT_FALSE(face(*picked, "Chamfer1.bevel(" + kFrontTop + ")").IsNull());
}

TEST(BlendEdges, Refusals)
{
    const NamedShape body = cube();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const struct {
        const char* what;
        NamedShape body;
        std::vector<std::string> edges;
        double size;
        bool chamfer;
        const char* message;
    } cases[] = {
        // The body is checked before the edges.
        {"no body", NamedShape{}, {}, 1.0, false, "A fillet needs a body."},
        {"no body", NamedShape{}, {}, 1.0, true, "A chamfer needs a body."},
        {"no edges", body, {}, 1.0, false, "Choose at least one edge."},
        {"zero", body, {kFrontTop}, 1e-7, false, "The fillet radius must be greater than zero."},
        {"negative", body, {kFrontTop}, -2.0, true, "The chamfer distance must be greater than zero."},
        {"not a number", body, {kFrontTop}, nan, false, "The fillet radius must be greater than zero."},
        {"a face's name",
         body,
         {"Box1.top"},
         1.0,
         false,
         "Box1.top no longer exists: the geometry it was on has changed."},
        // The first name that fails is reported, later ones are not looked at.
        {"unknown names",
         body,
         {kFrontTop, "Edge99", "Edge98"},
         1.0,
         true,
         "Edge99 no longer exists: the geometry it was on has changed."},
        {"too large",
         body,
         {kFrontTop},
         10.0,
         false,
         "The fillet couldn't be built: the radius may be too large for the faces around these edges."},
        {"infinite",
         body,
         {kFrontTop},
         std::numeric_limits<double>::infinity(),
         true,
         "The chamfer couldn't be built: the distance may be too large for the faces around these edges."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Result<NamedShape> result = c.chamfer ? chamferEdges(c.body, c.edges, c.size, "C", true)
                                                    : filletEdges(c.body, c.edges, c.size, "F", true);
        ASSERT_FALSE(result.ok());
        EXPECT_EQ(result.error(), c.message);
    }
    // Just above the limit the size passes its check.
    const Result<NamedShape> tiny = filletEdges(body, {kFrontTop}, 2e-7, "F", true);
    EXPECT_TRUE(tiny.ok() || tiny.error() != "The fillet radius must be greater than zero.");
}

TEST(EdgeSleeve, IsASquareTubeAlongTheEdge)
{
    // A straight edge given reversed: the tube still spans the edge and no more.
    const TopoDS_Edge straight = BRepBuilderAPI_MakeEdge(gp_Pnt(50, 0, 0), gp_Pnt(60, 0, 0)).Edge();
    const TopoDS_Shape tube = edgeSleeve(TopoDS::Edge(straight.Reversed()), 1.0);
    ASSERT_FALSE(tube.IsNull());
    EXPECT_NEAR(volumeOf(tube), 10.0 * 2.0 * 2.0, 1e-9);
    const BoundingBox box = boundingBox(tube);
    EXPECT_NEAR(box.xmin, 50.0, 1e-9);
    EXPECT_NEAR(box.xmax, 60.0, 1e-9);

    // Around a circle of radius 10: the square's area times the circumference of its centre.
    const TopoDS_Edge circle =
        BRepBuilderAPI_MakeEdge(gp_Circ(gp_Ax2(gp_Pnt(), gp_Dir(0, 0, 1)), 10.0)).Edge();
    const TopoDS_Shape ring = edgeSleeve(circle, 1.0);
    ASSERT_FALSE(ring.IsNull());
    EXPECT_TRUE(isValidShape(ring));
    EXPECT_NEAR(volumeOf(ring), 4.0 * 2.0 * std::numbers::pi * 10.0, 1e-6);
}

TEST(TangentChain, ListsTheEdgesBlendedTogether)
{
    const NamedShape body = cube();
    const TopoDS_Edge edge = TopoDS::Edge(body.names.element(kFrontTop));
    const std::vector<TopoDS_Edge> alone = tangentChain(body.shape, edge);
    ASSERT_EQ(alone.size(), 1u);
    EXPECT_TRUE(alone.front().IsSame(edge));

    // An edge that is not on the shape can't be blended: the list holds just that edge.
    const TopoDS_Edge foreign = BRepBuilderAPI_MakeEdge(gp_Pnt(50, 50, 50), gp_Pnt(60, 50, 50)).Edge();
    const std::vector<TopoDS_Edge> lone = tangentChain(body.shape, foreign);
    ASSERT_EQ(lone.size(), 1u);
    EXPECT_TRUE(lone.front().IsSame(foreign));
}

TEST(TangentChain, OneFinderAnswersEdgeAfterEdgeAsAFreshBuilder)
{
    // On the cube rounded along one edge, every edge in turn, a foreign edge among them and the
    // first edge again at the end: each answer is the one a builder of its own gives.
    const NamedShape body = roundedCube();
    std::vector<TopoDS_Edge> asked;
    for (const auto& [name, edge] : body.names.ofKind(TopAbs_EDGE)) asked.push_back(TopoDS::Edge(edge));
    ASSERT_GT(asked.size(), 12u);
    asked.insert(asked.begin() + 3, BRepBuilderAPI_MakeEdge(gp_Pnt(50, 50, 50), gp_Pnt(60, 50, 50)).Edge());
    asked.push_back(asked.front());
    TangentChainFinder finder(body.shape);
    std::size_t longest = 0;
    for (const TopoDS_Edge& edge : asked) {
        const std::vector<TopoDS_Edge> alone = tangentChain(body.shape, edge);
        const std::vector<TopoDS_Edge> found = finder.chainOf(edge);
        ASSERT_EQ(found.size(), alone.size());
        for (std::size_t i = 0; i < found.size(); ++i) EXPECT_TRUE(found[i].IsSame(alone[i]));
        longest = std::max(longest, found.size());
    }
    EXPECT_EQ(longest, 3u) << "the front-top edge runs on round the rounded corner";
}

}  // namespace
}  // namespace cad::geometry
