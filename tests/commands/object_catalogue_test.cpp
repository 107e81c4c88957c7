// Catalogue entries of delete_object, roll_back, suppress_feature, move_step, import_model,
// set_visibility, rename_object and set_units: their places, descriptions and parameter lists.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/commands/core_commands.h"

#include "tests/commands/catalogue_checks.h"

namespace cad {
namespace {

std::vector<std::string> namesOf(const CommandRegistry& registry)
{
    std::vector<std::string> names;
    for (const CommandRegistry::Entry& entry : registry.entries) {
        names.push_back(entry.name);
    }
    return names;
}

TEST(ObjectCatalogue, EntriesStandInTheirPlaces)
{
    const CommandRegistry registry = registerCoreCommands();
    const std::vector<std::string> names = namesOf(registry);
    ASSERT_GE(names.size(), 3u);
    EXPECT_EQ(names[1], "delete_object");
    EXPECT_EQ(names.back(), "set_units");
    const auto at = [&](const std::string& name) {
        return std::find(names.begin(), names.end(), name) - names.begin();
    };
    EXPECT_EQ(at("suppress_feature"), at("roll_back") + 1);
    EXPECT_EQ(at("move_step"), at("roll_back") + 2);
    EXPECT_EQ(at("import_model"), at("roll_back") + 3);
    EXPECT_EQ(at("set_visibility"), at("extrude") + 1);
    EXPECT_EQ(at("rename_object"), at("calibrate_canvas") + 1);
}

TEST(ObjectCatalogue, DescriptionsAndParameters)
{
    const CommandRegistry registry = registerCoreCommands();
    const test::CatalogueEntry entries[] = {
        {"delete_object",
         "Delete an object: a body (with its features), a feature (its body is rebuilt without it), a "
         "sketch, "
         "plane, component (with its instances), instance, connection, section, setup or operation. What "
         "other "
         "objects still use can't be deleted unless with_dependents is true, which deletes those too.",
         {ParamSpec("object", ParamKind::Text, true,
                    "The object's ID or name, e.g. \"Body1\" or \"Sketch2\".", {}, "object"),
          ParamSpec("with_dependents", ParamKind::Boolean, false, "Also delete everything that uses it.")}},
        {"roll_back",
         "Roll the design's history back to just before a step (a sketch, plane or feature): it and every "
         "later "
         "step are left out, and new steps go in there. An empty 'to' builds the whole history again.",
         {ParamSpec("to", ParamKind::Text, false,
                    "The first step to leave out, e.g. \"Extrude3\"; \"\" for none.")}},
        {"suppress_feature",
         "Leave a feature out of its body's rebuild (or bring it back), keeping it.",
         {ParamSpec("feature", ParamKind::Text, true, "e.g. \"Fillet2\"."),
          ParamSpec("suppressed", ParamKind::Boolean, false, "false brings it back (default true).")}},
        {"move_step",
         "Move a step of the history (a sketch, plane or feature) to just before another; refused when "
         "something it uses would come after it, or it after something that uses it.",
         {ParamSpec("step", ParamKind::Text, true, "The step to move."),
          ParamSpec("before", ParamKind::Text, false, "The step it goes before; omit for the end.")}},
        {"import_model",
         "Bring in a 3D model as bodies, in place: a STEP file's solids (named after their parts), or an STL "
         "mesh sewn into a solid. Lengths: STEP carries its own units; an STL's numbers are in `unit` "
         "(default mm).",
         {ParamSpec("path", ParamKind::Text, true, "The .step, .stp or .stl file."),
          ParamSpec("unit", ParamKind::Text, false, "STL only: what its numbers are in.",
                    {"mm", "cm", "m", "in", "ft"})}},
        {"set_visibility",
         "Show or hide a sketch or body.",
         {ParamSpec("object", ParamKind::Text, true, "e.g. \"Body1\".", {}, "object"),
          ParamSpec("visible", ParamKind::Boolean, true)}},
        {"rename_object",
         "Rename a body, sketch or feature. Only its display name changes: its ID (\"Body1\") stays, so "
         "features "
         "and references keep working. Objects can be addressed by ID or by name afterwards.",
         {ParamSpec("object", ParamKind::Text, true, "Its ID or current name, e.g. \"Body1\".", {}, "object"),
          ParamSpec("name", ParamKind::Text, true, "The new name; empty (or the ID) shows the ID again.")}},
        {"set_units",
         "Set the document's display unit (geometry is always stored in mm).",
         {ParamSpec("length", ParamKind::Text, true, "", {"mm", "cm", "m", "in", "ft"})}},
    };
    test::expectCatalogueEntries(registry, entries);
}

}  // namespace
}  // namespace cad
