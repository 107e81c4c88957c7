// The operation form's row builders and each machining kind's Passes and Linking rows.
#include "app/cam_workspace/operation_fields.h"

#include <initializer_list>
#include <string_view>
#include <utility>

#include "app/forms/window_forms.h"
#include "core/base/json_members.h"
#include "core/cam/operation_evaluation.h"
#include "core/cam/tool.h"

namespace cad::ui {

using Field = FeatureForm::Field;
using Kind = FeatureForm::FieldKind;

namespace {

Field& append(FeatureForm::Spec& spec, const QString& key, const QString& label, Kind kind,
              const QString& section)
{
    Field& field = spec.fields.emplace_back();
    field.key = key;
    field.label = label;
    field.kind = kind;
    field.section = section;
    return field;
}

}  // namespace

Field& addNumberField(FeatureForm::Spec& spec, const QString& key, const QString& label, Kind kind,
                      double value, const QString& section, const QString& tooltip)
{
    Field& field = append(spec, key, label, kind, section);
    field.lengthDefault = value;
    field.tooltip = tooltip;
    return field;
}

Field& addChoiceField(FeatureForm::Spec& spec, const QString& key, const QString& label,
                      const QStringList& values, const QStringList& labels, const QString& value,
                      const QString& section)
{
    Field& field = append(spec, key, label, Kind::Choice, section);
    field.values = values;
    field.labels = labels;
    field.choiceDefault = value;
    return field;
}

Field& addFlagField(FeatureForm::Spec& spec, const QString& key, const QString& label, bool on,
                    const QString& section)
{
    Field& field = append(spec, key, label, Kind::Flag, section);
    field.flagDefault = on;
    return field;
}

Field& addIntegerField(FeatureForm::Spec& spec, const QString& key, const QString& label, int value,
                       int minimum, int maximum, const QString& section)
{
    Field& field = append(spec, key, label, Kind::Integer, section);
    field.intDefault = value;
    field.intMin = minimum;
    field.intMax = maximum;
    return field;
}

Field& addHeightReferenceField(FeatureForm::Spec& spec, const QString& key, const QString& label,
                               const QString& value)
{
    Field& field = addChoiceField(
        spec, key, label, {"stock_top", "stock_bottom", "model_top", "model_bottom", "selection", "work"},
        {formText("Stock top"), formText("Stock bottom"), formText("Model top"), formText("Model bottom"),
         formText("Selection"), formText("Work zero")},
        value, formText("Heights"));
    field.asCombo = true;
    return field;
}

// The kinds' rows, in a namespace of their own so that their short names meet no other file's in a
// unity build. Each builder appends in display order; a reference to a new row is used only before
// the next row is appended (the rows live in a vector).
namespace operation_rows {
namespace {

QString passes()
{
    return formText("Passes");
}

QString linking()
{
    return formText("Linking");
}

QString optionalText(const char* text)
{
    return text == nullptr ? QString() : formText(text);
}

Field& length(FeatureForm::Spec& spec, const char* key, const char* label, double value,
              const QString& section, const char* tooltip = nullptr)
{
    return addNumberField(spec, key, formText(label), Kind::Length, value, section, optionalText(tooltip));
}

Field& angle(FeatureForm::Spec& spec, const char* key, const char* label, double value,
             const QString& section)
{
    return addNumberField(spec, key, formText(label), Kind::Angle, value, section);
}

struct Choice {
    const char* value;
    const char* label;
};

Field& choice(FeatureForm::Spec& spec, const char* key, const char* label,
              std::initializer_list<Choice> choices, const char* value, const QString& section)
{
    QStringList values;
    QStringList labels;
    for (const Choice& entry : choices) {
        values << QString::fromLatin1(entry.value);
        labels << formText(entry.label);
    }
    return addChoiceField(spec, key, formText(label), values, labels, value, section);
}

void showWhen(Field& field, const char* key, const QStringList& values)
{
    field.showWhenKey = key;
    field.showValues = values;
}

// Rows that recur with the same key, label and tooltip.

void stepover(FeatureForm::Spec& spec)
{
    length(spec, "stepover", "Stepover", 0.0, passes(), "0: the preset's, else a share of the diameter");
}

void stepdown(FeatureForm::Spec& spec)
{
    length(spec, "stepdown", "Stepdown", 0.0, passes(), "0: the preset's, else all at once");
}

void wallStock(FeatureForm::Spec& spec)
{
    length(spec, "allowance", "Wall stock", 0.0, passes(), "Left on the walls");
}

void floorStock(FeatureForm::Spec& spec)
{
    length(spec, "floor_allowance", "Floor stock", 0.0, passes());
}

void springPass(FeatureForm::Spec& spec)
{
    addFlagField(spec, "spring_pass", formText("Spring pass"), false, passes());
}

void direction(FeatureForm::Spec& spec)
{
    choice(spec, "direction", "Direction", {{"climb", "Climb"}, {"conventional", "Conventional"}}, "climb",
           passes());
}

void profileSide(FeatureForm::Spec& spec)
{
    choice(spec, "side", "Side", {{"outside", "Outside"}, {"inside", "Inside"}, {"on", "On"}}, "outside",
           passes());
}

void holeSide(FeatureForm::Spec& spec)
{
    choice(spec, "side", "Side", {{"inside", "Inside a hole"}, {"outside", "Outside a boss"}}, "inside",
           passes());
}

void leads(FeatureForm::Spec& spec)
{
    length(spec, "lead_radius", "Lead-in radius", 0.0, linking(), "Arcs onto and off the wall. 0: none");
    length(spec, "lead_length", "Lead-in length", 0.0, linking(),
           "A straight lead onto and off the wall. 0: none");
}

// Passes, kind by kind.

void facingPasses(FeatureForm::Spec& spec)
{
    choice(spec, "pattern", "Pattern", {{"spiral", "Spiral"}, {"zigzag", "Zigzag"}, {"one_way", "One way"}},
           "spiral", passes());
    showWhen(angle(spec, "angle", "Angle", 0.0, passes()), "pattern", {"zigzag", "one_way"});
    showWhen(addFlagField(spec, "from_center", formText("Start in the middle"), false, passes()), "pattern",
             {"spiral"});
    stepover(spec);
    stepdown(spec);
    direction(spec);
}

void pocketPasses(FeatureForm::Spec& spec, const std::vector<OperationChoice>& restFrom)
{
    stepover(spec);
    stepdown(spec);
    wallStock(spec);
    floorStock(spec);
    addFlagField(spec, "finish_walls", formText("Finish the walls"), true, passes());
    QStringList values{QString()};
    QStringList labels{formText("None")};
    for (const OperationChoice& operation : restFrom) {
        values << operation.value;
        labels << (operation.label.isEmpty() ? operation.value : operation.label);
    }
    Field& rest = addChoiceField(spec, "rest_from", formText("Rest machining after"), values, labels,
                                 QString(), passes());
    rest.tooltip = formText("Cut only what this operation's bigger tool couldn't reach: corners and gaps");
    rest.asCombo = true;
    direction(spec);
}

void adaptivePasses(FeatureForm::Spec& spec)
{
    length(spec, "optimal_load", "Optimal load", 0.0, passes(),
           "New material across the tool's path. 0: 15% of its diameter");
    stepdown(spec);
    wallStock(spec);
    floorStock(spec);
    addFlagField(spec, "chip_thinning", formText("Feed up for chip thinning"), false, passes());
    direction(spec);
}

void contourPasses(FeatureForm::Spec& spec)
{
    profileSide(spec);
    stepdown(spec);
    wallStock(spec);
    length(spec, "finish_stock", "Finishing pass", 0.0, passes(),
           "Roughing leaves this much more, then one pass at full depth");
    addIntegerField(spec, "tabs", formText("Tabs"), 0, 0, 24, passes());
    length(spec, "tab_width", "Tab width", 5.0, passes(), "Along the wall (the tool's diameter is added)");
    length(spec, "tab_height", "Tab height", 1.5, passes(), "Above the bottom");
    length(spec, "tab_spacing", "Tab spacing", 0.0, passes(),
           "One tab every this far round (instead of the count). 0: the count");
    choice(spec, "tab_shape", "Tab shape", {{"flat", "Flat"}, {"triangle", "Triangle"}}, "flat", passes());
    addIntegerField(spec, "finish_passes", formText("Finishing passes"), 1, 1, 10, passes());
    springPass(spec);
    direction(spec);
}

void chamferPasses(FeatureForm::Spec& spec)
{
    profileSide(spec);
    length(spec, "chamfer_width", "Chamfer width", 0.5, passes(), "Across the top face");
    length(spec, "tip_offset", "Tip offset", 0.2, passes(), "How far the point goes below the chamfer");
    direction(spec);
}

void tracePasses(FeatureForm::Spec& spec)
{
    length(spec, "depth", "Depth", 0.5, passes(), "Below the curves");
    length(spec, "line_width", "Line width", 0.0, passes(),
           "V-bits: the groove's width at the top (sets the depth). 0: the depth");
    stepdown(spec);
    addFlagField(spec, "ramp", formText("Ramp into each depth"), true, passes());
    direction(spec);
}

void vcarvePasses(FeatureForm::Spec& spec)
{
    length(spec, "max_depth", "Maximum depth", 0.0, passes(),
           "Wide parts flat at this depth. 0: as deep as they're wide");
    length(spec, "stepover", "Ring spacing", 0.0, passes(), "0: a tenth of the bit's radius");
    direction(spec);
}

void borePasses(FeatureForm::Spec& spec)
{
    holeSide(spec);
    length(spec, "stepover", "Stepover", 0.0, passes(),
           "Between rings. 0: the preset's, else 40% of the diameter");
    length(spec, "pitch", "Down per turn", 0.0, passes(), "0: from the ramp angle");
    length(spec, "allowance", "Wall stock", 0.0, passes(), "Left on the wall");
    showWhen(addIntegerField(spec, "passes", formText("Rings"), 1, 1, 20, passes()), "side", {"outside"});
    springPass(spec);
    direction(spec);
}

void threadMillPasses(FeatureForm::Spec& spec)
{
    holeSide(spec);
    length(spec, "pitch", "Pitch", 0.0, passes(), "0: the tool's");
    length(spec, "thread_diameter", "Major diameter", 0.0, passes(),
           "0: a boss's own; a hole drilled to the minor diameter, plus the thread");
    choice(spec, "hand", "Hand", {{"right", "Right"}, {"left", "Left"}}, "right", passes());
    addIntegerField(spec, "passes", formText("Radial passes"), 1, 1, 10, passes());
    length(spec, "thread_depth", "Thread depth", 0.0, passes(), "Across. 0: from the pitch");
    springPass(spec);
    direction(spec);
}

void drillingPasses(FeatureForm::Spec& spec)
{
    const QStringList pecking{"peck", "chip_break"};
    Field& cycle = choice(spec, "cycle", "Cycle",
                          {{"drill", "Drill"},
                           {"peck", "Peck (full retract)"},
                           {"chip_break", "Chip break"},
                           {"dwell", "Drill, dwell"},
                           {"bore", "Bore (feed out)"},
                           {"bore_dwell", "Bore, dwell"},
                           {"tap", "Tap"}},
                          "drill", passes());
    cycle.asCombo = true;
    showWhen(length(spec, "peck", "Peck depth", 0.0, passes(), "0: the drill's diameter"), "cycle", pecking);
    showWhen(addNumberField(spec, "dwell", formText("Dwell (s)"), Kind::Number, 0.5, passes()), "cycle",
             {"dwell", "bore_dwell"});
    addFlagField(spec, "full_diameter", formText("Full diameter at the bottom"), false, passes());
    length(spec, "spot_diameter", "Spot diameter", 0.0, passes(),
           "Spot drills and countersinks: as deep as makes this diameter at the top. 0: the bottom");
    showWhen(length(spec, "peck_decrease", "Peck decrease", 0.0, passes(), "Each peck this much shorter"),
             "cycle", pecking);
    showWhen(length(spec, "min_peck", "Shortest peck", 0.0, passes(), "0: a quarter of the first"), "cycle",
             pecking);
    length(spec, "breakthrough_depth", "Break-through", 0.0, passes(),
           "The last this-much at the break-through feed. 0: none");
    length(spec, "breakthrough_feed", "Break-through feed", 0.0, passes(),
           "Per minute. 0: half the drilling feed")
        .unitSuffix = QString::fromLatin1(kPerMinute);
}

// Linking, kind by kind.

void pocketLinking(FeatureForm::Spec& spec)
{
    choice(spec, "entry", "Entry", {{"helix", "Helix"}, {"ramp", "Ramp"}, {"plunge", "Plunge"}}, "helix",
           linking());
    angle(spec, "ramp_angle", "Ramp angle", 2.0, linking());
    length(spec, "helix_radius", "Helix radius", 0.0, linking(),
           "0: a quarter of the diameter, as room allows");
    addFlagField(spec, "stay_down", formText("Stay down between rings"), true, linking());
}

void contourLinking(FeatureForm::Spec& spec)
{
    choice(spec, "entry", "Entry", {{"ramp", "Ramp along the wall"}, {"plunge", "Plunge"}}, "ramp",
           linking());
    angle(spec, "ramp_angle", "Ramp angle", 2.0, linking());
    leads(spec);
    choice(spec, "compensation", "Compensation",
           {{"computer", "Computer"}, {"control", "Control"}, {"wear", "Wear"}}, "computer", linking())
        .tooltip = formText(
        "Who offsets the tool: the computer, the controller (G41/G42 from its tool table), or both (wear)");
}

void rampLinking(FeatureForm::Spec& spec)
{
    angle(spec, "ramp_angle", "Ramp angle", 2.0, linking());
}

void adaptiveLinking(FeatureForm::Spec& spec)
{
    // The helix's descent is the same argument as the others' ramp angle.
    angle(spec, "ramp_angle", "Helix angle", 2.0, linking());
    length(spec, "helix_radius", "Helix radius", 0.0, linking(),
           "0: 40% of the tool's radius, as room allows");
}

}  // namespace
}  // namespace operation_rows

void appendPassFields(FeatureForm::Spec& spec, const std::string& kind,
                      const std::vector<OperationChoice>& restFrom)
{
    using namespace operation_rows;
    if (kind == "pocket") {
        pocketPasses(spec, restFrom);
        return;
    }
    static const std::pair<std::string_view, void (*)(FeatureForm::Spec&)> kinds[] = {
        {"facing", facingPasses},     {"adaptive", adaptivePasses},
        {"contour", contourPasses},   {"chamfer", chamferPasses},
        {"trace", tracePasses},       {"vcarve", vcarvePasses},
        {"bore", borePasses},         {"thread_mill", threadMillPasses},
        {"drilling", drillingPasses},
    };
    for (const auto& [name, rows] : kinds) {
        if (name == kind) rows(spec);
    }
}

void appendLinkingFields(FeatureForm::Spec& spec, const std::string& kind)
{
    using namespace operation_rows;
    static const std::pair<std::string_view, void (*)(FeatureForm::Spec&)> kinds[] = {
        {"pocket", pocketLinking}, {"contour", contourLinking}, {"chamfer", leads},
        {"trace", rampLinking},    {"bore", rampLinking},       {"adaptive", adaptiveLinking},
    };
    for (const auto& [name, rows] : kinds) {
        if (name == kind) rows(spec);
    }
}

QString choiceWhenNotStored(const Json& stored, std::string_view key)
{
    const std::string kind = memberText(stored, "strategy");
    if (kind == "contour" && key == "entry") return QStringLiteral("plunge");
    if (kind == "drilling" && key == "cycle") {
        const Json* tool = findMember(stored, "tool");
        if (tool == nullptr) return {};
        const Result<cam::Tool> read = cam::toolFromJson(*tool);
        if (!read.ok()) return {};
        const std::string cycle = cam::defaultDrillCycle(read->type);
        return cycle == "drill" ? QString() : QString::fromStdString(cycle);
    }
    return {};
}

std::optional<double> numberWhenNotStored(const Json& stored, std::string_view key)
{
    const std::string kind = memberText(stored, "strategy");
    if ((kind == "trace" && key == "depth") || (kind == "drilling" && key == "dwell")) return 0.0;
    return std::nullopt;
}

}  // namespace cad::ui
