// Carrying face names through kernel histories and through same-domain face merging.
#include "core/features/face_history.h"

#include <algorithm>
#include <cmath>

#include <BRepAdaptor_Surface.hxx>
#include <BRepBuilderAPI_MakeShape.hxx>
#include <BRepTools.hxx>
#include <BRepTools_History.hxx>
#include <BRep_Tool.hxx>
#include <Geom2d_Curve.hxx>
#include <Geom_ConicalSurface.hxx>
#include <Geom_CylindricalSurface.hxx>
#include <Geom_Plane.hxx>
#include <Geom_RectangularTrimmedSurface.hxx>
#include <Geom_SphericalSurface.hxx>
#include <Geom_ToroidalSurface.hxx>
#include <ShapeUpgrade_UnifySameDomain.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_IndexedDataMapOfShapeListOfShape.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Edge.hxx>
#include <TopoDS_Face.hxx>
#include <gp_Pnt2d.hxx>

namespace cad::geometry {
namespace {

constexpr double kSameParameter = 1e-7;

/// Planes whose normals are this close (radians) might be taken for one by the merge.
constexpr double kParallelPlanes = 1e-3;

/// Whether the edge's curve on the face runs at one value of the surface's first (u) or second
/// (v) parameter.
bool isIsoLine(const TopoDS_Edge& edge, const TopoDS_Face& face, bool alongU)
{
    double first = 0.0;
    double last = 0.0;
    const Handle(Geom2d_Curve) curve = BRep_Tool::CurveOnSurface(edge, face, first, last);
    if (curve.IsNull()) return false;
    const auto at = [&](double t) {
        const gp_Pnt2d p = curve->Value(t);
        return alongU ? p.X() : p.Y();
    };
    const double start = at(first);
    return std::abs(at((first + last) / 2.0) - start) <= kSameParameter &&
           std::abs(at(last) - start) <= kSameParameter;
}

/// The face's extent in its surface's u (or v) parameter.
double parameterRange(const TopoDS_Face& face, bool alongU)
{
    double uMin = 0.0;
    double uMax = 0.0;
    double vMin = 0.0;
    double vMax = 0.0;
    BRepTools::UVBounds(face, uMin, uMax, vMin, vMax);
    return alongU ? uMax - uMin : vMax - vMin;
}

/// The kinds of surface that the merge matches by kind first: faces on two different ones of
/// these never lie on one surface.
enum class SurfaceKind { Plane, Cylinder, Cone, Sphere, Torus, Other };

/// A face's surface as the merge test needs it: the surface, its kind, and for a plane its
/// normal in place.
struct FaceSurface {
    Handle(Geom_Surface) surface;
    SurfaceKind kind = SurfaceKind::Other;
    gp_Dir normal;
};

FaceSurface faceSurface(const TopoDS_Face& face)
{
    FaceSurface out;
    TopLoc_Location location;
    out.surface = BRep_Tool::Surface(face, location);
    Handle(Geom_Surface) basis = out.surface;
    while (!basis.IsNull() && basis->IsKind(STANDARD_TYPE(Geom_RectangularTrimmedSurface))) {
        basis = Handle(Geom_RectangularTrimmedSurface)::DownCast(basis)->BasisSurface();
    }
    if (basis.IsNull()) return out;
    if (const Handle(Geom_Plane) plane = Handle(Geom_Plane)::DownCast(basis)) {
        out.kind = SurfaceKind::Plane;
        out.normal = plane->Position().Direction().Transformed(location.Transformation());
    } else if (basis->IsKind(STANDARD_TYPE(Geom_CylindricalSurface))) {
        out.kind = SurfaceKind::Cylinder;
    } else if (basis->IsKind(STANDARD_TYPE(Geom_ConicalSurface))) {
        out.kind = SurfaceKind::Cone;
    } else if (basis->IsKind(STANDARD_TYPE(Geom_SphericalSurface))) {
        out.kind = SurfaceKind::Sphere;
    } else if (basis->IsKind(STANDARD_TYPE(Geom_ToroidalSurface))) {
        out.kind = SurfaceKind::Torus;
    }
    return out;
}

/// Whether the merge might take two faces for pieces of one surface.
bool mayShareSurface(const FaceSurface& one, const FaceSurface& other)
{
    if (one.surface.IsNull() || other.surface.IsNull() || one.surface == other.surface) return true;
    if (one.kind == SurfaceKind::Other || other.kind == SurfaceKind::Other) return true;
    if (one.kind != other.kind) return false;
    return one.kind != SurfaceKind::Plane || one.normal.IsParallel(other.normal, kParallelPlanes);
}

}  // namespace

bool mayMergeSameDomain(const TopoDS_Shape& shape)
{
    if (shape.IsNull()) return false;
    TopTools_IndexedMapOfShape faces;
    TopExp::MapShapes(shape, TopAbs_FACE, faces);
    std::vector<FaceSurface> surfaces;
    surfaces.reserve(static_cast<std::size_t>(faces.Extent()));
    for (int f = 1; f <= faces.Extent(); ++f) {
        for (TopExp_Explorer it(faces(f), TopAbs_EDGE); it.More(); it.Next()) {
            const TopAbs_Orientation orientation = it.Current().Orientation();
            if (orientation == TopAbs_INTERNAL || orientation == TopAbs_EXTERNAL) return true;
        }
        surfaces.push_back(faceSurface(TopoDS::Face(faces(f))));
    }

    // Faces across each edge, as sorted indices.
    TopTools_IndexedDataMapOfShapeListOfShape edgeFaces;
    TopExp::MapShapesAndUniqueAncestors(shape, TopAbs_EDGE, TopAbs_FACE, edgeFaces);
    std::vector<std::vector<int>> facesOfEdge(static_cast<std::size_t>(edgeFaces.Extent()));
    for (int e = 1; e <= edgeFaces.Extent(); ++e) {
        std::vector<int>& indices = facesOfEdge[static_cast<std::size_t>(e - 1)];
        for (const TopoDS_Shape& face : edgeFaces(e)) indices.push_back(faces.FindIndex(face) - 1);
        std::sort(indices.begin(), indices.end());
        for (std::size_t a = 0; a < indices.size(); ++a) {
            for (std::size_t b = a + 1; b < indices.size(); ++b) {
                if (indices[a] < 0 || indices[b] < 0) return true;
                if (mayShareSurface(surfaces[static_cast<std::size_t>(indices[a])],
                                    surfaces[static_cast<std::size_t>(indices[b])])) {
                    return true;
                }
            }
        }
    }

    // Edges joined into one: two edges alone at a vertex, bounding the same faces.
    TopTools_IndexedDataMapOfShapeListOfShape vertexEdges;
    TopExp::MapShapesAndUniqueAncestors(shape, TopAbs_VERTEX, TopAbs_EDGE, vertexEdges);
    for (int v = 1; v <= vertexEdges.Extent(); ++v) {
        if (vertexEdges(v).Extent() != 2) continue;
        const int one = edgeFaces.FindIndex(vertexEdges(v).First());
        const int other = edgeFaces.FindIndex(vertexEdges(v).Last());
        if (one == 0 || other == 0 ||
            facesOfEdge[static_cast<std::size_t>(one - 1)] ==
                facesOfEdge[static_cast<std::size_t>(other - 1)]) {
            return true;
        }
    }
    return false;
}

TopTools_MapOfShape edgesThatWouldWrap(const TopoDS_Shape& shape)
{
    TopTools_MapOfShape keep;
    TopTools_IndexedDataMapOfShapeListOfShape edgeFaces;
    TopExp::MapShapesAndUniqueAncestors(shape, TopAbs_EDGE, TopAbs_FACE, edgeFaces);
    for (int i = 1; i <= edgeFaces.Extent(); ++i) {
        if (edgeFaces(i).Extent() != 2) continue;
        const TopoDS_Edge& edge = TopoDS::Edge(edgeFaces.FindKey(i));
        const TopoDS_Face& one = TopoDS::Face(edgeFaces(i).First());
        const TopoDS_Face& other = TopoDS::Face(edgeFaces(i).Last());
        const BRepAdaptor_Surface first(one, Standard_False);
        const BRepAdaptor_Surface second(other, Standard_False);
        for (const bool alongU : {true, false}) {
            const bool periodic = alongU ? first.IsUPeriodic() && second.IsUPeriodic()
                                         : first.IsVPeriodic() && second.IsVPeriodic();
            if (!periodic || !isIsoLine(edge, one, alongU) || !isIsoLine(edge, other, alongU)) continue;
            const double period = alongU ? first.UPeriod() : first.VPeriod();
            if (parameterRange(one, alongU) + parameterRange(other, alongU) > period + kSameParameter) {
                keep.Add(edge);
            }
        }
    }
    return keep;
}

std::vector<NameHint> carryThrough(BRepBuilderAPI_MakeShape& operation, const std::vector<NameHint>& records)
{
    std::vector<NameHint> carried;
    carried.reserve(records.size());
    for (const NameHint& record : records) {
        const TopTools_ListOfShape& images = operation.Modified(record.shape);
        if (!images.IsEmpty()) {
            for (const TopoDS_Shape& image : images) {
                carried.push_back({image, record.name, record.origin, record.identity});
            }
        } else if (!operation.IsDeleted(record.shape)) {
            carried.push_back(record);
        }
    }
    return carried;
}

std::vector<NameHint> faceRecords(const NamedShape& shape)
{
    std::vector<NameHint> records;
    for (auto& [name, face] : shape.names.ofKind(TopAbs_FACE)) records.push_back({face, name, {}, {}});
    return records;
}

TopoDS_Shape mergeSameDomain(const TopoDS_Shape& shape, const std::vector<NameHint>& records,
                             ElementNames& names)
{
    if (!mayMergeSameDomain(shape)) {
        for (const NameHint& record : records) {
            names.addName(record.shape, record.name, record.origin, record.identity);
        }
        return shape;
    }
    ShapeUpgrade_UnifySameDomain unify(shape, Standard_True, Standard_True, Standard_False);
    unify.KeepShapes(edgesThatWouldWrap(shape));
    unify.Build();
    const Handle(BRepTools_History)& history = unify.History();
    for (const NameHint& record : records) {
        if (history.IsNull()) {
            names.addName(record.shape, record.name, record.origin, record.identity);
            continue;
        }
        if (history->IsRemoved(record.shape)) continue;
        const TopTools_ListOfShape& images = history->Modified(record.shape);
        names.addName(images.IsEmpty() ? record.shape : images.First(), record.name, record.origin,
                      record.identity);
    }
    return unify.Shape();
}

TopoDS_Shape singleSolidOrWhole(const TopoDS_Shape& shape, int& solids)
{
    TopTools_IndexedMapOfShape map;
    TopExp::MapShapes(shape, TopAbs_SOLID, map);
    solids = map.Extent();
    return solids == 1 ? map(1) : shape;
}

}  // namespace cad::geometry
