// A feature whose kind is data: a kind word and a JSON object of parameters. What each kind reads
// and builds comes from the feature kind registry (core/features/param_feature_kinds.h), where
// `inputs` and `build` are defined.
#pragma once

#include <string>
#include <vector>

#include "core/document/feature_object.h"
#include "core/document/json.h"

namespace cad {

/// A feature of kind "Combine", "PatternBody", "Fold", "Revolve"... with its parameter JSON.
class ParamFeature : public FeatureObject {
public:
    ParamFeature(std::string name, std::string kind, Json params)
        : FeatureObject(std::move(name)), kind_(std::move(kind)), params_(std::move(params))
    {
    }

    /// The kind text; stored in project files under "type".
    std::string_view typeName() const override { return kind_; }
    const std::string& kind() const { return kind_; }
    /// The parameters (lengths in millimetres, angles in degrees), with their "expressions" member.
    const Json& params() const { return params_; }
    /// Replaces the parameters whole; neither rebuilds nor notifies.
    void setParams(Json params) { params_ = std::move(params); }

    /// The objects the parameters refer to, by the kind's row; none for a kind without a row.
    std::vector<std::string> inputs() const override;
    /// The body after the feature, by the kind's row and the "operation" parameter.
    Result<geometry::NamedShape> build(const Document& document,
                                       const geometry::NamedShape& before) const override;

private:
    std::string kind_;
    Json params_;
};

}  // namespace cad
