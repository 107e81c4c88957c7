// Catalogue entries of the sketch-creating and entity-drawing commands: what a client's tool
// schema is built from.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/commands/core_commands.h"

namespace cad {
namespace {

const CommandRegistry& catalogue()
{
    static const CommandRegistry registry = registerCoreCommands();
    return registry;
}

const ParamSpec* param(const char* command, const char* name)
{
    const CommandRegistry::Entry* entry = catalogue().find(command);
    if (!entry) {
        return nullptr;
    }
    const auto it = std::find_if(entry->params.begin(), entry->params.end(),
                                 [&](const ParamSpec& spec) { return spec.name == name; });
    return it == entry->params.end() ? nullptr : &*it;
}

std::vector<std::string> names(const CommandRegistry::Entry& entry, bool requiredOnly)
{
    std::vector<std::string> out;
    for (const ParamSpec& spec : entry.params) {
        if (spec.required || !requiredOnly) {
            out.push_back(spec.name);
        }
    }
    return out;
}

TEST(SketchCatalogue, ParameterListsInOrderWithTheirRequiredOnes)
{
    using Names = std::vector<std::string>;
    struct Case {
        const char* command;
        Names all;
        Names required;
    };
    const Case cases[] = {
        {"create_sketch",
         {"plane", "origin_x", "origin_y", "origin_z", "normal_x", "normal_y", "normal_z", "x_dir_x",
          "x_dir_y", "x_dir_z", "support", "name", "on"},
         {}},
        {"project", {"sketch", "references", "construction"}, {"sketch", "references"}},
        {"add_line", {"sketch", "x1", "y1", "x2", "y2", "construction"}, {"sketch", "x1", "y1", "x2", "y2"}},
        {"add_rectangle",
         {"sketch", "x1", "y1", "x2", "y2", "construction"},
         {"sketch", "x1", "y1", "x2", "y2"}},
        {"add_circle", {"sketch", "cx", "cy", "radius", "diameter", "construction"}, {"sketch", "cx", "cy"}},
        {"add_point", {"sketch", "x", "y", "construction"}, {"sketch", "x", "y"}},
        {"add_arc",
         {"sketch", "cx", "cy", "radius", "diameter", "start_angle", "sweep_angle", "x1", "y1", "x2", "y2",
          "x3", "y3", "construction"},
         {"sketch"}},
        {"add_polygon",
         {"sketch", "cx", "cy", "sides", "radius", "diameter", "across_flats", "rotation", "construction"},
         {"sketch", "cx", "cy", "sides"}},
        {"add_spline", {"sketch", "points", "closed", "construction"}, {"sketch", "points"}},
        {"add_slot",
         {"sketch", "x1", "y1", "x2", "y2", "width", "construction"},
         {"sketch", "x1", "y1", "x2", "y2", "width"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        const CommandRegistry::Entry* entry = catalogue().find(c.command);
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(names(*entry, false), c.all);
        EXPECT_EQ(names(*entry, true), c.required);
        if (c.all.front() == "sketch") {
            EXPECT_EQ(entry->params.front(), sketchParam());
            EXPECT_EQ(entry->params.back(), constructionParam());
        }
    }
}

TEST(SketchCatalogue, KindsAndValuesThatShapeTheToolSchema)
{
    EXPECT_EQ(param("create_sketch", "plane")->allowed, (std::vector<std::string>{"XY", "XZ", "YZ"}));
    EXPECT_EQ(param("create_sketch", "support")->objectType, "body");
    EXPECT_EQ(param("create_sketch", "origin_x")->kind, ParamKind::Length);
    EXPECT_EQ(param("create_sketch", "normal_z")->kind, ParamKind::Number);
    EXPECT_EQ(param("create_sketch", "x_dir_x")->kind, ParamKind::Number);
    EXPECT_EQ(
        param("create_sketch", "on")->description,
        "Instead of plane/origin/normal: a reference plane (\"Plane1\", which the sketch then follows), a "
        "flat face (\"Body1/Extrude1.end\") or an origin plane.");
    EXPECT_EQ(param("add_arc", "sweep_angle")->kind, ParamKind::Angle);
    EXPECT_TRUE(param("add_arc", "radius")->description.empty());
    EXPECT_EQ(*param("add_polygon", "sides"), ParamSpec("sides", ParamKind::Integer, true, "3 to 1000."));
    EXPECT_EQ(param("add_polygon", "rotation")->kind, ParamKind::Angle);
    EXPECT_EQ(
        *param("add_spline", "points"),
        ParamSpec("points", ParamKind::Points, true, "\"x,y; x,y; ...\" \u2014 at least 2 (3 when closed)."));
    EXPECT_EQ(
        catalogue().find("add_rectangle")->description,
        "Add an axis-aligned rectangle (one entity) by two opposite corners. (The app's rectangle tool draws "
        "four constrained lines instead.)");
}

TEST(SketchCatalogue, ProjectAndTheParameterEntries)
{
    EXPECT_EQ(*param("project", "references"),
              ParamSpec("references", ParamKind::Text, true,
                        "What to project, separated by ';', e.g. \"Body1/Extrude1.end; Sketch2/Circle1\"."));
    EXPECT_EQ(
        catalogue().find("project")->description,
        "Project existing geometry straight onto a sketch's plane as linked geometry: body edges, faces "
        "(their edges), vertices, other sketches' curves and points. It follows its source when that "
        "changes; constrain to it to line up with the part. Projected geometry isn't moved by the solver "
        "(delete it to unlink).");

    // The parameter commands have no sketch parameter; their texts are plain texts.
    using Specs = std::vector<ParamSpec>;
    EXPECT_EQ(
        catalogue().find("set_parameter")->params,
        (Specs{ParamSpec("name", ParamKind::Text, true,
                         "Letters, digits and _, starting with a letter (not a unit name)."),
               ParamSpec("expression", ParamKind::Text, true,
                         "e.g. \"6in\", \"25\", \"panel_width / 2\"; angles and counts are plain numbers."),
               ParamSpec("comment", ParamKind::Text, false)}));
    EXPECT_EQ(catalogue().find("rename_parameter")->params,
              (Specs{ParamSpec("name", ParamKind::Text, true),
                     ParamSpec("to", ParamKind::Text, true, "The new name.")}));
    EXPECT_EQ(catalogue().find("delete_parameter")->params,
              (Specs{ParamSpec("name", ParamKind::Text, true)}));
    EXPECT_EQ(catalogue().find("rename_parameter")->description,
              "Rename a parameter; every expression that uses it follows.");
    EXPECT_EQ(catalogue().find("delete_parameter")->description,
              "Delete a parameter (refused while anything uses it).");
    EXPECT_EQ(
        catalogue().find("set_parameter")->description,
        "Add a named parameter, or change one: an expression other values can use by name, e.g. panel_width "
        "= "
        "\"6in\", margin = \"0.25in\", hole_x = \"panel_width / 2 - margin\". Use names in any dimension or "
        "feature value (\"panel_width - 2 * margin\"); they follow when the parameter changes. Bare numbers "
        "in expressions with names are in the document's unit.");
}

}  // namespace
}  // namespace cad
