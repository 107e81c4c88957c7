// Reading text entity options from command arguments.
#include "core/sketch_commands/text_arguments.h"

#include <array>
#include <charconv>
#include <cmath>
#include <string>
#include <system_error>
#include <vector>

#include "core/base/text_utils.h"
#include "core/base/units.h"
#include "core/commands/argument_readers.h"
#include "core/commands/command_registry.h"

namespace cad {
namespace {

constexpr std::array<std::string_view, 22> kTextArgumentNames = {
    "text",        "font",         "height",         "angle",         "align",    "bold",
    "italic",      "valign",       "size_is",        "line_spacing",  "tracking", "kerning",
    "width_scale", "height_scale", "baseline_shift", "char_rotation", "vertical", "all_caps",
    "path",        "path_offset",  "path_flip",      "size_unit",
};

std::size_t characterCount(std::string_view text)
{
    std::size_t count = 0;
    for (const char c : text) {
        count += (static_cast<unsigned char>(c) & 0xC0) != 0x80 ? 1 : 0;
    }
    return count;
}

bool digitsAt(std::string_view text, std::size_t& i)
{
    const std::size_t start = i;
    while (i < text.size() && text::isDigit(text[i])) {
        ++i;
    }
    return i > start;
}

/// The whole text is one decimal number: optional sign, digits with an optional point, an
/// optional exponent. No infinities, NaNs or hexadecimal forms.
bool isDecimalNumber(std::string_view text)
{
    std::size_t i = 0;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        ++i;
    }
    bool mantissa = digitsAt(text, i);
    if (i < text.size() && text[i] == '.') {
        ++i;
        mantissa = digitsAt(text, i) || mantissa;
    }
    if (!mantissa) {
        return false;
    }
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
            ++i;
        }
        if (!digitsAt(text, i)) {
            return false;
        }
    }
    return i == text.size();
}

std::string prefixedMessage(const CommandRecord& record, std::string_view message)
{
    return text::toValidUtf8(record.name) + ": " + std::string(message);
}

/// An optional length: absent keeps the field; a refusal is the length reader's message.
Result<void> readOptionalLength(const CommandRecord& record, std::string_view name, double& field)
{
    std::optional<Result<double>> read = record.length(name, units::Length::Millimeters);
    if (!read) {
        return {};
    }
    if (!read->ok()) {
        return Error{read->error()};
    }
    field = **read;
    return {};
}

/// The value is above zero; NaN is not.
bool aboveZero(double value)
{
    return value > 0.0;
}

}  // namespace

std::span<const std::string_view> textArgumentNames()
{
    return kTextArgumentNames;
}

Result<void> checkTextArgumentNames(const CommandRecord& record,
                                    std::initializer_list<std::string_view> extras)
{
    std::vector<std::string_view> allowed(extras);
    allowed.insert(allowed.end(), kTextArgumentNames.begin(), kTextArgumentNames.end());
    return checkArgumentNames(record, std::span<const std::string_view>(allowed));
}

std::optional<double> pointSizeMillimetres(std::string_view text)
{
    if (text.size() <= 2) {
        return std::nullopt;
    }
    const std::string_view unit = text.substr(text.size() - 2);
    if (unit != "pt" && unit != "PT") {
        return std::nullopt;
    }
    std::string_view number = text.substr(0, text.size() - 2);
    while (!number.empty() && text::isSpace(number.front())) {
        number.remove_prefix(1);
    }
    if (!isDecimalNumber(number)) {
        return std::nullopt;
    }
    if (number.front() == '+') {
        number.remove_prefix(1);
    }
    double value = 0.0;
    const auto parsed = std::from_chars(number.data(), number.data() + number.size(), value);
    if (parsed.ec != std::errc() || parsed.ptr != number.data() + number.size() || !std::isfinite(value) ||
        !(value > 0.0)) {
        return std::nullopt;
    }
    return value * 25.4 / 72.0;
}

