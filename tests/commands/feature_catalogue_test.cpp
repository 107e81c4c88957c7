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

TEST(FeatureCatalogue, ExtrudeEntry)
{
    const CommandRegistry registry = registerCoreCommands();
    const CommandRegistry::Entry* entry = registry.find("extrude");
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->description,
              "Extrude a sketch's closed regions along its normal (negative distance: the other way) into a "
              "new body, or join/cut an existing body. Regions fill even-odd: a shape inside another is a "
              "hole.");
    const std::vector<ParamSpec> expected = {
        ParamSpec("sketch", ParamKind::Text, true, "The sketch's ID or name, e.g. \"Sketch1\".", {},
                  "sketch"),
        ParamSpec("distance", ParamKind::Length, true),
        ParamSpec("operation", ParamKind::Text, false, "Default new_body.", {"new_body", "join", "cut"}),
        ParamSpec("target", ParamKind::Text, false,
                  "Body to join or cut (default: the body the sketch sits on).", {}, "body"),
        ParamSpec("name", ParamKind::Text, false, "Feature name (default ExtrudeN)."),
        ParamSpec("body", ParamKind::Text, false, "New body's name (default BodyN)."),
        ParamSpec("thickness", ParamKind::Length, false,
                  "Thin wall: a band this thick along the profile's edges (open curves too) instead of solid "
                  "regions."),
        ParamSpec("thin_side", ParamKind::Text, false,
                  "Thin wall: inside the regions (default), outside, or centered on the curves.",
                  {"inside", "outside", "center"}),
        ParamSpec("extent", ParamKind::Text, false,
                  "One side (default: distance from the profile), two sides (distance one way, distance2 the "
                  "other) or symmetric (distance in all, half each way).",
                  {"one_side", "two_sides", "symmetric"}),
        ParamSpec("distance2", ParamKind::Length, false, "Two sides: the distance the other way."),
    };
    EXPECT_EQ(entry->params, expected);
}

}  // namespace
}  // namespace cad
