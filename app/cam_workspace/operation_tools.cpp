// The operation form's Tool section: which library tools each kind offers, the tool choice with
// the edited operation's tool first, the preset, coolant and speed fields, and the handler that
// lists the chosen tool's presets whenever the tool changes.
#include <set>

#include <QSignalBlocker>

#include "app/cam_workspace/cam_forms.h"
#include "app/forms/window_forms.h"
#include "core/cam/cam_objects.h"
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
    const auto code = static_cast<std::int32_t>(tool.type);
    const bool holeTool = (code >= static_cast<std::int32_t>(cam::ToolType::Drill) &&
                           code <= static_cast<std::int32_t>(cam::ToolType::Tap)) ||
                          tool.type == cam::ToolType::Countersink;
    return code < static_cast<std::int32_t>(cam::ToolType::Turning) && !holeTool;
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
                   values.isEmpty() ? QString() : values.front(), section)
        .asCombo = true;
    addChoiceField(spec, "preset", formText("Preset"), {QString()}, {formText("The tool's first")}, QString(),
                   section)
        .asCombo = true;
    addChoiceField(
        spec, "coolant", formText("Coolant"), {QString(), "off", "flood", "mist", "air"},
        {formText("The preset's"), formText("Off"), formText("Flood"), formText("Mist"), formText("Air")},
        QString(), section)
        .asCombo = true;
    addNumberField(spec, "rpm", formText("Speed (rpm)"), Kind::Number, 0.0, section,
                   formText("0: from the preset"));
    addNumberField(spec, "feed", formText("Feed (per min)"), Kind::Length, 0.0, section,
                   formText("Cutting feed per minute. 0: from the preset"));
    addNumberField(spec, "plunge_feed", formText("Plunge (per min)"), Kind::Length, 0.0, section,
                   formText("0: from the preset"));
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
