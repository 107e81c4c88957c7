// The parameter commands: their factories, setting, renaming and deleting a parameter with every
// stored expression re-evaluated, and putting everything back when that breaks something.
#include "core/sketch_commands/parameter_command.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <iterator>
#include <variant>

#include "core/base/text_utils.h"
#include "core/base/units.h"
#include "core/commands/command_registry.h"
#include "core/document/document.h"

namespace cad {
namespace {

std::string joinTexts(const std::vector<std::string>& texts)
{
    std::string out;
    for (const std::string& text : texts) {
        if (!out.empty()) {
            out += ", ";
        }
        out += text;
    }
    return out;
}

std::string noParameter(const std::string& name)
{
    return "There's no parameter '" + text::excerpt(name) + "'.";
}

bool hasParameter(const Document& document, const std::string& name)
{
    return document.parameterNamed(name) != nullptr;
}

/// The value for the set message: a length in the document's unit with its suffix, or a plain
/// number with three decimals at most.
std::string shownValue(const units::Quantity& value, units::Length unit)
{
    if (value.isLength) {
        return units::formatLength(value.value, unit);
    }
    return units::formatValue(value.value, units::Length::Millimeters, -1);
}

}  // namespace

std::string millimetreExpression(const CommandValue& value)
{
    // Room for any double in plain decimals (up to 309 digits before the point, or 324 after it).
    char buffer[400];
    std::to_chars_result written{};
    if (const auto* whole = std::get_if<std::int64_t>(&value)) {
        written = std::to_chars(buffer, buffer + sizeof buffer, *whole);
    } else if (const auto* number = std::get_if<double>(&value)) {
        written = std::to_chars(buffer, buffer + sizeof buffer, *number, std::chars_format::fixed);
    } else {
        return {};
    }
    std::string text(buffer, written.ptr);
    if (text == "-0") {
        text = "0";
    }
    return text + " mm";
}

ParameterCommand::ParameterCommand(Mode mode, CommandRecord record)
    : mode_(mode), storedRecord_(std::move(record))
{
}

CommandResult ParameterCommand::execute(Document& document)
{
    const std::string name = storedRecord_.string("name").value_or("");
    before_ = document.saveExpressionValues();
    const units::ScopedLookup scope(document.parameterLookup(), document.lengthUnit());
    switch (mode_) {
        case Mode::Set:
            return set(document, name);
        case Mode::Rename:
            return rename(document, name);
        case Mode::Delete:
            return remove(document, name);
    }
    return CommandResult::failure("Unknown parameter command.");
}

CommandResult ParameterCommand::set(Document& document, const std::string& name)
{
    if (Result<void> valid = units::validateName(name); !valid.ok()) {
        return CommandResult::failure(valid.error());
    }
    const CommandValue* given = storedRecord_.find("expression");
    std::string text;
    if (given != nullptr) {
        if (const auto* number = std::get_if<double>(given); number != nullptr && !std::isfinite(*number)) {
            return CommandResult::failure("set_parameter: the expression must be a finite number.");
        }
        text = std::holds_alternative<std::string>(*given) ? std::get<std::string>(*given)
                                                           : millimetreExpression(*given);
    }
    if (text.empty()) {
        return CommandResult::failure("set_parameter: the expression is empty.");
    }

    std::vector<Parameter> working = before_->parameters;
    auto it =
        std::find_if(working.begin(), working.end(), [&](const Parameter& p) { return p.name == name; });
    if (it == working.end()) {
        working.push_back(Parameter{name, Expression{}, ""});
        it = std::prev(working.end());
    }
    it->expression = Expression{std::move(text), document.lengthUnit(), true};
    if (storedRecord_.find("comment") != nullptr) {
        it->comment = storedRecord_.string("comment").value_or("");
    }

    document.setParameters(working);
    const Result<units::Quantity> value = document.evaluateParameter(name);
    document.setParameters(before_->parameters);
    if (!value.ok()) {
        return CommandResult::failure(value.error());
    }
    it->expression.length = value->isLength;
    std::string message = name + " = " + shownValue(*value, document.lengthUnit());
    return apply(document, std::move(working), std::move(message));
}

CommandResult ParameterCommand::rename(Document& document, const std::string& name)
{
    const std::string to = storedRecord_.string("to").value_or("");
    if (!hasParameter(document, name)) {
        return CommandResult::failure(noParameter(name));
    }
    if (Result<void> valid = units::validateName(to); !valid.ok()) {
        return CommandResult::failure(valid.error());
    }
    if (hasParameter(document, to)) {
        return CommandResult::failure("There's a parameter named '" + text::excerpt(to) + "' already.");
    }
    document.renameParameter(name, to);
    const std::vector<std::string> warnings = document.refreshExpressions();
    if (!warnings.empty()) {
        document.restoreExpressionValues(*before_);
        return CommandResult::failure("Renaming would break " + joinTexts(warnings));
    }
    return CommandResult::success("Renamed " + name + " to " + to + ".");
}

CommandResult ParameterCommand::remove(Document& document, const std::string& name)
{
    if (!hasParameter(document, name)) {
        return CommandResult::failure(noParameter(name));
    }
    const std::vector<std::string> users = document.parameterUsers(name);
    if (!users.empty()) {
        return CommandResult::failure(text::excerpt(name) + " is used by " + joinTexts(users) +
                                      "; change those first.");
    }
    std::vector<Parameter> remaining = before_->parameters;
    std::erase_if(remaining, [&](const Parameter& p) { return p.name == name; });
    return apply(document, std::move(remaining), "Deleted " + name + ".");
}

CommandResult ParameterCommand::apply(Document& document, std::vector<Parameter> parameters,
                                      std::string message)
{
    document.setParameters(std::move(parameters));
    const std::vector<std::string> warnings = document.refreshExpressions();
    if (!warnings.empty()) {
        document.restoreExpressionValues(*before_);
        return CommandResult::failure("That would break " + joinTexts(warnings));
    }
    return CommandResult::success(std::move(message));
}

void ParameterCommand::undo(Document& document)
{
    if (!before_) {
        return;
    }
    const units::ScopedLookup scope(document.parameterLookup(), document.lengthUnit());
    document.restoreExpressionValues(*before_);
}

Result<std::unique_ptr<Command>> makeSetParameterCommand(const CommandRecord& record)
{
    if (Result<void> names = checkArgumentNames(record, {"name", "expression", "comment"}); !names.ok()) {
        return Error{names.error()};
    }
    if (!record.string("name")) {
        return Error{"set_parameter: give the parameter's name."};
    }
    if (record.find("expression") == nullptr) {
        return Error{"set_parameter: give its expression, e.g. \"6in\" or \"panel_width / 2\"."};
    }
    return std::unique_ptr<Command>(std::make_unique<ParameterCommand>(ParameterCommand::Mode::Set, record));
}

Result<std::unique_ptr<Command>> makeRenameParameterCommand(const CommandRecord& record)
{
    if (Result<void> names = checkArgumentNames(record, {"name", "to"}); !names.ok()) {
        return Error{names.error()};
    }
    if (!record.string("name") || !record.string("to")) {
        return Error{"rename_parameter: give the name and the new name ('to')."};
    }
    return std::unique_ptr<Command>(
        std::make_unique<ParameterCommand>(ParameterCommand::Mode::Rename, record));
}

Result<std::unique_ptr<Command>> makeDeleteParameterCommand(const CommandRecord& record)
{
    if (Result<void> names = checkArgumentNames(record, {"name"}); !names.ok()) {
        return Error{names.error()};
    }
    if (!record.string("name")) {
        return Error{"delete_parameter: give the parameter's name."};
    }
    return std::unique_ptr<Command>(
        std::make_unique<ParameterCommand>(ParameterCommand::Mode::Delete, record));
}

}  // namespace cad
