// What list_materials tells an AI client: the physical materials and the appearances a body or
// face can be given.
#pragma once

#include "core/base/json.h"
#include "core/mcp/host_tools.h"

namespace cad::mcp {

/// {"materials": [...], "appearances": [...]}: both catalogues in their order, as
/// list_materials' description tells them.
Json materialListReport();

/// list_materials().
Tool listMaterialsTool();

}  // namespace cad::mcp
