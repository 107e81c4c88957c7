// The Sketch Pattern form: geometry of the sketch being edited repeated in a row or grid, about a
// point or along curves of the sketch, and edits of the patterns a sketch keeps. The preview shows
// the copies' curves on the sketch's plane; only the edited sketch's geometry can be picked.
#include <algorithm>
#include <cmath>
#include <optional>

#include "app/forms/form_card.h"
#include "app/forms/pattern_forms.h"
#include "app/forms/window_forms.h"
#include "core/commands/reference_lists.h"
#include "core/document/document.h"
#include "core/document/references.h"
#include "core/document/sketch_object.h"
#include "core/sketch/entity_edges.h"
#include "core/sketch_commands/run_pattern.h"

namespace cad::ui {
namespace {

using Field = FeatureForm::Field;
using Kind = FeatureForm::FieldKind;

/// What the callbacks of one open sketch pattern form hold.
struct SketchPatternState {
    std::string sketchName;
    /// 0 rectangular, 1 circular, 2 path.
    int kind = 2;
    /// The stored pattern under edit; empty for a new one.
    std::string patternId;
};

/// A stored argument of the pattern, or null.
const CommandValue* storedArgument(const sketch::Pattern* pattern, const char* key)
{
    if (pattern == nullptr) return nullptr;
    for (const auto& [name, value] : pattern->arguments) {
        if (name == key) return &value;
    }
    return nullptr;
}

/// A finite stored number (a whole number taken as a double), or none.
std::optional<double> storedNumber(const sketch::Pattern* pattern, const char* key)
{
    const CommandValue* value = storedArgument(pattern, key);
    if (value == nullptr) return std::nullopt;
    if (const auto* whole = std::get_if<std::int64_t>(value)) return static_cast<double>(*whole);
    if (const auto* number = std::get_if<double>(value); number != nullptr && std::isfinite(*number))
        return *number;
    return std::nullopt;
}

std::string storedText(const sketch::Pattern* pattern, const char* key)
{
    const CommandValue* value = storedArgument(pattern, key);
    const auto* text = value != nullptr ? std::get_if<std::string>(value) : nullptr;
    return text != nullptr ? *text : std::string();
}

/// A number field that starts at the stored argument of its key when that is a number.
Field storedValueField(const sketch::Pattern* stored, const char* key, const char* label, Kind kind,
                       double value, const char* tooltip = nullptr)
{
    Field field = valueField(key, label, kind, storedNumber(stored, key).value_or(value), tooltip);
    // Counts are held within the field's range.
    field.intDefault = std::clamp(field.intDefault, field.intMin, field.intMax);
    return field;
}

FeatureForm::Spec sketchPatternSpec(int kind, const std::string& patternId, const sketch::Pattern* stored)
{
    const char* titles[] = {"Rectangular Pattern", "Circular Pattern", "Path Pattern"};
    const char* icons[] = {"pattern-rect", "pattern-circ", "pattern-path"};
    FeatureForm::Spec spec;
    spec.title = patternId.empty() ? formText(titles[kind])
                                   : formText("Edit %1").arg(QString::fromStdString(patternId));
    spec.icon = icons[kind];

    ReferencePicker::Filter geometry;
    geometry.sketchCurves = geometry.sketchPoints = true;
    spec.fields.push_back(pickField("entities", "Geometry", geometry, true,
                                    "The sketch geometry to copy; click again to drop one"));
    if (kind == 0) {
        spec.fields.insert(spec.fields.end(),
                           {storedValueField(stored, "count", "Count", Kind::Integer, 3),
                            storedValueField(stored, "spacing", "Spacing", Kind::Length, 10),
                            storedValueField(stored, "angle", "Direction", Kind::Angle, 0),
                            storedValueField(stored, "count2", "Count 2", Kind::Integer, 1),
                            storedValueField(stored, "spacing2", "Spacing 2", Kind::Length, 10),
                            storedValueField(stored, "angle2", "Direction 2", Kind::Angle, 90)});
    } else if (kind == 1) {
        ReferencePicker::Filter points;
        points.origin = points.sketchPoints = true;
        Field center =
            pickField("center", "Center", points, false, "A point to turn about (default the sketch origin)");
        center.optional = true;
        spec.fields.insert(spec.fields.end(),
                           {center, storedValueField(stored, "count", "Count", Kind::Integer, 6),
                            storedValueField(stored, "angle", "Angle", Kind::Angle, 360)});
    } else {
        ReferencePicker::Filter curves;
        curves.sketchCurves = true;
        Field follow;
        follow.key = "follow";
        follow.label = formText("Turn with the path");
        follow.kind = Kind::Flag;
        const CommandValue* storedFollow = storedArgument(stored, "follow");
        const bool* flag = storedFollow != nullptr ? std::get_if<bool>(storedFollow) : nullptr;
        follow.flagDefault = flag != nullptr ? *flag : true;
        spec.fields.insert(spec.fields.end(), {pickField("path", "Path", curves, true, nullptr),
                                               storedValueField(stored, "count", "Count", Kind::Integer, 5),
                                               storedValueField(stored, "spacing", "Spacing", Kind::Length, 0,
                                                                "0 spreads the copies over the whole path"),
                                               follow});
    }
    return spec;
}

Result<CommandRecord> sketchPatternRecord(const SketchPatternState& state, const FeatureForm& form)
{
    std::vector<std::string> entities;
    for (const std::string& pick : form.picks("entities")) {
        std::string name = sketchEntityNameOfReference(pick, true);
        if (!name.empty() && std::find(entities.begin(), entities.end(), name) == entities.end()) {
            entities.push_back(std::move(name));
        }
    }
    if (entities.empty()) return Error{"Click the geometry to copy."};
    const bool editing = !state.patternId.empty();
    const char* names[] = {"sketch_pattern_rectangular", "sketch_pattern_circular", "sketch_pattern_path"};
    CommandRecord record(editing ? "edit_sketch_pattern" : names[state.kind]);
    record.set("sketch", state.sketchName);
    if (editing) record.set("pattern", state.patternId);
    record.set("entities", joinReferences(entities))
        .set("count", static_cast<std::int64_t>(form.integer("count")));
    if (state.kind == 0) {
        record.set("spacing", form.length("spacing"))
            .set("angle", form.length("angle"))
            .set("count2", static_cast<std::int64_t>(form.integer("count2")))
            .set("spacing2", form.length("spacing2"))
            .set("angle2", form.length("angle2"));
    } else if (state.kind == 1) {
        record.set("angle", form.length("angle"));
        const std::vector<std::string> center = form.picks("center");
        if (!center.empty()) {
            record.set("center", center.front() == "Origin"
                                     ? std::string("Origin")
                                     : sketchEntityNameOfReference(center.front(), false));
        } else if (editing) {
            // An edit lays its record over the stored arguments: a centre the user cleared turns
            // about the origin again rather than the stored point.
            record.set("center", std::string("Origin"));
        }
    } else {
        std::vector<std::string> path;
        for (const std::string& pick : form.picks("path"))
            path.push_back(sketchEntityNameOfReference(pick, true));
        if (path.empty()) return Error{"Click the path's curves."};
        record.set("path", joinReferences(path));
        // A new pattern leaves a spacing of 0 out (spread over the whole path); an edit sends it,
        // else the stored spacing would stay.
        if (form.length("spacing") > 0.0 || editing) record.set("spacing", form.length("spacing"));
        record.set("follow", form.flag("follow"));
    }
    return record;
}

TopoDS_Shape sketchPatternPreview(const Document& document, const SketchPatternState& state,
                                  const FeatureForm& form)
{
    const Result<CommandRecord> record = sketchPatternRecord(state, form);
    const auto* sketch = document.findAs<SketchObject>(state.sketchName);
    if (!record.ok() || sketch == nullptr) return {};
    const sketch::Pattern* stored = state.patternId.empty() ? nullptr : sketch->findPattern(state.patternId);
    const Result<sketch::EditResult> run =
        stored != nullptr
            ? sketch::rerunPattern(*stored, record.value(), state.sketchName, sketch->entities(),
                                   sketch->constraints())
            : sketch::runPatternRecord(record.value(), sketch->entities(), sketch->constraints());
    if (!run.ok()) return {};
    std::vector<sketch::Entity> copies;
    for (const std::string& name : run.value().added) {
        for (const sketch::Entity& entity : run.value().entities) {
            if (entity.name == name) copies.push_back(entity);
        }
    }
    return sketch::curvesCompound(sketch->frame(), copies, true);
}

}  // namespace

int sketchPatternKind(const std::string& command)
{
    if (command == "sketch_pattern_circular") return 1;
    if (command == "sketch_pattern_path") return 2;
    return 0;
}

std::string sketchEntityNameOfReference(const std::string& reference, bool dropPart)
{
    const std::size_t slash = reference.find('/');
    std::string name = slash == std::string::npos ? reference : reference.substr(slash + 1);
    if (dropPart) name = name.substr(0, name.find('.'));
    return name;
}

std::vector<std::string> sketchPicksOfArgument(const std::string& sketchName, const std::string& stored)
{
    std::vector<std::string> picks;
    for (const std::string& entry : splitReferences(stored)) {
        picks.push_back(entry == "Origin" ? entry : sketchName + "/" + entry);
    }
    return picks;
}

void openSketchPatternForm(FormCard& card, int kind, const std::string& patternId)
{
    const std::string sketchName =
        card.host().sketchName ? card.host().sketchName().toStdString() : std::string();
    if (sketchName.empty()) return;
    if (card.host().selectSketchTool) card.host().selectSketchTool();
    const auto* sketch = card.document().findAs<SketchObject>(sketchName);
    const sketch::Pattern* stored = nullptr;
    if (!patternId.empty()) {
        stored = sketch != nullptr ? sketch->findPattern(patternId) : nullptr;
        if (stored == nullptr) return;
    }
    const SketchPatternState state{sketchName, kind == 0 || kind == 1 ? kind : 2, patternId};

    FormSession session;
    session.command = [state](const FeatureForm& form) { return sketchPatternRecord(state, form); };
    session.preview = [state, &card](const FeatureForm& form) {
        return sketchPatternPreview(card.document(), state, form);
    };
    const std::string entities = storedText(stored, "entities");
    const std::string center = storedText(stored, "center");
    const std::string path = storedText(stored, "path");
    const bool editing = stored != nullptr;
    card.show(sketchPatternSpec(state.kind, patternId, stored), std::move(session), [=](FeatureForm& form) {
        if (!editing) return;
        form.setPicks("entities", sketchPicksOfArgument(sketchName, entities));
        if (state.kind == 1 && !center.empty())
            form.setPicks("center", sketchPicksOfArgument(sketchName, center));
        if (state.kind == 2) form.setPicks("path", sketchPicksOfArgument(sketchName, path));
    });
    // Only the edited sketch's geometry is offered while the form is open.
    card.picker().onlySketch = sketchName;
    card.picker().setFilter(card.form().activePickFilter());
}

}  // namespace cad::ui
