// Rapids planned over the material an operation starts from: a generator's travels and descents
// keep above the stock the operations before it leave and above the part, and feed where they
// can't.
#pragma once

#include "core/cam/material_before.h"
#include "core/cam/strategy_inputs.h"
#include "core/cam/toolpath.h"

namespace cad::cam {

/// Replaces each rapid of `toolpath` (after its opening one) that would pass through `material`
/// by a way round it, for a tool of `radius` mm: straight up where it stands to the material
/// along the rapid plus the retract distance (`heights.retract - heights.top`, held to the
/// clearance height), across at that height, and down over the rapid's end to the material there
/// plus the retract distance; a straight feed (role plunge, `plungeFeed` mm/min) goes on down to
/// the rapid's end where material stands there. Rapids straight up, and rapids already above the
/// material along them, stay as they are.
void keepRapidsAboveMaterial(Toolpath& toolpath, const MaterialBefore& material, const Heights& heights,
                             double radius, double plungeFeed);

}  // namespace cad::cam
