// The built-in catalogue: the shared sketch parameters and the fixed order of the entries.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/commands/core_commands.h"

namespace cad {
namespace {

// The full order of the catalogue. The scan and pattern registrars' entries follow edit_section;
// the feature registrar's entries (named after the feature kinds) follow rename_object.
const std::vector<std::string> kCatalogueOrder = {
    "create_box",
    "delete_object",
    "create_sketch",
    "add_plane",
    "project",
    "edit_plane",
    "add_section",
    "edit_section",
    // registerScanCommands
    "import_scan",
    "repair_scan",
    "scan_regions",
    "extract_scan",
    "align_scan",
    "move_scan",
    "section_scan",
    "scan_to_body",
    "outline_scan",
    "add_deviation",
    "edit_deviation",
    // registerPatternCommands
    "pattern_bodies",
    "pattern_instances",
    "edit_pattern",
    "roll_back",
    "suppress_feature",
    "move_step",
    "import_model",
    "add_setup",
    "edit_setup",
    "add_operation",
    "edit_operation",
    "add_line",
    "add_rectangle",
    "add_circle",
    "add_point",
    "add_arc",
    "add_polygon",
    "add_spline",
    "add_text",
    "add_slot",
    "add_constraint",
    "edit_constraint",
    "delete_constraint",
    "sketch_fillet",
    "sketch_chamfer",
    "move_dimension",
    "move_sketch_point",
    "set_construction",
    "delete_sketch_entity",
    "edit_sketch_entity",
    "edit_feature",
    "fillet",
    "chamfer",
    "hole",
    "edit_hole",
    "trim",
    "extend",
    "offset",
    "mirror",
    "text_to_outlines",
    "set_parameter",
    "rename_parameter",
    "delete_parameter",
    "move_entities",
    "group",
    "ungroup",
    "explode",
    "place_footprint",
    "thread",
    "edit_thread",
    "shell",
    "extrude",
    "set_visibility",
    "set_material",
    "set_appearance",
    "insert_canvas",
    "edit_canvas",
    "calibrate_canvas",
    "rename_object",
    // registerFeatureCommands
    "make_component",
    "add_instance",
    "move_instance",
    "ground_instance",
    "edit_component",
    "add_connection",
    "link_to_file",
    "embed",
    "update_links",
    "edit_connection",
    "sketch_pattern_rectangular",
    "import_drawing",
    "sketch_pattern_circular",
    "edit_sketch_pattern",
    "sketch_pattern_path",
    "set_units",
};

TEST(CoreCommands, SharedSketchParameters)
{
    EXPECT_EQ(sketchParam(), ParamSpec("sketch", ParamKind::Text, true,
                                       "The sketch's ID or name, e.g. \"Sketch1\".", {}, "sketch"));
    EXPECT_EQ(constructionParam(), ParamSpec("construction", ParamKind::Boolean, false,
                                             "Reference geometry: drawn dashed, never part of a profile."));
}

// Entries arrive with the commands that implement them; whatever is present must already stand
// in its final order, with the feature registrar's entries between rename_object and
// make_component.
TEST(CoreCommands, EntriesFollowTheCatalogueOrder)
{
    const CommandRegistry registry = registerCoreCommands();
    const auto positionOf = [](const std::string& name) -> std::ptrdiff_t {
        const auto it = std::find(kCatalogueOrder.begin(), kCatalogueOrder.end(), name);
        return it == kCatalogueOrder.end() ? -1 : it - kCatalogueOrder.begin();
    };
    const std::ptrdiff_t featureSlot = positionOf("rename_object");
    std::ptrdiff_t last = -1;
    std::vector<std::string> seen;
    for (const CommandRegistry::Entry& entry : registry.entries) {
        SCOPED_TRACE(entry.name);
        EXPECT_TRUE(entry.factory);
        EXPECT_FALSE(entry.description.empty());
        EXPECT_EQ(std::count(seen.begin(), seen.end(), entry.name), 0);
        seen.push_back(entry.name);
        std::ptrdiff_t position = positionOf(entry.name);
        if (position < 0) {
            position = featureSlot;  // a feature-kind entry
        }
        EXPECT_GE(position, last);
        last = position;
    }
}

TEST(CoreCommands, BuildingTwiceGivesEqualCatalogues)
{
    const CommandRegistry a = registerCoreCommands();
    const CommandRegistry b = registerCoreCommands();
    ASSERT_EQ(a.entries.size(), b.entries.size());
    for (std::size_t i = 0; i < a.entries.size(); ++i) {
        EXPECT_EQ(a.entries[i].name, b.entries[i].name);
        EXPECT_EQ(a.entries[i].description, b.entries[i].description);
        EXPECT_EQ(a.entries[i].params, b.entries[i].params);
    }
}

}  // namespace
}  // namespace cad
