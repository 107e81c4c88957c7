// Reading, setting and printing the arguments of a command record.
#include "core/commands/command_record.h"

#include <charconv>
#include <cmath>

#include "core/base/text_utils.h"

namespace cad {
namespace {

std::string argumentError(const CommandRecord& record, std::string_view key, std::string_view tail)
{
    std::string message = text::excerpt(record.name);
    message += ": '";
    message += text::excerpt(key);
    message += '\'';
    message += tail;
    return message;
}

// Shared by `length` and `requireNumber`: numbers pass through, texts go to `parse`, a bool is
// refused with `boolTail`.
template <class Parse>
std::optional<Result<double>> readMeasure(const CommandRecord& record, std::string_view key,
                                          std::string_view boolTail, Parse parse)
{
    const CommandValue* value = record.find(key);
    if (!value) {
        return std::nullopt;
    }
    if (const auto* d = std::get_if<double>(value)) {
        return Result<double>(*d);
    }
    if (const auto* i = std::get_if<std::int64_t>(value)) {
        return Result<double>(static_cast<double>(*i));
    }
    if (const auto* text = std::get_if<std::string>(value)) {
        Result<double> parsed = parse(*text);
        if (parsed.ok()) {
            return parsed;
        }
        return Result<double>(Error{argumentError(record, key, ": " + parsed.error())});
    }
    return Result<double>(Error{argumentError(record, key, boolTail)});
}

void appendValueText(std::string& out, const CommandValue& value)
{
    if (const auto* b = std::get_if<bool>(&value)) {
        out += *b ? "true" : "false";
    } else if (const auto* i = std::get_if<std::int64_t>(&value)) {
        char buffer[24];
        const auto res = std::to_chars(buffer, buffer + sizeof buffer, *i);
        out.append(buffer, res.ptr);
    } else if (const auto* d = std::get_if<double>(&value)) {
        out += text::formatNumber(*d);
    } else {
        out += '"';
        for (const char c : std::get<std::string>(value)) {
            if (c == '"' || c == '\\') {
                out += '\\';
            }
            out += c;
        }
        out += '"';
    }
}

}  // namespace

const CommandValue* CommandRecord::find(std::string_view key) const
{
    for (const Argument& argument : arguments) {
        if (argument.first == key) {
            return &argument.second;
        }
    }
    return nullptr;
}

std::optional<bool> CommandRecord::boolean(std::string_view key) const
{
    const CommandValue* value = find(key);
    if (const auto* b = value ? std::get_if<bool>(value) : nullptr) {
        return *b;
    }
    return std::nullopt;
}

std::optional<double> CommandRecord::number(std::string_view key) const
{
    const CommandValue* value = find(key);
    if (!value) {
        return std::nullopt;
    }
    if (const auto* d = std::get_if<double>(value)) {
        return *d;
    }
    if (const auto* i = std::get_if<std::int64_t>(value)) {
        return static_cast<double>(*i);
    }
    return std::nullopt;
}

std::optional<std::string> CommandRecord::string(std::string_view key) const
{
    const CommandValue* value = find(key);
    if (const auto* s = value ? std::get_if<std::string>(value) : nullptr) {
        return *s;
    }
    return std::nullopt;
}

std::optional<Result<double>> CommandRecord::length(std::string_view key, units::Length defaultUnit) const
{
    std::optional<Result<double>> read =
        readMeasure(*this, key, " must be a length.", [defaultUnit](const std::string& text) {
            const units::Length unit = units::referencesParameters(text) ? units::currentUnit() : defaultUnit;
            return units::parseLength(text, unit);
        });
    // Infinities and NaN (which only a record built in code can hold) are left to the callers'
    // own checks, as before; every finite value beyond the model's range is refused here.
    if (read && read->ok() && std::isfinite(read->value()) && !units::withinModelRange(read->value())) {
        return Result<double>(Error{
            argumentError(*this, key, " is out of range: " + std::string(units::kModelRangeText) + ".")});
    }
    return read;
}

std::optional<Result<double>> CommandRecord::requireNumber(std::string_view key) const
{
    return readMeasure(*this, key, " must be a number.",
                       [](const std::string& text) { return units::parseNumber(text); });
}

std::optional<Expression> CommandRecord::expression(std::string_view key, bool isLength) const
{
    const CommandValue* value = find(key);
    const auto* text = value ? std::get_if<std::string>(value) : nullptr;
    if (!text || !units::referencesParameters(*text)) {
        return std::nullopt;
    }
    return Expression{*text, units::currentUnit(), isLength};
}

CommandRecord& CommandRecord::set(std::string key, CommandValue value)
{
    for (Argument& argument : arguments) {
        if (argument.first == key) {
            argument.second = std::move(value);
            return *this;
        }
    }
    arguments.emplace_back(std::move(key), std::move(value));
    return *this;
}

CommandRecord& CommandRecord::erase(std::string_view key)
{
    std::erase_if(arguments, [key](const Argument& argument) { return argument.first == key; });
    return *this;
}

std::string CommandRecord::toText() const
{
    std::string out = name;
    out += '(';
    bool first = true;
    for (const Argument& argument : arguments) {
        if (!first) {
            out += ", ";
        }
        first = false;
        out += argument.first;
        out += '=';
        appendValueText(out, argument.second);
    }
    out += ')';
    return out;
}

}  // namespace cad
