// Registering the generic feature tools and their two factories.
#include "core/modelling_commands/feature_tools.h"

#include <algorithm>
#include <string_view>
#include <variant>

#include "core/base/text_utils.h"
#include "core/commands/object_names.h"
#include "core/features/param_feature_kinds.h"
#include "core/modelling_commands/feature_arguments.h"
#include "core/modelling_commands/feature_command.h"

namespace cad {
namespace {

std::string joinedNames(const std::vector<std::string>& names)
{
    std::string out;
    for (std::size_t i = 0; i < names.size(); ++i) {
        out += (i == 0 ? "" : ", ") + names[i];
    }
    return out;
}

}  // namespace

ParamSpec toCommandParamSpec(const FeatureParam& param, bool forEdit)
{
    ParamKind kind = ParamKind::Text;  // a kind the table does not know is offered as a text
    switch (param.kind) {
        case ParamKind::Length:
        case ParamKind::Number:
        case ParamKind::Angle:
        case ParamKind::Integer:
        case ParamKind::Text:
        case ParamKind::Boolean:
        case ParamKind::SketchReference:
        case ParamKind::Points:
            kind = param.kind;
            break;
    }
    return ParamSpec(param.name, kind, param.required && !forEdit, param.description, param.choices,
                     param.objectType);
}

ParamSpec editFeatureParamSpec()
{
    return objectParam("feature", true, "The feature to change, e.g. \"Revolve1\".", "feature");
}

std::vector<std::string> paramSpecNames(const std::vector<ParamSpec>& specs)
{
    std::vector<std::string> names;
    names.reserve(specs.size());
    for (const ParamSpec& spec : specs) {
        names.push_back(spec.name);
    }
    return names;
}

Result<void> checkFeatureArguments(const CommandRecord& record, const std::vector<std::string>& names)
{
    for (const CommandRecord::Argument& argument : record.arguments) {
        if (std::find(names.begin(), names.end(), argument.first) == names.end()) {
            return Error{text::toValidUtf8(record.name) + ": unknown argument '" +
                         text::excerpt(argument.first) + "'. Expected one of: " + joinedNames(names) + "."};
        }
    }
    return {};
}

Result<std::unique_ptr<Command>> makeCreateFeatureCommand(const FeatureSpec& spec,
                                                          const std::vector<std::string>& names,
                                                          const CommandRecord& record)
{
    if (Result<void> known = checkFeatureArguments(record, names); !known.ok()) {
        return Error{known.error()};
    }
    for (const FeatureParam& param : spec.params) {
        if (param.required && record.find(param.name) == nullptr) {
            return Error{text::toValidUtf8(record.name) + ": missing '" + param.name + "'."};
        }
    }
    Result<Json> params = featureParamsFromRecord(record, spec);
    if (!params.ok()) {
        return Error{params.error()};
    }
    // A name or body that isn't text counts as not given: the next free name is used.
    const std::string name = record.string("name").value_or(std::string());
    if (Result<void> usable = checkNewObjectName(record.name, "name", name); !usable.ok()) {
        return Error{usable.error()};
    }
    if (Result<void> usable =
            checkNewObjectName(record.name, "body", record.string("body").value_or(std::string()));
        !usable.ok()) {
        return Error{usable.error()};
    }
    return std::unique_ptr<Command>(
        std::make_unique<FeatureCommand>(record, &spec, std::move(params).value(), name, false));
}

Result<std::unique_ptr<Command>> makeEditFeatureCommand(const FeatureSpec& spec,
                                                        const std::vector<std::string>& names,
                                                        const CommandRecord& record)
{
    if (Result<void> known = checkFeatureArguments(record, names); !known.ok()) {
        return Error{known.error()};
    }
    std::string feature = record.string("feature").value_or(std::string());
    if (feature.empty()) {
        return Error{text::toValidUtf8(record.name) + ": missing 'feature'."};
    }
    Result<Json> params = featureParamsFromRecord(record, spec);
    if (!params.ok()) {
        return Error{params.error()};
    }
    return std::unique_ptr<Command>(
        std::make_unique<FeatureCommand>(record, &spec, std::move(params).value(), std::move(feature), true));
}

namespace {

/// Adds the row's create tool and its "edit_" tool.
void registerFeatureTools(CommandRegistry& registry, const FeatureSpec& spec)
{
    std::vector<ParamSpec> edit{editFeatureParamSpec()};
    std::vector<ParamSpec> create;
    for (const FeatureParam& param : featureParamSpecs(spec)) {
        create.push_back(toCommandParamSpec(param, false));
        if (param.name != "target") {
            edit.push_back(toCommandParamSpec(param, true));
        }
    }
    create.push_back(textParam("name", false, "Feature name (default " + spec.type + "N).", {}));
    if (spec.makesBody) {
        create.push_back(textParam("body", false, "New body's name (default BodyN).", {}));
    }
    const FeatureSpec* row = &spec;
    std::vector<std::string> createNames = paramSpecNames(create);
    std::vector<std::string> editNames = paramSpecNames(edit);
    registry.add(
        spec.command, spec.description,
        [row, names = std::move(createNames)](const CommandRecord& record) {
            return makeCreateFeatureCommand(*row, names, record);
        },
        std::move(create));
    registry.add(
        "edit_" + spec.command, "Change a " + spec.type + " feature (only the arguments given change).",
        [row, names = std::move(editNames)](const CommandRecord& record) {
            return makeEditFeatureCommand(*row, names, record);
        },
        std::move(edit));
}

}  // namespace

void registerOwnFeatureTool(CommandRegistry& registry, std::string_view tool)
{
    const FeatureSpec* spec = findFeatureSpec(tool);
    CAD_ASSERT(spec != nullptr && hasOwnTools(*spec));
    const OwnFeatureTool& declared = tool == spec->command ? spec->createTool : spec->editTool;
    CAD_ASSERT(declared.factory != nullptr);
    registry.add(std::string(tool), declared.description, declared.factory, declared.params);
}

void registerFeatureCommands(CommandRegistry& registry)
{
    for (const FeatureSpec& spec : featureSpecs()) {
        if (findFeatureKind(spec.type) != nullptr && !hasOwnTools(spec)) {
            registerFeatureTools(registry, spec);
        }
    }
    for (const FeatureSpec& spec : declaredFeatureSpecs()) {
        registerFeatureTools(registry, spec);
    }
}

}  // namespace cad
