// The registry's entries compared with the expected catalogue entries.
#include "tests/commands/catalogue_checks.h"

#include <gtest/gtest.h>

namespace cad::test {

void expectCatalogueEntries(const CommandRegistry& registry, std::span<const CatalogueEntry> entries)
{
    for (const CatalogueEntry& expected : entries) {
        SCOPED_TRACE(expected.name);
        const CommandRegistry::Entry* entry = registry.find(expected.name);
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->description, expected.description);
        EXPECT_EQ(entry->params, expected.params);
    }
}

}  // namespace cad::test
