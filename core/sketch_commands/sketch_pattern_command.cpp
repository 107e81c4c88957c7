// The sketch pattern commands: the factories that read and check their arguments, and the edits
// of the copied lists that run a pattern and keep or rewrite its record.
#include "core/sketch_commands/sketch_pattern_command.h"

#include <algorithm>
#include <cmath>
#include <span>
#include <string_view>
#include <utility>

#include "core/base/text_utils.h"
#include "core/commands/argument_readers.h"
#include "core/commands/command_registry.h"
#include "core/sketch_commands/run_pattern.h"
#include "core/sketch_commands/sketch_operation_command.h"

namespace cad {
namespace {

constexpr std::string_view kRectangularArguments[] = {"sketch", "entities", "count",    "spacing",
                                                      "angle",  "count2",   "spacing2", "angle2"};
constexpr std::string_view kCircularArguments[] = {"sketch", "entities", "count", "angle", "center"};
constexpr std::string_view kPathArguments[] = {"sketch", "entities", "path", "count", "spacing", "follow"};
constexpr std::string_view kEditArguments[] = {"sketch",  "pattern", "entities", "count",
                                               "spacing", "angle",   "count2",   "spacing2",
                                               "angle2",  "center",  "path",     "follow"};

std::span<const std::string_view> allowedArguments(SketchPatternType type)
{
    switch (type) {
        case SketchPatternType::Circular:
            return kCircularArguments;
        case SketchPatternType::Path:
            return kPathArguments;
        default:
            return kRectangularArguments;
    }
}

Error complaint(const CommandRecord& record, std::string_view text)
{
    return Error{text::toValidUtf8(record.name) + ": " + std::string(text)};
}

/// A count when present: an integer or a floating number that is whole and from 1 to 1000.
Result<void> readCount(const CommandRecord& record, std::string_view name, std::int32_t& count)
{
    const CommandValue* value = record.find(name);
    if (value == nullptr) {
        return {};
    }
    double number = 0.0;
    if (const auto* whole = std::get_if<std::int64_t>(value)) {
        number = *whole >= 1 && *whole <= 1000 ? static_cast<double>(*whole) : 0.0;
    } else if (const auto* real = std::get_if<double>(value)) {
        number = *real;
    }
    if (!(number >= 1.0 && number <= 1000.0) || std::floor(number) != number) {
        return complaint(record, "counts must be whole numbers from 1 to 1000.");
    }
    count = static_cast<std::int32_t>(number);
    return {};
}

/// The items of a ';' list argument (absent or not a text: none); nothing when there are too many.
std::optional<std::vector<std::string>> listArgument(const CommandRecord& record, std::string_view name)
{
    const CommandValue* value = record.find(name);
    const std::string* text = value != nullptr ? std::get_if<std::string>(value) : nullptr;
    return splitEntityList(text != nullptr ? *text : std::string_view());
}

std::string nextPatternId(const std::vector<sketch::Pattern>& patterns)
{
    for (long long n = 1;; ++n) {
        std::string id = "Pattern" + std::to_string(n);
        if (std::none_of(patterns.begin(), patterns.end(),
                         [&](const sketch::Pattern& pattern) { return pattern.id == id; })) {
            return id;
        }
    }
}

/// The record's arguments without `sketch`, in their order.
std::vector<CommandRecord::Argument> storedArguments(const CommandRecord& record)
{
    std::vector<CommandRecord::Argument> arguments;
    for (const CommandRecord::Argument& argument : record.arguments) {
        if (argument.first != "sketch") {
            arguments.push_back(argument);
        }
    }
    return arguments;
}

}  // namespace

SketchPatternCommand::SketchPatternCommand(CommandRecord record, std::string sketchName,
                                           SketchPatternSettings settings)
    : SketchSnapshotCommand(std::move(sketchName)), record_(std::move(record)), settings_(std::move(settings))
{
}

CommandRecord SketchPatternCommand::record() const
{
    return record_;
}

CommandResult SketchPatternCommand::apply(std::vector<sketch::Entity>& entities,
                                          std::vector<sketch::Constraint>& constraints)
{
    Result<sketch::EditResult> made = sketch::runPattern(*this, entities, constraints);
    if (!made.ok()) {
        return CommandResult::failure(made.error());
    }
    entities = std::move(made->entities);
    constraints = std::move(made->constraints);
    std::vector<sketch::Pattern>& patterns = *workingPatterns();
    sketch::Pattern pattern{nextPatternId(patterns), record_.name, storedArguments(record_),
                            std::move(made->added)};
    const std::string id = pattern.id;
    patterns.push_back(std::move(pattern));
    return CommandResult::success(made->message + " (" + id + ")");
}

EditSketchPatternCommand::EditSketchPatternCommand(CommandRecord record, std::string sketchName,
                                                   std::string pattern)
    : SketchSnapshotCommand(std::move(sketchName)), record_(std::move(record)), pattern_(std::move(pattern))
{
}

CommandRecord EditSketchPatternCommand::record() const
{
    return record_;
}

CommandResult EditSketchPatternCommand::apply(std::vector<sketch::Entity>& entities,
                                              std::vector<sketch::Constraint>& constraints)
{
    std::vector<sketch::Pattern>& patterns = *workingPatterns();
    const auto found = std::find_if(patterns.begin(), patterns.end(),
                                    [&](const sketch::Pattern& pattern) { return pattern.id == pattern_; });
    if (found == patterns.end()) {
        return CommandResult::failure("No pattern named '" + text::excerpt(pattern_) + "' in " +
                                      text::toValidUtf8(sketchName()) + ".");
    }
    const Result<CommandRecord> merged = sketch::patternRecord(*found, record_, sketchName());
    if (!merged.ok()) {
        return CommandResult::failure(merged.error());
    }
    Result<sketch::EditResult> remade =
        sketch::rerunPattern(*found, record_, sketchName(), entities, constraints);
    if (!remade.ok()) {
        return CommandResult::failure(remade.error());
    }
    entities = std::move(remade->entities);
    constraints = std::move(remade->constraints);
    found->arguments = storedArguments(*merged);
    found->copies = std::move(remade->added);
    return CommandResult::success("Remade " + text::toValidUtf8(found->id) + ": " + remade->message);
}

Result<std::unique_ptr<SketchPatternCommand>> makeSketchPatternCommand(const CommandRecord& record,
                                                                       SketchPatternType type)
{
    if (Result<void> names = checkArgumentNames(record, allowedArguments(type)); !names.ok()) {
        return Error{names.error()};
    }
    std::optional<std::string> sketchName = record.string("sketch");
    if (!sketchName || sketchName->empty()) {
        return complaint(record, "missing 'sketch'.");
    }
    SketchPatternSettings settings;
    settings.type = type;

    std::optional<std::vector<std::string>> entities = listArgument(record, "entities");
    if (!entities) {
        return complaint(record,
                         "too many entities: give at most " + std::to_string(kMaxOperationEntities) + ".");
    }
    if (entities->empty()) {
        return complaint(record, "say which entities, separated by ';'.");
    }
    settings.entities = std::move(*entities);

    for (const auto& [name, field] :
         {std::pair{"count", &settings.count}, std::pair{"count2", &settings.count2}}) {
        if (Result<void> read = readCount(record, name, *field); !read.ok()) {
            return Error{read.error()};
        }
    }
    for (const auto& [name, field] :
         {std::pair{"spacing", &settings.spacing}, std::pair{"spacing2", &settings.spacing2}}) {
        Result<double> read = readLength(record, name, *field);
        if (!read.ok()) {
            return Error{read.error()};
        }
        *field = *read;
    }
    if (type == SketchPatternType::Path && record.find("spacing") == nullptr) {
        settings.spacing = 0.0;
    }
    if (type == SketchPatternType::Circular) {
        settings.angle = 360.0;
    }
    for (const auto& [name, field] :
         {std::pair{"angle", &settings.angle}, std::pair{"angle2", &settings.angle2}}) {
        Result<double> read = readDegrees(record, name, false, *field);
        if (!read.ok()) {
            return Error{read.error()};
        }
        *field = *read;
    }
    if (const CommandValue* center = record.find("center")) {
        if (const auto* text = std::get_if<std::string>(center)) {
            settings.center = *text;
        }
    }
    Result<bool> follow = readBoolean(record, "follow", settings.follow);
    if (!follow.ok()) {
        return Error{follow.error()};
    }
    settings.follow = *follow;
    if (type == SketchPatternType::Path) {
        std::optional<std::vector<std::string>> path = listArgument(record, "path");
        if (!path) {
            return complaint(record, "too many curves in the path: give at most " +
                                         std::to_string(kMaxOperationEntities) + ".");
        }
        if (path->empty()) {
            return complaint(record, "give the path's curves, separated by ';'.");
        }
        settings.path = std::move(*path);
    }
    return std::make_unique<SketchPatternCommand>(record, std::move(*sketchName), std::move(settings));
}

Result<std::unique_ptr<Command>> parseSketchPattern(const CommandRecord& record, SketchPatternType type)
{
    Result<std::unique_ptr<SketchPatternCommand>> made = makeSketchPatternCommand(record, type);
    if (!made.ok()) {
        return Error{made.error()};
    }
    return std::unique_ptr<Command>(std::move(*made));
}

Result<std::unique_ptr<Command>> parseEditSketchPattern(const CommandRecord& record)
{
    if (Result<void> names = checkArgumentNames(record, kEditArguments); !names.ok()) {
        return Error{names.error()};
    }
    std::optional<std::string> sketchName = record.string("sketch");
    std::optional<std::string> pattern = record.string("pattern");
    if (!sketchName || sketchName->empty() || !pattern || pattern->empty()) {
        return Error{"edit_sketch_pattern: give the sketch and the pattern (e.g. \"Pattern1\")."};
    }
    return std::unique_ptr<Command>(
        std::make_unique<EditSketchPatternCommand>(record, std::move(*sketchName), std::move(*pattern)));
}

}  // namespace cad
