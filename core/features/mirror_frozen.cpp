// Mirroring named shapes.
#include "core/features/mirror_frozen.h"

#include <BRepBuilderAPI_Transform.hxx>
#include <gp_Trsf.hxx>

#include "core/base/kernel_error.h"

namespace cad::geometry {

Result<NamedShape> mirrorShape(const NamedShape& source, const gp_Ax2& frame, const std::string& featureName,
                               NameMemory* memory)
{
    if (source.shape.IsNull()) return Error{"There's nothing to mirror."};
    return guardKernel<NamedShape>("The mirror failed: ", [&]() -> Result<NamedShape> {
        gp_Trsf mirror;
        mirror.SetMirror(frame);
        BRepBuilderAPI_Transform transform(source.shape, mirror, true);
        if (!transform.IsDone()) return Error{"The geometry kernel couldn't mirror the body."};
        NamedShape result;
        result.shape = transform.Shape();
        for (const auto& [name, face] : source.names.ofKind(TopAbs_FACE)) {
            const TopoDS_Shape image = transform.ModifiedShape(face);
            if (!image.IsNull()) result.names.addName(image, featureName + "." + name, std::string());
        }
        result.names.reset(result.shape, memory);
        return result;
    });
}

}  // namespace cad::geometry
