// The rows of the stored-expression table: sketches (dimension values), parametric features and
// objects defined by JSON (the "expressions" member of their JSON; a pattern set of instances
// places its copies again), holes, threads and canvases (the expressions beside their settings),
// instances (their placement, which such a set rewrites), and the helpers for parameter JSON.
#include "core/document/expression_holders.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <optional>

#include <gp_Trsf.hxx>

#include "core/document/assembly_objects.h"
#include "core/document/canvas_object.h"
#include "core/document/document.h"
#include "core/document/keyed_expressions.h"
#include "core/document/param_feature.h"
#include "core/document/pattern_set_object.h"
#include "core/document/plane_objects.h"
#include "core/document/sketch_object.h"
#include "core/features/hole_feature.h"
#include "core/features/pattern_params.h"
#include "core/features/thread_feature.h"
#include "core/sketch/solve.h"

namespace cad {
namespace {

/// A re-evaluated value closer than this to the stored one leaves it as it is.
constexpr double kSameValue = 1e-12;
/// The whole numbers a JSON integer member can hold: [-2^63, 2^63).
constexpr double kIntegerLimit = 9223372036854775808.0;

template <class T>
bool holdsKind(const DocumentObject& object)
{
    return dynamic_cast<const T*>(&object) != nullptr;
}

void renameExpression(std::optional<Expression>& expression, std::string_view from, std::string_view to)
{
    if (expression) {
        expression->text = units::renameInText(expression->text, from, to);
    }
}

bool uses(const std::optional<Expression>& expression, std::string_view name)
{
    return expression && expressionUses(*expression, name);
}

// ---- Sketches: the values of dimensions that carry an expression -------------------------

void renameSketch(DocumentObject& object, std::string_view from, std::string_view to)
{
    auto& sketch = static_cast<SketchObject&>(object);
    std::vector<sketch::Constraint> constraints = sketch.constraints();
    for (sketch::Constraint& constraint : constraints) {
        renameExpression(constraint.expression, from, to);
    }
    sketch.setConstraints(std::move(constraints));
}

bool sketchUses(const DocumentObject& object, std::string_view name)
{
    const auto& constraints = static_cast<const SketchObject&>(object).constraints();
    return std::any_of(constraints.begin(), constraints.end(),
                       [name](const sketch::Constraint& c) { return uses(c.expression, name); });
}

void refreshSketch(Document&, DocumentObject& object, std::vector<std::string>& warnings)
{
    auto& sketch = static_cast<SketchObject&>(object);
    std::vector<sketch::Constraint> constraints = sketch.constraints();
    bool changed = false;
    for (sketch::Constraint& constraint : constraints) {
        if (!constraint.expression) {
            continue;
        }
        const std::optional<double> value =
            evaluateLabelled(warnings, sketch.name() + ": " + constraint.id, *constraint.expression);
        if (value && std::abs(*value - constraint.value) > kSameValue) {
            constraint.value = *value;
            changed = true;
        }
    }
    if (!changed) {
        return;
    }
    std::vector<sketch::Entity> entities = sketch.entities();
    const Result<void> solved = sketch::solve(entities, constraints);
    if (!solved.ok()) {
        warnings.push_back(sketch.name() + ": " + solved.error());
        return;
    }
    sketch.setEntities(std::move(entities));
    sketch.setConstraints(std::move(constraints));
}

RestoreValues saveSketch(const DocumentObject& object)
{
    const auto& sketch = static_cast<const SketchObject&>(object);
    const auto& constraints = sketch.constraints();
    if (std::none_of(constraints.begin(), constraints.end(),
                     [](const sketch::Constraint& c) { return c.expression.has_value(); })) {
        return {};
    }
    return [entities = sketch.entities(), constraints](DocumentObject& target) {
        auto& restored = static_cast<SketchObject&>(target);
        restored.setEntities(entities);
        restored.setConstraints(constraints);
    };
}

// ---- Parametric features and construction planes: their JSON's "expressions" ----------------

void renameParamFeature(DocumentObject& object, std::string_view from, std::string_view to)
{
    auto& feature = static_cast<ParamFeature&>(object);
    Json params = feature.params();
    renameInParams(params, from, to);
    feature.setParams(std::move(params));
}

bool paramFeatureUses(const DocumentObject& object, std::string_view name)
{
    return paramsUseParameter(static_cast<const ParamFeature&>(object).params(), name);
}

void refreshParamFeature(Document&, DocumentObject& object, std::vector<std::string>& warnings)
{
    auto& feature = static_cast<ParamFeature&>(object);
    Json params = feature.params();
    bool changed = false;
    refreshParamExpressions(params, feature.name(), changed, warnings);
    if (changed) {
        feature.setParams(std::move(params));
    }
}

RestoreValues saveParamFeature(const DocumentObject& object)
{
    return [params = static_cast<const ParamFeature&>(object).params()](DocumentObject& target) {
        static_cast<ParamFeature&>(target).setParams(params);
    };
}

// ---- Objects defined by one JSON value (construction planes, sections, connections, pattern
// sets): the "expressions" member of the definition -----------------------------------------

void renameDefinition(DocumentObject& object, std::string_view from, std::string_view to)
{
    auto& defined = static_cast<DefinitionObject&>(object);
    Json params = defined.params();
    renameInParams(params, from, to);
    setObjectDefinition(defined, std::move(params));
}

bool definitionUses(const DocumentObject& object, std::string_view name)
{
    return paramsUseParameter(static_cast<const DefinitionObject&>(object).params(), name);
}

void refreshDefinition(Document&, DocumentObject& object, std::vector<std::string>& warnings)
{
    auto& defined = static_cast<DefinitionObject&>(object);
    Json params = defined.params();
    bool changed = false;
    refreshParamExpressions(params, defined.name(), changed, warnings);
    if (changed) {
        setObjectDefinition(defined, std::move(params));
    }
}

/// A pattern set's definition; a set of placed instances also places its copies again when
/// its values changed (a copy keeps its place when they can't be computed, with a warning).
void refreshPatternSet(Document& document, DocumentObject& object, std::vector<std::string>& warnings)
{
    auto& set = static_cast<PatternSetObject&>(object);
    const Json before = set.params();
    refreshDefinition(document, object, warnings);
    if (set.params() == before || !set.patternsInstances()) {
        return;
    }
    const auto copies = set.params().find("copies");
    if (copies == set.params().end() || !copies->is_array()) {
        return;
    }
    std::map<std::string, Result<std::vector<gp_Trsf>>> placements;
    for (const Json& entry : *copies) {
        const std::string source = entry.is_object() ? entry.value("source", std::string()) : std::string();
        const std::string copyName =
            entry.is_object() ? entry.value("instance", std::string()) : std::string();
        const auto index = entry.is_object() ? entry.find("index") : entry.end();
        auto* copy = dynamic_cast<InstanceObject*>(document.objectNamed(copyName));
        const auto* original = dynamic_cast<const InstanceObject*>(document.objectNamed(source));
        if (copy == nullptr || original == nullptr || index == entry.end() || !index->is_number_integer()) {
            continue;
        }
        auto computed = placements.find(source);
        if (computed == placements.end()) {
            computed =
                placements.emplace(source, instancePatternTransforms(document, *original, set.params()))
                    .first;
            if (!computed->second) {
                warnings.push_back(set.name() + ": " + computed->second.error());
            }
        }
        const std::int64_t at = index->get<std::int64_t>() - 2;
        if (computed->second && at >= 0 && static_cast<std::size_t>(at) < computed->second->size()) {
            copy->placement = (*computed->second)[static_cast<std::size_t>(at)];
        }
    }
}

RestoreValues saveDefinition(const DocumentObject& object)
{
    return [params = static_cast<const DefinitionObject&>(object).params()](DocumentObject& target) {
        setObjectDefinition(static_cast<DefinitionObject&>(target), params);
    };
}

// ---- Holes, threads and canvases: the expressions kept beside their settings' numbers (a hole's
// in its parameters, read and written as its settings) ----------------------------------------

/// Reads and writes one kind's settings record: `Record` is the kind's settings, read through
/// `get` and replaced through `set`, `driven` lists the numbers its expressions drive, and `holds`
/// tells the objects of the kind.
template <class Object, class Record, Record (*get)(const Object&), void (*set)(Object&, Record),
          std::vector<DrivenNumber> (*driven)(Record&),
          bool (*holds)(const DocumentObject&) = holdsKind<Object>>
struct KeyedHolder {
    static void rename(DocumentObject& object, std::string_view from, std::string_view to)
    {
        auto& typed = static_cast<Object&>(object);
        Record record = get(typed);
        renameInKeyed(record.expressions, from, to);
        set(typed, std::move(record));
    }
    static bool uses(const DocumentObject& object, std::string_view name)
    {
        return keyedUse(get(static_cast<const Object&>(object)).expressions, name);
    }
    static void refresh(Document&, DocumentObject& object, std::vector<std::string>& warnings)
    {
        auto& typed = static_cast<Object&>(object);
        Record record = get(typed);
        if (record.expressions.empty()) {
            return;
        }
        const std::vector<DrivenNumber> numbers = driven(record);
        if (refreshKeyed(record.expressions, numbers, typed.name(), warnings)) {
            set(typed, std::move(record));
        }
    }
    static RestoreValues save(const DocumentObject& object)
    {
        Record record = get(static_cast<const Object&>(object));
        if (record.expressions.empty()) {
            return {};
        }
        return [record](DocumentObject& target) { set(static_cast<Object&>(target), record); };
    }
    static constexpr ExpressionHolder row{holds, rename, uses, refresh, save};
};

bool holdsHole(const DocumentObject& object)
{
    return asHoleFeature(&object) != nullptr;
}
HoleSpec holeSpec(const ParamFeature& feature)
{
    return holeSpecOf(feature.params());
}
void setHoleSpec(ParamFeature& feature, HoleSpec spec)
{
    feature.setParams(holeParamsJson(spec));
}
std::vector<DrivenNumber> holeNumbers(HoleSpec& spec)
{
    std::vector<DrivenNumber> numbers;
    for (const HoleLength& length : holeLengths()) {
        numbers.push_back({length.key, &(spec.*length.field), length.notNegative ? notNegative : nullptr});
    }
    return numbers;
}

bool holdsThread(const DocumentObject& object)
{
    return asThreadFeature(&object) != nullptr;
}
ThreadSpec threadSpec(const ParamFeature& feature)
{
    return threadSpecOf(feature.params());
}
void setThreadSpec(ParamFeature& feature, ThreadSpec spec)
{
    feature.setParams(threadParamsJson(spec));
}
std::vector<DrivenNumber> threadNumbers(ThreadSpec& spec)
{
    return {{"length", &spec.length, notNegative}};
}

std::optional<std::string> canvasWidthCheck(double width)
{
    if (width > 0.0) return std::nullopt;
    return "must be greater than zero.";
}

std::optional<std::string> canvasAngleCheck(double degrees)
{
    if (units::withinAngleRange(degrees)) return std::nullopt;
    return std::string(units::kAngleRangeText) + ".";
}

std::optional<std::string> canvasOpacityCheck(double opacity)
{
    if (opacity >= 0.0 && opacity <= 1.0) return std::nullopt;
    return "is outside 0 (clear) to 1 (solid).";
}

CanvasPlacement canvasPlacement(const CanvasObject& canvas)
{
    return canvas.placement;
}
void setCanvasPlacement(CanvasObject& canvas, CanvasPlacement placement)
{
    canvas.placement = std::move(placement);
}
std::vector<DrivenNumber> canvasNumbers(CanvasPlacement& placement)
{
    return {
        {"width", &placement.width, canvasWidthCheck},
        {"x", &placement.centerX, nullptr},
        {"y", &placement.centerY, nullptr},
        {"angle", &placement.angle, canvasAngleCheck},
        {"opacity", &placement.opacity, canvasOpacityCheck},
    };
}

// ---- Instances: a pattern set of instances places its copies when its values change ----------

void renameNothing(DocumentObject&, std::string_view, std::string_view) {}
bool usesNothing(const DocumentObject&, std::string_view)
{
    return false;
}
void refreshNothing(Document&, DocumentObject&, std::vector<std::string>&) {}

RestoreValues saveInstancePlacement(const DocumentObject& object)
{
    return [placement = static_cast<const InstanceObject&>(object).placement](DocumentObject& target) {
        static_cast<InstanceObject&>(target).placement = placement;
    };
}

using HoleRow = KeyedHolder<ParamFeature, HoleSpec, holeSpec, setHoleSpec, holeNumbers, holdsHole>;
using ThreadRow =
    KeyedHolder<ParamFeature, ThreadSpec, threadSpec, setThreadSpec, threadNumbers, holdsThread>;
using CanvasRow =
    KeyedHolder<CanvasObject, CanvasPlacement, canvasPlacement, setCanvasPlacement, canvasNumbers>;

/// The table: for each object the first row that holds it applies. Any other kind that keeps
/// expressions adds its row here.
const ExpressionHolder kHolders[] = {
    {holdsKind<SketchObject>, renameSketch, sketchUses, refreshSketch, saveSketch},
    HoleRow::row,
    ThreadRow::row,
    {holdsKind<ParamFeature>, renameParamFeature, paramFeatureUses, refreshParamFeature, saveParamFeature},
    {holdsKind<PlaneObject>, renameDefinition, definitionUses, refreshDefinition, saveDefinition},
    {holdsKind<SectionObject>, renameDefinition, definitionUses, refreshDefinition, saveDefinition},
    {holdsKind<ConnectionObject>, renameDefinition, definitionUses, refreshDefinition, saveDefinition},
    {holdsKind<PatternSetObject>, renameDefinition, definitionUses, refreshPatternSet, saveDefinition},
    {holdsKind<InstanceObject>, renameNothing, usesNothing, refreshNothing, saveInstancePlacement},
    CanvasRow::row,
};

/// The "expressions" member when it is an object; null otherwise.
const Json* expressionsOf(const Json& params)
{
    if (!params.is_object()) {
        return nullptr;
    }
    const auto it = params.find("expressions");
    return it != params.end() && it->is_object() ? &*it : nullptr;
}

}  // namespace

const ExpressionHolder* expressionHolderOf(const DocumentObject& object)
{
    for (const ExpressionHolder& holder : kHolders) {
        if (holder.holds(object)) {
            return &holder;
        }
    }
    return nullptr;
}

bool expressionUses(const Expression& expression, std::string_view name)
{
    const std::vector<std::string> names = units::parameterNames(expression.text);
    return std::find(names.begin(), names.end(), name) != names.end();
}

void refreshParamExpressions(Json& params, const std::string& objectName, bool& changed,
                             std::vector<std::string>& warnings)
{
    const Json* expressions = expressionsOf(params);
    if (expressions == nullptr) {
        return;
    }
    // The entries are read from a copy: setting a member may not move the entries being walked.
    const Json entries = *expressions;
    for (const auto& [key, entry] : entries.items()) {
        const std::optional<Expression> expression = expressionFromJson(entry);
        if (!expression) {
            continue;
        }
        const std::string label = objectName + "." + key;
        std::optional<double> value = evaluateLabelled(warnings, label, *expression);
        if (!value) {
            continue;
        }
        const auto integer = entry.find("integer");
        const bool whole = integer != entry.end() && integer->is_boolean() && integer->get<bool>();
        if (whole) {
            *value = std::round(*value);
            if (!(*value >= -kIntegerLimit && *value < kIntegerLimit)) {
                warnings.push_back(label + ": The value is too large for a whole number.");
                continue;
            }
        }
        const auto member = params.find(key);
        if (member != params.end() && member->is_number() &&
            std::abs(member->get<double>() - *value) <= kSameValue) {
            continue;
        }
        if (whole) {
            params[key] = static_cast<std::int64_t>(*value);
        } else {
            params[key] = *value;
        }
        changed = true;
    }
}

void renameInParams(Json& params, std::string_view from, std::string_view to)
{
    if (expressionsOf(params) == nullptr) {
        return;
    }
    for (auto& [key, entry] : params["expressions"].items()) {
        if (!entry.is_object()) {
            continue;
        }
        const auto text = entry.find("text");
        if (text != entry.end() && text->is_string()) {
            *text = units::renameInText(text->get<std::string>(), from, to);
        }
    }
}

bool paramsUseParameter(const Json& params, std::string_view name)
{
    const Json* expressions = expressionsOf(params);
    if (expressions == nullptr) {
        return false;
    }
    for (const auto& [key, entry] : expressions->items()) {
        const std::optional<Expression> expression = expressionFromJson(entry);
        if (expression && expressionUses(*expression, name)) {
            return true;
        }
    }
    return false;
}

}  // namespace cad
