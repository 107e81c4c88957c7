// The edge builder of fillets and chamfers: picked edges looked up by name, the kernel's blend,
// the names of the faces it made, and the cut-back of a blend the kernel carried along tangent
// edges that were not picked.
#include "core/features/blend_edges.h"

#include <cmath>
#include <memory>
#include <numbers>

#include <BRepAdaptor_Curve.hxx>
#include <BRepAlgoAPI_Fuse.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakePolygon.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRepFilletAPI_MakeChamfer.hxx>
#include <BRepFilletAPI_MakeFillet.hxx>
#include <BRepOffsetAPI_MakePipe.hxx>
#include <BRep_Builder.hxx>
#include <BRep_Tool.hxx>
#include <Message_ProgressRange.hxx>
#include <TopExp.hxx>
#include <TopTools_IndexedDataMapOfShapeListOfShape.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Compound.hxx>
#include <gp_Ax2.hxx>
#include <gp_Vec.hxx>

#include "core/base/kernel_error.h"
#include "core/base/text_utils.h"
#include "core/features/boolean_step.h"
#include "core/features/deadline.h"
#include "core/features/face_history.h"
#include "core/features/shape_info.h"

namespace cad::geometry {
namespace {

constexpr double kZeroLength = 1e-7;  // mm

/// The kernel builder of a blend kind on a shape.
template <class Builder>
std::unique_ptr<Builder> makeBuilder(const TopoDS_Shape& shape);

template <>
std::unique_ptr<BRepFilletAPI_MakeFillet> makeBuilder(const TopoDS_Shape& shape)
{
    return std::make_unique<BRepFilletAPI_MakeFillet>(shape, ChFi3d_Rational);
}

template <>
std::unique_ptr<BRepFilletAPI_MakeChamfer> makeBuilder(const TopoDS_Shape& shape)
{
    return std::make_unique<BRepFilletAPI_MakeChamfer>(shape);
}

/// Appends the edges of every contour of a builder, contour by contour, in the builder's order.
void appendContourEdges(const BRepFilletAPI_LocalOperation& builder, std::vector<TopoDS_Edge>& edges)
{
    for (int contour = 1; contour <= builder.NbContours(); ++contour) {
        for (int index = 1; index <= builder.NbEdges(contour); ++index) {
            edges.push_back(builder.Edge(contour, index));
        }
    }
}

/// The builder's shape named: the body's faces carried through, then the faces made from the
/// contour edges and from the body's vertices.
NamedShape nameBlend(BRepFilletAPI_LocalOperation& builder, const NamedShape& body,
                     const std::vector<TopoDS_Edge>& contour, const std::string& featureName,
                     std::string_view faceWord, NameMemory* memory)
{
    NamedShape named;
    named.shape = builder.Shape();
    for (const NameHint& record : carryThrough(builder, faceRecords(body))) {
        named.names.addName(record.shape, record.name, std::string());
    }
    const std::string blendPrefix = featureName + "." + std::string(faceWord) + "(";
    for (const TopoDS_Edge& edge : contour) {
        const std::string edgeName = body.names.nameOf(edge);
        if (edgeName.empty()) {
            continue;
        }
        for (const TopoDS_Shape& face : builder.Generated(edge)) {
            named.names.addName(face, blendPrefix + edgeName + ")", std::string());
        }
    }
    const std::string cornerPrefix = featureName + ".corner(";
    for (const auto& [vertexName, vertex] : body.names.ofKind(TopAbs_VERTEX)) {
        for (const TopoDS_Shape& face : builder.Generated(vertex)) {
            named.names.addName(face, cornerPrefix + vertexName + ")", std::string());
        }
    }
    named.names.reset(named.shape, memory);
    return named;
}

/// The blend kept only inside square tubes around the picked edges, the body as it was outside.
Result<NamedShape> limitToPicked(const NamedShape& body, const NamedShape& blended,
                                 const std::vector<TopoDS_Edge>& picked, double size, const std::string& kind,
                                 const NameMemorySource& memories)
{
    const std::string refusal = "The " + kind + " couldn't be limited to the chosen edges.";
    const double halfWidth = 1.5 * size + 0.1;
    NamedShape sleeves;
    for (const TopoDS_Edge& edge : picked) {
        const TopoDS_Shape sleeve = edgeSleeve(edge, halfWidth);
        if (sleeve.IsNull()) {
            return Error{refusal};
        }
        if (sleeves.shape.IsNull()) {
            sleeves.shape = sleeve;
            continue;
        }
        BRepAlgoAPI_Fuse fuse(sleeves.shape, sleeve, Message_ProgressRange());
        if (!fuse.IsDone()) {
            return Error{refusal};
        }
        sleeves.shape = fuse.Shape();
    }
    const Result<NamedShape> outside =
        combineWithBody(body, sleeves, CombineOperation::Cut, memoryOf(memories, "outside"));
    const Result<NamedShape> inside =
        combineWithBody(blended, sleeves, CombineOperation::Intersect, memoryOf(memories, "inside"));
    if (!outside.ok() || !inside.ok()) {
        return Error{refusal};
    }
    Result<NamedShape> joined =
        combineWithBody(*outside, *inside, CombineOperation::Join, memoryOf(memories, "combine"));
    if (!joined.ok()) {
        return Error{"The " + kind + " couldn't be limited to the chosen edges: " + joined.error()};
    }
    return joined;
}

}  // namespace

template <class Builder>
Result<NamedShape> blendEdges(const NamedShape& body, const std::vector<std::string>& edges, double size,
                              const std::string& featureName, std::string_view kindWord,
                              std::string_view faceWord, std::string_view parameterWord, bool tangentChain,
                              const NameMemorySource& memories)
{
    const std::string kind(kindWord);
    const std::string parameter(parameterWord);
    if (body.shape.IsNull()) {
        return Error{"A " + kind + " needs a body."};
    }
    if (edges.empty()) {
        return Error{"Choose at least one edge."};
    }
    // NaN fails this test too.
    if (!(size > kZeroLength)) {
        return Error{"The " + kind + " " + parameter + " must be greater than zero."};
    }
    const std::string tooLarge = "The " + kind + " couldn't be built: the " + parameter +
                                 " may be too large for the faces around these edges.";
    if (!std::isfinite(size)) {
        return Error{tooLarge};
    }
    const std::string leadIn = "The " + kind + " couldn't be built: ";
    return guardKernel<NamedShape>(leadIn.c_str(), [&]() -> Result<NamedShape> {
        const std::unique_ptr<Builder> builder = makeBuilder<Builder>(body.shape);
        std::vector<TopoDS_Edge> picked;
        picked.reserve(edges.size());
        for (const std::string& name : edges) {
            const TopoDS_Shape element = body.names.element(name);
            if (element.IsNull() || element.ShapeType() != TopAbs_EDGE) {
                return Error{text::excerpt(name) + " no longer exists: the geometry it was on has changed."};
            }
            builder->Add(size, TopoDS::Edge(element));
            picked.push_back(TopoDS::Edge(element));
        }
        const Handle(Deadline) deadline = new Deadline(kKernelStepLimit);
        if (!buildBefore(*builder, *deadline)) {
            return Error{"The " + kind + " took too long to build: try fewer edges or a smaller " +
                         parameter + "."};
        }
        // The kernel can report a blend as done whose faces run through the body's other faces.
        if (!builder->IsDone() || !isValidShape(builder->Shape())) {
            return Error{tooLarge};
        }
        std::vector<TopoDS_Edge> contour;
        appendContourEdges(*builder, contour);
        NamedShape blended =
            nameBlend(*builder, body, contour, featureName, faceWord, memoryOf(memories, "blend"));
        if (tangentChain || contour.size() <= picked.size()) {
            return blended;
        }
        return limitToPicked(body, blended, picked, size, kind, memories);
    });
}

template Result<NamedShape> blendEdges<BRepFilletAPI_MakeFillet>(const NamedShape&,
                                                                 const std::vector<std::string>&, double,
                                                                 const std::string&, std::string_view,
                                                                 std::string_view, std::string_view, bool,
                                                                 const NameMemorySource&);
template Result<NamedShape> blendEdges<BRepFilletAPI_MakeChamfer>(const NamedShape&,
                                                                  const std::vector<std::string>&, double,
                                                                  const std::string&, std::string_view,
                                                                  std::string_view, std::string_view, bool,
                                                                  const NameMemorySource&);

Result<NamedShape> filletEdges(const NamedShape& body, const std::vector<std::string>& edges, double radius,
                               const std::string& featureName, bool tangentChain,
                               const NameMemorySource& memories)
{
    return blendEdges<BRepFilletAPI_MakeFillet>(body, edges, radius, featureName, "fillet", "round", "radius",
                                                tangentChain, memories);
}

Result<NamedShape> chamferEdges(const NamedShape& body, const std::vector<std::string>& edges,
                                double distance, const std::string& featureName, bool tangentChain,
                                const NameMemorySource& memories)
{
    return blendEdges<BRepFilletAPI_MakeChamfer>(body, edges, distance, featureName, "chamfer", "bevel",
                                                 "distance", tangentChain, memories);
}

TopoDS_Shape edgeSleeve(const TopoDS_Edge& edge, double halfWidth)
{
    return withKernelGuard(
        [&]() -> TopoDS_Shape {
            const BRepAdaptor_Curve curve(edge);
            gp_Pnt start;
            gp_Vec tangent;
            curve.D1(curve.FirstParameter(), start, tangent);
            if (tangent.Magnitude() < 1e-12) {
                return {};
            }
            const gp_Ax2 frame(start, gp_Dir(tangent));
            const gp_Vec x = gp_Vec(frame.XDirection()) * halfWidth;
            const gp_Vec y = gp_Vec(frame.YDirection()) * halfWidth;
            BRepBuilderAPI_MakePolygon square(start.Translated(-x - y), start.Translated(x - y),
                                              start.Translated(x + y), start.Translated(-x + y),
                                              Standard_True);
            BRepBuilderAPI_MakeFace profile(square.Wire(), Standard_True);
            // The spine runs along the curve's own direction, from the point the square sits at.
            BRepBuilderAPI_MakeWire spine(TopoDS::Edge(edge.Oriented(TopAbs_FORWARD)));
            BRepOffsetAPI_MakePipe pipe(spine.Wire(), profile.Face());
            pipe.Build(Message_ProgressRange());
            return pipe.IsDone() ? pipe.Shape() : TopoDS_Shape();
        },
        [](const std::string&) { return TopoDS_Shape(); });
}

std::vector<TopoDS_Edge> tangentChain(const TopoDS_Shape& shape, const TopoDS_Edge& edge)
{
    std::vector<TopoDS_Edge> chain;
    // Where the kernel fails, the list stays as far as it got.
    withKernelGuard(
        [&] {
            BRepFilletAPI_MakeFillet builder(shape, ChFi3d_Rational);
            builder.Add(1.0, edge);
            appendContourEdges(builder, chain);
        },
        [](const std::string&) {});
    if (chain.empty()) {
        chain.push_back(edge);
    }
    return chain;
}

TangentChainFinder::TangentChainFinder(TopoDS_Shape shape) : shape_(std::move(shape)) {}

TangentChainFinder::~TangentChainFinder() = default;

std::vector<TopoDS_Edge> TangentChainFinder::chainOf(const TopoDS_Edge& edge)
{
    // Rounds of growing the faces before the whole shape is asked instead.
    constexpr int kMostRounds = 64;
    std::vector<TopoDS_Edge> chain;
    const bool settled = withKernelGuard(
        [&] {
            if (!vertexFaces_) {
                auto faceMap = std::make_unique<TopTools_IndexedDataMapOfShapeListOfShape>();
                auto edgeMap = std::make_unique<TopTools_IndexedDataMapOfShapeListOfShape>();
                TopExp::MapShapesAndAncestors(shape_, TopAbs_VERTEX, TopAbs_FACE, *faceMap);
                TopExp::MapShapesAndAncestors(shape_, TopAbs_VERTEX, TopAbs_EDGE, *edgeMap);
                vertexFaces_ = std::move(faceMap);
                vertexEdges_ = std::move(edgeMap);
            }
            if (vertexEdges_->Contains(TopExp::FirstVertex(edge)) && !hasSmoothNeighbour(edge)) {
                chain.assign(1, edge);
                return true;
            }
            TopTools_IndexedMapOfShape faces;
            const auto addFacesAt = [&](const TopoDS_Edge& member) {
                TopoDS_Vertex first;
                TopoDS_Vertex last;
                TopExp::Vertices(member, first, last);
                for (const TopoDS_Vertex& vertex : {first, last}) {
                    if (vertex.IsNull() || !vertexFaces_->Contains(vertex)) continue;
                    for (const TopoDS_Shape& face : vertexFaces_->FindFromKey(vertex)) faces.Add(face);
                }
            };
            addFacesAt(edge);
            for (int round = 0; round < kMostRounds && !faces.IsEmpty(); ++round) {
                BRep_Builder builder;
                TopoDS_Compound patch;
                builder.MakeCompound(patch);
                for (int i = 1; i <= faces.Extent(); ++i) builder.Add(patch, faces(i));
                BRepFilletAPI_MakeFillet fillet(patch, ChFi3d_Rational);
                fillet.Add(1.0, edge);
                chain.clear();
                appendContourEdges(fillet, chain);
                if (chain.empty()) return false;
                const int before = faces.Extent();
                for (const TopoDS_Edge& member : chain) addFacesAt(member);
                if (faces.Extent() == before) return true;
            }
            return false;
        },
        [](const std::string&) { return false; });
    // Where the faces around the edge did not settle the chain, or the kernel failed on them.
    return settled ? chain : tangentChain(shape_, edge);
}

bool TangentChainFinder::hasSmoothNeighbour(const TopoDS_Edge& edge) const
{
    // Far looser than any tangency the kernel accepts: below it the kernel is asked.
    constexpr double kNearlyTangent = 0.05;  // rad
    if (BRep_Tool::Degenerated(edge) || !BRep_Tool::IsGeometric(edge)) return true;
    const BRepAdaptor_Curve curve(edge);
    TopoDS_Vertex first;
    TopoDS_Vertex last;
    TopExp::Vertices(edge, first, last);
    for (const TopoDS_Vertex& vertex : {first, last}) {
        if (vertex.IsNull() || !vertexEdges_->Contains(vertex)) return true;
        gp_Pnt at;
        gp_Vec along;
        curve.D1(BRep_Tool::Parameter(vertex, edge), at, along);
        if (along.Magnitude() < 1e-12) return true;
        for (const TopoDS_Shape& other : vertexEdges_->FindFromKey(vertex)) {
            const TopoDS_Edge& neighbour = TopoDS::Edge(other);
            if (neighbour.IsSame(edge)) continue;
            if (BRep_Tool::Degenerated(neighbour) || !BRep_Tool::IsGeometric(neighbour)) return true;
            const BRepAdaptor_Curve next(neighbour);
            gp_Pnt point;
            gp_Vec direction;
            next.D1(BRep_Tool::Parameter(vertex, neighbour), point, direction);
            if (direction.Magnitude() < 1e-12) return true;
            const double angle = along.Angle(direction);
            if (angle < kNearlyTangent || angle > std::numbers::pi - kNearlyTangent) return true;
        }
    }
    return false;
}

}  // namespace cad::geometry
