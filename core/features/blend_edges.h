// Rounding (fillet) and bevelling (chamfer) chosen edges of a body: one edge builder over the
// kernel's blend builders, the square tube that limits a blend to its picked edges, and the
// tangent chain the kernel would blend together with one edge.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <TopTools_IndexedDataMapOfShapeListOfShape.hxx>
#include <TopoDS_Edge.hxx>
#include <TopoDS_Shape.hxx>

#include "core/base/result.h"
#include "core/document/named_shape.h"

class BRepFilletAPI_MakeFillet;
class BRepFilletAPI_MakeChamfer;

namespace cad::geometry {

/// The body with the named edges blended by `size` (mm) with the kernel builder `Builder`.
/// `kindWord` ("fillet"), `faceWord` ("round") and `parameterWord` ("radius") make its messages
/// and the names of the faces it makes ("<featureName>.<faceWord>(<edge name>)", and
/// "<featureName>.corner(<vertex name>)" at blended corners). With `tangentChain` false a blend
/// the kernel carried along tangent edges is cut back to the picked edges. Never throws; on
/// failure nothing of the body changes. Names follow the earlier builds' through `memories`
/// ("blend", and "outside", "inside", "combine" for cutting a blend back).
template <class Builder>
Result<NamedShape> blendEdges(const NamedShape& body, const std::vector<std::string>& edges, double size,
                              const std::string& featureName, std::string_view kindWord,
                              std::string_view faceWord, std::string_view parameterWord, bool tangentChain,
                              const NameMemorySource& memories);

extern template Result<NamedShape> blendEdges<BRepFilletAPI_MakeFillet>(
    const NamedShape&, const std::vector<std::string>&, double, const std::string&, std::string_view,
    std::string_view, std::string_view, bool, const NameMemorySource&);
extern template Result<NamedShape> blendEdges<BRepFilletAPI_MakeChamfer>(
    const NamedShape&, const std::vector<std::string>&, double, const std::string&, std::string_view,
    std::string_view, std::string_view, bool, const NameMemorySource&);

/// Rounds the named edges with `radius` (mm); faces "<featureName>.round(<edge>)".
Result<NamedShape> filletEdges(const NamedShape& body, const std::vector<std::string>& edges, double radius,
                               const std::string& featureName, bool tangentChain,
                               const NameMemorySource& memories = {});

/// Bevels the named edges by `distance` (mm) on both faces; faces "<featureName>.bevel(<edge>)".
Result<NamedShape> chamferEdges(const NamedShape& body, const std::vector<std::string>& edges,
                                double distance, const std::string& featureName, bool tangentChain,
                                const NameMemorySource& memories = {});

/// A square tube of half-width `halfWidth` (mm) swept along the edge, its square centred on the
/// edge's start and square to it; a null shape when the edge has no direction there or the
/// sweep fails.
TopoDS_Shape edgeSleeve(const TopoDS_Edge& edge, double halfWidth);

/// The edges the kernel's fillet would round together with `edge` on `shape` (the edge itself
/// included), contour by contour in the kernel's order; `edge` alone when the kernel finds none.
std::vector<TopoDS_Edge> tangentChain(const TopoDS_Shape& shape, const TopoDS_Edge& edge);

/// tangentChain for many edges of one shape, each answered without walking the whole shape: an
/// edge that no other edge continues smoothly at either end is its own chain (the kernel's
/// contour only runs on through tangent edges); otherwise the kernel's fillet builder is given
/// the faces around the edge, grown around the chain it finds until every face at the chain's
/// vertices is among them (its contour then is the one the whole shape gives), and the whole
/// shape where that does not settle. Never throws.
class TangentChainFinder {
public:
    explicit TangentChainFinder(TopoDS_Shape shape);
    ~TangentChainFinder();
    TangentChainFinder(const TangentChainFinder&) = delete;
    TangentChainFinder& operator=(const TangentChainFinder&) = delete;

    const TopoDS_Shape& shape() const { return shape_; }
    /// As tangentChain(shape(), edge).
    std::vector<TopoDS_Edge> chainOf(const TopoDS_Edge& edge);

private:
    /// Whether another edge leaves one of the edge's ends in (nearly) its direction.
    bool hasSmoothNeighbour(const TopoDS_Edge& edge) const;

    TopoDS_Shape shape_;
    /// The faces and the edges at each vertex of the shape, mapped on first use.
    std::unique_ptr<TopTools_IndexedDataMapOfShapeListOfShape> vertexFaces_;
    std::unique_ptr<TopTools_IndexedDataMapOfShapeListOfShape> vertexEdges_;
};

}  // namespace cad::geometry
