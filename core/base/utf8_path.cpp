// UTF-8 texts and file-system paths: on this platform a path is the bytes of its UTF-8 text.
#include "core/base/utf8_path.h"

namespace cad {

std::filesystem::path utf8ToPath(std::string_view text)
{
    // The narrow form is taken as it stands: no conversion through the process locale, which
    // could change or refuse bytes outside ASCII.
    return std::filesystem::path(std::string(text));
}

std::string pathToUtf8(const std::filesystem::path& path)
{
    return path.native();
}

}  // namespace cad
