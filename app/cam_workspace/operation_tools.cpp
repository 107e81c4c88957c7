// The operation form's Tool section: which library tools each kind offers, the tool choice with
// the edited operation's tool first (a new drilling starts at a drill), the preset, coolant and
// speed fields with the preset's values shown greyed while they are empty, and the handler that
// lists the chosen tool's presets whenever the tool changes.
#include <cmath>
#include <set>

#include <QSignalBlocker>

#include "app/cam_workspace/cam_forms.h"
#include "app/forms/window_forms.h"
#include "core/cam/cam_objects.h"
#include "core/cam/cutting_data.h"
#include "core/cam/toolpath_building.h"
#include "core/document/document.h"

namespace cad::ui {
namespace {

using Kind = FeatureForm::FieldKind;

constexpr QChar kKeySeparator(0x001F);

/// The tool a tool choice's value names: the edited operation's when the value is empty, else the
/// last library tool with that path and key.
std::optional<cam::Tool> chosenTool(const QString& value, const OperationToolState& state,
                                    const Document& document)
{
    if (value.isEmpty()) {
        if (state.operationName.empty()) {
            return std::nullopt;
        }
        const auto* operation = document.findAs<const CamOperation>(state.operationName);
        return operation != nullptr ? resolvedTool(*operation) : std::nullopt;
    }
    const qsizetype split = value.indexOf(kKeySeparator);
    if (split < 0) {
        return std::nullopt;
    }
    const std::string path = value.left(split).toStdString();
    const std::string key = value.mid(split + 1).toStdString();
    std::optional<cam::Tool> found;
    for (const LibraryToolEntry& entry : state.tools) {
        if (entry.path == path && entry.toolKey == key) {
            found = entry.tool;
        }
    }
    return found;
}

/// The value a new operation's tool choice starts at: for drilling the first drill, else the
/// first other hole tool, else the first tool offered; for the other kinds the first offered.
QString proposedTool(const std::string& kind, const std::vector<LibraryToolEntry>& tools)
{
    const LibraryToolEntry* first = nullptr;
    const LibraryToolEntry* holeTool = nullptr;
    for (const LibraryToolEntry& entry : tools) {
        if (!kindOffersTool(kind, entry.tool)) {
            continue;
        }
        if (kind == "drilling" && entry.tool.type == cam::ToolType::Drill) {
            return toolChoiceValue(entry);
        }
        if (first == nullptr) first = &entry;
        if (holeTool == nullptr && cam::isHoleTool(entry.tool.type)) holeTool = &entry;
    }
    if (kind == "drilling" && holeTool != nullptr) {
        return toolChoiceValue(*holeTool);
    }
    return first != nullptr ? toolChoiceValue(*first) : QString();
}

}  // namespace

bool kindOffersTool(const std::string& kind, const cam::Tool& tool)
{
    if (kind == "drilling") {
        return true;
    }
    if (kind == "chamfer" || kind == "vcarve") {
        return cam::pointedToolGeometry(tool).valid;
    }
    if (kind == "thread_mill") {
        return tool.type == cam::ToolType::ThreadMill;
    }
    return cam::isMillingTool(tool.type) && !cam::isHoleTool(tool.type);
}

QString toolChoiceValue(const LibraryToolEntry& entry)
{
    return QString::fromStdString(entry.path) + kKeySeparator + QString::fromStdString(entry.toolKey);
}

std::optional<cam::Tool> resolvedTool(const CamOperation& operation)
{
    if (!operation.error.empty() || operation.updateCount == 0) {
        return std::nullopt;
    }
    return operation.output.tool;
}

void appendToolFields(FeatureForm::Spec& spec, const std::string& kind,
                      const std::vector<LibraryToolEntry>& tools, const std::optional<cam::Tool>& current,
                      units::Length unit)
{
    const QString section = formText("Tool");
    QStringList values;
    QStringList labels;
    if (current) {
        values << QString();
        labels << formText("Current: %1").arg(toolLabel(*current, unit));
    }
    std::set<std::string> libraries;
    for (const LibraryToolEntry& entry : tools) {
        libraries.insert(entry.path);
    }
    for (const LibraryToolEntry& entry : tools) {
        if (!kindOffersTool(kind, entry.tool)) {
            continue;
        }
        values << toolChoiceValue(entry);
        QString label = toolLabel(entry.tool, unit);
        if (libraries.size() > 1) {
            label += QStringLiteral("  ·  ") + QString::fromStdString(entry.library);
        }
        labels << label;
    }
    addChoiceField(spec, "tool", formText("Tool"), values, labels,
                   current ? QString() : proposedTool(kind, tools), section)
        .asCombo = true;
    addChoiceField(spec, "preset", formText("Preset"), {QString()}, {formText("The tool's first")}, QString(),
                   section)
        .asCombo = true;
    addChoiceField(
        spec, "coolant", formText("Coolant"), {QString(), "off", "flood", "mist", "air"},
        {formText("The preset's"), formText("Off"), formText("Flood"), formText("Mist"), formText("Air")},
        QString(), section)
        .asCombo = true;
    // Empty while they hold 0, "from the preset": the preset's values show there greyed.
    FeatureForm::Field& rpm = addNumberField(spec, "rpm", formText("Speed (rpm)"), Kind::Number, 0.0, section,
                                             formText("0: from the preset"));
    rpm.unitSuffix = QStringLiteral(" rpm");
    rpm.blankDefault = true;
    FeatureForm::Field& feed =
        addNumberField(spec, "feed", formText("Feed (per min)"), Kind::Length, 0.0, section,
                       formText("Cutting feed per minute. 0: from the preset"));
    feed.unitSuffix = QString::fromLatin1(kPerMinute);
    feed.blankDefault = true;
    FeatureForm::Field& plunge = addNumberField(spec, "plunge_feed", formText("Plunge (per min)"),
                                                Kind::Length, 0.0, section, formText("0: from the preset"));
    plunge.unitSuffix = QString::fromLatin1(kPerMinute);
    plunge.blankDefault = true;
}

void showPresetCuttingData(FeatureForm& form, const OperationToolState& state, const Document& document,
                           const std::string& setupName)
{
    std::optional<double> rpm;
    std::optional<double> feed;
    std::optional<double> plunge;
    if (const std::optional<cam::Tool> tool = chosenTool(form.choice("tool"), state, document)) {
        // What the operation's evaluation takes from the preset: held to the setup's machine.
        const auto* setup = document.findAs<const CamSetup>(setupName);
        const bool evaluated = setup != nullptr && setup->error.empty() && setup->updateCount > 0;
        const cam::CuttingData data =
            cam::resolveCuttingData(*tool, form.choice("preset").toStdString(),
                                    evaluated ? setup->output.machine : cam::Machine{}, -1);
        const auto given = [](double value) {
            return value > 0.0 ? std::optional<double>(value) : std::nullopt;
        };
        rpm = given(std::round(data.rpm));
        feed = given(data.feed);
        plunge = given(data.plungeFeed);
    }
    form.setPlaceholder("rpm", rpm);
    form.setPlaceholder("feed", feed);
    form.setPlaceholder("plunge_feed", plunge);
}

void updatePresetChoices(FeatureForm& form, OperationToolState& state, const Document& document)
{
    const QString value = form.choice("tool");
    if (value == state.lastSeen) {
        return;
    }
    state.lastSeen = value;
    QStringList values{QString()};
    QStringList labels{formText("The tool's first")};
    if (const std::optional<cam::Tool> tool = chosenTool(value, state, document)) {
        for (const cam::ToolPreset& preset : tool->presets) {
            values << QString::fromStdString(preset.name);
            QString label = preset.name.empty() ? formText("(unnamed)") : QString::fromStdString(preset.name);
            if (!preset.material.empty()) {
                label += QStringLiteral(" · ") + QString::fromStdString(preset.material);
            }
            labels << label;
        }
    }
    form.setChoices("preset", values, labels);
    if (state.storedPreset && values.contains(QString::fromStdString(*state.storedPreset))) {
        const QSignalBlocker quiet(&form);
        form.setChoice("preset", QString::fromStdString(*state.storedPreset));
        state.storedPreset.reset();
    }
}

}  // namespace cad::ui
