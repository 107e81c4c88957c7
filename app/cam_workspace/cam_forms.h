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

#include "app/forms/feature_form.h"
#include "core/base/json.h"
#include "core/base/result.h"
#include "core/base/units.h"
#include "core/commands/command_record.h"
#include "core/document/document_object.h"

namespace cad {
class Document;
}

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

}  // namespace cad::ui
