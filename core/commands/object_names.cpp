// The shared checks of names given to new objects and of labels.
#include "core/commands/object_names.h"

#include <string>

#include "core/document/references.h"
#include "core/document/text_utils.h"

namespace cad {

Result<void> checkNewObjectName(std::string_view command, std::string_view argument, std::string_view name)
{
    std::string prefix = text::toValidUtf8(command);
    prefix += ": '";
    prefix += text::toValidUtf8(argument);
    prefix += "' ";
    for (const char c : name) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '/' || c == '@' || c == ';' || byte < 0x20 || byte == 0x7f) {
            return Error{prefix + "can't contain '/', '@', ';' or control characters: references use the name."};
        }
    }
    if (!name.empty() && (name.front() == ' ' || name.back() == ' ')) {
        return Error{prefix + "can't begin or end with a blank."};
    }
    if (isDatumReference(name)) {
        return Error{text::toValidUtf8(command) + ": '" + text::toValidUtf8(name) +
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
