// File helpers of the exchange subsystem: the model file extensions, the regular-file test and
// writes through a temporary file.
#include "core/exchange/file_helpers.h"

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>

#include "core/base/atomic_file.h"
#include "core/base/text_utils.h"

namespace cad {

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
        std::filesystem::path(path),
        [&](const std::filesystem::path& temporary) { return write(temporary.string()); });
    if (status != AtomicWriteStatus::Written) return failure;
    return Result<void>::success();
}

}  // namespace cad
