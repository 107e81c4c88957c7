// The feature specification table: its rows in order, the lookup by type, command and edit tool
// name, and the parameter list each row's tools accept.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/modelling_commands/feature_specs.h"

namespace cad {
namespace {

std::vector<std::string> namesOf(const std::vector<FeatureParam>& params)
{
    std::vector<std::string> names;
    for (const FeatureParam& param : params) {
        names.push_back(param.name);
    }
    return names;
}

TEST(FeatureSpecs, RowsInTableOrder)
{
    const struct {
        const char* command;
        const char* type;
        bool makesBody;
        const char* icon;
    } rows[] = {
        {"revolve", "Revolve", true, "revolve"},
        {"sweep", "Sweep", true, "sweep"},
        {"loft", "Loft", true, "loft"},
        {"sheet_flange", "SheetFlange", true, "sheet-flange"},
        {"edge_flange", "EdgeFlange", false, "edge-flange"},
        {"unfold", "Unfold", false, "flat-pattern"},
        {"fold", "Fold", false, "sheet-flange"},
        {"split_body", "SplitBody", false, "split"},
        {"split_piece", "SplitPiece", true, "split"},
        {"combine", "Combine", false, "combine"},
        {"mirror_body", "MirrorBody", true, "mirror3d"},
        {"delete_faces", "DeleteFaces", false, "delete-face"},
        {"frozen", "Frozen", false, ""},
        {"frozen_body", "FrozenBody", true, ""},
        {"sheet_rules", "SheetRules", false, "sheet-rules"},
        {"hem", "Hem", false, "hem"},
        {"pattern_rectangular", "RectangularPattern", false, "pattern-rect"},
        {"pattern_circular", "CircularPattern", false, "pattern-circ"},
        {"pattern_path", "PathPattern", false, "pattern-path"},
        {"mirror_features", "Mirror", false, "mirror3d"},
        // The kinds whose create tools the catalogue declares come last.
        {"shell", "Shell", false, ""},
        {"chamfer", "Chamfer", false, ""},
        {"fillet", "Fillet", false, ""},
        {"extrude", "Extrude", false, ""},
        {"hole", "Hole", false, ""},
        {"thread", "Thread", false, ""},
    };
    const std::vector<FeatureSpec>& specs = featureSpecs();
    ASSERT_EQ(specs.size(), std::size(rows));
    for (std::size_t i = 0; i < specs.size(); ++i) {
        EXPECT_EQ(specs[i].command, rows[i].command);
        EXPECT_EQ(specs[i].type, rows[i].type);
        EXPECT_EQ(specs[i].makesBody, rows[i].makesBody) << rows[i].command;
        EXPECT_EQ(specs[i].icon, rows[i].icon) << rows[i].command;
        EXPECT_FALSE(specs[i].description.empty());
        EXPECT_EQ(hasOwnTools(specs[i]), i >= 20) << rows[i].command;
        EXPECT_FALSE(specs[i].editRule != nullptr && specs[i].toolEditRule != nullptr) << rows[i].command;
        for (const FeatureParam& param : specs[i].params) {
            // Choices, references, points and object names are all texts; only references and
            // points come as lists.
            const bool refined =
                !param.choices.empty() || param.reference || param.point || !param.objectType.empty();
            EXPECT_TRUE(!refined || param.kind == ParamKind::Text) << param.name;
            EXPECT_TRUE(!param.list || param.reference || param.point) << param.name;
            EXPECT_FALSE(param.reference && param.point) << param.name;
            EXPECT_FALSE(param.label.empty()) << param.name;
        }
    }
    EXPECT_EQ(&featureSpecs(), &specs);

    const FeatureSpec& revolve = specs.front();
    EXPECT_EQ(
        revolve.description,
        "Turn a sketch's closed regions about an axis (a sketch line, an edge, or X/Y/Z) into a solid: a new "
        "body, or join / cut / intersect a body. 360 degrees makes a full turn.");
    EXPECT_EQ(revolve.params[2].defaultValue, 360.0);
    EXPECT_EQ(specs[1].params[2].defaultOn, true);  // sweep's follow
    // The sheet flange's profile text is the common one with a sentence more.
    EXPECT_EQ(specs[3].params[0].description,
              revolve.params[0].description + " An open profile: the sketch, picked whole.");
    EXPECT_EQ(specs[16].params[2].defaultValue, 3.0);  // the form starts a rectangular pattern at 3
    EXPECT_EQ(specs[16].params[2].description, "Copies along it, the original included (default 2).");
}

TEST(FeatureSpecs, LookupByTypeCommandOrEditTool)
{
    const std::vector<FeatureSpec>& specs = featureSpecs();
    const struct {
        const char* name;
        const FeatureSpec* row;
    } cases[] = {
        {"Revolve", &specs[0]},
        {"revolve", &specs[0]},
        {"edit_revolve", &specs[0]},
        {"edit_split_body", &specs[7]},
        {"Mirror", &specs[19]},
        {"MirrorBody", &specs[10]},
        {"Edit_split_body", nullptr},
        {"REVOLVE", nullptr},
        {"edit_Revolve", nullptr},
        {"edit_", nullptr},
        {"", nullptr},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(findFeatureSpec(c.name), c.row) << c.name;
    }
}

TEST(FeatureSpecs, EffectiveParameterLists)
{
    const struct {
        const char* command;
        std::vector<std::string> names;
    } cases[] = {
        {"revolve", {"sketch", "axis", "angle", "symmetric", "operation", "target"}},
        {"loft", {"sections", "ruled", "operation", "target"}},
        {"combine", {"target", "tools", "operation", "clearance", "axial_clearance", "axis", "keep"}},
        {"hem",
         {"edge", "length", "gap", "flip", "offset_start", "offset_end", "relief", "relief_width",
          "relief_depth", "thickness", "target"}},
        {"fold", {"open", "target"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(namesOf(featureParamSpecs(*findFeatureSpec(c.command))), c.names) << c.command;
    }

    std::vector<FeatureParam> revolve = featureParamSpecs(*findFeatureSpec("revolve"));
    EXPECT_EQ(revolve[4].kind, ParamKind::Text);
    EXPECT_EQ(revolve[4].choices, (std::vector<std::string>{"new_body", "join", "cut", "intersect"}));
    EXPECT_EQ(revolve[4].label, "Result");
    EXPECT_EQ(revolve[5].kind, ParamKind::Text);
    EXPECT_EQ(revolve[5].objectType, "body");
    EXPECT_EQ(revolve[5].description,
              "The body to join, cut or intersect (default: the body the sketch sits on).");
    // The default the target states is the one the tool has: from its sketch, from what it
    // patterns, from its references, or none.
    const struct {
        const char* command;
        const char* target;
    } targets[] = {
        {"pattern_rectangular", "The body it changes (default: the body of what it patterns)."},
        {"hem", "The body it changes (default: the body its references lie on)."},
        {"split_body", "The body it changes (default: the body its references lie on)."},
        {"frozen", "The body it changes."},
        {"mirror_body", "The body to join, cut or intersect (default: the body its references lie on)."},
        {"sheet_flange", "The body to join, cut or intersect (default: the body the sketch sits on)."},
    };
    for (const auto& c : targets) {
        const FeatureSpec* spec = findFeatureSpec(c.command);
        ASSERT_NE(spec, nullptr) << c.command;
        EXPECT_EQ(featureParamSpecs(*spec).back().description, c.target) << c.command;
    }

    // A fresh list each time: changing one leaves the table alone.
    revolve.clear();
    EXPECT_EQ(featureParamSpecs(*findFeatureSpec("revolve")).size(), 6u);
    EXPECT_EQ(findFeatureSpec("revolve")->params.size(), 4u);
}

}  // namespace
}  // namespace cad
