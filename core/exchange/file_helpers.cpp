// File helpers of the exchange subsystem: extensions, stems, the regular-file test and writes
// through a temporary file.
#include "core/exchange/file_helpers.h"

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>

#include "core/document/text_utils.h"
#include "core/project/atomic_file.h"

namespace cad {
namespace {

std::string_view lastComponent(std::string_view path)
{
    const std::size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

/// Where the extension of the component starts, or npos when it has none.
std::size_t extensionStart(std::string_view component)
{
    if (component == "." || component == "..") return std::string_view::npos;
    const std::size_t dot = component.rfind('.');
    if (dot == std::string_view::npos || dot == 0) return std::string_view::npos;
    return dot;
}

}  // namespace

std::string fileExtensionLower(std::string_view path)
{
    const std::string_view component = lastComponent(path);
    const std::size_t dot = extensionStart(component);
    return dot == std::string_view::npos ? std::string() : text::toLower(component.substr(dot));
}

std::string fileStem(std::string_view path)
{
    const std::string_view component = lastComponent(path);
    return std::string(component.substr(0, extensionStart(component)));
}

bool isUsablePath(std::string_view path)
{
    return !path.empty() && std::none_of(path.begin(), path.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return byte < 0x20 || byte == 0x7f;
    });
}

bool isRegularFile(std::string_view path)
{
    if (!isUsablePath(path)) return false;
    struct stat info {};
    return ::stat(std::string(path).c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

bool isModelFileExtension(std::string_view path)
{
    const std::string extension = fileExtensionLower(path);
    return extension == ".step" || extension == ".stp" || extension == ".stl";
}

Result<void> writeThroughTemporaryFile(const std::string& path,
                                       const std::function<bool(const std::string& temporary)>& write)
{
    const Error failure{"Couldn't write " + text::excerpt(path) + "."};
    if (!isUsablePath(path)) return failure;
    const AtomicWriteStatus status = writeFileAtomically(
        std::filesystem::path(path), [&](const std::filesystem::path& temporary) { return write(temporary.string()); });
    if (status != AtomicWriteStatus::Written) return failure;
    return Result<void>::success();
}

}  // namespace cad
