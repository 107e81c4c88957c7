// The generic form of the parametric feature kinds: fields from the kind's row of the feature
// table, the record OK sends (the same a client sends the kind's tool), the preview built by the
// kind's builder, and the stored parameters loaded into the fields of an edit.
#include "app/forms/param_feature_form.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "app/forms/feature_form.h"
#include "app/forms/window_forms.h"
#include "core/commands/reference_lists.h"
#include "core/document/document.h"
#include "core/document/geometry_object.h"
#include "core/document/param_feature.h"
#include "core/document/references.h"
#include "core/document/sketch_object.h"
#include "core/features/param_feature_kinds.h"
#include "core/modelling_commands/feature_arguments.h"
#include "core/sheetmetal/sheet_rules.h"

namespace cad::ui {
namespace {

using Field = FeatureForm::Field;
using Kind = FeatureForm::FieldKind;

constexpr double kDefaultKFactor = 0.44;

bool hasParam(const std::vector<FeatureParam>& params, std::string_view name)
{
    return std::any_of(params.begin(), params.end(),
                       [name](const FeatureParam& param) { return param.name == name; });
}

bool isSheetKind(const std::string& type)
{
    return type == "SheetFlange" || type == "EdgeFlange" || type == "SheetRules" || type == "Hem";
}

bool isNumericParam(ParamType type)
{
    return type == ParamType::Length || type == ParamType::Angle || type == ParamType::Number;
}

/// The field of a parameter by its type alone.
Field mappedField(const FeatureParam& param)
{
    Field field;
    field.key = QString::fromStdString(param.name);
    field.label = formText(param.label.empty() ? param.name.c_str() : param.label.c_str());
    field.tooltip = QString::fromStdString(param.description);
    switch (paramType(param)) {
        case ParamType::Length:
            field.kind = Kind::Length;
            break;
        case ParamType::Angle:
            field.kind = Kind::Angle;
            break;
        case ParamType::Number:
            field.kind = Kind::Number;
            break;
        case ParamType::WholeNumber:
            field.kind = Kind::Integer;
            field.intMin = 1;
            field.intMax = 1000;
            field.intDefault = static_cast<int>(std::clamp(std::trunc(param.defaultValue), 1.0, 1000.0));
            break;
        case ParamType::Flag:
            field.kind = Kind::Flag;
            field.flagDefault = param.defaultOn;
            break;
        case ParamType::Choice:
            field.kind = Kind::Choice;
            for (const std::string& choice : param.choices)
                field.values.push_back(QString::fromStdString(choice));
            field.choiceDefault = field.values.isEmpty() ? QString() : field.values.front();
            break;
        case ParamType::Reference:
        case ParamType::ReferenceList:
        case ParamType::Sketch:
        case ParamType::Body:
            field.kind = Kind::Pick;
            field.multi = paramType(param) == ParamType::ReferenceList;
            field.pickFilter = pickFilterForParam(param);
            field.optional = !param.required;
            break;
        case ParamType::Text:
            field.kind = Kind::Text;
            break;
    }
    field.lengthDefault = param.defaultValue;
    return field;
}

bool startsWith(const std::string& text, std::string_view start)
{
    return text.compare(0, start.size(), start) == 0;
}

/// The field rules keyed on the parameter's name and the kind's type.
void applyFieldRules(Field& field, const FeatureParam& param, const FormContext& context,
                     const FeatureFormWindow& window, double kFactor)
{
    const std::string& type = context.spec->type;
    const std::string& name = param.name;
    const bool creating = context.editName.empty();
    const bool flangeOrHem = type == "EdgeFlange" || type == "Hem";
    if (name == "features") {
        const Document* document = context.document;
        field.pickTransform = [document](const std::string& reference) {
            return featureNameOfReference(*document, reference);
        };
    }
    if (name == "k_factor") field.lengthDefault = kFactor;
    if (type == "SheetFlange" && creating && name == "thickness" && window.sheetThickness) {
        field.lengthDefault = window.sheetThickness();
    }
    if (type == "SheetFlange" && creating && name == "bend_radius" && window.sheetBendRadius) {
        field.lengthDefault = window.sheetBendRadius();
    }
    if (name == "operation" && param.choices.size() == 4) {
        field.labels = {formText("New body"), formText("Join"), formText("Cut"), formText("Intersect")};
    } else if (name == "operation" && param.choices.size() == 3) {
        field.labels = {formText("Join"), formText("Cut"), formText("Intersect")};
    }
    if (name == "relief") field.labels = {formText("Rectangular"), formText("Round"), formText("None")};
    if (flangeOrHem && (startsWith(name, "offset_") || startsWith(name, "relief")))
        field.section = formText("Extent");
    if (flangeOrHem && name == "thickness") field.section = formText("Not sheet metal yet");
    if (startsWith(name, "bend_table")) field.section = formText("Bend table");
    if (name == "bend_table_kind") field.labels = {formText("Deductions"), formText("Allowances")};
    if (type == "Combine" && (name == "clearance" || name == "axial_clearance" || name == "axis")) {
        field.showWhenKey = "operation";
        field.showValues = {"cut"};
    }
    if (name == "target" && !context.spec->makesBody && (type == "Combine" || type == "SplitBody")) {
        field.optional = false;
    }
    if (name == "target" && context.spec->makesBody) {
        field.showWhenKey = "operation";
        field.showValues = {"join", "cut", "intersect"};
    }
}

/// Whether the parameter gets no field.
bool skipped(const FeatureParam& param, const FormContext& context)
{
    if (param.name == "target" && (!context.editName.empty() || hasParam(context.params, "edge")))
        return true;
    return context.spec->type == "SplitBody" && (param.name == "keep" || param.name == "pieces");
}

/// The sections that start collapsed.
QStringList collapsedSections(const FeatureSpec& spec, const ParamFeature* edited)
{
    QStringList collapsed;
    if (spec.type == "EdgeFlange" || spec.type == "Hem")
        collapsed << formText("Extent") << formText("Not sheet metal yet");
    const Json stored = edited != nullptr && edited->params().is_object() ? edited->params() : Json::object();
    if (!stored.contains("bend_table")) collapsed << formText("Bend table");
    const auto positive = [&stored](const char* key) {
        const auto found = stored.find(key);
        return found != stored.end() && found->is_number() && found->get<double>() > 0.0;
    };
    if (edited != nullptr && (positive("offset_start") || positive("offset_end")))
        collapsed.removeAll(formText("Extent"));
    return collapsed;
}

/// The K-factor the form starts from.
double formKFactor(const Document& document, const FeatureFormWindow& window, const FeatureSpec& spec,
                   const std::string& editName)
{
    if (!editName.empty()) {
        const GeometryObject* body = document.bodyOfFeature(editName);
        return body != nullptr ? materialKFactor(document, *body) : kDefaultKFactor;
    }
    double k = kDefaultKFactor;
    if (spec.type == "SheetRules" && window.browserSelection) {
        for (ObjectId id : window.browserSelection()) {
            if (const auto* body = dynamic_cast<const GeometryObject*>(document.findById(id))) {
                k = materialKFactor(document, *body);
            }
        }
    }
    return k;
}

/// Loads an edited feature's stored parameters into the fields.
void loadStoredParams(const FormContext& context, const Json& stored, FeatureForm& form)
{
    if (!stored.is_object()) return;
    for (const FeatureParam& param : context.params) {
        const auto found = stored.find(param.name);
        if (found == stored.end()) continue;
        const Json& value = *found;
        const QString key = QString::fromStdString(param.name);
        const ParamType type = paramType(param);
        if (isNumericParam(type)) {
            if (!value.is_number()) continue;
            form.setLength(key, value.get<double>());
        } else if (type == ParamType::WholeNumber) {
            if (const std::optional<int> number = storedWholeNumber(value, 1, 1000))
                form.setInteger(key, *number);
        } else if (type == ParamType::Flag) {
            if (value.is_boolean()) form.setFlag(key, value.get<bool>());
        } else if (type == ParamType::Choice) {
            if (value.is_string()) form.setChoice(key, QString::fromStdString(value.get<std::string>()));
        } else if (type == ParamType::ReferenceList) {
            if (value.is_string()) {
                form.setPicks(key, splitReferences(value.get<std::string>()));
            } else if (value.is_array() && std::all_of(value.begin(), value.end(),
                                                       [](const Json& item) { return item.is_string(); })) {
                form.setPicks(key, value.get<std::vector<std::string>>());
            }
        } else if (type == ParamType::Text) {
            if (value.is_string()) form.setText(key, QString::fromStdString(value.get<std::string>()));
        } else if (value.is_string()) {
            form.setPicks(key, {value.get<std::string>()});
        }
    }
    // A length typed as an expression shows the expression, so OK sends it again.
    loadStoredExpressions(form, stored);
    form.setActivePick(QString());
}

/// Fills a new form from the browser's selection: the bodies of a conversion to sheet metal, and
/// the first selected sketch as the profile.
void prefillFromSelection(const FormContext& context, const FeatureFormWindow& window, FeatureForm& form)
{
    if (!window.browserSelection) return;
    const std::vector<ObjectId> selection = window.browserSelection();
    if (context.spec->type == "SheetRules") {
        for (ObjectId id : selection) {
            if (const auto* body = dynamic_cast<const GeometryObject*>(context.document->findById(id))) {
                form.setPicks("target", {body->name()});
            }
        }
    }
    for (ObjectId id : selection) {
        const auto* sketch = dynamic_cast<const SketchObject*>(context.document->findById(id));
        if (sketch == nullptr) continue;
        for (const FeatureParam& param : context.params) {
            if (paramType(param) == ParamType::Sketch || param.name == "sketch") {
                form.setPicks(QString::fromStdString(param.name), {sketch->name()});
            }
        }
        break;
    }
}

/// The body a preview builds on for a kind that changes a body: the edited feature's, the target,
/// the edge's, the first pattern feature's, else the one the command would take.
const GeometryObject* previewBody(const FormContext& context, const Json& params)
{
    const Document& document = *context.document;
    std::string name;
    if (!context.editName.empty()) {
        if (const GeometryObject* body = document.bodyOfFeature(context.editName)) name = body->name();
    }
    if (name.empty()) name = jsonText(params, "target");
    if (name.empty()) name = referencedObjectName(jsonText(params, "edge"));
    if (name.empty()) {
        const auto features = params.find("features");
        if (features != params.end() && features->is_array()) {
            for (const Json& feature : *features) {
                const GeometryObject* body =
                    feature.is_string() ? document.bodyOfFeature(feature.get<std::string>()) : nullptr;
                if (body != nullptr) {
                    name = body->name();
                    break;
                }
            }
        }
    }
    if (name.empty()) name = defaultTargetBody(document, params);
    return name.empty() ? nullptr : document.findAs<GeometryObject>(name);
}

/// The last preview built, kept while the form's parameters and the body under it stay the same.
struct PreviewMemo {
    Json params;
    TopoDS_Shape body;
    TopoDS_Shape shape;
    bool valid = false;
};

TopoDS_Shape featurePreview(const FormContext& context, PreviewMemo& memo, const FeatureForm& form)
{
    const Result<CommandRecord> record = buildFeatureRecord(context, form, true);
    if (!record.ok()) return {};
    const Result<Json> params = featureParamsFromRecord(record.value(), *context.spec);
    if (!params.ok()) return {};
    geometry::NamedShape before;
    Json built = params.value();
    if (!context.spec->makesBody) {
        if (const GeometryObject* body = previewBody(context, built)) {
            before = body->shape();
            // The preview belongs to no body, so faces to take away are named within it.
            if (auto faces = built.find("faces"); faces != built.end() && faces->is_array()) {
                const std::string prefix = body->name() + "/";
                for (Json& face : *faces) {
                    if (face.is_string() && face.get<std::string>().starts_with(prefix)) {
                        face = face.get<std::string>().substr(prefix.size());
                    }
                }
            }
        }
    }
    if (memo.valid && memo.params == built && memo.body.IsEqual(before.shape)) {
        return memo.shape;
    }
    const Result<geometry::NamedShape> shape =
        buildParamFeature(*context.document, context.spec->type, built, before, "Preview");
    memo = {built, before.shape, shape.ok() ? shape.value().shape : TopoDS_Shape(), true};
    return memo.shape;
}

}  // namespace

ParamType paramType(const FeatureParam& param)
{
    switch (param.kind) {
        case ParamKind::Length:
            return ParamType::Length;
        case ParamKind::Angle:
            return ParamType::Angle;
        case ParamKind::Number:
            return ParamType::Number;
        case ParamKind::Integer:
            return ParamType::WholeNumber;
        case ParamKind::Boolean:
            return ParamType::Flag;
        default:
            break;
    }
    if (!param.choices.empty()) return ParamType::Choice;
    if (param.objectType == "sketch") return ParamType::Sketch;
    if (param.objectType == "body") return ParamType::Body;
    if (param.reference) return param.list ? ParamType::ReferenceList : ParamType::Reference;
    return ParamType::Text;
}

ReferencePicker::Filter pickFilterForParam(const FeatureParam& param)
{
    const std::string& name = param.name;
    if (name == "sketch") {
        return profileFilter();
    }
    ReferencePicker::Filter f;
    const ParamType type = paramType(param);
    if (type == ParamType::Sketch) {
        f.sketches = true;
    } else if (type == ParamType::Body) {
        f.bodies = true;
    } else if (name == "axis" || name == "direction" || name == "direction2") {
        f.axes = f.edges = f.sketchCurves = true;
    } else if (name == "path") {
        f.edges = f.sketchCurves = true;
    } else if (name == "sections") {
        f.origin = f.faces = f.vertices = f.sketches = f.sketchPoints = f.regions = true;
    } else if (name == "center" || name == "point") {
        f.origin = f.vertices = f.sketchPoints = true;
    } else if (name == "mirror_plane" || name == "plane") {
        f.originPlanes = f.planes = f.faces = f.planarFacesOnly = true;
    } else if (name == "bodies" || name == "tools") {
        f.bodies = true;
    } else if (name == "tool") {
        f.originPlanes = f.planes = f.faces = true;
    } else if (name == "features") {
        f.faces = true;
    } else if (name == "entities") {
        f.sketchCurves = f.sketchPoints = true;
    } else {
        f.axes = f.planes = f.faces = f.edges = f.vertices = f.sketchCurves = f.sketchPoints = true;
    }
    return f;
}

Result<CommandRecord> buildFeatureRecord(const FormContext& context, const FeatureForm& form, bool forPreview)
{
    const FeatureSpec& spec = *context.spec;
    const bool editing = !context.editName.empty();
    CommandRecord record(!editing || forPreview ? spec.command : "edit_" + spec.command);
    if (editing && !forPreview) record.set("feature", context.editName);
    for (const FeatureParam& param : context.params) {
        const QString key = QString::fromStdString(param.name);
        if (!form.isShown(key)) continue;
        if (forPreview && spec.makesBody && (param.name == "operation" || param.name == "target")) continue;
        const std::string word = param.label.empty() ? param.name : param.label;
        const ParamType type = paramType(param);
        if (isNumericParam(type)) {
            if (const QString expression = form.expression(key); !expression.isEmpty()) {
                record.set(param.name, expression.toStdString());
                continue;
            }
            const double value = form.length(key);
            const auto automatic = context.autoValues->find(param.name);
            if (automatic != context.autoValues->end() &&
                std::abs(value - automatic->second) < kAutoValueTolerance)
                continue;
            record.set(param.name, value);
        } else if (type == ParamType::WholeNumber) {
            record.set(param.name, static_cast<std::int64_t>(form.integer(key)));
        } else if (type == ParamType::Flag) {
            record.set(param.name, form.flag(key));
        } else if (type == ParamType::Choice) {
            record.set(param.name, form.choice(key).toStdString());
        } else if (type == ParamType::Text) {
            const QString text = form.text(key);
            if (!text.trimmed().isEmpty()) record.set(param.name, text.toStdString());
        } else {
            std::vector<std::string> picks = form.picks(key);
            if (type == ParamType::ReferenceList && param.name == "features") {
                std::vector<std::string> names;
                for (const std::string& pick : picks) {
                    const std::size_t slash = pick.find('/');
                    std::string name = slash == std::string::npos ? pick : pick.substr(slash + 1);
                    name = name.substr(0, name.find_first_of(".@("));
                    if (!name.empty() && std::find(names.begin(), names.end(), name) == names.end()) {
                        names.push_back(std::move(name));
                    }
                }
                picks = std::move(names);
            }
            if (picks.empty()) {
                if (param.required) return Error{"Pick the " + word + "."};
                continue;
            }
            if (type == ParamType::ReferenceList) {
                record.set(param.name, joinReferences(picks));
            } else if (type == ParamType::Reference) {
                record.set(param.name, picks.front());
            } else {
                record.set(param.name, referencedObjectName(picks.front()));
            }
        }
    }
    return record;
}

std::string featureNameOfReference(const Document& document, const std::string& reference)
{
    const std::size_t slash = reference.find('/');
    std::string name = slash == std::string::npos ? reference : reference.substr(slash + 1);
    name = name.substr(0, name.find_first_of(".@("));
    if (name.empty() || document.findAs<FeatureObject>(name) == nullptr) return {};
    return name;
}

QString newFeatureTitle(const std::string& type)
{
    if (type == "SheetFlange") return formText("Flange");
    if (type == "SheetRules") return formText("Convert to Sheet Metal");
    QString title;
    for (std::size_t i = 0; i < type.size(); ++i) {
        const char c = type[i];
        if (i > 0 && c >= 'A' && c <= 'Z' && type[i - 1] >= 'a' && type[i - 1] <= 'z') title += ' ';
        title += QChar::fromLatin1(c);
    }
    return title;
}

void openParamFeatureForm(FormCard& card, const FeatureFormWindow& window, const std::string& kind,
                          const std::string& editName)
{
    const FeatureSpec* spec = findFeatureSpec(kind);
    if (spec == nullptr || hasOwnTools(*spec)) return;
    const Document& document = card.document();
    const ParamFeature* edited = nullptr;
    if (!editName.empty()) {
        edited = document.findAs<ParamFeature>(editName);
        if (edited == nullptr || edited->kind() != spec->type) return;
    }
    if (isSheetKind(spec->type) && window.setDesignTab) window.setDesignTab(1);

    FormContext context;
    context.spec = spec;
    context.params = featureParamSpecs(*spec);
    context.editName = edited != nullptr ? edited->name() : std::string();
    context.document = &document;
    const double kFactor = formKFactor(document, window, *spec, context.editName);
    context.autoValues = std::make_shared<std::map<std::string, double>>();
    (*context.autoValues)["k_factor"] = kFactor;

    FeatureForm::Spec form;
    form.title = edited != nullptr ? editTitle(*edited) : newFeatureTitle(spec->type);
    form.icon = QString::fromStdString(spec->icon);
    for (const FeatureParam& param : context.params) {
        if (skipped(param, context)) continue;
        Field field = mappedField(param);
        applyFieldRules(field, param, context, window, kFactor);
        form.fields.push_back(std::move(field));
    }
    form.collapsed = collapsedSections(*spec, edited);

    FormSession session;
    session.command = [context](const FeatureForm& f) { return buildFeatureRecord(context, f, false); };
    auto memo = std::make_shared<PreviewMemo>();
    session.preview = [context, memo](const FeatureForm& f) { return featurePreview(context, *memo, f); };
    session.previewNextTurn = true;
    session.commandNamesMissingPicks = true;
    if (spec->type == "EdgeFlange" || spec->type == "Hem") {
        session.onChange = [context](FeatureForm& f) { applyReliefDefaults(context, f); };
    }
    if (spec->type == "EdgeFlange") {
        session.handle = [context](const FeatureForm& f) { return edgeFlangeHandle(context, f); };
    } else if (spec->type == "Revolve") {
        session.handle = [context](const FeatureForm& f) { return revolveAngleHandle(context, f); };
    }
    if (edited == nullptr && spec->type == "Combine") {
        session.onAccept = [context, window](const FeatureForm& f) {
            return acceptNewCombine(context, window, f);
        };
    } else if (edited == nullptr && spec->type == "SplitBody") {
        session.onAccept = [context, window](const FeatureForm& f) {
            return acceptNewSplit(context, window, f);
        };
    }
    const Json stored = edited != nullptr ? edited->params() : Json();
    const auto init = [context, window, stored](FeatureForm& f) {
        if (context.editName.empty()) {
            prefillFromSelection(context, window, f);
        } else {
            loadStoredParams(context, stored, f);
        }
    };
    card.show(form, std::move(session), init);
}

}  // namespace cad::ui
