// The generic feature tools in the registry: which rows get tools and where they stand, their
// parameter lists, and the checks of the two factories.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/commands/core_commands.h"
#include "core/features/param_feature_kinds.h"
#include "core/modelling_commands/feature_tools.h"
#include "tests/sketch_commands/sketch_command_fixture.h"

namespace cad {
namespace {

using test::rec;

std::vector<std::string> names(const std::vector<ParamSpec>& specs)
{
    return paramSpecNames(specs);
}

TEST(FeatureTools, OnlyKindsThatBuildGetToolsInTableOrder)
{
    const CommandRegistry registry = registerCoreCommands();
    std::vector<std::string> all;
    for (const CommandRegistry::Entry& entry : registry.entries) {
        all.push_back(entry.name);
    }
    const std::vector<std::string> tools{"revolve",    "edit_revolve", "sweep",
                                         "edit_sweep", "loft",         "edit_loft"};
    const auto first = std::find(all.begin(), all.end(), "revolve");
    ASSERT_NE(first, all.end());
    EXPECT_EQ(std::vector<std::string>(first, first + 6), tools);
    // They follow rename_object.
    EXPECT_EQ(*(first - 1), "rename_object");
    // A row gets its tools exactly when its kind is registered; a row with an edit rule has the
    // catalogue's create tool and is edited by edit_feature, one with a tool edit rule has the
    // catalogue's create and edit tools.
    for (const FeatureSpec& spec : featureSpecs()) {
        const bool built = findFeatureKind(spec.type) != nullptr;
        EXPECT_EQ(registry.find(spec.command) != nullptr, built) << spec.command;
        EXPECT_EQ(registry.find("edit_" + spec.command) != nullptr,
                  built && (!hasOwnTools(spec) || spec.toolEditRule != nullptr))
            << spec.command;
    }

    const CommandRegistry::Entry* revolve = registry.find("revolve");
    EXPECT_EQ(revolve->description, findFeatureSpec("revolve")->description);
    EXPECT_EQ(names(revolve->params), (std::vector<std::string>{"sketch", "axis", "angle", "symmetric",
                                                                "operation", "target", "name", "body"}));
    const CommandRegistry::Entry* edit = registry.find("edit_revolve");
    EXPECT_EQ(edit->description, "Change a Revolve feature (only the arguments given change).");
    EXPECT_EQ(names(edit->params),
              (std::vector<std::string>{"feature", "sketch", "axis", "angle", "symmetric", "operation"}));
    for (const ParamSpec& spec : revolve->params) {
        EXPECT_EQ(spec.required, spec.name == "sketch" || spec.name == "axis") << spec.name;
    }
    for (const ParamSpec& spec : edit->params) {
        EXPECT_EQ(spec.required, spec.name == "feature") << spec.name;
    }
    EXPECT_EQ(revolve->params[6], textParam("name", false, "Feature name (default RevolveN).", {}));
    EXPECT_EQ(revolve->params[7], textParam("body", false, "New body's name (default BodyN).", {}));
    EXPECT_EQ(edit->params[0],
              objectParam("feature", true, "The feature to change, e.g. \"Revolve1\".", "feature"));
    EXPECT_EQ(names(registry.find("loft")->params),
              (std::vector<std::string>{"sections", "ruled", "operation", "target", "name", "body"}));
}

TEST(FeatureTools, ParameterSpecsByKind)
{
    const struct {
        ParamKind kind;
        const char* objectType;
        bool reference;
        bool point;
        bool list;
        ParamKind expected;
    } cases[] = {
        {ParamKind::Length, "", false, false, false, ParamKind::Length},
        {ParamKind::Angle, "", false, false, false, ParamKind::Angle},
        {ParamKind::Number, "", false, false, false, ParamKind::Number},
        {ParamKind::Integer, "", false, false, false, ParamKind::Integer},
        {ParamKind::Boolean, "", false, false, false, ParamKind::Boolean},
        {ParamKind::Text, "", false, false, false, ParamKind::Text},
        {ParamKind::Text, "", true, false, false, ParamKind::Text},
        {ParamKind::Text, "", true, false, true, ParamKind::Text},
        {ParamKind::Text, "", false, true, true, ParamKind::Text},
        {ParamKind::Text, "sketch", false, false, false, ParamKind::Text},
        {ParamKind::Text, "body", false, false, false, ParamKind::Text},
        {ParamKind::SketchReference, "", false, false, false, ParamKind::SketchReference},
        {ParamKind::Points, "", false, false, false, ParamKind::Points},
        {static_cast<ParamKind>(11), "", false, false, false, ParamKind::Text},
    };
    for (const auto& c : cases) {
        const FeatureParam param{.name = "p",
                                 .kind = c.kind,
                                 .objectType = c.objectType,
                                 .reference = c.reference,
                                 .point = c.point,
                                 .list = c.list,
                                 .required = true,
                                 .description = "Help.",
                                 .choices = {"a", "b"},
                                 .label = "P",
                                 .defaultValue = 0.0,
                                 .defaultOn = false};
        const ParamSpec create = toCommandParamSpec(param, false);
        EXPECT_EQ(create, ParamSpec("p", c.expected, true, "Help.", {"a", "b"}, c.objectType));
        EXPECT_FALSE(toCommandParamSpec(param, true).required);
    }
}

TEST(FeatureTools, FactoryChecks)
{
    const FeatureSpec& revolve = *findFeatureSpec("revolve");
    const std::vector<std::string> createNames{"sketch",    "axis",   "angle", "symmetric",
                                               "operation", "target", "name",  "body"};
    const std::vector<std::string> editNames{"feature", "sketch", "axis", "angle", "symmetric", "operation"};
    EXPECT_TRUE(checkFeatureArguments(rec("revolve"), {}).ok());
    EXPECT_EQ(checkFeatureArguments(rec("revolve", {{"sketch", "S"}, {"Axis", "Z"}}), createNames).error(),
              "revolve: unknown argument 'Axis'. Expected one of: sketch, axis, angle, symmetric, operation, "
              "target, "
              "name, body.");

    const struct {
        bool edit;
        CommandRecord record;
        const char* message;  // null: a command is made
    } cases[] = {
        {false, rec("revolve", {{"sketch", "S"}, {"axis", "Z"}}), nullptr},
        {false, rec("revolve", {{"axis", "Z"}, {"sketch", 1.0}}), nullptr},  // present, whatever its value
        {false, rec("revolve", {{"sketch", "S"}}), "revolve: missing 'axis'."},
        // Names are checked before required parameters, those before values.
        {false, rec("revolve", {{"symmetric", 1.0}, {"colour", "red"}}),
         "revolve: unknown argument 'colour'. Expected one of: sketch, axis, angle, symmetric, operation, "
         "target, "
         "name, body."},
        {false, rec("revolve", {{"symmetric", 1.0}}), "revolve: missing 'sketch'."},
        {false, rec("revolve", {{"sketch", "S"}, {"axis", "Z"}, {"symmetric", 1.0}}),
         "revolve: 'symmetric' must be true or false."},
        {false, rec("revolve", {{"sketch", "S"}, {"axis", "Z"}, {"body", "B/1"}}),
         "revolve: 'body' can't contain '/', '@', ';' or control characters: references use the name."},
        {false, rec("revolve", {{"sketch", "S"}, {"axis", "Z"}, {"name", " R"}}),
         "revolve: 'name' can't begin or end with a blank."},
        {true, rec("edit_revolve", {{"feature", "Revolve1"}}), nullptr},
        {true, rec("edit_revolve", {{"feature", std::int64_t{1}}}), "edit_revolve: missing 'feature'."},
        {true, rec("edit_revolve", {{"feature", "Revolve1"}, {"name", "R"}}),
         "edit_revolve: unknown argument 'name'. Expected one of: feature, sketch, axis, angle, symmetric, "
         "operation."},
    };
    for (const auto& c : cases) {
        const Result<std::unique_ptr<Command>> made =
            c.edit ? makeEditFeatureCommand(revolve, editNames, c.record)
                   : makeCreateFeatureCommand(revolve, createNames, c.record);
        if (c.message != nullptr) {
            EXPECT_EQ(made.error(), c.message) << c.record.toText();
            continue;
        }
        ASSERT_TRUE(made.ok()) << c.record.toText() << ": " << made.error();
        EXPECT_EQ((*made)->record(), c.record);
    }
    const CommandRecord badAngle = rec("edit_revolve", {{"feature", "Revolve1"}, {"angle", "x +"}});
    EXPECT_EQ(makeEditFeatureCommand(revolve, editNames, badAngle)
                  .error()
                  .rfind("edit_revolve: 'angle' must be a number: ", 0),
              0u);
}

}  // namespace
}  // namespace cad
