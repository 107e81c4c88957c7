// The parts of a file's name that readers, writers and messages use: the last path component,
// its extension (from the last dot) and its stem. One rule for every file format.
#pragma once

#include <string>
#include <string_view>

namespace cad {

/// The path's last component ("a/b/scan.STL" -> "scan.STL"); empty for a path that ends in '/'.
/// Components are separated by '/'.
std::string fileName(std::string_view path);

/// The extension of the path's last component, from its last dot to its end, dot included,
/// letter case unchanged ("scan.tar.STL" -> ".STL"). Empty when the component has no dot, when
/// its only dot is its first character (".stl" has none), and for "." and "..". A component
/// ending in a dot has the extension ".".
std::string fileExtension(std::string_view path);

/// fileExtension with its ASCII letters lower-cased ("a/Part.STEP" -> ".step").
std::string fileExtensionLower(std::string_view path);

/// The path's last component without the extension fileExtension finds ("a/bracket.step" ->
/// "bracket", ".stl" -> ".stl").
std::string fileStem(std::string_view path);

}  // namespace cad
