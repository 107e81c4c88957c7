// The shared checks of names given to new objects and of labels.
#include "core/commands/object_names.h"

#include <string>

#include "core/base/text_utils.h"
#include "core/document/references.h"

namespace cad {
namespace {

std::string decimal(std::size_t value)
{
    return std::to_string(value);
}

/// The code point of the well-formed UTF-8 sequence of `length` bytes at `pos`.
char32_t codePoint(std::string_view text, std::size_t pos, std::size_t length)
{
    const auto byte = [&](std::size_t i) {
        return static_cast<char32_t>(static_cast<unsigned char>(text[pos + i]));
    };
    switch (length) {
        case 1:
            return byte(0);
        case 2:
            return ((byte(0) & 0x1F) << 6) | (byte(1) & 0x3F);
        case 3:
            return ((byte(0) & 0x0F) << 12) | ((byte(1) & 0x3F) << 6) | (byte(2) & 0x3F);
        default:
            return ((byte(0) & 0x07) << 18) | ((byte(1) & 0x3F) << 12) | ((byte(2) & 0x3F) << 6) |
                   (byte(3) & 0x3F);
    }
}

/// Characters a reference or a displayed name cannot carry: the reference separators, the C0
/// and C1 controls and DEL, the line and paragraph separators, and the bidirectional controls.
bool refused(char32_t c)
{
    return c == U'/' || c == U'@' || c == U';' || c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x061C ||
           c == 0x200E || c == 0x200F || c == 0x2028 || c == 0x2029 || (c >= 0x202A && c <= 0x202E) ||
           (c >= 0x2066 && c <= 0x2069);
}

}  // namespace

Result<std::string> readNewObjectName(const CommandRecord& record, std::string_view argument)
{
    const CommandValue* value = record.find(argument);
    if (value == nullptr) {
        return std::string();
    }
    const auto* name = std::get_if<std::string>(value);
    if (name == nullptr) {
        return Error{text::excerpt(record.name) + ": '" + text::excerpt(argument) + "' must be text."};
    }
    if (Result<void> usable = checkNewObjectName(record.name, argument, *name); !usable.ok()) {
        return Error{usable.error()};
    }
    return *name;
}

Result<void> checkNewObjectName(std::string_view command, std::string_view argument, std::string_view name)
{
    std::string prefix = text::excerpt(command);
    prefix += ": '";
    prefix += text::excerpt(argument);
    prefix += "' ";
    if (name.size() > kMaxObjectNameBytes) {
        return Error{prefix + "is too long: a name takes at most " + decimal(kMaxObjectNameBytes) +
                     " bytes."};
    }
    for (std::size_t pos = 0; pos < name.size();) {
        const std::size_t length = text::utf8SequenceLength(name, pos);
        if (length == 0) {
            return Error{prefix + "must be UTF-8 text."};
        }
        if (refused(codePoint(name, pos, length))) {
            return Error{prefix +
                         "can't contain '/', '@', ';' or control characters: references use the name."};
        }
        pos += length;
    }
    if (!name.empty() && (name.front() == ' ' || name.back() == ' ')) {
        return Error{prefix + "can't begin or end with a blank."};
    }
    if (!name.empty() && name.find_first_not_of('.') == std::string_view::npos) {
        return Error{prefix + "can't be made of dots only: project files use the name in paths."};
    }
    if (isDatumReference(name)) {
        return Error{text::excerpt(command) + ": '" + text::excerpt(name) +
                     "' is the name of a datum; pick another name."};
    }
    return {};
}

Result<void> checkLabel(std::string_view label)
{
    if (label.find_first_of("/\n\r\t") != std::string_view::npos) {
        return Error{"Names can't contain '/' or line breaks."};
    }
    return {};
}

std::string trimWhitespace(std::string_view text)
{
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && text::isSpace(text[begin])) {
        ++begin;
    }
    while (end > begin && text::isSpace(text[end - 1])) {
        --end;
    }
    return std::string(text.substr(begin, end - begin));
}

}  // namespace cad
