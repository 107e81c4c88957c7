// The setup form: the machine and its post, the bodies, the stock and the work zero. It previews
// the stock the setup would get and offers the 18 work-zero points of the chosen box as markers.
// OK runs add_setup, or edit_setup for an existing setup.
#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <tuple>

#include <BRepBuilderAPI_Transform.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <Quantity_Color.hxx>
#include <gp_Ax2.hxx>

#include "app/cam_workspace/cam_forms.h"
#include "app/forms/form_card.h"
#include "app/forms/reference_picker.h"
#include "app/forms/window_forms.h"
#include "core/base/json_members.h"
#include "core/cam/cam_arguments.h"
#include "core/cam/cam_objects.h"
#include "core/cam/machine.h"
#include "core/cam/post.h"
#include "core/cam/setup_evaluation.h"
#include "core/commands/reference_lists.h"
#include "core/document/document.h"
#include "core/document/geometry_object.h"

namespace cad::ui {
namespace {

using Field = FeatureForm::Field;
using Kind = FeatureForm::FieldKind;

constexpr const char* kStockLengths[] = {"stock_side", "stock_top", "stock_bottom",
                                         "stock_x",    "stock_y",   "stock_z"};

Field choiceField(const char* key, const char* label, const char* section, QStringList values,
                  QStringList labels, const QString& choiceDefault, bool combo)
{
    Field field;
    field.key = key;
    field.label = formText(label);
    field.kind = Kind::Choice;
    field.values = std::move(values);
    field.labels = std::move(labels);
    field.choiceDefault = choiceDefault;
    field.section = formText(section);
    field.asCombo = combo;
    return field;
}

Field stockLength(const char* key, const char* label, double value, QStringList shownFor, const char* tooltip)
{
    Field field = valueField(key, label, Kind::Length, value, tooltip);
    field.section = formText("Stock");
    field.showWhenKey = "stock";
    field.showValues = std::move(shownFor);
    return field;
}

Field machineField()
{
    QStringList ids;
    QStringList names;
    for (const cam::Machine& machine : cam::machineLibrary()) {
        if (machine.kind == cam::MachineKind::Mill) {
            ids << QString::fromStdString(machine.id);
            names << QString::fromStdString(machine.name);
        }
    }
    return choiceField("machine", "Machine", "Machine", ids, names, QString(), true);
}

/// The post choice's ids and names: "The machine's" (no id), then the post library.
std::pair<QStringList, QStringList> postChoices()
{
    QStringList ids{QString()};
    QStringList names{formText("The machine's")};
    for (const cam::Post& post : cam::postLibrary()) {
        ids << QString::fromStdString(post.id);
        names << QString::fromStdString(post.name);
    }
    return {ids, names};
}

Field postField()
{
    const auto [ids, names] = postChoices();
    return choiceField("post", "Post", "Machine", ids, names, QString(), true);
}

/// The first pick of a field, less one leading "@" (a marker's prefix).
std::string markerName(const FeatureForm& form, const QString& key)
{
    std::string picked = formPicks(form, key);
    if (!picked.empty() && picked.front() == '@') {
        picked.erase(0, 1);
    }
    return picked;
}

/// The machine argument: always for a new setup, for an edit only when another one is chosen.
void setMachine(CommandRecord& record, const FeatureForm& form, const SetupFormState& state)
{
    const std::string machine = form.choice("machine").toStdString();
    if (state.setupName.empty() || machine != state.originalMachineId) {
        record.set("machine", machine);
    }
}

void setShownStockLengths(CommandRecord& record, const FeatureForm& form)
{
    for (const char* key : kStockLengths) {
        if (form.isShown(key)) {
            record.set(key, form.length(key));
        }
    }
}

/// One evaluation of the form's box per refresh, shared by the markers and the stock preview.
using BoxMemo = RefreshMemo<std::optional<cam::SetupOutput>>;

/// The record's arguments laid over the setup's present definition (an empty one for a new
/// setup) and evaluated, once per refresh; none when either step fails.
const std::optional<cam::SetupOutput>& evaluateRecord(const Document& document, const std::string& setupName,
                                                      const CommandRecord& record, BoxMemo& memo,
                                                      std::uint64_t refresh)
{
    static const std::optional<cam::SetupOutput> none;
    Json definition = Json::object();
    if (!setupName.empty()) {
        if (const auto* setup = document.findAs<const CamSetup>(setupName)) {
            definition = setup->params();
        }
    }
    Result<Json> merged = mergeSetupArguments(record, std::move(definition));
    if (!merged.ok()) {
        return none;
    }
    return memo.get(refresh, merged.value(), [&]() -> std::optional<cam::SetupOutput> {
        Result<cam::SetupOutput> evaluated = evaluateCamSetup(document, merged.value());
        if (!evaluated.ok()) {
            return std::nullopt;
        }
        return std::move(evaluated).value();
    });
}

gp_Pnt toGp(const cam::Point3& point)
{
    return gp_Pnt(point.x, point.y, point.z);
}

/// The stock solid in model coordinates.
TopoDS_Shape stockSolid(const cam::SetupOutput& setup)
{
    const cam::Point3& lo = setup.stockMin;
    const cam::Point3& hi = setup.stockMax;
    if (!(hi.x > lo.x && hi.y > lo.y && hi.z > lo.z)) {
        return {};
    }
    TopoDS_Shape solid;
    if (setup.cylinder) {
        if (!(setup.cylinderRadius > 0.0)) {
            return {};
        }
        const gp_Ax2 axis(gp_Pnt((lo.x + hi.x) / 2.0, (lo.y + hi.y) / 2.0, lo.z), gp_Dir(0.0, 0.0, 1.0));
        solid = BRepPrimAPI_MakeCylinder(axis, setup.cylinderRadius, hi.z - lo.z).Shape();
    } else {
        solid = BRepPrimAPI_MakeBox(toGp(lo), toGp(hi)).Shape();
    }
    return BRepBuilderAPI_Transform(solid, setup.frame.Inverted(), true).Shape();
}

/// The record whose evaluation gives the markers' box and the stock: the form's record (or, while
/// it can't be built, what the form holds of the machine, bodies and stock) with the work zero at
/// the top front left. The box and the stock don't depend on the work zero, so the markers stay
/// where they are while a point is picked.
CommandRecord boxRecord(const FeatureForm& form, const SetupFormState& state)
{
    Result<CommandRecord> built = setupFormRecord(form, state);
    CommandRecord record;
    if (built.ok()) {
        record = std::move(built).value();
    } else {
        record.name = state.setupName.empty() ? "add_setup" : "edit_setup";
        if (!state.setupName.empty()) {
            record.set("setup", state.setupName);
        }
        if (const std::vector<std::string> bodies = form.picks("bodies"); !bodies.empty()) {
            record.set("bodies", joinReferences(bodies));
        }
        setMachine(record, form, state);
        record.set("stock", form.choice("stock").toStdString());
        setShownStockLengths(record, form);
    }
    record.set("origin_point", std::string("top_front_left"));
    return record;
}

/// The markers of the 18 work-zero points of the form's box, in model coordinates; none while the
/// setup the form describes can't be evaluated.
std::vector<ReferencePicker::Marker> workZeroMarkers(const FeatureForm& form,
                                                     const std::optional<cam::SetupOutput>& setup)
{
    if (!setup) {
        return {};
    }
    const bool model = form.choice("origin_box") == "model";
    const cam::Point3& lo = model ? setup->modelMin : setup->stockMin;
    const cam::Point3& hi = model ? setup->modelMax : setup->stockMax;
    const gp_Trsf toModel = setup->frame.Inverted();
    std::vector<ReferencePicker::Marker> markers;
    for (const std::string& name : boxWorkZeroNames()) {
        if (const std::optional<cam::Point3> point = cam::workZeroPoint(lo, hi, name)) {
            markers.push_back({name, toGp(*point).Transformed(toModel)});
        }
    }
    return markers;
}

/// The bodies a new setup starts with: those selected in the browser, else every visible body
/// that belongs to no component.
std::vector<std::string> startingBodies(const Document& document, const CamFormWindow& window)
{
    std::vector<std::string> bodies;
    if (window.browserSelection) {
        for (ObjectId id : window.browserSelection()) {
            if (const auto* body = dynamic_cast<const GeometryObject*>(document.findById(id))) {
                bodies.push_back(body->name());
            }
        }
    }
    if (!bodies.empty()) {
        return bodies;
    }
    for (const std::unique_ptr<DocumentObject>& object : document.objects()) {
        if (dynamic_cast<const GeometryObject*>(object.get()) != nullptr && object->visible() &&
            document.componentOf(*object) == nullptr) {
            bodies.push_back(object->name());
        }
    }
    return bodies;
}

void loadStoredSetup(FeatureForm& form, const Json& stored)
{
    if (const Json* machine = findMember(stored, "machine")) {
        form.setChoice("machine", QString::fromStdString(memberText(*machine, "id")));
    }
    // A post of its own that the library lacks is shown by its id, and stays while it is picked.
    const QString post = QString::fromStdString(memberText(stored, "post"));
    if (auto [ids, names] = postChoices(); !post.isEmpty() && !ids.contains(post)) {
        ids << post;
        names << formText("%1 (not in the post library)").arg(post);
        form.setChoices("post", ids, names);
    }
    form.setChoice("post", post);
    if (const Json* range = findMember(stored, "start_range")) {
        form.setInteger("start_range", storedWholeNumber(*range, 0, 9).value_or(0));
    }
    std::vector<std::string> bodies;
    if (const Json* list = findMember(stored, "bodies"); list != nullptr && list->is_array()) {
        for (const Json& body : *list) {
            // Entries that are not texts were written by another hand; they are passed over.
            if (body.is_string()) {
                bodies.push_back(body.get<std::string>());
            }
        }
    }
    form.setPicks("bodies", bodies);
    form.setChoice("stock", QString::fromStdString(memberText(stored, "stock", "box")));
    for (const char* key : kStockLengths) {
        if (const Json* value = findMember(stored, key); value != nullptr && value->is_number()) {
            form.setLength(key, value->get<double>());
        }
    }
    std::string box = memberText(stored, "origin_box");
    std::string point = memberText(stored, "origin_point");
    if (box.empty() && point.empty()) {
        std::tie(box, point) = legacyWorkZero(memberText(stored, "origin", "stock_top_front_left"));
    }
    form.setChoice("origin_box", QString::fromStdString(box.empty() ? std::string("stock") : box));
    form.setPicks("origin_point", {"@" + (point.empty() ? std::string("top_front_left") : point)});
    form.setActivePick(QString());
    form.setChoice("work_offset", QString::fromStdString(memberText(stored, "work_offset", "G54")));
    if (const std::string orientation = memberText(stored, "orientation"); !orientation.empty()) {
        form.setPicks("orientation", {orientation});
    }
    if (const Json* flip = findMember(stored, "flip_z"); flip != nullptr && flip->is_boolean()) {
        form.setFlag("flip_z", flip->get<bool>());
    }
}

}  // namespace

std::vector<std::string> boxWorkZeroNames()
{
    // The core also names the box's middle, which is no point of its surface.
    std::vector<std::string> names = cam::workZeroNames();
    std::erase_if(names, [](const std::string& name) { return name.rfind("middle", 0) == 0; });
    return names;
}

std::pair<std::string, std::string> legacyWorkZero(const std::string& origin)
{
    const std::string box = origin.rfind("model", 0) == 0 ? "model" : "stock";
    if (origin == "stock_top_center" || origin == "model_top_center") {
        return {box, "top_center_center"};
    }
    if (origin == "stock_bottom_center") {
        return {box, "bottom_center_center"};
    }
    if (origin.size() >= 7 && origin.rfind("stock_", 0) == 0) {
        return {box, origin.substr(6)};
    }
    return {box, "top_front_left"};
}

FeatureForm::Spec setupFormSpec(const QString& title, units::Length unit)
{
    const bool inches = unit == units::Length::Inches || unit == units::Length::Feet;
    const double margin = inches ? 1.27 : 1.0;

    Field startRange =
        valueField("start_range", "Starting range", Kind::Integer, 0.0,
                   "The spindle range (belt) the machine is in when the program starts. 0: unknown, "
                   "the program stops to say which to use");
    startRange.intMin = 0;
    startRange.intMax = 9;
    startRange.section = formText("Machine");

    ReferencePicker::Filter bodyFilter;
    bodyFilter.bodies = true;
    Field bodies = pickField("bodies", "Bodies", bodyFilter, true);
    bodies.section = formText("Model");

    ReferencePicker::Filter planeFilter;
    planeFilter.originPlanes = planeFilter.planes = planeFilter.faces = planeFilter.planarFacesOnly = true;
    Field orientation =
        pickField("orientation", "Z from", planeFilter, false,
                  "A flat face or plane the spindle faces (e.g. the bottom, to machine the part "
                  "flipped). Empty: the model's Z");
    orientation.optional = true;
    orientation.section = formText("Work zero");

    Field flip;
    flip.key = "flip_z";
    flip.label = formText("Flip Z");
    flip.kind = Kind::Flag;
    flip.section = formText("Work zero");

    ReferencePicker::Filter markerFilter;
    markerFilter.markers = true;
    Field point = pickField("origin_point", "Point", markerFilter, false,
                            "Click here, then one of the points on the box");
    point.section = formText("Work zero");

    FeatureForm::Spec spec;
    spec.title = title;
    spec.icon = "setup";
    spec.fields = {
        machineField(),
        postField(),
        startRange,
        bodies,
        choiceField("stock", "Stock", "Stock", {"box", "cylinder", "fixed_box"},
                    {formText("Box"), formText("Round"), formText("Fixed size")}, "box", false),
        stockLength("stock_side", "Sides", margin, {"box", "cylinder"},
                    "Stock beyond the model at the sides"),
        stockLength("stock_top", "Top", margin, {"box", "cylinder", "fixed_box"}, "Stock above the model"),
        stockLength("stock_bottom", "Bottom", 0.0, {"box", "cylinder"}, "Stock below the model"),
        stockLength("stock_x", "Width (X)", 100.0, {"fixed_box"}, nullptr),
        stockLength("stock_y", "Depth (Y)", 100.0, {"fixed_box"}, nullptr),
        stockLength("stock_z", "Height (Z)", 25.0, {"fixed_box"}, nullptr),
        orientation,
        flip,
        choiceField("origin_box", "On", "Work zero", {"stock", "model"},
                    {formText("Stock"), formText("Model")}, "stock", false),
        point,
        choiceField("work_offset", "Work offset", "Work zero", {"G54", "G55", "G56", "G57", "G58", "G59"}, {},
                    "G54", true),
    };
    return spec;
}

Result<CommandRecord> setupFormRecord(const FeatureForm& form, const SetupFormState& state)
{
    CommandRecord record(state.setupName.empty() ? "add_setup" : "edit_setup");
    if (!state.setupName.empty()) {
        record.set("setup", state.setupName);
    }
    setMachine(record, form, state);
    if (const std::string post = form.choice("post").toStdString(); !post.empty()) {
        // A stored post the library lacks is left as it is (the edit gives no post).
        if (post != state.unknownPost) {
            record.set("post", post);
        }
    } else if (!state.setupName.empty() && state.storedPost) {
        // "The machine's": the setup's own post goes, so its machine's writes the programs again.
        record.set("post", std::string());
    }
    const std::vector<std::string> bodies = form.picks("bodies");
    if (bodies.empty()) {
        return Error{formText("Pick the bodies to machine.").toStdString()};
    }
    record.set("bodies", joinReferences(bodies));
    record.set("stock", form.choice("stock").toStdString());
    setShownStockLengths(record, form);
    record.set("orientation", formPicks(form, "orientation"));
    record.set("flip_z", form.flag("flip_z"));
    const std::string box = form.choice("origin_box").toStdString();
    const std::string point = markerName(form, "origin_point");
    if (point.empty()) {
        return Error{formText("Pick the work zero's point.").toStdString()};
    }
    // An older setup's work zero stays as stored while the form still shows what it opened with:
    // its "origin" may name a point no box offers (the model's origin).
    if (!state.legacyWorkZero || *state.legacyWorkZero != std::pair{box, point}) {
        record.set("origin_box", box);
        record.set("origin_point", point);
    }
    record.set("work_offset", form.choice("work_offset").toStdString());
    record.set("start_range", static_cast<std::int64_t>(form.integer("start_range")));
    return record;
}

void openSetupForm(FormCard& card, const CamFormWindow& window, const std::string& setupName)
{
    const Document* document = &card.document();
    const std::optional<const CamSetup*> found = editedObject<const CamSetup>(*document, setupName);
    if (!found) {
        return;
    }
    if (window.machineWorkspace && window.setMachineWorkspace && !window.machineWorkspace()) {
        window.setMachineWorkspace(true);
    }
    const CamSetup* edited = *found;
    auto state = std::make_shared<SetupFormState>();
    if (edited != nullptr) {
        const Json& stored = edited->params();
        state->setupName = edited->name();
        if (const Json* machine = findMember(stored, "machine")) {
            state->originalMachineId = memberText(*machine, "id");
        }
        state->storedPost = !memberText(stored, "post").empty();
        const std::vector<cam::Post> posts = cam::postLibrary();
        if (const std::string post = memberText(stored, "post");
            !post.empty() && cam::findPost(posts, post) == nullptr) {
            state->unknownPost = post;
        }
        if (memberText(stored, "origin_box").empty() && memberText(stored, "origin_point").empty()) {
            state->legacyWorkZero = legacyWorkZero(memberText(stored, "origin", "stock_top_front_left"));
        }
    }

    ReferencePicker* picker = &card.picker();
    const FormCard* shown = &card;
    auto memo = std::make_shared<BoxMemo>();
    FormSession session;
    session.command = [state](const FeatureForm& form) { return setupFormRecord(form, *state); };
    session.preview = [document, state, shown, memo](const FeatureForm& form) -> TopoDS_Shape {
        if (!setupFormRecord(form, *state).ok()) {
            return {};
        }
        const std::optional<cam::SetupOutput>& setup = evaluateRecord(
            *document, state->setupName, boxRecord(form, *state), *memo, shown->refreshCount());
        return setup ? stockSolid(*setup) : TopoDS_Shape();
    };
    session.onChange = [document, state, picker, shown, memo](FeatureForm& form) {
        const std::optional<cam::SetupOutput>& setup = evaluateRecord(
            *document, state->setupName, boxRecord(form, *state), *memo, shown->refreshCount());
        picker->setMarkers(workZeroMarkers(form, setup));
    };
    session.onClose = [picker] { picker->setMarkers({}); };
    session.commandNamesMissingPicks = true;
    session.previewColor = Quantity_Color(0.60, 0.47, 0.96, Quantity_TOC_sRGB);
    session.previewTransparency = 0.78;

    std::function<void(FeatureForm&)> init;
    if (edited != nullptr) {
        init = [stored = edited->params()](FeatureForm& form) { loadStoredSetup(form, stored); };
    } else {
        init = [bodies = startingBodies(*document, window)](FeatureForm& form) {
            form.setPicks("bodies", bodies);
            form.setPicks("origin_point", {"@top_front_left"});
            form.setActivePick(QString());
        };
    }
    const QString title = edited != nullptr ? formText("Edit Setup") : formText("New Setup");
    card.show(setupFormSpec(title, document->lengthUnit()), std::move(session), init);
}

}  // namespace cad::ui
