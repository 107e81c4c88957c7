// Carrying face names through kernel histories and through same-domain face merging.
#include "core/features/face_history.h"

#include <BRepBuilderAPI_MakeShape.hxx>
#include <BRepTools_History.hxx>
#include <ShapeUpgrade_UnifySameDomain.hxx>
#include <TopExp.hxx>
#include <TopTools_IndexedMapOfShape.hxx>

namespace cad::geometry {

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
