// Catalogue entries of the commands that link components to part files.
#pragma once

#include "core/commands/command_registry.h"

namespace cad {

void registerLinkToFile(CommandRegistry& registry);
void registerEmbed(CommandRegistry& registry);
void registerUpdateLinks(CommandRegistry& registry);

}  // namespace cad
