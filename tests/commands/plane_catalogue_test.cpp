// Catalogue entries of the plane and section commands: descriptions and parameter lists as clients
// see them in the tool schema.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/commands/core_commands.h"
#include "core/commands/plane_catalogue.h"

#include "tests/commands/catalogue_checks.h"

namespace cad {
namespace {

std::vector<ParamSpec> addPlaneList()
{
    return {
        ParamSpec(
            "kind", ParamKind::Text, false,
            "offset: from a plane or flat face by distance. angle: about a line (references[0]) by angle "
            "degrees from a plane (references[1], optional). midplane: midway between / bisecting two planes "
            "or faces. three_points. through: a line and a second line or point. tangent: touching a "
            "cylinder "
            "or sphere face at angle degrees or at a point (references[1]). normal: perpendicular to a curve "
            "at "
            "position 0..1 or a point. Default offset.",
            {"offset", "angle", "midplane", "three_points", "through", "tangent", "normal"}),
        ParamSpec("references", ParamKind::Text, true, "What it's defined from, separated by ';'."),
        ParamSpec("distance", ParamKind::Length, false,
                  "offset: along the reference's normal (negative: the other side)."),
        ParamSpec("angle", ParamKind::Number, false, "Degrees (angle, tangent)."),
        ParamSpec("position", ParamKind::Number, false, "normal: 0 (start) to 1 (end) along the curve."),
        ParamSpec("flip", ParamKind::Boolean, false, "Reverse the normal."),
        ParamSpec("size", ParamKind::Length, false,
                  "Half-width as drawn (default: fits what it's defined from)."),
        ParamSpec("name", ParamKind::Text, false, "Plane name (default PlaneN)."),
    };
}

std::vector<ParamSpec> addSectionList()
{
    return {
        ParamSpec("references", ParamKind::Text, true,
                  "The plane or flat face to cut along, e.g. \"XZ\", \"Plane1\" or \"Body1/Extrude1.end\"."),
        ParamSpec("distance", ParamKind::Length, false,
                  "Moves the cut along the reference's normal (negative: the other way)."),
        ParamSpec("tilt", ParamKind::Number, false,
                  "Degrees the cut leans about the reference plane's X direction."),
        ParamSpec("turn", ParamKind::Number, false,
                  "Degrees the cut leans about the reference plane's Y direction."),
        ParamSpec("flip", ParamKind::Boolean, false, "Cut away the other side."),
        ParamSpec("name", ParamKind::Text, false, "Section name (default SectionN)."),
    };
}

/// The add list turned into the edit list: `first` in front, references optional, no name.
std::vector<ParamSpec> editList(std::vector<ParamSpec> list, ParamSpec first)
{
    list.pop_back();
    for (ParamSpec& spec : list) {
        if (spec.name == "references") {
            spec.required = false;
        }
    }
    list.insert(list.begin(), std::move(first));
    return list;
}

TEST(PlaneCatalogue, ParameterLists)
{
    EXPECT_EQ(planeParams(false), addPlaneList());
    EXPECT_EQ(planeParams(true), editList(addPlaneList(), ParamSpec("plane", ParamKind::Text, true,
                                                                    "e.g. \"Plane1\".", {}, "object")));
    EXPECT_EQ(sectionParams(false), addSectionList());
    EXPECT_EQ(sectionParams(true), editList(addSectionList(), ParamSpec("section", ParamKind::Text, true,
                                                                        "e.g. \"Section1\".", {}, "object")));
}

TEST(PlaneCatalogue, Entries)
{
    const CommandRegistry registry = registerCoreCommands();
    const test::CatalogueEntry entries[] = {
        {"add_plane",
         "Add a reference plane defined from existing geometry; it follows that geometry when it moves, and "
         "sketches on it follow the plane. References: origin planes XY/XZ/YZ, axes X/Y/Z, Origin, PlaneN, "
         "SketchN/Line3, SketchN/Point2, SketchN/Line3.start, BodyN/<face, edge or vertex name from "
         "get_body>.",
         planeParams(false)},
        {"edit_plane", "Change a reference plane's definition (only the arguments given change).",
         planeParams(true)},
        {"add_section",
         "Add a section analysis: the view cut open along a plane (the side its normal points to cut away), "
         "the "
         "cut faces capped and hatched. It changes nothing in the model; hide it with set_visibility to see "
         "the "
         "whole part.",
         sectionParams(false)},
        {"edit_section", "Change a section analysis (only the arguments given change).", sectionParams(true)},
    };
    test::expectCatalogueEntries(registry, entries);
}

}  // namespace
}  // namespace cad
