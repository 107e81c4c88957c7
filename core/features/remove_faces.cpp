// Naming through a kernel history, and face removal with the kernel's defeaturing algorithm.
#include "core/features/remove_faces.h"

#include <BRepAlgoAPI_Defeaturing.hxx>
#include <TopExp.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopTools_ListOfShape.hxx>

#include "core/base/kernel_error.h"

namespace cad::geometry {

NamedShape nameThroughHistory(const NamedShape& old, const TopoDS_Shape& shape,
                              const Handle(BRepTools_History) & history, const std::string& baseName,
                              NameMemory* memory)
{
    NamedShape result;
    result.shape = shape;
    if (shape.IsNull()) {
        result.names.reset(shape, memory);
        return result;
    }
    TopTools_IndexedMapOfShape faces;
    TopExp::MapShapes(shape, TopAbs_FACE, faces);
    std::vector<char> named(static_cast<std::size_t>(faces.Extent()), 0);
    const auto record = [&](const TopoDS_Shape& face, const std::string& name) {
        const int index = faces.FindIndex(face);
        if (index == 0) return;
        result.names.addName(face, name, std::string());
        named[static_cast<std::size_t>(index - 1)] = 1;
    };

    for (const auto& [name, face] : old.names.ofKind(TopAbs_FACE)) {
        if (history.IsNull()) {
            record(face, name);
            continue;
        }
        if (history->IsRemoved(face)) continue;
        const TopTools_ListOfShape& images = history->Modified(face);
        if (images.IsEmpty()) {
            record(face, name);
            continue;
        }
        for (const TopoDS_Shape& image : images) {
            record(image, name);
        }
    }
    for (int i = 1; i <= faces.Extent(); ++i) {
        if (!named[static_cast<std::size_t>(i - 1)]) result.names.addName(faces(i), baseName, std::string());
    }
    result.names.reset(shape, memory);
    return result;
}

Result<NamedShape> removeFaces(const NamedShape& body, const std::vector<TopoDS_Face>& faces,
                               const std::string& featureName, NameMemory* memory)
{
    if (faces.empty()) {
        return Error{"Pick the faces to delete."};
    }
    return guardKernel<NamedShape>("Deleting the faces failed: ", [&]() -> Result<NamedShape> {
        BRepAlgoAPI_Defeaturing defeaturing;
        defeaturing.SetShape(body.shape);
        for (const TopoDS_Face& face : faces) {
            defeaturing.AddFaceToRemove(face);
        }
        defeaturing.SetToFillHistory(true);
        defeaturing.Build();
        if (algorithmFailed(defeaturing)) {
            return Error{
                "Those faces can't be taken off: the faces around them don't meet to close the gap."};
        }
        Handle(BRepTools_History) history = defeaturing.History();
        if (history.IsNull()) history = new BRepTools_History();
        return nameThroughHistory(body, defeaturing.Shape(), history, featureName + ".healed", memory);
    });
}

}  // namespace cad::geometry