Result<void> applyTextArguments(const CommandRecord& record, sketch::Text& text)
{
    if (const CommandValue* value = record.find("text")) {
        const auto* words = std::get_if<std::string>(value);
        if (words != nullptr && characterCount(*words) > kMaxTextCharacters) {
            return Error{prefixedMessage(record, "'text' is too long: at most 10000 characters.")};
        }
        text.text = words != nullptr ? *words : std::string();
    }
    if (std::optional<std::string> font = record.string("font")) {
        text.font = std::move(*font);
    }
    if (const CommandValue* value = record.find("height")) {
        const auto* given = std::get_if<std::string>(value);
        const bool points =
            given != nullptr && given->size() > 2 && (given->ends_with("pt") || given->ends_with("PT"));
        if (points) {
            const std::optional<double> size = pointSizeMillimetres(*given);
            if (!size) {
                return Error{prefixedMessage(record, "'height' must be a size like 12pt or 5mm.")};
            }
            text.height = *size;
        } else {
            Result<double> length = *record.length("height", units::Length::Millimeters);
            if (!length.ok()) {
                return Error{length.error()};
            }
            text.height = *length;
        }
    }

    // Every reader runs; the first refusal in this order is the answer.
    const ArgumentReader read(record, record.name);
    double angle = text.angle;
    auto align = static_cast<std::int32_t>(text.align);
    bool bold = text.bold;
    bool italic = text.italic;
    auto valign = static_cast<std::int32_t>(text.valign);
    std::int32_t sizeIs = text.sizeIs ? 1 : 0;
    double lineSpacing = text.lineSpacing * 100.0;
    double tracking = text.tracking;
    bool kerning = text.kerning;
    double widthScale = text.widthScale * 100.0;
    double heightScale = text.heightScale * 100.0;
    double baselineShift = text.baselineShift;
    double charRotation = text.charRotation;
    bool vertical = text.vertical;
    bool allCaps = text.allCaps;
    double pathOffset = text.pathOffset;
    bool pathFlip = text.pathFlip;
    const Result<void> results[] = {
        read.number("angle", angle),
        read.choice("align", align, {"left", "center", "right", "justify"}),
        read.boolean("bold", bold),
        read.boolean("italic", italic),
        read.choice("valign", valign, {"baseline", "bottom", "middle", "top"}),
        read.choice("size_is", sizeIs, {"cap_height", "font_size"}),
        read.number("line_spacing", lineSpacing),
        read.number("tracking", tracking),
        read.boolean("kerning", kerning),
        read.number("width_scale", widthScale),
        read.number("height_scale", heightScale),
        readOptionalLength(record, "baseline_shift", baselineShift),
        read.number("char_rotation", charRotation),
        read.boolean("vertical", vertical),
        read.boolean("all_caps", allCaps),
        readOptionalLength(record, "path_offset", pathOffset),
        read.boolean("path_flip", pathFlip),
    };
    for (const Result<void>& result : results) {
        if (!result.ok()) {
            return result;
        }
    }
    if (!aboveZero(widthScale) || !aboveZero(heightScale)) {
        return Error{prefixedMessage(record, "scales must be greater than zero (100 is normal).")};
    }
    if (!aboveZero(lineSpacing)) {
        return Error{prefixedMessage(record, "'line_spacing' must be greater than zero (120 is normal).")};
    }
    text.angle = angle;
    text.align = static_cast<sketch::TextAlign>(align);
    text.bold = bold;
    text.italic = italic;
    text.valign = static_cast<sketch::TextVAlign>(valign);
    text.sizeIs = sizeIs == 1;
    // A percentage left out keeps its stored fraction exactly rather than a round trip through percent.
    if (record.find("line_spacing") != nullptr) {
        text.lineSpacing = lineSpacing / 100.0;
    }
    text.tracking = tracking;
    text.kerning = kerning;
    if (record.find("width_scale") != nullptr) {
        text.widthScale = widthScale / 100.0;
    }
    if (record.find("height_scale") != nullptr) {
        text.heightScale = heightScale / 100.0;
    }
    text.baselineShift = baselineShift;
    text.charRotation = charRotation;
    text.vertical = vertical;
    text.allCaps = allCaps;
    text.pathOffset = pathOffset;
    text.pathFlip = pathFlip;

    if (const CommandValue* value = record.find("path")) {
        const auto* path = std::get_if<std::string>(value);
        text.path = path != nullptr ? *path : std::string();
    }
    if (const CommandValue* value = record.find("size_unit")) {
        const auto* given = std::get_if<std::string>(value);
        const std::string unit = given != nullptr ? *given : std::string();
        if (!unit.empty() && unit != "pt" && !units::parseUnit(unit)) {
            return Error{prefixedMessage(record, "'size_unit' must be pt, mm, cm, m, in or ft.")};
        }
        text.sizeUnit = unit;
    }
    return {};
}

}  // namespace cad
