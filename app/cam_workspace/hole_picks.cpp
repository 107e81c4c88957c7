// Hole picks: the circle or point a picked reference gives, the rims of the bodies' cylindrical
// walls it lies on, and the wall's name.
#include "app/cam_workspace/hole_picks.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include <BRepAdaptor_Curve.hxx>
#include <BRepAdaptor_Surface.hxx>
#include <BRep_Tool.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_IndexedDataMapOfShapeListOfShape.hxx>
#include <TopoDS.hxx>
#include <gp_Circ.hxx>
#include <gp_Cylinder.hxx>
#include <gp_Lin.hxx>

#include "core/base/kernel_error.h"
#include "core/document/document.h"
#include "core/document/geometry_object.h"
#include "core/document/references.h"

namespace cad::ui {
namespace {

/// Places closer than this are the same, mm.
constexpr double kSamePlace = 1e-4;
/// Directions whose cosine is this close to ±1 are parallel.
constexpr double kParallel = 1e-9;

/// What a picked reference gives to find a rim by: a circle, or else a point.
struct RimQuery {
    std::optional<gp_Circ> circle;
    std::optional<gp_Pnt> point;
};

/// The edge of a shape that is one edge, or holds exactly one; null otherwise.
TopoDS_Edge singleEdge(const TopoDS_Shape& shape)
{
    TopoDS_Edge edge;
    for (TopExp_Explorer edges(shape, TopAbs_EDGE); edges.More(); edges.Next()) {
        if (!edge.IsNull()) {
            return {};
        }
        edge = TopoDS::Edge(edges.Current());
    }
    return edge;
}

std::optional<RimQuery> queryOf(const TopoDS_Shape& shape)
{
    if (shape.IsNull()) {
        return std::nullopt;
    }
    if (shape.ShapeType() == TopAbs_VERTEX) {
        return RimQuery{std::nullopt, BRep_Tool::Pnt(TopoDS::Vertex(shape))};
    }
    const TopoDS_Edge edge = singleEdge(shape);
    if (edge.IsNull() || BRep_Tool::Degenerated(edge)) {
        return std::nullopt;
    }
    const BRepAdaptor_Curve curve(edge);
    if (curve.GetType() != GeomAbs_Circle) {
        return std::nullopt;
    }
    return RimQuery{curve.Circle(), std::nullopt};
}

bool parallel(const gp_Dir& a, const gp_Dir& b)
{
    return 1.0 - std::abs(a.Dot(b)) <= kParallel;
}

bool sameCircle(const gp_Circ& a, const gp_Circ& b)
{
    return std::abs(a.Radius() - b.Radius()) <= kSamePlace &&
           a.Location().Distance(b.Location()) <= kSamePlace &&
           parallel(a.Axis().Direction(), b.Axis().Direction());
}

/// Whether the point lies in the rim's plane, at its centre or on the circle.
bool onRim(const gp_Pnt& point, const gp_Circ& rim)
{
    const gp_Vec offset(rim.Location(), point);
    const double height = offset.Dot(gp_Vec(rim.Axis().Direction()));
    if (std::abs(height) > kSamePlace) {
        return false;
    }
    const double across = std::sqrt(std::max(0.0, offset.SquareMagnitude() - height * height));
    return across <= kSamePlace || std::abs(across - rim.Radius()) <= kSamePlace;
}

bool matches(const RimQuery& query, const gp_Circ& rim)
{
    return query.circle ? sameCircle(*query.circle, rim) : onRim(*query.point, rim);
}

/// Whether the face is a cylinder that the rim bounds: its radius, about the rim's axis.
bool isWallOf(const TopoDS_Face& face, const gp_Circ& rim)
{
    const BRepAdaptor_Surface surface(face, Standard_False);
    if (surface.GetType() != GeomAbs_Cylinder) {
        return false;
    }
    const gp_Cylinder cylinder = surface.Cylinder();
    return std::abs(cylinder.Radius() - rim.Radius()) <= kSamePlace &&
           parallel(cylinder.Axis().Direction(), rim.Axis().Direction()) &&
           gp_Lin(cylinder.Axis()).Distance(rim.Location()) <= kSamePlace;
}

/// The named wall of the body whose rim the query finds; empty when there is none.
std::string wallIn(const GeometryObject& body, const RimQuery& query)
{
    const geometry::NamedShape& named = body.shape();
    if (named.shape.IsNull()) {
        return {};
    }
    TopTools_IndexedDataMapOfShapeListOfShape facesOfEdges;
    TopExp::MapShapesAndAncestors(named.shape, TopAbs_EDGE, TopAbs_FACE, facesOfEdges);
    for (int i = 1; i <= facesOfEdges.Extent(); ++i) {
        const TopoDS_Edge& edge = TopoDS::Edge(facesOfEdges.FindKey(i));
        if (BRep_Tool::Degenerated(edge)) {
            continue;
        }
        const BRepAdaptor_Curve curve(edge);
        if (curve.GetType() != GeomAbs_Circle || !matches(query, curve.Circle())) {
            continue;
        }
        for (const TopoDS_Shape& face : facesOfEdges.FindFromIndex(i)) {
            if (!isWallOf(TopoDS::Face(face), curve.Circle())) {
                continue;
            }
            if (std::string name = named.names.nameOf(face); !name.empty()) {
                return body.name() + "/" + name;
            }
        }
    }
    return {};
}

}  // namespace

std::string holeWallOf(const Document& document, const std::vector<std::string>& bodies,
                       const std::string& reference)
{
    const Result<ResolvedReference> resolved = resolveReferenceShape(document, reference);
    if (!resolved.ok() || resolved->kind == ReferenceKind::Face || resolved->kind == ReferenceKind::Body ||
        resolved->kind == ReferenceKind::Sketch) {
        return reference;
    }
    return geometry::withKernelGuard(
        [&]() -> std::string {
            const std::optional<RimQuery> query = queryOf(resolved->shape);
            if (!query) {
                return reference;
            }
            for (const std::string& name : bodies) {
                const auto* body = dynamic_cast<const GeometryObject*>(document.objectNamed(name));
                if (body == nullptr) {
                    continue;
                }
                if (std::string wall = wallIn(*body, *query); !wall.empty()) {
                    return wall;
                }
            }
            return reference;
        },
        [&](const std::string&) { return reference; });
}

}  // namespace cad::ui
