// File-system paths from and to the UTF-8 texts in which paths travel through the program
// (arguments of tools, library folders, messages).
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace cad {

/// The file-system path that the UTF-8 text names, byte for byte; an empty text gives an empty
/// path. Names joined onto it with `/` take the platform's separator.
std::filesystem::path utf8ToPath(std::string_view text);

/// The path as UTF-8 text (its bytes as the file system holds them).
std::string pathToUtf8(const std::filesystem::path& path);

}  // namespace cad
