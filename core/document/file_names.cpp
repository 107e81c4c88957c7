// File name parts by the one extension rule.
#include "core/document/file_names.h"

#include "core/base/text_utils.h"

namespace cad {
namespace {

std::string_view lastComponent(std::string_view path)
{
    const std::size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// Where the extension of the component starts, or npos when it has none.
std::size_t extensionStart(std::string_view component)
{
    if (component == "." || component == "..") return std::string_view::npos;
    const std::size_t dot = component.rfind('.');
    if (dot == std::string_view::npos || dot == 0) return std::string_view::npos;
    return dot;
}

}  // namespace

std::string fileName(std::string_view path)
{
    return std::string(lastComponent(path));
}

std::string fileExtension(std::string_view path)
{
    const std::string_view component = lastComponent(path);
    const std::size_t start = extensionStart(component);
    return start == std::string_view::npos ? std::string() : std::string(component.substr(start));
}

std::string fileExtensionLower(std::string_view path)
{
    return toLowerAscii(fileExtension(path));
}

std::string fileStem(std::string_view path)
{
    const std::string_view component = lastComponent(path);
    return std::string(component.substr(0, extensionStart(component)));
}

}  // namespace cad
