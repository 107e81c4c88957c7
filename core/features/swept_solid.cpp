// Curve names by underlying edge, origin texts, signed volumes and the finishing of swept solids.
#include "core/features/swept_solid.h"

#include <BRepGProp.hxx>
#include <GProp_GProps.hxx>
#include <TopExp_Explorer.hxx>

#include "core/features/shape_info.h"

namespace cad::geometry {

UnderlyingCurveNames::UnderlyingCurveNames(const std::vector<NamedEdge>& curves)
{
    names_.reserve(curves.size());
    for (const NamedEdge& curve : curves) {
        names_.try_emplace(curve.edge.TShape().get(), &curve.name);
    }
}

const std::string* UnderlyingCurveNames::find(const TopoDS_Shape& edge) const
{
    const auto found = names_.find(edge.TShape().get());
    return found == names_.end() ? nullptr : found->second;
}

std::string smallestCurveName(const UnderlyingCurveNames& curves, const TopoDS_Face& face)
{
    std::string smallest;
    for (TopExp_Explorer it(face, TopAbs_EDGE); it.More(); it.Next()) {
        const std::string* name = curves.find(it.Current());
        if (name != nullptr && (smallest.empty() || *name < smallest)) {
            smallest = *name;
        }
    }
    return smallest;
}

std::string smallestCurveName(const std::vector<NamedEdge>& curves, const TopoDS_Face& face)
{
    return smallestCurveName(UnderlyingCurveNames(curves), face);
}

double signedVolume(const TopoDS_Shape& shape)
{
    GProp_GProps props;
    BRepGProp::VolumeProperties(shape, props, Standard_False, Standard_False, Standard_False);
    return props.Mass();
}

Result<NamedShape> finishSweptSolid(const TopoDS_Compound& compound, int solidCount, NamedShape named,
                                    const std::string& word, NameMemory* memory)
{
    if (solidCount == 0) {
        return Error{"The " + word + " made no solid."};
    }
    TopoDS_Shape result = compound;
    if (solidCount == 1) {
        TopExp_Explorer solids(compound, TopAbs_SOLID);
        if (solids.More()) {
            result = solids.Current();
        }
    }
    if (!isValidShape(result)) {
        return Error{"The " + word +
                     " doesn't make a valid solid (does the profile cross itself or the axis?)."};
    }
    named.shape = result;
    named.names.reset(result, memory);
    return named;
}

}  // namespace cad::geometry
