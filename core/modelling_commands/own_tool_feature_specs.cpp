// The rows of the feature kinds whose create tools the command catalogue declares with arguments
// and messages of their own: the parameters their features keep and the rule by which
// edit_feature changes them.
#include "core/modelling_commands/edit_feature_command.h"
#include "core/modelling_commands/feature_specs.h"

namespace cad {

// The rows name only the fields that differ from their defaults; GCC 12 would warn about every
// designated initializer that leaves out a member with a default.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

std::vector<FeatureSpec> makeOwnToolFeatureSpecs()
{
    using K = ParamKind;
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
    };
}

#pragma GCC diagnostic pop

}  // namespace cad
