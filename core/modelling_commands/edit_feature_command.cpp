// edit_feature: its factory, the per-kind rules that turn the given values into the feature's new
// record, the rebuild that is taken back when it fails, and undo to the previous record.
#include "core/modelling_commands/edit_feature_command.h"

#include <cmath>

#include "core/base/text_utils.h"
#include "core/commands/command_registry.h"
#include "core/document/document.h"
#include "core/document/geometry_object.h"
#include "core/document/param_feature.h"
#include "core/features/extrude_feature.h"
#include "core/features/fillet_feature.h"
#include "core/features/shell_feature.h"
#include "core/modelling_commands/body_state.h"
#include "core/modelling_commands/feature_params.h"

namespace cad {
namespace {

constexpr double kZeroEditLength = 1e-7;  // mm

constexpr const char* kShellValues = "A shell has a thickness and a direction.";
constexpr const char* kChamferValues = "A chamfer has a distance, not a radius or operation.";
constexpr const char* kFilletValues = "A fillet has a radius, not a distance or operation.";
constexpr const char* kExtrudeValues =
    "An extrude has distances, a direction, an operation and a thin wall's thickness and side, not a radius.";

/// Whether a length is above the zero limit; NaN is not.
bool positive(double length)
{
    return length > kZeroEditLength;
}

/// Reads an optional length argument into `value` and `expression`; the reader's message when it
/// is refused.
Result<void> readEditLength(const CommandRecord& record, std::string_view key, std::optional<double>& value,
                            std::optional<Expression>& expression)
{
    std::optional<Result<LengthArgument>> read = readLengthArgument(record, key);
    if (!read) {
        return {};
    }
    if (!read->ok()) {
        return Error{read->error()};
    }
    value = (*read)->value;
    expression = (*read)->expression;
    return {};
}

/// The chamfer's or fillet's settings with the given size (millimetres, and its expression) and
/// tangent-chain choice laid over them; what is not given stays.
EdgeFeatureParams withEdgeEdit(EdgeFeatureParams params, const std::optional<double>& size,
                               const std::optional<Expression>& sizeExpression,
                               const std::optional<bool>& tangentChain)
{
    if (size) {
        params.size = *size;
        params.sizeExpression = sizeExpression;
    }
    if (tangentChain) {
        params.tangentChain = *tangentChain;
    }
    return params;
}

}  // namespace

Result<Json> editShellParams(const FeatureEdit& e, const Json& current)
{
    if (e.distance || e.radius || e.operation) {
        return Error{kShellValues};
    }
    if (e.thickness && !positive(*e.thickness)) {
        return Error{"The shell thickness must be greater than zero."};
    }
    if (!e.thickness && !e.outward) {
        return Error{kShellValues};
    }
    ShellParams params = shellParamsOf(current);
    if (e.thickness) {
        params.thickness = *e.thickness;
        params.thicknessExpression = e.thicknessExpression;
    }
    if (e.outward) {
        params.outward = *e.outward;
    }
    return shellParamsJson(params);
}

Result<Json> editChamferParams(const FeatureEdit& e, const Json& current)
{
    if ((!e.distance && !e.tangentChain) || e.radius || e.operation || e.thickness || e.outward) {
        return Error{kChamferValues};
    }
    if (e.distance && !positive(*e.distance)) {
        return Error{"The chamfer distance must be greater than zero."};
    }
    return edgeFeatureParamsJson(withEdgeEdit(edgeFeatureParamsOf(current, "Chamfer"), e.distance,
                                              e.distanceExpression, e.tangentChain),
                                 "Chamfer");
}

Result<Json> editFilletParams(const FeatureEdit& e, const Json& current)
{
    if (e.distance || e.operation || e.thickness || e.outward) {
        return Error{kFilletValues};
    }
    if (e.radius && !positive(*e.radius)) {
        return Error{"The fillet radius must be greater than zero."};
    }
    if (!e.radius && !e.tangentChain) {
        return Error{kFilletValues};
    }
    return edgeFeatureParamsJson(
        withEdgeEdit(edgeFeatureParamsOf(current, "Fillet"), e.radius, e.radiusExpression, e.tangentChain),
        "Fillet");
}

Result<Json> editExtrudeParams(const FeatureEdit& e, const Json& currentParams)
{
    if (e.radius || e.outward) {
        return Error{kExtrudeValues};
    }
    const ExtrudeParams current = extrudeParamsOf(currentParams);
    ExtrudeParams params = current;
    if (e.distance) {
        if (!(std::abs(*e.distance) > kZeroEditLength)) {
            return Error{"The extrusion distance must not be zero."};
        }
        params.distance = *e.distance;
        params.distanceExpression = e.distanceExpression;
    }
    if (e.operation) {
        const bool newBody = *e.operation == FeatureOperation::NewBody;
        if (newBody != (current.operation == FeatureOperation::NewBody)) {
            return Error{
                "A new-body extrude can't become a join or cut (or the reverse) yet; only join and cut can "
                "be "
                "swapped."};
        }
        params.operation = *e.operation;
    }
    if (e.thickness) {
        if (!(*e.thickness >= 0.0)) {
            return Error{"A thin wall's thickness can't be negative (0: solid)."};
        }
        params.thickness = *e.thickness;
        params.thicknessExpression = e.thicknessExpression;
    }
    if (e.thinSide) {
        params.thinSide = *e.thinSide;
    }
    if (e.extent) {
        params.extent = *e.extent;
    }
    if (e.distance2) {
        params.distance2 = *e.distance2;
        params.distance2Expression = e.distance2Expression;
    }
    if (params.extent == "two_sides" && !positive(params.distance2)) {
        return Error{"Two sides needs a distance the other way (distance2)."};
    }
    return extrudeParamsJson(params);
}

EditFeatureCommand::EditFeatureCommand(std::string feature, FeatureEdit edit)
    : feature_(std::move(feature)), edit_(std::move(edit))
{
}

EditFeatureCommand::~EditFeatureCommand() = default;

CommandRecord EditFeatureCommand::record() const
{
    CommandRecord record("edit_feature");
    record.set("feature", featureName_.empty() ? feature_ : featureName_);
    const FeatureEdit& e = edit_;
    if (e.distance) record.set("distance", lengthValue(*e.distance, e.distanceExpression));
    if (e.thinSide) record.set("thin_side", *e.thinSide);
    if (e.operation) record.set("operation", operationName(*e.operation));
    if (e.radius) record.set("radius", lengthValue(*e.radius, e.radiusExpression));
    if (e.thickness) record.set("thickness", lengthValue(*e.thickness, e.thicknessExpression));
    if (e.outward) record.set("direction", *e.outward ? "outside" : "inside");
    if (e.extent) record.set("extent", *e.extent);
    if (e.tangentChain) record.set("tangent_chain", *e.tangentChain);
    if (e.distance2) record.set("distance2", lengthValue(*e.distance2, e.distance2Expression));
    return record;
}

CommandResult EditFeatureCommand::editParams(Document& document, ParamFeature& feature, FeatureEditRule rule)
{
    GeometryObject* body = document.bodyOfFeature(feature.name());
    if (body == nullptr) {
        return CommandResult::failure(text::excerpt(feature_) + " doesn't belong to a body.");
    }
    Result<Json> params = rule(edit_, feature.params());
    if (!params.ok()) {
        return CommandResult::failure(params.error());
    }
    Json old = feature.params();
    const SavedBodyState saved = saveBodyState(document, *body);
    feature.setParams(std::move(params).value());
    const Result<void> rebuilt = body->rebuildFrom(document, feature.name());
    if (!rebuilt.ok()) {
        feature.setParams(std::move(old));
        restoreBodyState(document, *body, saved);
        return CommandResult::failure(rebuilt.error());
    }
    previousParams_ = std::move(old);
    featureName_ = feature.name();
    document.notifyChanged(*body);
    document.notifyChanged(feature);
    return CommandResult::success("Edited " + text::excerpt(feature_) + ".");
}

CommandResult EditFeatureCommand::execute(Document& document)
{
    // After the first run the exact name finds the very same feature again.
    const std::string& text = featureName_.empty() ? feature_ : featureName_;
    const FeatureEdit& e = edit_;
    if ((e.extent || e.distance2) && findFeatureOfKind(document, text, "Extrude") == nullptr) {
        return CommandResult::failure("Only an extrude goes one side, two sides or symmetric.");
    }
    if (e.tangentChain && findFeatureOfKind(document, text, "Fillet") == nullptr &&
        findFeatureOfKind(document, text, "Chamfer") == nullptr) {
        return CommandResult::failure("Only fillets and chamfers follow tangent chains.");
    }
    // The kinds with an edit rule in table order; a text that designates features of two kinds
    // edits the first kind's.
    for (const FeatureSpec& row : featureSpecs()) {
        if (row.editRule == nullptr) {
            continue;
        }
        if (ParamFeature* feature = findFeatureOfKind(document, text, row.type)) {
            return editParams(document, *feature, row.editRule);
        }
    }
    return CommandResult::failure("No extrude, fillet or chamfer named '" + text::excerpt(feature_) +
                                  "' exists.");
}

void EditFeatureCommand::undo(Document& document)
{
    DocumentObject* object = document.objectNamed(featureName_);
    GeometryObject* body = document.bodyOfFeature(featureName_);
    if (object == nullptr || body == nullptr) {
        return;
    }
    auto* feature = dynamic_cast<ParamFeature*>(object);
    if (feature == nullptr || !previousParams_) {
        return;
    }
    feature->setParams(*previousParams_);
    (void)body->rebuildFrom(document, featureName_);
    document.notifyChanged(*body);
    document.notifyChanged(*object);
}

Result<std::unique_ptr<Command>> makeEditFeatureCommand(const CommandRecord& record)
{
    if (Result<void> names =
            checkArgumentNames(record, {"feature", "distance", "operation", "radius", "thickness",
                                        "direction", "thin_side", "extent", "distance2", "tangent_chain"});
        !names) {
        return Error{names.error()};
    }
    std::string feature = record.string("feature").value_or(std::string());
    if (feature.empty()) {
        return Error{"edit_feature: missing string argument 'feature'."};
    }
    FeatureEdit e;
    if (Result<void> read = readEditLength(record, "distance", e.distance, e.distanceExpression); !read) {
        return Error{read.error()};
    }
    if (record.find("operation")) {
        e.operation = parseOperation(wordArgument(record, "operation"));
        if (!e.operation) {
            return Error{"edit_feature: 'operation' must be \"new_body\", \"join\" or \"cut\"."};
        }
    }
    if (Result<void> read = readEditLength(record, "radius", e.radius, e.radiusExpression); !read) {
        return Error{read.error()};
    }
    if (Result<void> read = readEditLength(record, "thickness", e.thickness, e.thicknessExpression); !read) {
        return Error{read.error()};
    }
    if (record.find("direction")) {
        const std::optional<std::string> direction = record.string("direction");
        if (!direction || (*direction != "inside" && *direction != "outside")) {
            return Error{"edit_feature: 'direction' must be \"inside\" or \"outside\"."};
        }
        e.outward = *direction == "outside";
    }
    if (record.find("thin_side")) {
        e.thinSide = wordArgument(record, "thin_side");
        if (!isOneOf(*e.thinSide, kThinSides)) {
            return Error{"edit_feature: 'thin_side' must be \"inside\", \"outside\" or \"center\"."};
        }
    }
    if (record.find("extent")) {
        e.extent = wordArgument(record, "extent");
        if (!isOneOf(*e.extent, kExtents)) {
            return Error{"edit_feature: 'extent' must be \"one_side\", \"two_sides\" or \"symmetric\"."};
        }
    }
    if (Result<void> read = readEditLength(record, "distance2", e.distance2, e.distance2Expression); !read) {
        return Error{read.error()};
    }
    if (e.distance2) {
        e.distance2 = std::abs(*e.distance2);
    }
    if (record.find("tangent_chain") != nullptr) {
        e.tangentChain = record.boolean("tangent_chain");
        if (!e.tangentChain) return Error{"edit_feature: 'tangent_chain' must be true or false."};
    }
    if (!e.distance && !e.operation && !e.radius && !e.thickness && !e.outward && !e.thinSide && !e.extent &&
        !e.distance2 && !e.tangentChain) {
        return Error{"edit_feature: nothing to change."};
    }
    return std::unique_ptr<Command>(std::make_unique<EditFeatureCommand>(std::move(feature), std::move(e)));
}

}  // namespace cad
