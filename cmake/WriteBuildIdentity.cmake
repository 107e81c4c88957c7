# Run at build time by kcad_build_identity: hashes each listed source (by its path in the tree and
# its bytes) and writes the header with the identity, touching it only when the identity changed.
# Arguments: ROOT (the source tree), LISTING (one path a line), VERSION, OUTPUT (the header).
file(STRINGS "${LISTING}" paths)
set(parts "${VERSION}")
foreach(path IN LISTS paths)
  file(SHA256 "${ROOT}/${path}" digest)
  string(APPEND parts "\n${path} ${digest}")
endforeach()
string(SHA256 identity "${parts}")
set(text "// Generated at build time from the feature code's sources; do not edit.
#pragma once

#include <string_view>

namespace cad {

/// A SHA-256 of the program's version and of the sources that build bodies.
inline constexpr std::string_view kBuildIdentity = \"${identity}\";

}  // namespace cad
")
file(CONFIGURE OUTPUT "${OUTPUT}" CONTENT "${text}" @ONLY)
