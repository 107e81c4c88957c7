// Catalogue entries of the box, extrude, feature edit, fillet, chamfer and shell commands:
// descriptions and parameter lists as clients see them in the tool schema.
#include <gtest/gtest.h>

#include <vector>

#include "core/commands/core_commands.h"

#include "tests/commands/catalogue_checks.h"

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

TEST(FeatureCatalogue, EditFeatureEntry)
{
    const CommandRegistry registry = registerCoreCommands();
    const CommandRegistry::Entry* entry = registry.find("edit_feature");
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->description,
              "Change a feature's values: an extrude's distance (or swap join and cut), a fillet's radius, a "
              "chamfer's distance, a shell's thickness or direction. The body rebuilds.");
    const std::vector<ParamSpec> expected = {
        ParamSpec("feature", ParamKind::Text, true, "e.g. \"Extrude1\" or \"Fillet1\".", {}, "feature"),
        ParamSpec("distance", ParamKind::Length, false, "Extrudes and chamfers."),
        ParamSpec("operation", ParamKind::Text, false, "Extrudes.", {"join", "cut"}),
        ParamSpec("radius", ParamKind::Length, false, "Fillets."),
        ParamSpec("thickness", ParamKind::Length, false, "Shells; extrudes' thin wall (0: solid)."),
        ParamSpec("direction", ParamKind::Text, false, "Shells.", {"inside", "outside"}),
        ParamSpec("thin_side", ParamKind::Text, false, "Extrudes' thin wall.",
                  {"inside", "outside", "center"}),
        ParamSpec("extent", ParamKind::Text, false,
                  "Extrudes: one side, two sides (distance and distance2) or symmetric (distance in all).",
                  {"one_side", "two_sides", "symmetric"}),
        ParamSpec("distance2", ParamKind::Length, false,
                  "Extrudes going two sides: the distance the other way."),
        ParamSpec(
            "tangent_chain", ParamKind::Boolean, false,
            "Fillets and chamfers: also the edges continuing them smoothly (false: only the listed edges)."),
    };
    EXPECT_EQ(entry->params, expected);
}

TEST(FeatureCatalogue, FilletChamferAndShellEntries)
{
    const CommandRegistry registry = registerCoreCommands();
    const ParamSpec body("body", ParamKind::Text, true, "The body, e.g. \"Body1\".", {}, "body");
    const ParamSpec edges("edges", ParamKind::Text, true,
                          "Edge names separated by ';' (\"Body1/\" prefixes are fine).");
    const test::CatalogueEntry cases[] = {
        {"fillet",
         "Round edges of a body (added to the end of its history). Edges are the persistent names get_body "
         "lists, "
         "separated by ';', e.g. \"Edge(Extrude1.end, Extrude1.side.Line1); Edge(Extrude1.end, "
         "Extrude1.side.Line2)\". The fillet follows those edges through later edits.",
         {body, edges, ParamSpec("radius", ParamKind::Length, true),
          ParamSpec("name", ParamKind::Text, false, "Feature name (default FilletN)."),
          ParamSpec(
              "tangent_chain", ParamKind::Boolean, false,
              "Also round the edges continuing these smoothly (default true); false: only these edges, the "
              "fillet ending square where they end.")}},
        {"chamfer",
         "Bevel edges of a body by an equal distance on both faces (added to the end of its history). Edges "
         "as for "
         "fillet: persistent names from get_body, separated by ';'.",
         {body, edges, ParamSpec("distance", ParamKind::Length, true, "Along each face."),
          ParamSpec("name", ParamKind::Text, false, "Feature name (default ChamferN)."),
          ParamSpec("tangent_chain", ParamKind::Boolean, false,
                    "As for fillet: false bevels only these edges.")}},
        {"shell",
         "Hollow a body into walls of one thickness, open where the given faces were (at least one), e.g. a "
         "box open at the top. Faces are persistent names from get_body, separated by ';'.",
         {body,
          ParamSpec("faces", ParamKind::Text, true,
                    "Faces to remove (the openings), separated by ';', e.g. \"Extrude1.end\"."),
          ParamSpec("thickness", ParamKind::Length, true, "Wall thickness."),
          ParamSpec("direction", ParamKind::Text, false, "Walls grow into the body (default) or out of it.",
                    {"inside", "outside"}),
          ParamSpec("name", ParamKind::Text, false, "Feature name (default ShellN).")}},
    };
    test::expectCatalogueEntries(registry, cases);
}

}  // namespace
}  // namespace cad
