// The rows of the feature kinds whose tools have arguments and messages of their own: the
// parameters their features keep, the rule by which edit_feature or their own edit tool changes
// them, and their tools as the catalogue lists them.
#include "core/commands/core_commands.h"
#include "core/modelling_commands/edit_feature_command.h"
#include "core/modelling_commands/extrude_command.h"
#include "core/modelling_commands/feature_specs.h"
#include "core/modelling_commands/fillet_command.h"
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

ParamSpec bodyParam()
{
    return objectParam("body", true, "The body, e.g. \"Body1\".", "body");
}

ParamSpec edgesParam()
{
    return textParam("edges", true, "Edge names separated by ';' (\"Body1/\" prefixes are fine).", {});
}

/// `first` followed by the hole options.
std::vector<ParamSpec> withHoleParams(std::vector<ParamSpec> first)
{
    std::vector<ParamSpec> params = holeParams();
    first.insert(first.end(), params.begin(), params.end());
    return first;
}

/// The factory of fillet, chamfer or shell.
CommandFactory blendFactory(FilletCommand::Kind kind)
{
    return [kind](const CommandRecord& record) { return makeFilletCommand(record, kind); };
}

}  // namespace

std::vector<ParamSpec> holeParams()
{
    return {
        textParam("size", false,
                  "A thread standard: M1-M64 (M6), metric fine (M10x1.25), UNC/UNF (1/4-20 UNC, #10-32 UNF). "
                  "Sizes the hole, counterbore and countersink.",
                  {}),
        textParam("fit", false,
                  "With a size: tapped (tap drill, threaded) or a clearance fit. Default tapped.",
                  {"tapped", "close", "normal", "loose"}),
        lengthParam("diameter", false, "A custom diameter instead of a size."),
        textParam("kind", false, "Default simple.", {"simple", "counterbore", "countersink"}),
        lengthParam("depth", false, "To the end of the full diameter (default 10 mm)."),
        boolParam("through", false, "Through everything along the axis."),
        numberParam("tip_angle", false, "Drill point, included degrees (default 118; 0 = flat bottom)."),
        lengthParam("counterbore_diameter", false, "Default from the size."),
        lengthParam("counterbore_depth", false, "Default from the size."),
        lengthParam("countersink_diameter", false, "Default from the size."),
        numberParam("countersink_angle", false,
                    "Included degrees (default from the size: 90 metric, 82 inch)."),
        lengthParam("thread_length", false, "Tapped holes (default the full depth)."),
        boolParam("modeled", false, "Tapped holes: cut a real helical thread instead of a cosmetic one."),
        textParam("points", false,
                  "Which sketch points (or circles) get holes, separated by ';' (default every point).", {}),
        boolParam("flip", false, "Drill along the sketch normal instead of into the face."),
    };
}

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
            .createTool =
                {
                    "Hollow a body into walls of one thickness, open where the given faces were (at least "
                    "one), e.g. a box open at the top. Faces are persistent names from get_body, separated "
                    "by ';'.",
                    {
                        bodyParam(),
                        textParam("faces", true,
                                  "Faces to remove (the openings), separated by ';', e.g. \"Extrude1.end\".",
                                  {}),
                        lengthParam("thickness", true, "Wall thickness."),
                        textParam("direction", false, "Walls grow into the body (default) or out of it.",
                                  {"inside", "outside"}),
                        textParam("name", false, "Feature name (default ShellN).", {}),
                    },
                    blendFactory(FilletCommand::Kind::Shell),
                },
        },
        {
            .command = "chamfer",
            .type = "Chamfer",
            .description = "Bevel edges of a body by an equal distance on both faces.",
            .params = blendParams("distance", "Distance", "Along each face."),
            .editRule = editChamferParams,
            .createTool =
                {
                    "Bevel edges of a body by an equal distance on both faces (added to the end of its "
                    "history). Edges as for fillet: persistent names from get_body, separated by ';'.",
                    {
                        bodyParam(),
                        edgesParam(),
                        lengthParam("distance", true, "Along each face."),
                        textParam("name", false, "Feature name (default ChamferN).", {}),
                        boolParam("tangent_chain", false, "As for fillet: false bevels only these edges."),
                    },
                    blendFactory(FilletCommand::Kind::Chamfer),
                },
        },
        {
            .command = "fillet",
            .type = "Fillet",
            .description = "Round edges of a body.",
            .params = blendParams("radius", "Radius", "The rounds' radius."),
            .editRule = editFilletParams,
            .createTool =
                {
                    "Round edges of a body (added to the end of its history). Edges are the persistent names "
                    "get_body lists, separated by ';', e.g. \"Edge(Extrude1.end, Extrude1.side.Line1); "
                    "Edge(Extrude1.end, Extrude1.side.Line2)\". The fillet follows those edges through later "
                    "edits.",
                    {
                        bodyParam(),
                        edgesParam(),
                        lengthParam("radius", true, ""),
                        textParam("name", false, "Feature name (default FilletN).", {}),
                        boolParam(
                            "tangent_chain", false,
                            "Also round the edges continuing these smoothly (default true); false: only "
                            "these edges, the fillet ending square where they end."),
                    },
                    blendFactory(FilletCommand::Kind::Fillet),
                },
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
            .createTool =
                {
                    "Extrude a sketch's closed regions along its normal (negative distance: the other way) "
                    "into a new body, or join/cut an existing body. Regions fill even-odd: a shape inside "
                    "another is a hole.",
                    {
                        sketchParam(),
                        lengthParam("distance", true, ""),
                        textParam("operation", false, "Default new_body.", {"new_body", "join", "cut"}),
                        objectParam("target", false,
                                    "Body to join or cut (default: the body the sketch sits on).", "body"),
                        textParam("name", false, "Feature name (default ExtrudeN).", {}),
                        textParam("body", false, "New body's name (default BodyN).", {}),
                        lengthParam(
                            "thickness", false,
                            "Thin wall: a band this thick along the profile's edges (open curves too) "
                            "instead of solid regions."),
                        textParam(
                            "thin_side", false,
                            "Thin wall: inside the regions (default), outside, or centered on the curves.",
                            {"inside", "outside", "center"}),
                        textParam(
                            "extent", false,
                            "One side (default: distance from the profile), two sides (distance one way, "
                            "distance2 the other) or symmetric (distance in all, half each way).",
                            {"one_side", "two_sides", "symmetric"}),
                        lengthParam("distance2", false, "Two sides: the distance the other way."),
                    },
                    makeExtrudeCommand,
                },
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
                    {.name = "flip",
                     .kind = K::Boolean,
                     .description = "Drill along the sketch normal.",
                     .label = "Flip"},
                    {.name = "kind",
                     .kind = K::Text,
                     .description = "Default simple.",
                     .choices = {"simple", "counterbore", "countersink"},
                     .label = "Kind"},
                    {.name = "size",
                     .kind = K::Text,
                     .description = "A thread standard (M6).",
                     .label = "Size"},
                    {.name = "fit",
                     .kind = K::Text,
                     .description = "With a size: tapped or a clearance fit.",
                     .choices = {"tapped", "close", "normal", "loose"},
                     .label = "Fit"},
                    {.name = "diameter",
                     .kind = K::Length,
                     .description = "Without a size.",
                     .label = "Diameter"},
                    {.name = "depth",
                     .kind = K::Length,
                     .description = "Of the full diameter.",
                     .label = "Depth"},
                    {.name = "through",
                     .kind = K::Boolean,
                     .description = "Through everything.",
                     .label = "Through"},
                    {.name = "tipAngle",
                     .kind = K::Angle,
                     .description = "Drill point (0: flat).",
                     .label = "Tip angle"},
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
                    {.name = "modeled",
                     .kind = K::Boolean,
                     .description = "A real thread.",
                     .label = "Modeled"},
                },
            .toolEditRule = editHoleParams,
            .createTool =
                {
                    "Drill holes at a sketch's points (or circle centers) into a body: simple, counterbore "
                    "or "
                    "countersink; blind or through; sized by a thread standard and fit (M6 tapped, M6 close "
                    "clearance, 1/4-20 UNC tapped) or a diameter. Tapped holes get a cosmetic thread, or a "
                    "modeled one with modeled=true. Sketch on the face, add points, then hole.",
                    withHoleParams({
                        sketchParam(),
                        objectParam("target", false, "The body (default: the one the sketch is on).", "body"),
                        textParam("name", false, "Feature name (default HoleN).", {}),
                    }),
                    makeHoleCommand,
                },
            .editTool =
                {
                    "Change a hole feature's options; only those given change.",
                    withHoleParams({objectParam("feature", true, "e.g. \"Hole1\".", "feature")}),
                    makeEditHoleCommand,
                },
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
                    {.name = "modeled",
                     .kind = K::Boolean,
                     .description = "A real thread.",
                     .label = "Modeled"},
                },
            .toolEditRule = editThreadParams,
            .createTool =
                {
                    "Thread a cylindrical face: outside a bolt or boss, or inside a hole. Cosmetic by "
                    "default "
                    "(marked, shape unchanged); modeled=true cuts a real helical thread. The size defaults "
                    "to "
                    "the standard matching the face's diameter.",
                    {
                        objectParam("body", true, "The body, e.g. \"Body1\".", "body"),
                        textParam("face", true, "The cylindrical face's name (from get_body).", {}),
                        textParam(
                            "size", false,
                            "Thread standard, e.g. M8 or 5/16-18 UNC (default: matched to the diameter).",
                            {}),
                        lengthParam("length", false, "From the free end (default the whole face)."),
                        boolParam("modeled", false, "Cut a real thread."),
                        textParam("name", false, "Feature name (default ThreadN).", {}),
                    },
                    makeThreadCommand,
                },
            .editTool =
                {
                    "Change a thread feature's size, length or modeled setting.",
                    {
                        objectParam("feature", true, "e.g. \"Thread1\".", "feature"),
                        textParam("size", false, "", {}),
                        lengthParam("length", false, ""),
                        boolParam("modeled", false, ""),
                    },
                    makeEditThreadCommand,
                },
        },
    };
}

#pragma GCC diagnostic pop

}  // namespace cad
