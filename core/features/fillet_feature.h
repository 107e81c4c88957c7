// The fillet and chamfer feature kinds: rounded or bevelled edges of a body. The settings the two
// share as a record and as a feature's parameters, and their rows of the kind registry.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/base/json.h"
#include "core/document/expression.h"
#include "core/features/param_feature_kinds.h"

namespace cad {

/// The settings of a fillet or chamfer.
struct EdgeFeatureParams {
    /// Edge names of the body ("Edge(Extrude1.end, Extrude1.side.Line1)"), in the order given.
    std::vector<std::string> edges;
    /// The fillet's radius or the chamfer's distance (mm).
    double size = 0.0;
    /// The expression that drives `size`.
    std::optional<Expression> sizeExpression;
    /// True: the blend goes on along edges that continue the listed ones smoothly; false: only
    /// the listed edges.
    bool tangentChain = true;

    bool operator==(const EdgeFeatureParams&) const = default;
};

/// The key of the size in the parameters of a feature of `kind`: "distance" for a "Chamfer",
/// "radius" for any other.
std::string edgeSizeKey(std::string_view kind);

/// A fillet's or chamfer's parameters: "edges", the size under edgeSizeKey(`kind`), its
/// expression under "expressions", and "tangent_chain": false only when chaining is off, in the
/// order project files keep them.
Json edgeFeatureParamsJson(const EdgeFeatureParams& params, std::string_view kind);

/// The settings the parameters of a feature of `kind` hold; an absent or mistyped value reads as
/// EdgeFeatureParams' default.
EdgeFeatureParams edgeFeatureParamsOf(const Json& params, std::string_view kind);

/// Appends the rows of kinds "Fillet" (faces "<feature>.round(<edge>)") and "Chamfer" (faces
/// "<feature>.bevel(<edge>)"), each labelled by its kind word.
void registerEdgeBlendKinds(std::vector<ParamFeatureKind>& kinds);

}  // namespace cad
