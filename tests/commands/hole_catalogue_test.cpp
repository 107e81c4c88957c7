// Catalogue entries of hole, edit_hole, thread and edit_thread, and the hole options they share,
// as clients see them in the tool schema.
#include <gtest/gtest.h>

#include <vector>

#include "core/commands/core_commands.h"
#include "core/modelling_commands/feature_specs.h"

#include "tests/commands/catalogue_checks.h"

namespace cad {
namespace {

const std::vector<ParamSpec> kHoleOptions = {
    ParamSpec(
        "size", ParamKind::Text, false,
        "A thread standard: M1-M64 (M6), metric fine (M10x1.25), UNC/UNF (1/4-20 UNC, #10-32 UNF). Sizes the "
        "hole, counterbore and countersink."),
    ParamSpec("fit", ParamKind::Text, false,
              "With a size: tapped (tap drill, threaded) or a clearance fit. Default tapped.",
              {"tapped", "close", "normal", "loose"}),
    ParamSpec("diameter", ParamKind::Length, false, "A custom diameter instead of a size."),
    ParamSpec("kind", ParamKind::Text, false, "Default simple.", {"simple", "counterbore", "countersink"}),
    ParamSpec("depth", ParamKind::Length, false, "To the end of the full diameter (default 10 mm)."),
    ParamSpec("through", ParamKind::Boolean, false, "Through everything along the axis."),
    ParamSpec("tip_angle", ParamKind::Number, false,
              "Drill point, included degrees (default 118; 0 = flat bottom)."),
    ParamSpec("counterbore_diameter", ParamKind::Length, false, "Default from the size."),
    ParamSpec("counterbore_depth", ParamKind::Length, false, "Default from the size."),
    ParamSpec("countersink_diameter", ParamKind::Length, false, "Default from the size."),
    ParamSpec("countersink_angle", ParamKind::Number, false,
              "Included degrees (default from the size: 90 metric, 82 inch)."),
    ParamSpec("thread_length", ParamKind::Length, false, "Tapped holes (default the full depth)."),
    ParamSpec("modeled", ParamKind::Boolean, false,
              "Tapped holes: cut a real helical thread instead of a cosmetic one."),
    ParamSpec("points", ParamKind::Text, false,
              "Which sketch points (or circles) get holes, separated by ';' (default every point)."),
    ParamSpec("flip", ParamKind::Boolean, false, "Drill along the sketch normal instead of into the face."),
};

std::vector<ParamSpec> withOptions(std::vector<ParamSpec> first)
{
    first.insert(first.end(), kHoleOptions.begin(), kHoleOptions.end());
    return first;
}

TEST(HoleCatalogue, HoleOptions)
{
    EXPECT_EQ(holeParams(), kHoleOptions);
}

TEST(HoleCatalogue, EntriesAtTheirPlaces)
{
    const CommandRegistry registry = registerCoreCommands();
    const test::CatalogueEntry entries[] = {
        {"hole",
         "Drill holes at a sketch's points (or circle centers) into a body: simple, counterbore or "
         "countersink; "
         "blind or through; sized by a thread standard and fit (M6 tapped, M6 close clearance, 1/4-20 UNC "
         "tapped) or a diameter. Tapped holes get a cosmetic thread, or a modeled one with modeled=true. "
         "Sketch "
         "on the face, add points, then hole.",
         withOptions({
             ParamSpec("sketch", ParamKind::Text, true, "The sketch's ID or name, e.g. \"Sketch1\".", {},
                       "sketch"),
             ParamSpec("target", ParamKind::Text, false, "The body (default: the one the sketch is on).", {},
                       "body"),
             ParamSpec("name", ParamKind::Text, false, "Feature name (default HoleN)."),
         })},
        {"edit_hole", "Change a hole feature's options; only those given change.",
         withOptions({ParamSpec("feature", ParamKind::Text, true, "e.g. \"Hole1\".", {}, "feature")})},
        {"thread",
         "Thread a cylindrical face: outside a bolt or boss, or inside a hole. Cosmetic by default (marked, "
         "shape "
         "unchanged); modeled=true cuts a real helical thread. The size defaults to the standard matching "
         "the "
         "face's diameter.",
         {
             ParamSpec("body", ParamKind::Text, true, "The body, e.g. \"Body1\".", {}, "body"),
             ParamSpec("face", ParamKind::Text, true, "The cylindrical face's name (from get_body)."),
             ParamSpec("size", ParamKind::Text, false,
                       "Thread standard, e.g. M8 or 5/16-18 UNC (default: matched to the diameter)."),
             ParamSpec("length", ParamKind::Length, false, "From the free end (default the whole face)."),
             ParamSpec("modeled", ParamKind::Boolean, false, "Cut a real thread."),
             ParamSpec("name", ParamKind::Text, false, "Feature name (default ThreadN)."),
         }},
        {"edit_thread",
         "Change a thread feature's size, length or modeled setting.",
         {
             ParamSpec("feature", ParamKind::Text, true, "e.g. \"Thread1\".", {}, "feature"),
             ParamSpec("size", ParamKind::Text, false),
             ParamSpec("length", ParamKind::Length, false),
             ParamSpec("modeled", ParamKind::Boolean, false),
         }},
    };
    ASSERT_NO_FATAL_FAILURE(test::expectCatalogueEntries(registry, entries));
    EXPECT_EQ(registry.find("hole")->params.size(), 18u);
    EXPECT_EQ(registry.find("edit_hole")->params.size(), 16u);
}

}  // namespace
}  // namespace cad
