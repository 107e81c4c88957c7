// Catalogue entries of the assembly commands: descriptions and parameter lists as clients see them
// in the tool schema, with the shared placement and connection sets.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/commands/assembly_catalogue.h"
#include "core/commands/core_commands.h"

#include "tests/commands/catalogue_checks.h"

namespace cad {
namespace {

const std::vector<std::string> kTypes = {"fixed", "hinge", "slider", "cylindrical", "planar", "ball"};

std::vector<ParamSpec> placementList()
{
    return {
        ParamSpec("x", ParamKind::Length, false, "Move along X (default 0)."),
        ParamSpec("y", ParamKind::Length, false, ""),
        ParamSpec("z", ParamKind::Length, false, ""),
        modelRefParam("axis", false,
                      "Turn about: X, Y, Z (through the instance's origin) or a line (\"Body1/Edge(...)\")."),
        ParamSpec("angle", ParamKind::Angle, false, "Degrees to turn about the axis."),
    };
}

std::vector<ParamSpec> valueList()
{
    return {
        ParamSpec("offset", ParamKind::Length, false, "Gap between the two frames along the axis."),
        ParamSpec("angle", ParamKind::Angle, false, "Turn (fixed, hinge, cylindrical, planar, ball)."),
        ParamSpec("slide", ParamKind::Length, false, "Slide along the axis (slider, cylindrical)."),
        ParamSpec("u", ParamKind::Length, false, "Across the plane (planar)."),
        ParamSpec("v", ParamKind::Length, false, "(planar)"),
        ParamSpec("tilt", ParamKind::Angle, false, "Tilt (ball)."),
        ParamSpec("flip", ParamKind::Boolean, false,
                  "Turn the moved part over (flat faces meet face to face by default)."),
    };
}

/// `head`, then `middle`, then `tail`.
std::vector<ParamSpec> joined(std::vector<ParamSpec> head, const std::vector<ParamSpec>& middle,
                              const std::vector<ParamSpec>& tail = {})
{
    head.insert(head.end(), middle.begin(), middle.end());
    head.insert(head.end(), tail.begin(), tail.end());
    return head;
}

TEST(AssemblyCatalogue, Entries)
{
    const CommandRegistry registry = registerCoreCommands();
    const test::CatalogueEntry entries[] = {
        {"make_component",
         "Make a component (a part) from bodies: they, their features, and the sketches and planes only they "
         "use "
         "become its definition, and its first instance is placed where they are. Copies are more instances "
         "of "
         "it.",
         {ParamSpec("bodies", ParamKind::Text, true, "Bodies, separated by ';', e.g. \"Body1; Body2\"."),
          ParamSpec("name", ParamKind::Text, false, "The component's name.")}},
        {"add_instance",
         "Place another copy (instance) of a component, moved and turned from where it was modeled.",
         joined({ParamSpec("component", ParamKind::Text, true, "e.g. \"Component1\".", {}, "object")},
                placementList())},
        {"move_instance",
         "Move an instance by x, y, z, then turn it about an axis. (A connection that holds it wins.)",
         joined({ParamSpec("instance", ParamKind::Text, true, "e.g. \"Component1:2\".", {}, "object")},
                placementList())},
        {"ground_instance",
         "Fix an instance where it is: connections never move it.",
         {ParamSpec("instance", ParamKind::Text, true, "e.g. \"Component1:1\".", {}, "object"),
          ParamSpec("grounded", ParamKind::Boolean, false, "Default true; false releases it.")}},
        {"edit_component",
         "Edit a component: sketches, features and bodies made meanwhile become part of it. Empty: back to "
         "the top "
         "level.",
         {ParamSpec("component", ParamKind::Text, false, "e.g. \"Component1\" (empty to stop).")}},
        {"add_connection",
         "Hold one instance to another (our name for a joint or mate). first and second are references on "
         "two "
         "instances, e.g. \"Component1:1/Body1/Extrude1.end\" and \"Component2:1/Body2/Extrude2.start\": a "
         "flat "
         "face gives its center and normal, a round face or edge its axis, a straight edge its line, a point "
         "its "
         "position. The second instance moves so its frame meets the first's; the type says what may still "
         "move.",
         joined({ParamSpec("type", ParamKind::Text, false, "Default fixed.", kTypes),
                 modelRefParam("first", true, "On the instance it holds to."),
                 modelRefParam("second", true, "On the instance it moves.")},
                valueList(), {ParamSpec("name", ParamKind::Text, false, "Default ConnectionN.")})},
        {"edit_connection",
         "Change a connection: its type, references or values (e.g. a hinge's angle to swing the part).",
         joined({ParamSpec("connection", ParamKind::Text, true, "e.g. \"Connection1\".", {}, "object"),
                 ParamSpec("type", ParamKind::Text, false, "", kTypes), modelRefParam("first", false, ""),
                 modelRefParam("second", false, "")},
                valueList())},
    };
    ASSERT_NO_FATAL_FAILURE(test::expectCatalogueEntries(registry, entries));
    EXPECT_EQ(registry.find("add_connection")->params.size(), 11u);
    EXPECT_EQ(registry.find("edit_connection")->params.size(), 11u);
}

TEST(AssemblyCatalogue, SharedSets)
{
    std::vector<ParamSpec> params{ParamSpec("component", ParamKind::Text, true)};
    appendPlacementParams(params);
    EXPECT_EQ(params, joined({ParamSpec("component", ParamKind::Text, true)}, placementList()));
    EXPECT_EQ(connectionValueParams(), valueList());
}

}  // namespace
}  // namespace cad
