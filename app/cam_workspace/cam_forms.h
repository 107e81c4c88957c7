// The Machine workspace's form cards: the setup form (machine, bodies, stock and work zero, with
// the stock previewed and the work-zero points offered as markers) and the operation form (tool,
// geometry, heights, passes and linking, with the toolpath previewed). Each builds the record an
// MCP client would send: add_setup / edit_setup, add_operation / edit_operation.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <QString>

#include "app/cam_workspace/cam_helpers.h"
#include "app/cam_workspace/operation_fields.h"
#include "app/forms/feature_form.h"
#include "core/base/json.h"
#include "core/base/result.h"
#include "core/base/units.h"
#include "core/commands/command_record.h"
#include "core/document/document_object.h"

namespace cad {
class CamOperation;
class Document;
}  // namespace cad

namespace cad::ui {

class CamPresenter;
class FormCard;

/// What the Machine workspace's forms ask of the window beyond the form card.
struct CamFormWindow {
    CamPresenter* presenter = nullptr;
    /// Whether the Machine workspace is on, and the switch to it.
    std::function<bool()> machineWorkspace;
    std::function<void(bool)> setMachineWorkspace;
    /// The setup new operations go into; empty when the document has none.
    std::function<std::string()> currentSetupName;
    /// The objects selected in the browser, in its order.
    std::function<std::vector<ObjectId>()> browserSelection;
    std::function<void(const QString&)> showToast;
    std::function<void()> openToolLibrary;
    /// Opens the setup form; an empty name for a new setup.
    std::function<void(const std::string&)> openSetupForm;
};

// ---- The setup form ---------------------------------------------------------------------------

/// What the setup form's record depends on besides its fields.
struct SetupFormState {
    /// The edited setup's name; empty for a new setup.
    std::string setupName;
    /// The machine id the edited setup stores; empty for a new setup.
    std::string originalMachineId;
    /// The edited setup stores a post of its own: "The machine's" then sends "" to take it away.
    bool storedPost = false;
    /// The edited setup's own post when the post library lacks it: while picked, the record gives
    /// no post, so the setup keeps it.
    std::string unknownPost;
    /// The work zero an older setup's "origin" opened as (box, point): while the form still holds
    /// it, the record leaves the work zero out and the stored "origin" stays as it is.
    std::optional<std::pair<std::string, std::string>> legacyWorkZero;
};

/// The sixteen fields of the setup form; Sides and Top start at 0.05 in for inch and foot units.
FeatureForm::Spec setupFormSpec(const QString& title, units::Length unit);
/// The add_setup or edit_setup record of the form.
Result<CommandRecord> setupFormRecord(const FeatureForm& form, const SetupFormState& state);
/// The work-zero box and point an older "origin" text stands for: the box "model" for a text
/// starting with "model", else "stock"; the point top_center_center for stock_top_center and
/// model_top_center, bottom_center_center for stock_bottom_center, the rest of a longer
/// "stock_..." text, and top_front_left for anything else.
std::pair<std::string, std::string> legacyWorkZero(const std::string& origin);
/// The 18 work-zero points of a box, top and bottom × front, center and back × left, center and
/// right, the last varying fastest.
std::vector<std::string> boxWorkZeroNames();

/// The setup form: a new setup for an empty name, else an edit of that setup (nothing opens when
/// no setup has that name).
void openSetupForm(FormCard& card, const CamFormWindow& window, const std::string& setupName);

// ---- The operation form ------------------------------------------------------------------------

/// What the operation form's record depends on besides its fields.
struct OperationFormState {
    /// The edited operation's name; empty for a new operation.
    std::string operationName;
    /// The strategy word: facing, pocket, ..., stop.
    std::string kind;
    /// The setup a new operation goes into.
    std::string setupName;
};

/// What the tool-change handler remembers for the life of one form.
struct OperationToolState {
    /// The library tools as collected when the form opened.
    std::vector<LibraryToolEntry> tools;
    /// The tool choice the presets were last listed for; starts as U+0001 so the first refresh lists them.
    QString lastSeen = QString(QChar(0x0001));
    /// The edited operation's name; empty for a new operation.
    std::string operationName;
    /// The edited operation's stored preset, selected as soon as the preset list holds it.
    std::optional<std::string> storedPreset;
};

/// Whether an operation of `kind` offers `tool`: drilling every tool, chamfer and V-carve pointed
/// tools, thread milling thread mills, the other kinds milling tools that are no hole tools.
bool kindOffersTool(const std::string& kind, const cam::Tool& tool);
/// The tool choice's value of a library tool: its file's path, U+001F, its key.
QString toolChoiceValue(const LibraryToolEntry& entry);
/// The operation's tool as its last evaluation resolved it; none when the evaluation failed.
std::optional<cam::Tool> resolvedTool(const CamOperation& operation);

/// The Tool section's six fields. `current` is the edited operation's tool (a default tool when it
/// has none resolved), offered first as "Current: ..."; none for a new operation.
void appendToolFields(FeatureForm::Spec& spec, const std::string& kind,
                      const std::vector<LibraryToolEntry>& tools, const std::optional<cam::Tool>& current,
                      units::Length unit);
/// The tool-change handler: lists the chosen tool's presets in the preset choice whenever the tool
/// choice changed since the last call.
void updatePresetChoices(FeatureForm& form, OperationToolState& state, const Document& document);
/// Shows greyed in the speed and feed fields, while they are empty, what the chosen tool's chosen
/// preset gives on the setup's machine: the spindle speed (whole rpm), the feed and the plunge
/// feed; nothing for a value the preset does not give.
void showPresetCuttingData(FeatureForm& form, const OperationToolState& state, const Document& document,
                           const std::string& setupName);

/// The whole description of a machining operation's form.
FeatureForm::Spec operationFormSpec(const std::string& kind, bool editing,
                                    const std::vector<LibraryToolEntry>& tools,
                                    const std::optional<cam::Tool>& current,
                                    const std::vector<OperationChoice>& restFrom, units::Length unit);
/// The add_operation or edit_operation record of a machining operation's form.
Result<CommandRecord> operationFormRecord(const FeatureForm& form, const OperationFormState& state);
/// Loads an existing operation's stored values into its form; the stored preset is only noted in
/// `tools`, to be selected once listed.
void loadStoredOperation(FeatureForm& form, const Json& stored, OperationToolState& tools);

/// The operation form: a new operation of `kind` for an empty name, else an edit of that operation
/// (nothing happens when no operation has that name). A program stop ("stop") gets a form of its own.
void openOperationForm(FormCard& card, const CamFormWindow& window, const std::string& kind,
                       const std::string& name);

}  // namespace cad::ui
