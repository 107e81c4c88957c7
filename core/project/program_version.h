// The program's version: shown by the desktop program, and part of the key of the built results a
// project file keeps (a result built by another version of the features is built again).
#pragma once

#include <string_view>

namespace cad {

inline constexpr std::string_view kProgramVersion = "0.9.4";

}  // namespace cad
