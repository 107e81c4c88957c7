// The program's version, which the desktop program shows. (The built results a project file keeps
// are keyed by the build's identity, which changes with the feature code: kcad/build_identity.h.)
#pragma once

#include <string_view>

namespace cad {

inline constexpr std::string_view kProgramVersion = "0.9.4";
/// The day this version was built, year-month-day; fixed with the version, so builds repeat.
inline constexpr std::string_view kProgramBuildDate = "2026-10-09";

}  // namespace cad
