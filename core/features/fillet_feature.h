// Fillet and chamfer features: rounded or bevelled edges of a body, and the parameter record the
// two share.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/document/expression.h"
#include "core/document/feature_object.h"
#include "core/document/named_shape.h"
#include "core/document/result.h"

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

/// What fillets and chamfers share: their record, replaced whole when the feature is edited.
class EdgeBlendFeature : public FeatureObject {
public:
    EdgeBlendFeature(std::string name, EdgeFeatureParams params);

    /// None: the feature reads only the body it belongs to.
    std::vector<std::string> inputs() const override { return {}; }

    const EdgeFeatureParams& params() const { return params_; }
    /// Only stores: neither rebuilds, nor clears the error, nor notifies.
    void setParams(EdgeFeatureParams params) { params_ = std::move(params); }

private:
    EdgeFeatureParams params_;
};

/// Rounded edges (kind word "Fillet").
class FilletFeature : public EdgeBlendFeature {
public:
    using EdgeBlendFeature::EdgeBlendFeature;

    std::string_view typeName() const override { return "Fillet"; }
    /// The body so far with the edges rounded by `size`; faces "<name>.round(<edge>)".
    Result<geometry::NamedShape> build(const Document& document,
                                       const geometry::NamedShape& before) const override;
};

/// Bevelled edges, the same distance on both faces (kind word "Chamfer").
class ChamferFeature : public EdgeBlendFeature {
public:
    using EdgeBlendFeature::EdgeBlendFeature;

    std::string_view typeName() const override { return "Chamfer"; }
    /// The body so far with the edges bevelled by `size`; faces "<name>.bevel(<edge>)".
    Result<geometry::NamedShape> build(const Document& document,
                                       const geometry::NamedShape& before) const override;
};

}  // namespace cad
