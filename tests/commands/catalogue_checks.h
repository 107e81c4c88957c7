// The check the catalogue tests share: the registry's entries against the descriptions and
// parameter lists clients are meant to see.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "core/commands/command_registry.h"

namespace cad::test {

/// One command as the catalogue should describe it.
struct CatalogueEntry {
    std::string name;
    std::string description;
    std::vector<ParamSpec> params;
};

/// Each entry is in the registry with exactly that description and those parameters; a fatal
/// failure (stopping at the first) when one is missing.
void expectCatalogueEntries(const CommandRegistry& registry, std::span<const CatalogueEntry> entries);

}  // namespace cad::test
