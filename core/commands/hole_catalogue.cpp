// The descriptions and parameter lists of hole, edit_hole, thread and edit_thread.
#include "core/commands/hole_catalogue.h"

#include "core/commands/core_commands.h"
#include "core/modelling_commands/hole_command.h"
#include "core/modelling_commands/thread_command.h"

namespace cad {
namespace {

/// `first` followed by the hole options.
std::vector<ParamSpec> withHoleParams(std::vector<ParamSpec> first)
{
    std::vector<ParamSpec> params = holeParams();
    first.insert(first.end(), params.begin(), params.end());
    return first;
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

void registerHole(CommandRegistry& registry)
{
    registry.add(
        "hole",
        "Drill holes at a sketch's points (or circle centers) into a body: simple, counterbore or "
        "countersink; blind or through; sized by a thread standard and fit (M6 tapped, M6 close "
        "clearance, 1/4-20 UNC tapped) or a diameter. Tapped holes get a cosmetic thread, or a modeled "
        "one with modeled=true. Sketch on the face, add points, then hole.",
        makeHoleCommand,
        withHoleParams({
            sketchParam(),
            objectParam("target", false, "The body (default: the one the sketch is on).", "body"),
            textParam("name", false, "Feature name (default HoleN).", {}),
        }));
}

void registerEditHole(CommandRegistry& registry)
{
    registry.add("edit_hole", "Change a hole feature's options; only those given change.",
                 makeEditHoleCommand,
                 withHoleParams({objectParam("feature", true, "e.g. \"Hole1\".", "feature")}));
}

void registerThread(CommandRegistry& registry)
{
    registry.add(
        "thread",
        "Thread a cylindrical face: outside a bolt or boss, or inside a hole. Cosmetic by default "
        "(marked, shape unchanged); modeled=true cuts a real helical thread. The size defaults to the "
        "standard matching the face's diameter.",
        makeThreadCommand,
        {
            objectParam("body", true, "The body, e.g. \"Body1\".", "body"),
            textParam("face", true, "The cylindrical face's name (from get_body).", {}),
            textParam("size", false,
                      "Thread standard, e.g. M8 or 5/16-18 UNC (default: matched to the diameter).", {}),
            lengthParam("length", false, "From the free end (default the whole face)."),
            boolParam("modeled", false, "Cut a real thread."),
            textParam("name", false, "Feature name (default ThreadN).", {}),
        });
}

void registerEditThread(CommandRegistry& registry)
{
    registry.add("edit_thread", "Change a thread feature's size, length or modeled setting.",
                 makeEditThreadCommand,
                 {
                     objectParam("feature", true, "e.g. \"Thread1\".", "feature"),
                     textParam("size", false, "", {}),
                     lengthParam("length", false, ""),
                     boolParam("modeled", false, ""),
                 });
}

}  // namespace cad
