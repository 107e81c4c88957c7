// The generic feature tools in the command registry: a create tool and an "edit_" tool for every
// row of the feature specification table whose kind can be built, their parameter lists, and the
// factories that check a record and make a FeatureCommand of it.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/base/result.h"
#include "core/commands/command.h"
#include "core/commands/command_registry.h"
#include "core/commands/param_spec.h"
#include "core/modelling_commands/feature_specs.h"

namespace cad {

/// Adds, in table order, the create and edit tools of every row whose type the feature kind
/// registry knows (rows of kinds that cannot be built yet, and rows whose tools the catalogue
/// declares, get none), then those of the declared rows in declaration order.
void registerFeatureCommands(CommandRegistry& registry);

/// Adds the tool named `tool` that a row with tools of its own declares: its create tool (the
/// row's command) or its edit tool ("edit_" + command). The row must exist.
void registerOwnFeatureTool(CommandRegistry& registry, std::string_view tool);

/// The registry's form of a feature parameter; required only for the create tool (`forEdit` false).
ParamSpec toCommandParamSpec(const FeatureParam& param, bool forEdit);

/// The edit tools' "feature" parameter.
ParamSpec editFeatureParamSpec();

/// The names of the specs, in order.
std::vector<std::string> paramSpecNames(const std::vector<ParamSpec>& specs);

/// Success when the record has no argument, or every argument name is one of `names`; otherwise
/// "<command>: unknown argument '<name>'. Expected one of: <names>." for the first that is not.
Result<void> checkFeatureArguments(const CommandRecord& record, const std::vector<std::string>& names);

/// The factory of a row's create tool: known argument names, the row's required parameters
/// present, each argument of the right form, and a usable "name" and "body".
Result<std::unique_ptr<Command>> makeCreateFeatureCommand(const FeatureSpec& spec,
                                                          const std::vector<std::string>& names,
                                                          const CommandRecord& record);

/// The factory of a row's edit tool: known argument names, a "feature" to change, each argument
/// of the right form.
Result<std::unique_ptr<Command>> makeEditFeatureCommand(const FeatureSpec& spec,
                                                        const std::vector<std::string>& names,
                                                        const CommandRecord& record);

}  // namespace cad
