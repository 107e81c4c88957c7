// The JSON input schema of an MCP tool, built from its command's parameter specifications.
#pragma once

#include <vector>

#include "core/base/json.h"
#include "core/commands/param_spec.h"

namespace cad::mcp {

/// An object schema whose "properties" follow `params` in order (each with "type", "enum" for
/// allowed values, and "description" with a fixed hint for lengths, angles and sketch
/// references) and whose "required" lists the required parameters.
Json paramSpecsToSchema(const std::vector<ParamSpec>& params);

}  // namespace cad::mcp
