// Lookups in the feature specification table and the parameter list a row's tools accept.
#include "core/modelling_commands/feature_specs.h"

#include <algorithm>

namespace cad {

const FeatureSpec* findFeatureSpec(std::string_view name)
{
    constexpr std::string_view kEditPrefix = "edit_";
    for (const FeatureSpec& spec : featureSpecs()) {
        if (name == spec.type || name == spec.command ||
            (name.starts_with(kEditPrefix) && name.substr(kEditPrefix.size()) == spec.command)) {
            return &spec;
        }
    }
    return nullptr;
}

// The rows name only the fields that differ from their defaults; GCC 12 would warn about every
// designated initializer that leaves out a member with a default.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

std::vector<FeatureParam> featureParamSpecs(const FeatureSpec& spec)
{
    std::vector<FeatureParam> params = spec.params;
    if (spec.makesBody) {
        params.push_back({.name = "operation",
                          .kind = FeatureParamKind::Choice,
                          .description = "Default new_body.",
                          .choices = {"new_body", "join", "cut", "intersect"},
                          .label = "Result"});
        params.push_back(
            {.name = "target",
             .kind = FeatureParamKind::Body,
             .description = "The body to join, cut or intersect (default: the body the sketch sits on).",
             .label = "Body"});
        return params;
    }
    const bool hasTarget = std::any_of(params.begin(), params.end(),
                                       [](const FeatureParam& param) { return param.name == "target"; });
    if (!hasTarget) {
        params.push_back({.name = "target",
                          .kind = FeatureParamKind::Body,
                          .description = "The body it changes (default: the body of what it patterns).",
                          .label = "Body"});
    }
    return params;
}

#pragma GCC diagnostic pop

}  // namespace cad
