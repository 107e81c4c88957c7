// The argument readers shared by every command folder's factories and the entity editor.
#include "core/commands/argument_readers.h"

#include <cmath>
#include <optional>
#include <variant>

#include "core/base/text_utils.h"
#include "core/base/units.h"
#include "core/sketch/entity.h"

namespace cad {
namespace {

// "<command>: '<name>'" followed by `tail`.
std::string argumentMessage(std::string_view command, std::string_view name, std::string_view tail)
{
    std::string message = text::toValidUtf8(command);
    message += ": '";
    message += text::toValidUtf8(name);
    message += '\'';
    message += tail;
    return message;
}

// "<command>: missing <what> argument '<name>'."
std::string missingMessage(std::string_view command, std::string_view what, std::string_view name)
{
    std::string message = text::toValidUtf8(command);
    message += ": missing ";
    message += what;
    message += " argument '";
    message += text::toValidUtf8(name);
    message += "'.";
    return message;
}

// An integer or a double as a double; nothing for a bool or a text.
std::optional<double> numberOf(const CommandValue& value)
{
    if (const auto* d = std::get_if<double>(&value)) {
        return *d;
    }
    if (const auto* i = std::get_if<std::int64_t>(&value)) {
        return static_cast<double>(*i);
    }
    return std::nullopt;
}

}  // namespace

Result<void> ArgumentReader::number(std::string_view name, double& field) const
{
    const CommandValue* value = record_.find(name);
    if (!value) {
        return {};
    }
    const std::optional<double> read = numberOf(*value);
    if (!read) {
        return Error{argumentMessage(commandName_, name, " must be a number.")};
    }
    field = *read;
    return {};
}

Result<void> ArgumentReader::boolean(std::string_view name, bool& field) const
{
    const CommandValue* value = record_.find(name);
    if (!value) {
        return {};
    }
    const auto* flag = std::get_if<bool>(value);
    if (!flag) {
        return Error{argumentMessage(commandName_, name, " must be true or false.")};
    }
    field = *flag;
    return {};
}

Result<void> ArgumentReader::choice(std::string_view name, std::int32_t& field,
                                    std::span<const std::string_view> words) const
{
    const CommandValue* value = record_.find(name);
    if (!value) {
        return {};
    }
    const auto* given = std::get_if<std::string>(value);
    const std::string_view word = given ? std::string_view(*given) : std::string_view();
    for (std::size_t i = 0; i < words.size(); ++i) {
        if (words[i] == word) {
            field = static_cast<std::int32_t>(i);
            return {};
        }
    }
    std::string list;
    for (std::size_t i = 0; i < words.size(); ++i) {
        if (i > 0) {
            list += ", ";
        }
        list += words[i];
    }
    return Error{argumentMessage(commandName_, name, " must be one of " + list + ".")};
}

Result<void> ArgumentReader::choice(std::string_view name, std::int32_t& field,
                                    std::initializer_list<std::string_view> words) const
{
    return choice(name, field, std::span<const std::string_view>(words.begin(), words.size()));
}

Result<double> readDegrees(const CommandRecord& record, std::string_view name, bool required,
                           double defaultValue)
{
    const CommandValue* value = record.find(name);
    if (!value) {
        if (required) {
            return Error{missingMessage(record.name, "numeric", name)};
        }
        return defaultValue;
    }
    const std::optional<double> read = numberOf(*value);
    if (!read) {
        return Error{argumentMessage(record.name, name, " must be a number of degrees.")};
    }
    if (Result<void> inRange = checkAngle(record.name, name, *read); !inRange) {
        return Error{inRange.error()};
    }
    return *read;
}

Result<void> checkPathText(std::string_view command, std::string_view name, std::string_view path)
{
    for (std::size_t i = 0; i < path.size(); ++i) {
        const auto byte = static_cast<unsigned char>(path[i]);
        const bool c1 = byte == 0xC2 && i + 1 < path.size() &&
                        static_cast<unsigned char>(path[i + 1]) >= 0x80 &&
                        static_cast<unsigned char>(path[i + 1]) <= 0x9F;  // U+0080..U+009F in UTF-8
        if (byte < 0x20 || byte == 0x7F || c1) {
            return Error{argumentMessage(command, name, " can't contain control characters.")};
        }
    }
    return {};
}

Result<void> checkAngle(std::string_view command, std::string_view name, double degrees)
{
    if (units::withinAngleRange(degrees)) {
        return {};
    }
    return Error{argumentMessage(command, name, " " + std::string(units::kAngleRangeText) + ".")};
}

Result<bool> readBoolean(const CommandRecord& record, std::string_view name, bool defaultValue)
{
    bool flag = defaultValue;
    Result<void> read = ArgumentReader(record, record.name).boolean(name, flag);
    if (!read) {
        return Error{read.error()};
    }
    return flag;
}

Result<std::int32_t> readSides(const CommandRecord& record, bool required, std::int32_t defaultValue)
{
    const CommandValue* value = record.find("sides");
    if (!value && !required) {
        return defaultValue;
    }
    const std::optional<double> read = value ? numberOf(*value) : std::nullopt;
    // NaN fails every comparison, infinities fail the range.
    if (read && *read >= 3.0 && *read <= 1000.0 && *read == std::floor(*read)) {
        return static_cast<std::int32_t>(*read);
    }
    return Error{text::toValidUtf8(record.name) + ": 'sides' must be a whole number from 3 to 1000."};
}

Result<double> readRadius(const CommandRecord& record, bool allowAcrossFlats, std::int32_t sides,
                          bool required, double defaultValue)
{
    const bool hasRadius = record.find("radius") != nullptr;
    const bool hasDiameter = record.find("diameter") != nullptr;
    const bool hasAcrossFlats = record.find("across_flats") != nullptr;
    const int given = int(hasRadius) + int(hasDiameter) + int(hasAcrossFlats);
    if (given != 1) {
        if (given == 0 && !required) {
            return defaultValue;
        }
        return Error{text::toValidUtf8(record.name) +
                     (allowAcrossFlats ? ": give exactly one of 'radius', 'diameter' or 'across_flats'."
                                       : ": give exactly one of 'radius' or 'diameter'.")};
    }
    if (hasAcrossFlats && !allowAcrossFlats) {
        return Error{text::toValidUtf8(record.name) + ": 'across_flats' only applies to polygons."};
    }
    const std::string_view key = hasRadius ? "radius" : hasDiameter ? "diameter" : "across_flats";
    Result<double> size = *record.length(key, units::Length::Millimeters);
    if (!size) {
        return size;
    }
    if (hasRadius) {
        return *size;
    }
    if (hasDiameter) {
        return *size / 2.0;
    }
    return sketch::polygonRadius(*size, sides);
}

Result<double> readLength(const CommandRecord& record, std::string_view key, double defaultValue)
{
    std::optional<Result<double>> read = record.length(key, units::Length::Millimeters);
    if (!read) {
        return defaultValue;
    }
    return std::move(*read);
}

Result<void> readLengthsInto(const CommandRecord& record, std::span<const std::string_view> names,
                             std::span<double> out)
{
    CAD_ASSERT(names.size() == out.size());
    for (std::size_t i = 0; i < names.size(); ++i) {
        std::optional<Result<double>> read = record.length(names[i], units::Length::Millimeters);
        if (!read) {
            return Error{missingMessage(record.name, "length", names[i])};
        }
        if (!*read) {
            return Error{read->error()};
        }
        out[i] = **read;
    }
    return {};
}

Result<std::array<double, 3>> readNumbers(const CommandRecord& record, std::string_view first,
                                          std::string_view second, std::string_view third)
{
    const std::array<std::string_view, 3> names{first, second, third};
    std::array<double, 3> values{};
    for (std::size_t i = 0; i < names.size(); ++i) {
        const std::optional<double> read = record.number(names[i]);
        if (!read) {
            return Error{missingMessage(record.name, "numeric", names[i])};
        }
        values[i] = *read;
    }
    return values;
}

Result<std::string> requireSketchName(const CommandRecord& record)
{
    std::optional<std::string> name = record.string("sketch");
    if (!name || name->empty()) {
        return Error{missingMessage(record.name, "string", "sketch")};
    }
    return std::move(*name);
}

}  // namespace cad
