// The command record: a command's name and its named arguments, the form in which every edit
// travels from forms, panels and MCP clients to the command stack and into the command log.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "core/base/result.h"
#include "core/base/units.h"
#include "core/document/command_value.h"
#include "core/document/expression.h"

namespace cad {

/// A command name with named arguments in the order they were set. Keys compare as exact bytes;
/// every reader takes the first pair with a key. Lengths given as numbers are millimetres,
/// angles are degrees.
class CommandRecord {
public:
    using Argument = CommandArgument;

    CommandRecord() = default;
    explicit CommandRecord(std::string commandName) : name(std::move(commandName)) {}

    std::string name;
    std::vector<Argument> arguments;

    /// The value of the first pair with `key`, or null.
    const CommandValue* find(std::string_view key) const;
    /// The value when it holds a bool; empty for any other alternative.
    std::optional<bool> boolean(std::string_view key) const;
    /// A double, or an integer converted; empty for a bool or a text.
    std::optional<double> number(std::string_view key) const;
    /// A copy of a text value; empty for any other alternative.
    std::optional<std::string> string(std::string_view key) const;
    /// A length in millimetres: numbers are millimetres; texts are unit expressions whose bare
    /// numbers are in `defaultUnit` (in the current expression unit when the text names a
    /// parameter). Empty when absent; an error naming the command and the key when unreadable
    /// or finite but beyond the model's range (units::kMaxModelLength).
    std::optional<Result<double>> length(std::string_view key, units::Length defaultUnit) const;
    /// A plain number: numbers as they are, texts parsed without units. Empty when absent.
    std::optional<Result<double>> requireNumber(std::string_view key) const;
    /// The expression to keep with an object when the argument is a text naming a parameter.
    std::optional<Expression> expression(std::string_view key, bool isLength) const;

    /// Replaces the value of `key` in place, or appends a new pair.
    CommandRecord& set(std::string key, CommandValue value);
    /// Removes every pair with `key`.
    CommandRecord& erase(std::string_view key);

    /// The one-line form: name(key=value, ...), texts quoted with '"' and '\' escaped.
    std::string toText() const;

    bool operator==(const CommandRecord&) const = default;
};

}  // namespace cad
