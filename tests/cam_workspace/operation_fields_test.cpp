// The operation form's Passes and Linking rows of every machining kind: keys in order, field kinds,
// labels, defaults, tooltips, choices and show-when rules, and the keys and choice values checked
// against the operation commands' own parameter list.
#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/cam_workspace/operation_fields.h"
#include "core/cam/cam_params.h"

namespace cad::ui {
namespace {

using Kind = FeatureForm::FieldKind;

/// One expected row. `value` is the default as text: a number, "on"/"off", a choice's value, or
/// an integer with its range as "1 [1..10]".
struct Row {
    const char* key;
    Kind kind;
    const char* label;
    const char* value;
    const char* tooltip = nullptr;
};

struct KindRows {
    const char* kind;
    std::vector<Row> passes;
    std::vector<Row> linking;
};

const char* const stepoverTip = "0: the preset's, else a share of the diameter";
const char* const stepdownTip = "0: the preset's, else all at once";
const char* const wallTip = "Left on the walls";
const char* const leadRadiusTip = "Arcs onto and off the wall. 0: none";
const char* const leadLengthTip = "A straight lead onto and off the wall. 0: none";

const std::vector<KindRows>& expectedRows()
{
    static const std::vector<KindRows> kinds{
        {"facing",
         {{"pattern", Kind::Choice, "Pattern", "spiral"},
          {"angle", Kind::Angle, "Angle", "0"},
          {"from_center", Kind::Flag, "Start in the middle", "off"},
          {"stepover", Kind::Length, "Stepover", "0", stepoverTip},
          {"stepdown", Kind::Length, "Stepdown", "0", stepdownTip},
          {"direction", Kind::Choice, "Direction", "climb"}},
         {}},
        {"pocket",
         {{"stepover", Kind::Length, "Stepover", "0", stepoverTip},
          {"stepdown", Kind::Length, "Stepdown", "0", stepdownTip},
          {"allowance", Kind::Length, "Wall stock", "0", wallTip},
          {"floor_allowance", Kind::Length, "Floor stock", "0"},
          {"finish_walls", Kind::Flag, "Finish the walls", "on"},
          {"rest_from", Kind::Choice, "Rest machining after", "",
           "Cut only what this operation's bigger tool couldn't reach: corners and gaps"},
          {"direction", Kind::Choice, "Direction", "climb"}},
         {{"entry", Kind::Choice, "Entry", "helix"},
          {"ramp_angle", Kind::Angle, "Ramp angle", "2"},
          {"helix_radius", Kind::Length, "Helix radius", "0", "0: a quarter of the diameter, as room allows"},
          {"stay_down", Kind::Flag, "Stay down between rings", "on"}}},
        {"adaptive",
         {{"optimal_load", Kind::Length, "Optimal load", "0",
           "New material across the tool's path. 0: 15% of its diameter"},
          {"stepdown", Kind::Length, "Stepdown", "0", stepdownTip},
          {"allowance", Kind::Length, "Wall stock", "0", wallTip},
          {"floor_allowance", Kind::Length, "Floor stock", "0"},
          {"chip_thinning", Kind::Flag, "Feed up for chip thinning", "off"},
          {"direction", Kind::Choice, "Direction", "climb"}},
         // The helix's angle is written under the others' ramp key.
         {{"ramp_angle", Kind::Angle, "Helix angle", "2"},
          {"helix_radius", Kind::Length, "Helix radius", "0",
           "0: 40% of the tool's radius, as room allows"}}},
        {"contour",
         {{"side", Kind::Choice, "Side", "outside"},
          {"stepdown", Kind::Length, "Stepdown", "0", stepdownTip},
          {"allowance", Kind::Length, "Wall stock", "0", wallTip},
          {"finish_stock", Kind::Length, "Finishing pass", "0",
           "Roughing leaves this much more, then one pass at full depth"},
          {"tabs", Kind::Integer, "Tabs", "0 [0..24]"},
          {"tab_width", Kind::Length, "Tab width", "5", "Along the wall (the tool's diameter is added)"},
          {"tab_height", Kind::Length, "Tab height", "1.5", "Above the bottom"},
          {"tab_spacing", Kind::Length, "Tab spacing", "0",
           "One tab every this far round (instead of the count). 0: the count"},
          {"tab_shape", Kind::Choice, "Tab shape", "flat"},
          {"finish_passes", Kind::Integer, "Finishing passes", "1 [1..10]"},
          {"spring_pass", Kind::Flag, "Spring pass", "off"},
          {"direction", Kind::Choice, "Direction", "climb"}},
         {{"entry", Kind::Choice, "Entry", "ramp"},
          {"ramp_angle", Kind::Angle, "Ramp angle", "2"},
          {"lead_radius", Kind::Length, "Lead-in radius", "0", leadRadiusTip},
          {"lead_length", Kind::Length, "Lead-in length", "0", leadLengthTip},
          {"compensation", Kind::Choice, "Compensation", "computer",
           "Who offsets the tool: the computer, the controller (G41/G42 from its tool table), or both "
           "(wear)"}}},
        {"chamfer",
         {{"side", Kind::Choice, "Side", "outside"},
          {"chamfer_width", Kind::Length, "Chamfer width", "0.5", "Across the top face"},
          {"tip_offset", Kind::Length, "Tip offset", "0.2", "How far the point goes below the chamfer"},
          {"direction", Kind::Choice, "Direction", "climb"}},
         {{"lead_radius", Kind::Length, "Lead-in radius", "0", leadRadiusTip},
          {"lead_length", Kind::Length, "Lead-in length", "0", leadLengthTip}}},
        {"trace",
         {{"depth", Kind::Length, "Depth", "0.5", "Below the curves"},
          {"line_width", Kind::Length, "Line width", "0",
           "V-bits: the groove's width at the top (sets the depth). 0: the depth"},
          {"stepdown", Kind::Length, "Stepdown", "0", stepdownTip},
          {"ramp", Kind::Flag, "Ramp into each depth", "on"},
          {"direction", Kind::Choice, "Direction", "climb"}},
         {{"ramp_angle", Kind::Angle, "Ramp angle", "2"}}},
        {"vcarve",
         {{"max_depth", Kind::Length, "Maximum depth", "0",
           "Wide parts flat at this depth. 0: as deep as they're wide"},
          {"stepover", Kind::Length, "Ring spacing", "0", "0: a tenth of the bit's radius"},
          {"direction", Kind::Choice, "Direction", "climb"}},
         {}},
        {"bore",
         {{"side", Kind::Choice, "Side", "inside"},
          {"stepover", Kind::Length, "Stepover", "0",
           "Between rings. 0: the preset's, else 40% of the diameter"},
          {"pitch", Kind::Length, "Down per turn", "0", "0: from the ramp angle"},
          {"allowance", Kind::Length, "Wall stock", "0", "Left on the wall"},
          {"passes", Kind::Integer, "Rings", "1 [1..20]"},
          {"spring_pass", Kind::Flag, "Spring pass", "off"},
          {"direction", Kind::Choice, "Direction", "climb"}},
         {{"ramp_angle", Kind::Angle, "Ramp angle", "2"}}},
        {"thread_mill",
         {{"side", Kind::Choice, "Side", "inside"},
          {"pitch", Kind::Length, "Pitch", "0", "0: the tool's"},
          {"thread_diameter", Kind::Length, "Major diameter", "0",
           "0: a boss's own; a hole drilled to the minor diameter, plus the thread"},
          {"hand", Kind::Choice, "Hand", "right"},
          {"passes", Kind::Integer, "Radial passes", "1 [1..10]"},
          {"thread_depth", Kind::Length, "Thread depth", "0", "Across. 0: from the pitch"},
          {"spring_pass", Kind::Flag, "Spring pass", "off"},
          {"direction", Kind::Choice, "Direction", "climb"}},
         {}},
        {"drilling",
         {{"cycle", Kind::Choice, "Cycle", "drill"},
          {"peck", Kind::Length, "Peck depth", "0", "0: the drill's diameter"},
          {"dwell", Kind::Number, "Dwell (s)", "0.5"},
          {"full_diameter", Kind::Flag, "Full diameter at the bottom", "off"},
          {"spot_diameter", Kind::Length, "Spot diameter", "0",
           "Spot drills and countersinks: as deep as makes this diameter at the top. 0: the bottom"},
          {"peck_decrease", Kind::Length, "Peck decrease", "0", "Each peck this much shorter"},
          {"min_peck", Kind::Length, "Shortest peck", "0", "0: a quarter of the first"},
          {"breakthrough_depth", Kind::Length, "Break-through", "0",
           "The last this-much at the break-through feed. 0: none"},
          {"breakthrough_feed", Kind::Length, "Break-through feed", "0",
           "Per minute. 0: half the drilling feed"}},
         {}},
    };
    return kinds;
}

/// Texts as standard strings, so that a failure prints them.
std::string text(const QString& value)
{
    return value.toStdString();
}

std::vector<std::string> texts(const QStringList& values)
{
    std::vector<std::string> list;
    for (const QString& value : values) list.push_back(value.toStdString());
    return list;
}

std::string defaultText(const FeatureForm::Field& field)
{
    switch (field.kind) {
        case Kind::Flag:
            return field.flagDefault ? "on" : "off";
        case Kind::Choice:
            return text(field.choiceDefault);
        case Kind::Integer:
            return text(QString("%1 [%2..%3]").arg(field.intDefault).arg(field.intMin).arg(field.intMax));
        default:
            return text(QString::number(field.lengthDefault));
    }
}

FeatureForm::Spec passRows(const std::string& kind, const std::vector<OperationChoice>& restFrom = {})
{
    FeatureForm::Spec spec;
    appendPassFields(spec, kind, restFrom);
    return spec;
}

FeatureForm::Spec linkingRows(const std::string& kind)
{
    FeatureForm::Spec spec;
    appendLinkingFields(spec, kind);
    return spec;
}

const FeatureForm::Field* findField(const FeatureForm::Spec& spec, const QString& key)
{
    for (const FeatureForm::Field& field : spec.fields) {
        if (field.key == key) return &field;
    }
    return nullptr;
}

void expectRows(const FeatureForm::Spec& spec, const std::vector<Row>& rows, const QString& section,
                const std::string& kind)
{
    ASSERT_EQ(spec.fields.size(), rows.size()) << kind << " " << section.toStdString();
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const FeatureForm::Field& field = spec.fields[i];
        const Row& row = rows[i];
        SCOPED_TRACE(kind + " " + row.key);
        EXPECT_EQ(text(field.key), row.key);
        EXPECT_EQ(field.kind, row.kind);
        EXPECT_EQ(text(field.label), row.label);
        EXPECT_EQ(defaultText(field), row.value);
        EXPECT_EQ(text(field.tooltip), row.tooltip == nullptr ? "" : row.tooltip);
        EXPECT_EQ(field.section, section) << text(field.section);
    }
}

TEST(OperationFields, EveryKindHasItsPassAndLinkingRowsInOrder)
{
    for (const KindRows& expected : expectedRows()) {
        expectRows(passRows(expected.kind), expected.passes, "Passes", expected.kind);
        expectRows(linkingRows(expected.kind), expected.linking, "Linking", expected.kind);
    }
    // A program stop and an unknown kind have no such rows; rows are appended after the form's own.
    for (const char* kind : {"stop", "Pocket", ""}) {
        EXPECT_TRUE(passRows(kind, {{"Pocket1", "Pocket1"}}).fields.empty()) << kind;
        EXPECT_TRUE(linkingRows(kind).fields.empty()) << kind;
    }
    FeatureForm::Spec spec;
    addHeightReferenceField(spec, "top_height", "Top", "stock_top");
    appendPassFields(spec, "chamfer", {});
    appendLinkingFields(spec, "chamfer");
    ASSERT_EQ(spec.fields.size(), 7u);
    EXPECT_EQ(text(spec.fields.front().key), "top_height");
    EXPECT_EQ(text(spec.fields[1].key), "side");
    EXPECT_EQ(text(spec.fields.back().key), "lead_length");
}

TEST(OperationFields, ChoicesHoldTheCommandValuesWithTheirLabels)
{
    struct Case {
        const char* kind;
        bool linking;
        const char* key;
        QStringList values;
        QStringList labels;
        bool dropDown;
    };
    const QStringList direction{"climb", "conventional"};
    const QStringList directionLabels{"Climb", "Conventional"};
    const Case cases[] = {
        {"facing", false, "pattern", {"spiral", "zigzag", "one_way"}, {"Spiral", "Zigzag", "One way"}, false},
        {"facing", false, "direction", direction, directionLabels, false},
        {"thread_mill", false, "direction", direction, directionLabels, false},
        {"contour", false, "side", {"outside", "inside", "on"}, {"Outside", "Inside", "On"}, false},
        {"chamfer", false, "side", {"outside", "inside", "on"}, {"Outside", "Inside", "On"}, false},
        {"bore", false, "side", {"inside", "outside"}, {"Inside a hole", "Outside a boss"}, false},
        {"thread_mill", false, "side", {"inside", "outside"}, {"Inside a hole", "Outside a boss"}, false},
        {"contour", false, "tab_shape", {"flat", "triangle"}, {"Flat", "Triangle"}, false},
        {"thread_mill", false, "hand", {"right", "left"}, {"Right", "Left"}, false},
        // Always a drop-down, like the rest machining choice.
        {"drilling",
         false,
         "cycle",
         {"drill", "peck", "chip_break", "dwell", "bore", "bore_dwell", "tap"},
         {"Drill", "Peck (full retract)", "Chip break", "Drill, dwell", "Bore (feed out)", "Bore, dwell",
          "Tap"},
         true},
        {"pocket", true, "entry", {"helix", "ramp", "plunge"}, {"Helix", "Ramp", "Plunge"}, false},
        {"contour", true, "entry", {"ramp", "plunge"}, {"Ramp along the wall", "Plunge"}, false},
        {"contour",
         true,
         "compensation",
         {"computer", "control", "wear"},
         {"Computer", "Control", "Wear"},
         false},
    };
    for (const Case& expected : cases) {
        SCOPED_TRACE(std::string(expected.kind) + " " + expected.key);
        const FeatureForm::Spec spec =
            expected.linking ? linkingRows(expected.kind) : passRows(expected.kind);
        const FeatureForm::Field* field = findField(spec, expected.key);
        ASSERT_NE(field, nullptr);
        EXPECT_EQ(texts(field->values), texts(expected.values));
        EXPECT_EQ(texts(field->labels), texts(expected.labels));
        EXPECT_EQ(field->asCombo, expected.dropDown);
    }
}

TEST(OperationFields, ShowWhenRulesFollowThePatternCycleAndSide)
{
    // kind -> key -> (choice key, values); every other row is always shown.
    using Rule = std::pair<QString, QStringList>;
    const QStringList pecking{"peck", "chip_break"};
    const std::map<std::string, std::map<QString, Rule>> rules{
        {"facing", {{"angle", {"pattern", {"zigzag", "one_way"}}}, {"from_center", {"pattern", {"spiral"}}}}},
        {"drilling",
         {{"peck", {"cycle", pecking}},
          {"peck_decrease", {"cycle", pecking}},
          {"min_peck", {"cycle", pecking}},
          {"dwell", {"cycle", {"dwell", "bore_dwell"}}}}},
        // A bore's rings only round a boss; thread milling always offers its radial passes.
        {"bore", {{"passes", {"side", {"outside"}}}}},
    };
    for (const KindRows& expected : expectedRows()) {
        const auto kindRules = rules.find(expected.kind);
        const FeatureForm::Spec spec = passRows(expected.kind);
        for (const FeatureForm::Field& field : spec.fields) {
            SCOPED_TRACE(std::string(expected.kind) + " " + field.key.toStdString());
            Rule rule;
            if (kindRules != rules.end() && kindRules->second.contains(field.key)) {
                rule = kindRules->second.at(field.key);
            }
            EXPECT_EQ(text(field.showWhenKey), text(rule.first));
            EXPECT_EQ(texts(field.showValues), texts(rule.second));
            if (rule.first.isEmpty()) continue;
            // The rule names an earlier choice row that offers every value it lists.
            const FeatureForm::Field* owner = findField(spec, rule.first);
            ASSERT_NE(owner, nullptr);
            EXPECT_LT(owner - spec.fields.data(), &field - spec.fields.data());
            for (const QString& value : rule.second)
                EXPECT_TRUE(owner->values.contains(value)) << value.toStdString();
        }
        for (const FeatureForm::Field& field : linkingRows(expected.kind).fields) {
            EXPECT_TRUE(field.showWhenKey.isEmpty()) << expected.kind << " " << field.key.toStdString();
        }
    }
}

TEST(OperationFields, RestMachiningOffersNoneThenTheGivenOperations)
{
    const FeatureForm::Spec first = passRows("pocket");
    const FeatureForm::Field* alone = findField(first, "rest_from");
    ASSERT_NE(alone, nullptr);
    EXPECT_EQ(texts(alone->values), std::vector<std::string>{""});
    EXPECT_EQ(texts(alone->labels), std::vector<std::string>{"None"});
    EXPECT_TRUE(alone->asCombo);
    EXPECT_TRUE(alone->choiceDefault.isEmpty());

    // Labels are kept as given; an operation without one is shown by its name.
    const FeatureForm::Spec spec =
        passRows("pocket", {{"Adaptive1", "Roughing"}, {"Drill2", ""}, {"Face3", "Face3"}});
    const FeatureForm::Field* rest = findField(spec, "rest_from");
    ASSERT_NE(rest, nullptr);
    EXPECT_EQ(texts(rest->values), (std::vector<std::string>{"", "Adaptive1", "Drill2", "Face3"}));
    EXPECT_EQ(texts(rest->labels), (std::vector<std::string>{"None", "Roughing", "Drill2", "Face3"}));
    EXPECT_TRUE(rest->choiceDefault.isEmpty());
    // Only the pocket offers rest machining.
    for (const KindRows& expected : expectedRows()) {
        if (std::string(expected.kind) == "pocket") continue;
        EXPECT_EQ(findField(passRows(expected.kind, {{"Adaptive1", "Roughing"}}), "rest_from"), nullptr)
            << expected.kind;
    }
}

TEST(OperationFields, EveryRowIsAnOperationArgumentOfTheMatchingKind)
{
    std::map<QString, ParamSpec> params;
    for (const ParamSpec& param : camOperationParams(false))
        params[QString::fromStdString(param.name)] = param;
    const std::map<Kind, ParamKind> kinds{
        {Kind::Length, ParamKind::Length}, {Kind::Angle, ParamKind::Angle},
        {Kind::Number, ParamKind::Number}, {Kind::Integer, ParamKind::Integer},
        {Kind::Flag, ParamKind::Boolean},  {Kind::Choice, ParamKind::Text}};
    for (const KindRows& expected : expectedRows()) {
        FeatureForm::Spec spec = passRows(expected.kind);
        appendLinkingFields(spec, expected.kind);
        for (const FeatureForm::Field& field : spec.fields) {
            SCOPED_TRACE(std::string(expected.kind) + " " + field.key.toStdString());
            const auto param = params.find(field.key);
            ASSERT_NE(param, params.end());
            EXPECT_EQ(param->second.kind, kinds.at(field.kind));
            if (field.key == "rest_from") continue;  // names an operation
            for (const QString& value : field.values) {
                const std::vector<std::string>& allowed = param->second.allowed;
                EXPECT_TRUE(std::find(allowed.begin(), allowed.end(), value.toStdString()) != allowed.end())
                    << value.toStdString() << " is not a value the command takes";
            }
        }
    }
}

}  // namespace
}  // namespace cad::ui
