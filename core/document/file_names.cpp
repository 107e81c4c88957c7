// File name parts by the one extension rule.
#include "core/document/file_names.h"

#include "core/document/text_utils.h"

namespace cad {
namespace {

// Where the extension of `name` starts, or npos when it has none.
std::size_t extensionStart(const std::string& name)
{
    if (name == "." || name == "..") return std::string::npos;
    const std::size_t dot = name.rfind('.');
    if (dot == std::string::npos || dot == 0) return std::string::npos;
    return dot;
}

}  // namespace

std::string fileName(const std::filesystem::path& path)
{
    return path.filename().string();
}

std::string fileExtension(const std::filesystem::path& path)
{
    const std::string name = fileName(path);
    const std::size_t start = extensionStart(name);
    return start == std::string::npos ? std::string() : name.substr(start);
}

std::string fileExtensionLower(const std::filesystem::path& path)
{
    return toLowerAscii(fileExtension(path));
}

std::string fileStem(const std::filesystem::path& path)
{
    const std::string name = fileName(path);
    return name.substr(0, extensionStart(name));
}

}  // namespace cad
