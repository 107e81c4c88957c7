// Lookups in the feature specification table and the parameter list a row's tools accept.
#include "core/modelling_commands/feature_specs.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "core/features/param_feature_kinds.h"

namespace cad {
namespace {

std::deque<FeatureSpec>& declaredRows()
{
    static std::deque<FeatureSpec> rows;
    return rows;
}

bool matches(const FeatureSpec& spec, std::string_view name)
{
    constexpr std::string_view kEditPrefix = "edit_";
    return name == spec.type || name == spec.command ||
           (name.starts_with(kEditPrefix) && name.substr(kEditPrefix.size()) == spec.command);
}

}  // namespace

const FeatureSpec* findFeatureSpec(std::string_view name)
{
    for (const FeatureSpec& spec : featureSpecs()) {
        if (matches(spec, name)) {
            return &spec;
        }
    }
    for (const FeatureSpec& spec : declaredRows()) {
        if (matches(spec, name)) {
            return &spec;
        }
    }
    return nullptr;
}

const std::deque<FeatureSpec>& declaredFeatureSpecs()
{
    return declaredRows();
}

bool declareFeatureKind(FeatureSpec row, ParamFeatureKind builder)
{
    if (builder.type.empty()) {
        builder.type = row.type;
    }
    if (builder.label.empty()) {
        builder.label = row.type;
    }
    if (row.type.empty() || row.command.empty() || builder.type != row.type ||
        findFeatureSpec(row.type) != nullptr || findFeatureSpec(row.command) != nullptr ||
        findFeatureSpec("edit_" + row.command) != nullptr || !addFeatureKind(std::move(builder))) {
        return false;
    }
    declaredRows().push_back(std::move(row));
    return true;
}

// The rows name only the fields that differ from their defaults; GCC 12 would warn about every
// designated initializer that leaves out a member with a default.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace {

bool hasParam(const std::vector<FeatureParam>& params, std::string_view name)
{
    return std::any_of(params.begin(), params.end(),
                       [name](const FeatureParam& param) { return param.name == name; });
}

/// Where the default body of a tool without a target comes from, by what the tool reads: the
/// sketch's body, the body of what it patterns, or the body its references lie on.
std::string defaultBodyText(const std::vector<FeatureParam>& params)
{
    if (hasParam(params, "sketch")) return " (default: the body the sketch sits on).";
    if (hasParam(params, "features")) return " (default: the body of what it patterns).";
    const bool references = std::any_of(params.begin(), params.end(), [](const FeatureParam& param) {
        return param.reference || param.name == "source";
    });
    return references ? " (default: the body its references lie on)." : ".";
}

}  // namespace

std::vector<FeatureParam> featureParamSpecs(const FeatureSpec& spec)
{
    std::vector<FeatureParam> params = spec.params;
    if (spec.makesBody) {
        params.push_back({.name = "operation",
                          .kind = ParamKind::Text,
                          .description = "Default new_body.",
                          .choices = {"new_body", "join", "cut", "intersect"},
                          .label = "Result"});
        params.push_back({.name = "target",
                          .kind = ParamKind::Text,
                          .objectType = "body",
                          .description = "The body to join, cut or intersect" + defaultBodyText(spec.params),
                          .label = "Body"});
        return params;
    }
    if (!hasParam(params, "target")) {
        params.push_back({.name = "target",
                          .kind = ParamKind::Text,
                          .objectType = "body",
                          .description = "The body it changes" + defaultBodyText(spec.params),
                          .label = "Body"});
    }
    return params;
}

#pragma GCC diagnostic pop

}  // namespace cad
