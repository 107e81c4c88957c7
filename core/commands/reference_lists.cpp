// Splitting and joining the ";"-separated list arguments of the modelling commands.
#include "core/commands/reference_lists.h"

#include "core/document/references.h"

namespace cad {
namespace {

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

std::string_view trimBlanks(std::string_view text)
{
    while (!text.empty() && isBlank(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && isBlank(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

}  // namespace

std::vector<std::string> splitReferenceArgument(std::string_view text)
{
    std::vector<std::string> items;
    while (true) {
        const std::size_t separator = text.find(';');
        std::string_view item = trimBlanks(text.substr(0, separator));
        const std::size_t slash = item.find('/');
        if (slash != std::string_view::npos && slash < item.find('(')) {
            item.remove_prefix(slash + 1);
        }
        if (!item.empty()) {
            items.emplace_back(item);
        }
        if (separator == std::string_view::npos) {
            break;
        }
        text.remove_prefix(separator + 1);
    }
    foldRepeats(items);
    return items;
}

std::string joinReferences(const std::vector<std::string>& items)
{
    std::string joined;
    for (const std::string& item : items) {
        if (!joined.empty()) {
            joined += "; ";
        }
        joined += item;
    }
    return joined;
}

}  // namespace cad
