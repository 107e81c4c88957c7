// The descriptions and parameter lists of pattern_bodies, pattern_instances and edit_pattern.
#include "core/commands/pattern_catalogue.h"

#include "core/modelling_commands/pattern_commands.h"

namespace cad {

std::vector<ParamSpec> patternParamSpecs(ParamSpec target, bool patternRequired)
{
    std::vector<ParamSpec> params;
    params.push_back(std::move(target));
    params.push_back(textParam("pattern", patternRequired, "How the copies are laid out.",
                               {"rectangular", "circular", "path"}));
    params.push_back(
        textParam("direction", false,
                  "rectangular: the direction (an axis, straight edge or sketch line), e.g. \"X\".", {}));
    params.push_back(
        ParamSpec("count", ParamKind::Integer, false, "How many, the original included (default 2)."));
    params.push_back(
        lengthParam("spacing", false,
                    "rectangular: the distance between copies; path: along the path (0: spread over it)."));
    params.push_back(textParam("direction2", false, "rectangular: a second direction, for a grid.", {}));
    params.push_back(
        ParamSpec("count2", ParamKind::Integer, false, "rectangular: how many along the second direction."));
    params.push_back(lengthParam("spacing2", false, "rectangular: spacing along the second direction."));
    params.push_back(textParam("axis", false, "circular: the axis to turn about.", {}));
    params.push_back(
        numberParam("angle", false, "circular: degrees spread over (default 360: evenly all round)."));
    params.push_back(textParam("path", false, "path: the edges or sketch curves, separated by ';'.", {}));
    params.push_back(boolParam("follow", false, "path: copies turn with the path (default true)."));
    return params;
}

void registerPatternCommands(CommandRegistry& registry)
{
    registry.add(
        "pattern_bodies",
        "Pattern whole bodies: each copy a body of its own (named after the original, \"Bracket (2)\"), "
        "which follows the original as it changes. The pattern (PatternSetN) edits them all together "
        "(edit_pattern). (To repeat features inside a body, use pattern_rectangular / pattern_circular / "
        "pattern_path.)",
        makePatternBodiesCommand,
        patternParamSpecs(textParam("bodies", true, "The bodies, separated by ';'.", {}), true));
    registry.add(
        "pattern_instances",
        "Pattern placed components: each copy a new instance of the component (they all change with it). "
        "The pattern (PatternSetN) edits them all together (edit_pattern).",
        makePatternInstancesCommand,
        patternParamSpecs(
            textParam("instances", true, "The instances, e.g. \"Component1:1\", separated by ';'.", {}),
            true));
    registry.add(
        "edit_pattern",
        "Change a pattern of bodies or components (only the arguments given change): copies are added or "
        "removed to match the count, and all of them move to the new layout.",
        makeEditPatternCommand,
        patternParamSpecs(textParam("pattern_set", true, "The pattern, e.g. \"PatternSet1\".", {}), false));
}

}  // namespace cad
