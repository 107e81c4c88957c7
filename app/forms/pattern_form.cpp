// The Pattern form: features repeated within their body, whole bodies or placed components in a
// row or grid, about an axis or along a path, and edits of the pattern sets that bodies and
// components make. The preview shows the moved copies of bodies and components, never the sources.
#include <cmath>
#include <optional>

#include <BRepBndLib.hxx>
#include <BRep_Builder.hxx>
#include <Bnd_Box.hxx>
#include <TopLoc_Location.hxx>
#include <TopoDS_Compound.hxx>

#include "app/forms/form_card.h"
#include "app/forms/param_feature_form.h"
#include "app/forms/pattern_forms.h"
#include "app/forms/window_forms.h"
#include "core/base/kernel_error.h"
#include "core/commands/reference_lists.h"
#include "core/document/document.h"
#include "core/document/pattern_set_object.h"
#include "core/document/references.h"
#include "core/features/pattern_params.h"
#include "core/modelling_commands/pattern_copies.h"

namespace cad::ui {
namespace {

using Field = FeatureForm::Field;
using Kind = FeatureForm::FieldKind;

enum class PatternKind { Rectangular, Circular, Path };

PatternKind patternKindOf(const QString& kind)
{
    if (kind == QLatin1String("rectangular")) return PatternKind::Rectangular;
    if (kind == QLatin1String("circular")) return PatternKind::Circular;
    return PatternKind::Path;
}

const char* kindText(PatternKind kind)
{
    return kind == PatternKind::Rectangular ? "rectangular"
           : kind == PatternKind::Circular  ? "circular"
                                            : "path";
}

/// What the callbacks of one open pattern form hold.
struct PatternFormState {
    PatternKind kind = PatternKind::Path;
    /// The pattern set under edit; empty for a new pattern.
    std::string setName;
};

Field countField(const char* key, int value, int low)
{
    Field field = valueField(key, "Count", Kind::Integer, value);
    field.intMin = low;
    return field;
}

FeatureForm::Spec patternSpec(const Document& document, PatternKind kind, const PatternSetObject* edited)
{
    FeatureForm::Spec spec;
    const char* titles[] = {"Rectangular Pattern", "Circular Pattern", "Path Pattern"};
    const char* icons[] = {"pattern-rect", "pattern-circ", "pattern-path"};
    const auto index = static_cast<std::size_t>(kind);
    spec.title = edited != nullptr ? editTitle(*edited) : formText(titles[index]);
    spec.icon = icons[index];

    Field what = targetChoiceField("Pattern");
    what.tooltip = formText(
        "Features: repeated within their body. Bodies: a body per copy. Components: an instance "
        "per copy");
    if (edited != nullptr) {
        // An edit keeps what the set repeats.
        const bool instances = patternTargetsInstances(*edited);
        what.values = {instances ? "components" : "bodies"};
        what.labels = {formText(instances ? "Components" : "Bodies")};
        what.choiceDefault = what.values.front();
    }

    ReferencePicker::Filter bodies;
    bodies.bodies = true;
    const Field features = featurePickField(document);
    Field bodyField = targetPickField("bodies", "Bodies", bodies, "Each copy becomes a body of its own");
    Field components = targetPickField("components", "Components", bodies,
                                       "Click a placed component: each copy becomes another instance of it");
    components.pickTransform = instanceNameOfReference;
    spec.fields = {what, features, bodyField, components};

    if (kind == PatternKind::Rectangular) {
        const QString second = formText("Second direction");
        Field direction2 =
            pickField("direction2", "Direction", lineFilter(), false, "For a grid: a second direction");
        direction2.optional = true;
        Field count2 = countField("count2", 1, 1);
        Field spacing2 = valueField("spacing2", "Spacing", Kind::Length, 10.0);
        for (Field* field : {&direction2, &count2, &spacing2}) field->section = second;
        spec.fields.insert(spec.fields.end(),
                           {pickField("direction", "Direction", lineFilter(), false,
                                      "An axis, straight edge or sketch line"),
                            countField("count", 3, 1), valueField("spacing", "Spacing", Kind::Length, 10.0),
                            direction2, count2, spacing2});
        spec.collapsed = {second};
    } else if (kind == PatternKind::Circular) {
        spec.fields.insert(
            spec.fields.end(),
            {pickField("axis", "Axis", lineFilter(), false,
                       "The axis to turn about: X, Y, Z, an edge, a sketch line or an extracted axis"),
             countField("count", 6, 2),
             valueField("angle", "Angle", Kind::Angle, 360.0,
                        "Spread over this many degrees (360: evenly all round)")});
    } else {
        ReferencePicker::Filter path;
        path.edges = path.sketchCurves = path.chains = true;
        Field follow;
        follow.key = "follow";
        follow.label = formText("Follow path");
        follow.kind = Kind::Flag;
        follow.flagDefault = true;
        follow.tooltip = formText("Copies turn with the path");
        spec.fields.insert(spec.fields.end(),
                           {pickField("path", "Path", path, true, "Edges or sketch curves joined end to end"),
                            countField("count", 5, 2),
                            valueField("spacing", "Spacing", Kind::Length, 0.0,
                                       "Along the path; 0 spreads the copies over all of it"),
                            follow});
    }
    return spec;
}

std::string firstPick(const FeatureForm& form, const char* key)
{
    const std::vector<std::string> picks = form.picks(key);
    return picks.empty() ? std::string() : picks.front();
}

std::int64_t wholeNumber(const FeatureForm& form, const char* key)
{
    return static_cast<std::int64_t>(form.integer(key));
}

/// The kind's arguments in their order, or what is missing.
Result<void> addKindArguments(const PatternFormState& state, const FeatureForm& form, CommandRecord& record)
{
    switch (state.kind) {
        case PatternKind::Rectangular: {
            const std::string direction = firstPick(form, "direction");
            if (direction.empty()) return Error{"Pick the direction."};
            record.set("direction", direction)
                .set("count", wholeNumber(form, "count"))
                .set("spacing", form.length("spacing"));
            const std::string direction2 = firstPick(form, "direction2");
            if (!direction2.empty()) {
                record.set("direction2", direction2)
                    .set("count2", wholeNumber(form, "count2"))
                    .set("spacing2", form.length("spacing2"));
            } else if (!state.setName.empty()) {
                // An edit lays its record over the stored definition: a second direction the user
                // cleared is dropped by one copy across it, not kept.
                record.set("count2", std::int64_t{1});
            }
            const std::int64_t copies =
                form.integer("count") * (direction2.empty() ? 1 : form.integer("count2"));
            if (copies < 2) return Error{"A pattern needs at least two copies."};
            return {};
        }
        case PatternKind::Circular: {
            const std::string axis = firstPick(form, "axis");
            if (axis.empty()) return Error{"Pick the axis."};
            record.set("axis", axis)
                .set("count", wholeNumber(form, "count"))
                .set("angle", form.length("angle"));
            return {};
        }
        case PatternKind::Path: {
            const std::vector<std::string> path = form.picks("path");
            if (path.empty()) return Error{"Pick the path."};
            record.set("path", joinReferences(path))
                .set("count", wholeNumber(form, "count"))
                .set("spacing", form.length("spacing"))
                .set("follow", form.flag("follow"));
            return {};
        }
    }
    return {};
}

Result<CommandRecord> patternRecord(const PatternFormState& state, const FeatureForm& form)
{
    const QString what = form.choice("what");
    CommandRecord record;
    if (!state.setName.empty()) {
        record = CommandRecord("edit_pattern");
        record.set("pattern_set", state.setName);
    } else if (what == QLatin1String("features")) {
        const std::vector<std::string> features = form.picks("features");
        if (features.empty()) return Error{"Pick the features to pattern (click a face each made)."};
        record = CommandRecord(state.kind == PatternKind::Rectangular ? "pattern_rectangular"
                               : state.kind == PatternKind::Circular  ? "pattern_circular"
                                                                      : "pattern_path");
        record.set("features", joinReferences(features));
    } else if (what == QLatin1String("bodies")) {
        const std::vector<std::string> bodies = form.picks("bodies");
        if (bodies.empty()) return Error{"Pick the bodies to pattern."};
        record = CommandRecord("pattern_bodies");
        record.set("bodies", joinReferences(bodies)).set("pattern", std::string(kindText(state.kind)));
    } else {
        const std::vector<std::string> components = form.picks("components");
        if (components.empty()) return Error{"Pick the components to pattern: click one placed in the view."};
        record = CommandRecord("pattern_instances");
        record.set("instances", joinReferences(components)).set("pattern", std::string(kindText(state.kind)));
    }
    if (Result<void> added = addKindArguments(state, form, record); !added.ok()) return Error{added.error()};
    return record;
}

/// The record's arguments as pattern parameters: values keep their kinds, "path" becomes a list.
Json patternParams(const CommandRecord& record)
{
    Json params = Json::object();
    for (const auto& [key, value] : record.arguments) {
        if (const auto* text = std::get_if<std::string>(&value)) {
            params[key] = key == "path" ? Json(splitReferences(*text)) : Json(*text);
        } else if (const auto* flag = std::get_if<bool>(&value)) {
            params[key] = *flag;
        } else if (const auto* whole = std::get_if<std::int64_t>(&value)) {
            params[key] = *whole;
        } else if (const auto* number = std::get_if<double>(&value)) {
            params[key] = *number;
        }
    }
    return params;
}

/// The centre of the shape's box (from its triangulation where it has one); the origin when void.
gp_Pnt boxCentre(const TopoDS_Shape& shape)
{
    Bnd_Box box;
    BRepBndLib::Add(shape, box, true);
    if (box.IsVoid()) return gp::Origin();
    double xmin = 0, ymin = 0, zmin = 0, xmax = 0, ymax = 0, zmax = 0;
    box.Get(xmin, ymin, zmin, xmax, ymax, zmax);
    return gp_Pnt((xmin + xmax) / 2, (ymin + ymax) / 2, (zmin + zmax) / 2);
}

void setStoredPicks(FeatureForm& form, const Json& stored, const char* key, const char* field)
{
    const auto found = stored.find(key);
    if (found == stored.end()) return;
    std::vector<std::string> picks;
    if (found->is_string()) {
        picks.push_back(found->get<std::string>());
    } else if (found->is_array()) {
        for (const Json& item : *found) {
            if (item.is_string()) picks.push_back(item.get<std::string>());
        }
    }
    if (!picks.empty()) form.setPicks(field, picks);
}

/// Loads the stored definition of the edited set; values of the wrong JSON type are skipped and
/// counts are held within their field's range.
void prefillPatternForm(FeatureForm& form, const PatternSetObject& set, PatternKind kind)
{
    const Json& stored = set.params();
    if (!stored.is_object()) return;
    setStoredPicks(form, stored, "sources", patternTargetsInstances(set) ? "components" : "bodies");
    for (const char* key : {"direction", "direction2", "axis"}) {
        const auto found = stored.find(key);
        if (found != stored.end() && found->is_string()) setStoredPicks(form, stored, key, key);
    }
    const auto path = stored.find("path");
    if (path != stored.end() && path->is_array()) setStoredPicks(form, stored, "path", "path");
    const int lowest = kind == PatternKind::Rectangular ? 1 : 2;
    for (const char* key : {"count", "count2"}) {
        const auto found = stored.find(key);
        if (found == stored.end()) continue;
        if (const std::optional<int> count =
                storedWholeNumber(*found, key == std::string("count") ? lowest : 1, 1000)) {
            form.setInteger(key, *count);
        }
    }
    for (const char* key : {"spacing", "spacing2", "angle"}) {
        const auto found = stored.find(key);
        if (found != stored.end() && found->is_number() && std::isfinite(found->get<double>())) {
            form.setLength(key, found->get<double>());
        }
    }
    const auto follow = stored.find("follow");
    if (follow != stored.end() && follow->is_boolean()) form.setFlag("follow", follow->get<bool>());
    form.setActivePick(QString());
}

}  // namespace

FeatureForm::Field targetChoiceField(const char* label)
{
    FeatureForm::Field what;
    what.key = "what";
    what.label = formText(label);
    what.kind = FeatureForm::FieldKind::Choice;
    what.values = {"features", "bodies", "components"};
    what.labels = {formText("Features"), formText("Bodies"), formText("Components")};
    what.choiceDefault = "features";
    return what;
}

FeatureForm::Field featurePickField(const Document& document)
{
    ReferencePicker::Filter faces;
    faces.faces = true;
    FeatureForm::Field features =
        targetPickField("features", "Features", faces, "Click a face a feature made");
    features.pickTransform = [&document](const std::string& reference) {
        return featureNameOfReference(document, reference);
    };
    return features;
}

std::string instanceNameOfReference(const std::string& reference)
{
    const std::string head = reference.substr(0, reference.find('/'));
    return head.find(':') != std::string::npos ? head : std::string();
}

Result<TopoDS_Shape> patternCopiesPreview(const Document& document, const CommandRecord& record)
{
    Json params = patternParams(record);
    const char* target = record.find("instances") != nullptr ? "instances" : "bodies";
    std::vector<std::string> sources = splitReferences(record.string(target).value_or(std::string()));
    if (const std::optional<std::string> setName = record.string("pattern_set")) {
        if (const auto* set = document.findAs<PatternSetObject>(*setName)) {
            const Json& stored = set->params();
            sources.clear();
            if (const auto found = stored.find("sources"); found != stored.end() && found->is_array()) {
                for (const Json& item : *found) {
                    if (item.is_string()) sources.push_back(item.get<std::string>());
                }
            }
            if (!params.contains("pattern")) {
                const auto kind = stored.find("pattern");
                params["pattern"] =
                    kind != stored.end() && kind->is_string() ? kind->get<std::string>() : std::string();
            }
            // What the record leaves out keeps its stored value, as the edit lays it over them.
            for (const std::string_view key : kPatternParameterKeys) {
                const auto found = stored.find(key);
                if (found != stored.end() && !params.contains(std::string(key)))
                    params[std::string(key)] = *found;
            }
        }
    }
    const auto kind = params.find("pattern");
    const std::string kindWord =
        kind != params.end() && kind->is_string() ? kind->get<std::string>() : std::string();

    TopoDS_Compound compound;
    BRep_Builder builder;
    builder.MakeCompound(compound);
    bool any = false;
    for (const std::string& source : sources) {
        const Result<ResolvedReference> resolved = resolveReference(document, source);
        if (!resolved.ok() || resolved.value().shape.IsNull()) continue;
        const TopoDS_Shape& shape = resolved.value().shape;
        const Result<geometry::TransformList> transforms =
            patternTransforms(document, kindWord, params, boxCentre(shape));
        if (!transforms.ok()) return Error{transforms.error()};
        for (const gp_Trsf& transform : transforms.value()) {
            // Placed by location: the copies share the source's geometry.
            builder.Add(compound, shape.Moved(TopLoc_Location(transform)));
            any = true;
        }
    }
    return any ? TopoDS_Shape(compound) : TopoDS_Shape();
}

void openPatternForm(FormCard& card, const QString& kind, const std::string& setName)
{
    const std::optional<const PatternSetObject*> edited =
        editedObject<PatternSetObject>(card.document(), setName);
    if (!edited) return;
    const PatternSetObject* set = *edited;
    const PatternFormState state{patternKindOf(kind), set != nullptr ? set->name() : std::string()};

    FormSession session;
    session.command = [state](const FeatureForm& form) { return patternRecord(state, form); };
    session.preview = [state, &card](const FeatureForm& form) -> TopoDS_Shape {
        if (form.choice("what") == QLatin1String("features")) return {};
        const Result<CommandRecord> record = patternRecord(state, form);
        if (!record.ok()) return {};
        const Result<TopoDS_Shape> copies = patternCopiesPreview(card.document(), record.value());
        if (!copies.ok()) {
            card.formPreviewMessage = QString::fromStdString(copies.error());
            card.formPreviewError = true;
            return {};
        }
        return copies.value();
    };
    const PatternKind patternKind = state.kind;
    card.show(patternSpec(card.document(), patternKind, set), std::move(session),
              [set, patternKind](FeatureForm& form) {
                  if (set != nullptr) {
                      prefillPatternForm(form, *set, patternKind);
                  } else {
                      form.setActivePick("features");
                  }
              });
}

}  // namespace cad::ui
