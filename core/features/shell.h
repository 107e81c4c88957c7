// Hollowing a body into walls of one thickness, open where chosen faces were.
#pragma once

#include <string>
#include <vector>

#include "core/base/result.h"
#include "core/document/named_shape.h"

namespace cad::geometry {

/// The body hollowed into walls `thickness` mm thick, open at the named faces: the walls grow
/// into the body, or out of it when `outward`. New faces are named "<featureName>.inner(<face>)"
/// (".outer(" when outward) after the face they were offset from, and "<featureName>.rim(<face>)"
/// where a removed face leaves the ends of the walls. Never throws; on failure nothing of the
/// body changes. Names follow the earlier builds' through the "shell" memory of `memories`.
Result<NamedShape> shell(const NamedShape& body, const std::vector<std::string>& faces, double thickness,
                         bool outward, const std::string& featureName, const NameMemorySource& memories = {});

}  // namespace cad::geometry
