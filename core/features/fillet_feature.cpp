// Building fillet and chamfer features through the edge builder.
#include "core/features/fillet_feature.h"

#include "core/document/entity_pins.h"
#include "core/features/blend_edges.h"

namespace cad {

EdgeBlendFeature::EdgeBlendFeature(std::string name, EdgeFeatureParams params)
    : FeatureObject(std::move(name)), params_(std::move(params))
{
}

Result<geometry::NamedShape> FilletFeature::build(const Document& document, const geometry::NamedShape& before) const
{
    const EdgeFeatureParams& p = params();
    if (Result<void> pinned = checkPinnedNames(document, *this, p.edges); !pinned.ok()) return Error{pinned.error()};
    return geometry::filletEdges(before, p.edges, p.size, name(), p.tangentChain, nameMemorySource());
}

Result<geometry::NamedShape> ChamferFeature::build(const Document& document, const geometry::NamedShape& before) const
{
    const EdgeFeatureParams& p = params();
    if (Result<void> pinned = checkPinnedNames(document, *this, p.edges); !pinned.ok()) return Error{pinned.error()};
    return geometry::chamferEdges(before, p.edges, p.size, name(), p.tangentChain, nameMemorySource());
}

}  // namespace cad
