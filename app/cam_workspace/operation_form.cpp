// The operation form: a machining operation's tool, geometry, heights, passes and linking, with the
// toolpath the record would make previewed in place of the operation's own (its generator run on
// the card's worker thread); and the program-stop form. OK runs add_operation, or edit_operation
// for an existing operation.
#include <cmath>
#include <limits>
#include <memory>

#include "app/cam_workspace/cam_forms.h"
#include "app/cam_workspace/hole_picks.h"
#include "app/forms/form_card.h"
#include "app/forms/window_forms.h"
#include "app/rendering/cam_presenter.h"
#include "app/rendering/toolpath_wires.h"
#include "core/base/json_members.h"
#include "core/cam/cam_arguments.h"
#include "core/cam/cam_objects.h"
#include "core/cam/operation_evaluation.h"
#include "core/commands/reference_lists.h"
#include "core/document/definition_object.h"
#include "core/document/document.h"

namespace cad::ui {
namespace {

using Kind = FeatureForm::FieldKind;

/// Numbers that may not go below zero: a negative entry is written as 0.
constexpr const char* kNonNegative[] = {"rpm",      "feed",         "plunge_feed", "stepover",
                                        "stepdown", "helix_radius", "peck",        "optimal_load"};
constexpr const char* kChoices[] = {"top_from",  "bottom_from",  "pattern",  "side",
                                    "direction", "cycle",        "entry",    "hand",
                                    "tab_shape", "compensation", "rest_from"};
/// Numbers written as entered: lengths in mm, angles in degrees, dwell in seconds.
constexpr const char* kNumbers[] = {"top_offset",
                                    "bottom_offset",
                                    "clearance",
                                    "retract",
                                    "allowance",
                                    "floor_allowance",
                                    "finish_stock",
                                    "tab_width",
                                    "tab_height",
                                    "lead_radius",
                                    "lead_length",
                                    "angle",
                                    "ramp_angle",
                                    "dwell",
                                    "chamfer_width",
                                    "tip_offset",
                                    "depth",
                                    "line_width",
                                    "pitch",
                                    "thread_diameter",
                                    "thread_depth",
                                    "tab_spacing",
                                    "spot_diameter",
                                    "peck_decrease",
                                    "min_peck",
                                    "breakthrough_depth",
                                    "breakthrough_feed",
                                    "max_depth"};
constexpr const char* kFlags[] = {"finish_walls", "from_center", "full_diameter", "stay_down",
                                  "spring_pass",  "ramp",        "chip_thinning"};
constexpr const char* kIntegers[] = {"tabs", "finish_passes", "passes"};

bool isOneOf(const std::string& kind, std::initializer_list<const char*> kinds)
{
    for (const char* k : kinds) {
        if (kind == k) return true;
    }
    return false;
}

/// The geometry row of every kind but facing: its label, tooltip and what a click picks.
void appendGeometryField(FeatureForm::Spec& spec, const std::string& kind)
{
    const bool holes = isOneOf(kind, {"drilling", "bore", "thread_mill"});
    ReferencePicker::Filter filter;
    if (holes) {
        filter.faces = filter.edges = filter.vertices = filter.sketchCurves = filter.sketchPoints = true;
    } else {
        filter.faces = filter.planarFacesOnly = filter.edges = filter.sketches = filter.sketchCurves =
            filter.regions = filter.chains = true;
    }
    const char* label = "Floor or region";
    const char* tooltip =
        "The pocket's floor, a closed sketch region, or its outline (an edge takes the whole "
        "loop; Shift: one edge)";
    if (kind == "contour") {
        label = "Outline";
        tooltip =
            "Faces (their outline), sketch regions, or edges and sketch curves (a click takes the whole "
            "chain; Shift: one)";
    } else if (kind == "chamfer") {
        label = "Edges";
        tooltip = "Edges, or a face (its outline and the holes in it)";
    } else if (kind == "trace") {
        label = "Curves";
        tooltip = "Sketch curves, text, edges or faces";
    } else if (kind == "drilling") {
        label = "Holes";
        tooltip = "Holes' walls, circles or points";
    } else if (holes) {
        label = "Holes";
        tooltip = "Holes' walls or circles";
    }
    FeatureForm::Field field = pickField("geometry", label, filter, true, tooltip);
    field.section = formText("Geometry");
    spec.fields.push_back(std::move(field));
}

void appendHeightFields(FeatureForm::Spec& spec, const std::string& kind)
{
    const QString section = formText("Heights");
    const bool fromSelection =
        isOneOf(kind, {"drilling", "chamfer", "trace", "bore", "thread_mill", "vcarve"});
    addHeightReferenceField(spec, "top_from", formText("Top"), fromSelection ? "selection" : "stock_top");
    addNumberField(spec, "top_offset", formText("Top offset"), Kind::Length, 0.0, section);
    const QString bottom = kind == "facing"                        ? "model_top"
                           : isOneOf(kind, {"contour", "chamfer"}) ? "model_bottom"
                                                                   : "selection";
    addHeightReferenceField(spec, "bottom_from", formText("Bottom"), bottom);
    addNumberField(spec, "bottom_offset", formText("Bottom offset"), Kind::Length, 0.0, section,
                   formText("Negative: deeper"));
    addNumberField(spec, "clearance", formText("Clearance"), Kind::Length, 15.0, section,
                   formText("Above the stock top: rapids anywhere over the part"));
    addNumberField(spec, "retract", formText("Retract"), Kind::Length, 5.0, section,
                   formText("Above the top: rapids between cuts"));
}

/// In the Holes field, a click on a hole's rim, on a point of it or on the sketch circle it was cut
/// from takes the hole's wall: the rim alone is a circle at one height, a hole without depth.
void takeHoleWalls(FeatureForm::Spec& spec, const Document& document, const std::string& setupName)
{
    for (FeatureForm::Field& field : spec.fields) {
        if (field.key != "geometry") {
            continue;
        }
        field.pickTransform = [&document, setupName](const std::string& reference) {
            const auto* setup = document.findAs<const CamSetup>(setupName);
            const std::vector<std::string> bodies =
                setup != nullptr ? definitionTexts(setup->params(), "bodies") : std::vector<std::string>{};
            return holeWallOf(document, bodies, reference);
        };
    }
}

/// The setup's other operations, offered for rest machining after them.
std::vector<OperationChoice> restFromChoices(const Document& document, const std::string& setup,
                                             const std::string& edited)
{
    std::vector<OperationChoice> choices;
    for (const CamOperation* operation : operationsOfSetup(document, setup)) {
        if (operation->name() == edited) {
            continue;
        }
        const std::string& label = operation->label().empty() ? operation->name() : operation->label();
        choices.push_back({QString::fromStdString(operation->name()), QString::fromStdString(label)});
    }
    return choices;
}

/// The record's arguments laid over the operation's present definition (an empty one for a new
/// operation) and evaluated up to its generator; the generator and the drawing in the model are
/// left to the worker, over copies. A failure, or a setup gone, leaves no work (the failure as the
/// card's note); the work answers the warnings, or the generator's failure, as the note.
PreviewWork previewToolpathWork(FormCard& card, const OperationFormState& state, const CommandRecord& record)
{
    const Document& document = card.document();
    Json definition = Json::object();
    if (!state.operationName.empty()) {
        if (const auto* operation = document.findAs<const CamOperation>(state.operationName)) {
            definition = operation->params();
        }
    }
    Result<Json> merged = mergeOperationArguments(record, std::move(definition));
    if (!merged.ok()) {
        card.formPreviewMessage = QString::fromStdString(merged.error());
        card.formPreviewError = true;
        return {};
    }
    const std::string name = state.operationName.empty() ? std::string("preview") : state.operationName;
    Result<cam::PreparedOperation> prepared = prepareCamOperation(document, name, merged.value());
    if (!prepared.ok()) {
        card.formPreviewMessage = QString::fromStdString(prepared.error());
        card.formPreviewError = true;
        return {};
    }
    const auto* setup = document.findAs<const CamSetup>(memberText(merged.value(), "setup"));
    if (setup == nullptr) {
        return {};
    }
    return [inputs = std::make_shared<const cam::PreparedOperation>(std::move(prepared).value()),
            placement = setup->workToModel()]() -> PreviewOutcome {
        const Result<cam::EvaluatedOperation> evaluated = finishCamOperation(*inputs);
        if (!evaluated.ok()) {
            return {{}, QString::fromStdString(evaluated.error()), true};
        }
        QString note;
        for (const std::string& warning : evaluated->output.warnings) {
            note += QString::fromStdString(warning) + QLatin1Char(' ');
        }
        return {toolpathPreviewShape(toolpathShapes(evaluated->output.toolpath, placement)), note.trimmed(),
                false};
    };
}

// ---- The program stop ---------------------------------------------------------------------------

void openStopForm(FormCard& card, const CamOperation* edited, const std::string& setupName)
{
    FeatureForm::Spec spec;
    spec.title = edited != nullptr ? formText("Edit Program Stop") : formText("Program Stop");
    spec.icon = "stop";
    FeatureForm::Field& message = spec.fields.emplace_back();
    message.key = "message";
    message.label = formText("Message");
    message.kind = Kind::Text;
    message.tooltip = formText("Shown on the controller, e.g. Flip the part");
    FeatureForm::Field& optional = spec.fields.emplace_back();
    optional.key = "optional_stop";
    optional.label = formText("Only on optional stop (M1)");
    optional.kind = Kind::Flag;

    const std::string name = edited != nullptr ? edited->name() : std::string();
    FormSession session;
    session.command = [name, setupName](const FeatureForm& form) -> Result<CommandRecord> {
        CommandRecord record(name.empty() ? "add_operation" : "edit_operation");
        if (name.empty()) {
            record.set("setup", setupName);
            record.set("strategy", std::string("stop"));
        } else {
            record.set("operation", name);
        }
        record.set("message", form.text("message").toStdString());
        record.set("optional_stop", form.flag("optional_stop"));
        return record;
    };
    std::function<void(FeatureForm&)> init;
    if (edited != nullptr) {
        init = [stored = edited->params()](FeatureForm& form) {
            form.setText("message", QString::fromStdString(memberText(stored, "message")));
            form.setFlag("optional_stop", memberFlag(stored, "optional_stop", false));
        };
    }
    card.show(spec, std::move(session), init);
}

}  // namespace

FeatureForm::Spec operationFormSpec(const std::string& kind, bool editing,
                                    const std::vector<LibraryToolEntry>& tools,
                                    const std::optional<cam::Tool>& current,
                                    const std::vector<OperationChoice>& restFrom, units::Length unit)
{
    FeatureForm::Spec spec;
    const QString title = strategyTitle(kind);
    spec.title = editing ? formText("Edit %1").arg(title) : formText("%1").arg(title);
    spec.icon = QString::fromStdString(kind);
    spec.collapsed = {formText("Heights"), formText("Linking")};
    appendToolFields(spec, kind, tools, editing ? current : std::nullopt, unit);
    if (kind != "facing") {
        appendGeometryField(spec, kind);
    }
    appendHeightFields(spec, kind);
    appendPassFields(spec, kind, restFrom);
    appendLinkingFields(spec, kind);
    return spec;
}

Result<CommandRecord> operationFormRecord(const FeatureForm& form, const OperationFormState& state)
{
    const bool editing = !state.operationName.empty();
    CommandRecord record(editing ? "edit_operation" : "add_operation");
    if (editing) {
        record.set("operation", state.operationName);
    } else {
        record.set("setup", state.setupName);
        record.set("strategy", state.kind);
    }
    const QString tool = form.choice("tool");
    if (!tool.isEmpty()) {
        const qsizetype split = tool.indexOf(QChar(0x001F));
        record.set("library", tool.left(split).toStdString());
        record.set("tool", split < 0 ? std::string() : tool.mid(split + 1).toStdString());
    } else if (!editing) {
        return Error{formText("Choose a tool.").toStdString()};
    }
    record.set("preset", form.choice("preset").toStdString());
    const QString coolant = form.choice("coolant");
    record.set("coolant", coolant.isEmpty() ? std::string("preset") : coolant.toStdString());
    for (const char* key : kNonNegative) {
        if (form.isShown(key)) {
            const double value = form.length(key);
            record.set(key, value > 0.0 ? value : 0.0);
        }
    }
    if (state.kind != "facing") {
        const std::vector<std::string> picks = form.picks("geometry");
        if (picks.empty()) {
            return Error{formText("Pick what to machine.").toStdString()};
        }
        record.set("geometry", joinReferences(picks));
    }
    for (const char* key : kChoices) {
        if (form.isShown(key)) record.set(key, form.choice(key).toStdString());
    }
    for (const char* key : kNumbers) {
        if (form.isShown(key)) record.set(key, form.length(key));
    }
    for (const char* key : kFlags) {
        if (form.isShown(key)) record.set(key, form.flag(key));
    }
    for (const char* key : kIntegers) {
        if (form.isShown(key)) record.set(key, static_cast<std::int64_t>(form.integer(key)));
    }
    return record;
}

void loadStoredOperation(FeatureForm& form, const Json& stored, OperationToolState& tools)
{
    if (const Json* preset = findMember(stored, "preset"); preset != nullptr && preset->is_string()) {
        tools.storedPreset = preset->get<std::string>();
    }
    if (const std::string coolant = memberText(stored, "coolant"); !coolant.empty() && coolant != "preset") {
        form.setChoice("coolant", QString::fromStdString(coolant));
    }
    std::vector<std::string> geometry;
    if (const Json* list = findMember(stored, "geometry"); list != nullptr && list->is_array()) {
        for (const Json& entry : *list) {
            // The commands store texts only; anything else was written by another hand.
            if (entry.is_string()) geometry.push_back(entry.get<std::string>());
        }
    }
    form.setPicks("geometry", geometry);
    for (const char* key : kChoices) {
        if (const Json* value = findMember(stored, key); value != nullptr && value->is_string()) {
            form.setChoice(key, QString::fromStdString(value->get<std::string>()));
        } else if (const QString computed = choiceWhenNotStored(stored, key); !computed.isEmpty()) {
            form.setChoice(key, computed);
        }
    }
    const auto setNumber = [&](const char* key) {
        if (const Json* value = findMember(stored, key); value != nullptr && value->is_number()) {
            form.setLength(key, value->get<double>());
        } else if (const std::optional<double> computed = numberWhenNotStored(stored, key)) {
            form.setLength(key, *computed);
        }
    };
    for (const char* key : kNonNegative) setNumber(key);
    for (const char* key : kNumbers) setNumber(key);
    for (const char* key : kFlags) {
        if (const Json* value = findMember(stored, key); value != nullptr && value->is_boolean()) {
            form.setFlag(key, value->get<bool>());
        }
    }
    for (const char* key : kIntegers) {
        if (const Json* value = findMember(stored, key)) {
            if (const std::optional<int> whole = storedWholeNumber(*value, -1000000, 1000000)) {
                form.setInteger(key, *whole);
            }
        }
    }
}

void openOperationForm(FormCard& card, const CamFormWindow& window, const std::string& kind,
                       const std::string& name)
{
    const Document& document = card.document();
    const std::optional<const CamOperation*> found = editedObject<const CamOperation>(document, name);
    if (!found) {
        return;
    }
    if (window.machineWorkspace && window.setMachineWorkspace && !window.machineWorkspace()) {
        window.setMachineWorkspace(true);
    }
    const CamOperation* edited = *found;
    auto state = std::make_shared<OperationFormState>();
    state->operationName = edited != nullptr ? edited->name() : std::string();
    state->kind = edited != nullptr ? edited->strategyName() : kind;
    state->setupName = edited != nullptr         ? edited->setupName()
                       : window.currentSetupName ? window.currentSetupName()
                                                 : std::string();
    if (state->setupName.empty()) {
        if (window.showToast)
            window.showToast(formText("Add a setup first: the machine, the bodies and the stock."));
        if (window.openSetupForm) window.openSetupForm(std::string());
        return;
    }
    if (state->kind == "stop") {
        openStopForm(card, edited, state->setupName);
        return;
    }
    auto tools = std::make_shared<OperationToolState>();
    tools->tools = collectLibraryTools();
    tools->operationName = state->operationName;
    if (tools->tools.empty() && edited == nullptr) {
        if (window.showToast) window.showToast(formText("Import a tool library first."));
        if (window.openToolLibrary) window.openToolLibrary();
        return;
    }

    std::optional<cam::Tool> current;
    if (edited != nullptr) {
        current = resolvedTool(*edited).value_or(cam::Tool());
    }
    FeatureForm::Spec spec = operationFormSpec(
        state->kind, edited != nullptr, tools->tools, current,
        restFromChoices(document, state->setupName, state->operationName), document.lengthUnit());
    if (isOneOf(state->kind, {"drilling", "bore", "thread_mill"})) {
        takeHoleWalls(spec, document, state->setupName);
    }

    FormCard* shown = &card;
    FormSession session;
    session.command = [state](const FeatureForm& form) { return operationFormRecord(form, *state); };
    session.previewWork = [shown, state](const FeatureForm& form) -> PreviewWork {
        const Result<CommandRecord> record = operationFormRecord(form, *state);
        if (!record.ok()) {
            return {};
        }
        return previewToolpathWork(*shown, *state, record.value());
    };
    session.onChange = [shown, tools, state](FeatureForm& form) {
        updatePresetChoices(form, *tools, shown->document());
        showPresetCuttingData(form, *tools, shown->document(), state->setupName);
    };
    CamPresenter* presenter = window.presenter;
    session.onClose = [presenter] {
        if (presenter != nullptr) presenter->setEditedOperation(0);
    };

    // The form open before closes first, so that its own close leaves the edited operation alone.
    card.close();
    if (presenter != nullptr) {
        presenter->setEditedOperation(edited != nullptr ? edited->id() : 0);
        presenter->setCurrentOperation(0);
    }
    std::function<void(FeatureForm&)> init;
    if (edited != nullptr) {
        init = [stored = edited->params(), tools](FeatureForm& form) {
            loadStoredOperation(form, stored, *tools);
        };
    }
    card.show(spec, std::move(session), init);
}

}  // namespace cad::ui
