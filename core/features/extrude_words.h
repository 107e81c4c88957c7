// The words an extrusion's thin-wall side and extent take, shared by the commands that read them
// from clients and the project reader that reads them from files.
#pragma once

#include <algorithm>
#include <array>
#include <string_view>

namespace cad {

/// The sides a thin wall can lie on, the first being the default.
inline constexpr std::array<std::string_view, 3> kThinSides = {"inside", "outside", "center"};
/// The extents of an extrusion, the first being the default.
inline constexpr std::array<std::string_view, 3> kExtents = {"one_side", "two_sides", "symmetric"};

/// Whether `word` is one of `words` (exact comparison).
inline bool isOneOf(std::string_view word, const std::array<std::string_view, 3>& words)
{
    return std::find(words.begin(), words.end(), word) != words.end();
}

}  // namespace cad
