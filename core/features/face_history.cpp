// Carrying face names through kernel histories and through same-domain face merging.
#include "core/features/face_history.h"

#include <cmath>

#include <BRepAdaptor_Surface.hxx>
#include <BRepBuilderAPI_MakeShape.hxx>
#include <BRepTools.hxx>
#include <BRepTools_History.hxx>
#include <BRep_Tool.hxx>
#include <Geom2d_Curve.hxx>
#include <ShapeUpgrade_UnifySameDomain.hxx>
#include <TopExp.hxx>
#include <TopTools_IndexedDataMapOfShapeListOfShape.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Edge.hxx>
#include <TopoDS_Face.hxx>
#include <gp_Pnt2d.hxx>

namespace cad::geometry {
namespace {

constexpr double kSameParameter = 1e-7;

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

}  // namespace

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
