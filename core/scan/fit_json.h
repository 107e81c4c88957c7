// The JSON form of a fitted primitive: the definition of a fitted-primitive object and of each
// region a project keeps for a scan.
#pragma once

#include <cstdint>
#include <string>

#include "core/base/json.h"
#include "core/scan/fit.h"

namespace cad::scan {

/// {"scan", "kind", "origin", "axis", "radius" (cylinder, sphere), "angle" (cone), "extent",
/// "frame" and "half" (a plane with half[0] > 0), "rms", "triangles"}; maxError is left out.
Json fitToJson(const std::string& scanName, const Fit& fit, std::uint64_t triangleCount);

/// The fit a definition holds. A key that is absent or of another JSON type reads as its
/// default: kind plane (also for an unknown kind name), origin (0, 0, 0), axis (0, 0, 1)
/// made unit length (a zero axis stays zero), every number 0. Never throws.
Fit fitFromJson(const Json& definition);

}  // namespace cad::scan
