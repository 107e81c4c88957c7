// The parts of a file's name that readers, writers and messages use: the last path component,
// its extension (from the last dot) and its stem. One rule for every file format.
#pragma once

#include <filesystem>
#include <string>

namespace cad {

/// The last component of `path` as UTF-8 bytes ("a/b/scan.STL" -> "scan.STL"); empty for a path
/// that ends in a separator.
std::string fileName(const std::filesystem::path& path);

/// The extension of the last path component, from its last dot to its end, dot included, letter
/// case unchanged ("scan.tar.STL" -> ".STL"). Empty when the component has no dot, when its only
/// dot is its first character (".stl" has none), and for "." and "..". A component ending in a dot
/// has the extension ".".
std::string fileExtension(const std::filesystem::path& path);

/// fileExtension with its ASCII letters lower-cased (".STL" -> ".stl").
std::string fileExtensionLower(const std::filesystem::path& path);

/// The last path component without its extension ("a/part.step" -> "part", ".stl" -> ".stl").
std::string fileStem(const std::filesystem::path& path);

}  // namespace cad
