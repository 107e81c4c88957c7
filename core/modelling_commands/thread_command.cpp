// thread and edit_thread: their factories, reading the thread arguments into settings, and
// creating, editing, undoing and redoing thread features.
#include "core/modelling_commands/thread_command.h"

#include "core/base/text_utils.h"
#include "core/commands/argument_readers.h"
#include "core/commands/command_registry.h"
#include "core/commands/object_names.h"
#include "core/commands/reference_lists.h"
#include "core/document/document.h"
#include "core/document/entity_pins.h"
#include "core/document/geometry_object.h"
#include "core/features/thread_table.h"
#include "core/modelling_commands/feature_params.h"
#include "core/modelling_commands/feature_specs.h"

namespace cad {
namespace {

/// The size's refusal when the table does not know it; nothing for an empty or known size.
std::optional<std::string> unknownSize(const ThreadSpec& spec)
{
    if (spec.size.empty() || geometry::findThreadSize(spec.size)) return std::nullopt;
    return "'" + text::excerpt(spec.size) + "' isn't a thread size I know (e.g. M6, M10x1.25, 1/4-20 UNC).";
}

}  // namespace

Result<void> readThreadArguments(const CommandRecord& record, ThreadSpec& spec)
{
    if (hasArgument(record, "face")) {
        const std::vector<std::string> items = splitReferenceArgument(textArgument(record, "face"));
        spec.face = items.empty() ? std::string() : items.front();
    }
    if (hasArgument(record, "size")) spec.size = textArgument(record, "size");
    const ArgumentReader reader(record, record.name);
    const Result<void> reads[] = {
        readDrivenLength(record, "length", "length", spec.length, spec.expressions),
        reader.boolean("modeled", spec.modeled),
    };
    for (const Result<void>& read : reads) {
        if (!read.ok()) return read;
    }
    if (hasArgument(record, "length") && spec.length < 0.0) {
        return Error{record.name + ": 'length' can't be negative (0 threads the whole face)."};
    }
    return {};
}

Result<void> applyThreadArguments(const CommandRecord& record, ThreadSpec& spec)
{
    if (Result<void> read = readThreadArguments(record, spec); !read.ok()) return read;
    if (const std::optional<std::string> refusal = unknownSize(spec)) return Error{*refusal};
    return {};
}

Result<Json> editThreadParams(const CommandRecord& record, const Json& current)
{
    ThreadSpec spec = threadSpecOf(current);
    if (Result<void> applied = applyThreadArguments(record, spec); !applied.ok())
        return Error{applied.error()};
    return threadParamsJson(spec);
}

ThreadCommand::ThreadCommand(CommandRecord record, bool edit) : FeatureEditCommand(std::move(record), edit) {}

ThreadCommand::~ThreadCommand() = default;

CommandResult ThreadCommand::create(Document& document)
{
    const std::string bodyText = textArgument(record_, "body");
    auto* body = document.findAs<GeometryObject>(bodyText);
    if (body == nullptr) {
        return CommandResult::failure("No body named '" + text::excerpt(bodyText) + "' exists.");
    }
    body_ = body->name();

    ThreadSpec spec;
    if (Result<void> applied = applyThreadArguments(record_, spec); !applied.ok()) {
        return CommandResult::failure(applied.error());
    }

    if (Result<void> named = nameNewFeature(document, kThreadKind); !named.ok()) {
        return CommandResult::failure(named.error());
    }

    const std::string face = spec.face;
    const bool modeled = spec.modeled;
    std::unique_ptr<ParamFeature> feature = makeThreadFeature(feature_, spec);
    EntityPins pins;
    pinEntities(document, {face}, pins);
    feature->setEntityPins(std::move(pins));
    if (Result<void> added = addFeatureToBody(document, *body, std::move(feature), previousFeatures_);
        !added.ok()) {
        feature_.clear();
        return CommandResult::failure(added.error());
    }
    record_.set("body", body_);
    record_.set("name", feature_);
    return CommandResult::success("Threaded " + text::excerpt(face) + " of " + text::excerpt(body_) + " (" +
                                  text::excerpt(feature_) + ", " + (modeled ? "modeled" : "cosmetic") + ").");
}

CommandResult ThreadCommand::edit(Document& document)
{
    const std::string featureText = textArgument(record_, "feature");
    ParamFeature* feature = findFeatureOfKind(document, featureText, kThreadKind);
    if (feature == nullptr) {
        return CommandResult::failure("No thread named '" + text::excerpt(featureText) + "' exists.");
    }
    feature_ = feature->name();
    Result<Json> params = findFeatureSpec(kThreadKind)->toolEditRule(record_, feature->params());
    if (!params.ok()) {
        return CommandResult::failure(params.error());
    }
    return editParamFeature(document, *feature, std::move(params).value(), previousParams_);
}

void ThreadCommand::undoEdit(Document& document)
{
    undoParamEdit(document, feature_, previousParams_);
}

Result<std::unique_ptr<Command>> makeThreadCommand(const CommandRecord& record)
{
    if (Result<void> names =
            checkArgumentNames(record, {"body", "face", "size", "length", "modeled", "name"});
        !names) {
        return Error{names.error()};
    }
    if (textArgument(record, "body").empty() || textArgument(record, "face").empty()) {
        return Error{record.name + ": give the body and the cylindrical face."};
    }
    if (Result<std::string> usable = readNewObjectName(record); !usable) {
        return Error{usable.error()};
    }
    ThreadSpec trial;
    if (Result<void> read = readThreadArguments(record, trial); !read) {
        return Error{read.error()};
    }
    if (const std::optional<std::string> refusal = unknownSize(trial)) {
        return Error{record.name + ": " + *refusal};
    }
    return std::unique_ptr<Command>(std::make_unique<ThreadCommand>(record, false));
}

Result<std::unique_ptr<Command>> makeEditThreadCommand(const CommandRecord& record)
{
    if (Result<void> names = checkArgumentNames(record, {"feature", "size", "length", "modeled"}); !names) {
        return Error{names.error()};
    }
    if (Result<void> edits = checkFeatureEditArguments(record); !edits) {
        return Error{edits.error()};
    }
    return std::unique_ptr<Command>(std::make_unique<ThreadCommand>(record, true));
}

}  // namespace cad
