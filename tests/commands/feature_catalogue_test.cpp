// Catalogue entries of the box and extrude commands: descriptions and parameter lists as clients
// see them in the tool schema.
#include <gtest/gtest.h>

#include <vector>

#include "core/commands/core_commands.h"

namespace cad {
namespace {

TEST(FeatureCatalogue, CreateBoxIsTheFirstEntry)
{
    const CommandRegistry registry = registerCoreCommands();
    ASSERT_FALSE(registry.entries.empty());
    const CommandRegistry::Entry& entry = registry.entries.front();
    EXPECT_EQ(entry.name, "create_box");
    EXPECT_EQ(entry.description, "Create a solid box body.");
    EXPECT_EQ(entry.params, (std::vector<ParamSpec>{
                                lengthParam("width", true, "Size along X."),
                                lengthParam("depth", true, "Size along Y."),
                                lengthParam("height", true, "Size along Z."),
                                lengthParam("x", false, "Corner position (default 0)."),
                                ParamSpec("y", ParamKind::Length, false),
                                ParamSpec("z", ParamKind::Length, false),
                                ParamSpec("name", ParamKind::Text, false, "Body name (default BoxN)."),
                            }));
}

}  // namespace
}  // namespace cad
