// The CAM parameter catalogue: the parameter lists of add_setup / edit_setup and add_operation /
// edit_operation; each parameter's name is also its key in the object's definition. Each list is
// built on its first use and kept for the life of the program.
#pragma once

#include <vector>

#include "core/commands/param_spec.h"

namespace cad {

/// The setup list: with `editing`, "setup" first and no "name"; else "name" last. 19 parameters.
const std::vector<ParamSpec>& camSetupParams(bool editing);
/// The operation list: with `editing`, "operation" first and no "name"; else "name" last. 71
/// parameters.
const std::vector<ParamSpec>& camOperationParams(bool editing);

}  // namespace cad
