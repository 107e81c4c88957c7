// The rows of the feature kinds whose create tools the command catalogue declares with arguments
// and messages of their own: the parameters their features keep and the rule by which
// edit_feature changes them.
#include "core/modelling_commands/edit_feature_command.h"
#include "core/modelling_commands/feature_specs.h"
#include "core/modelling_commands/hole_command.h"
#include "core/modelling_commands/thread_command.h"

namespace cad {

// The rows name only the fields that differ from their defaults; GCC 12 would warn about every
// designated initializer that leaves out a member with a default.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace {

using K = ParamKind;

/// The parameters of a fillet or chamfer, its size under `size`.
std::vector<FeatureParam> blendParams(const char* size, const char* label, const char* description)
{
    return {
        {.name = "edges",
         .kind = K::Text,
         .reference = true,
         .list = true,
         .required = true,
         .description = "Edges of the body, separated by ';'.",
         .label = "Edges"},
        {.name = size, .kind = K::Length, .required = true, .description = description, .label = label},
        {.name = "tangent_chain",
         .kind = K::Boolean,
         .description = "Also the edges continuing them smoothly.",
         .label = "Tangent chain",
         .defaultOn = true},
    };
}

}  // namespace

std::vector<FeatureSpec> makeOwnToolFeatureSpecs()
{
    return {
        {
            .command = "shell",
            .type = "Shell",
            .description = "Hollow a body into walls of one thickness, open where the given faces were.",
            .params =
                {
                    {.name = "faces",
                     .kind = K::Text,
                     .reference = true,
                     .list = true,
                     .required = true,
                     .description = "Faces removed to open the shell.",
                     .label = "Faces"},
                    {.name = "thickness",
                     .kind = K::Length,
                     .required = true,
                     .description = "Wall thickness.",
                     .label = "Thickness"},
                    {.name = "outward",
                     .kind = K::Boolean,
                     .description = "The walls grow out of the body.",
                     .label = "Outward"},
                },
            .editRule = editShellParams,
        },
        {
            .command = "chamfer",
            .type = "Chamfer",
            .description = "Bevel edges of a body by an equal distance on both faces.",
            .params = blendParams("distance", "Distance", "Along each face."),
            .editRule = editChamferParams,
        },
        {
            .command = "fillet",
            .type = "Fillet",
            .description = "Round edges of a body.",
            .params = blendParams("radius", "Radius", "The rounds' radius."),
            .editRule = editFilletParams,
        },
        {
            .command = "extrude",
            .type = "Extrude",
            .description = "Extrude profiles along their normal into a new body, or join or cut a body.",
            .params =
                {
                    {.name = "sketch",
                     .kind = K::Text,
                     .reference = true,
                     .required = true,
                     .description = "Sketches, regions of sketches or flat faces, separated by ';'.",
                     .label = "Profile"},
                    {.name = "distance",
                     .kind = K::Length,
                     .required = true,
                     .description = "Along the profile's normal; negative goes the other way.",
                     .label = "Distance"},
                    {.name = "operation",
                     .kind = K::Text,
                     .description = "Default new_body.",
                     .choices = {"new_body", "join", "cut"},
                     .label = "Result"},
                    {.name = "thickness",
                     .kind = K::Length,
                     .description = "Thin wall: a band this thick along the profile's curves (0: solid).",
                     .label = "Wall thickness"},
                    {.name = "thin_side",
                     .kind = K::Text,
                     .description = "Thin wall: inside the regions, outside, or centered on the curves.",
                     .choices = {"inside", "outside", "center"},
                     .label = "Wall side"},
                    {.name = "extent",
                     .kind = K::Text,
                     .description = "One side, two sides (distance2 the other way) or symmetric.",
                     .choices = {"one_side", "two_sides", "symmetric"},
                     .label = "Extent"},
                    {.name = "distance2",
                     .kind = K::Length,
                     .description = "Two sides: the distance the other way.",
                     .label = "Distance 2"},
                },
            .editRule = editExtrudeParams,
        },
        {
            .command = "hole",
            .type = "Hole",
            .description = "Drill holes at a sketch's points (or circle centers) into a body.",
            .params =
                {
                    {.name = "sketch",
                     .kind = K::Text,
                     .objectType = "sketch",
                     .required = true,
                     .description = "The sketch whose points get holes.",
                     .label = "Sketch"},
                    {.name = "points",
                     .kind = K::Text,
                     .reference = true,
                     .list = true,
                     .description = "Which sketch points or circles get holes (default every point).",
                     .label = "Points"},
                    {.name = "flip", .kind = K::Boolean, .description = "Drill along the sketch normal.", .label = "Flip"},
                    {.name = "kind",
                     .kind = K::Text,
                     .description = "Default simple.",
                     .choices = {"simple", "counterbore", "countersink"},
                     .label = "Kind"},
                    {.name = "size", .kind = K::Text, .description = "A thread standard (M6).", .label = "Size"},
                    {.name = "fit",
                     .kind = K::Text,
                     .description = "With a size: tapped or a clearance fit.",
                     .choices = {"tapped", "close", "normal", "loose"},
                     .label = "Fit"},
                    {.name = "diameter", .kind = K::Length, .description = "Without a size.", .label = "Diameter"},
                    {.name = "depth", .kind = K::Length, .description = "Of the full diameter.", .label = "Depth"},
                    {.name = "through", .kind = K::Boolean, .description = "Through everything.", .label = "Through"},
                    {.name = "tipAngle", .kind = K::Angle, .description = "Drill point (0: flat).", .label = "Tip angle"},
                    {.name = "counterboreDiameter",
                     .kind = K::Length,
                     .description = "0: from the size.",
                     .label = "Counterbore diameter"},
                    {.name = "counterboreDepth",
                     .kind = K::Length,
                     .description = "0: from the size.",
                     .label = "Counterbore depth"},
                    {.name = "countersinkDiameter",
                     .kind = K::Length,
                     .description = "0: from the size.",
                     .label = "Countersink diameter"},
                    {.name = "countersinkAngle",
                     .kind = K::Angle,
                     .description = "0: from the size.",
                     .label = "Countersink angle"},
                    {.name = "threadLength",
                     .kind = K::Length,
                     .description = "0: the whole hole.",
                     .label = "Thread length"},
                    {.name = "modeled", .kind = K::Boolean, .description = "A real thread.", .label = "Modeled"},
                },
            .toolEditRule = editHoleParams,
        },
        {
            .command = "thread",
            .type = "Thread",
            .description = "Thread a cylindrical face, marked (cosmetic) or cut as a real helical thread.",
            .params =
                {
                    {.name = "face",
                     .kind = K::Text,
                     .reference = true,
                     .required = true,
                     .description = "The cylindrical face.",
                     .label = "Face"},
                    {.name = "size",
                     .kind = K::Text,
                     .description = "A thread standard (M8); empty: matched to the diameter.",
                     .label = "Size"},
                    {.name = "length",
                     .kind = K::Length,
                     .description = "From the free end (0: the whole face).",
                     .label = "Length"},
                    {.name = "modeled", .kind = K::Boolean, .description = "A real thread.", .label = "Modeled"},
                },
            .toolEditRule = editThreadParams,
        },
    };
}

#pragma GCC diagnostic pop

}  // namespace cad
