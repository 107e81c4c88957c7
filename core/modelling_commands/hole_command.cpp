// hole and edit_hole: their factories, reading the hole arguments into settings, and creating,
// editing, undoing and redoing hole features.
#include "core/modelling_commands/hole_command.h"

#include <algorithm>

#include <BRepBndLib.hxx>
#include <Bnd_Box.hxx>
#include <array>
#include <optional>
#include <string_view>
#include <unordered_set>

#include "core/base/kernel_error.h"
#include "core/base/text_utils.h"
#include "core/commands/argument_readers.h"
#include "core/commands/command_registry.h"
#include "core/commands/object_names.h"
#include "core/commands/reference_lists.h"
#include "core/document/document.h"
#include "core/document/entity_pins.h"
#include "core/document/geometry_object.h"
#include "core/document/references.h"
#include "core/document/sketch_object.h"
#include "core/features/hole_cutting.h"
#include "core/features/hole_feature.h"
#include "core/modelling_commands/feature_params.h"
#include "core/modelling_commands/feature_specs.h"

namespace cad {
namespace {

/// The hole options both commands take, in catalogue order.
constexpr std::array<std::string_view, 15> kHoleOptions = {
    "size",
    "fit",
    "diameter",
    "kind",
    "depth",
    "through",
    "tip_angle",
    "counterbore_diameter",
    "counterbore_depth",
    "countersink_diameter",
    "countersink_angle",
    "thread_length",
    "modeled",
    "points",
    "flip",
};

std::vector<std::string_view> withHoleOptions(std::initializer_list<std::string_view> first)
{
    std::vector<std::string_view> names(first);
    names.insert(names.end(), kHoleOptions.begin(), kHoleOptions.end());
    return names;
}

/// The body's state right after the feature: the state the next built feature started from,
/// or the body's own shape when none follows it.
const geometry::NamedShape& stateAfter(const Document& document, const GeometryObject& body,
                                       const std::string& feature)
{
    const std::vector<std::string>& features = body.features();
    auto at = std::find(features.begin(), features.end(), feature);
    for (; at != features.end(); ++at) {
        if (*at == feature) continue;
        if (const geometry::NamedShape* state = document.recordedFeatureState(*at)) return *state;
    }
    return body.shape();
}

/// The points a hole picks by name, as references "<sketch>/<point>" whose entities are pinned.
std::vector<std::string> pickedPoints(const HoleSpec& spec)
{
    std::vector<std::string> texts;
    for (const std::string& point : spec.points) texts.push_back(spec.sketch + "/" + point);
    return texts;
}

/// The refusal of a hole that would cut nothing.
std::string offBody(const HolePlacement& placement, const HoleSpec& spec)
{
    return text::excerpt(placement.name) + " of " + text::excerpt(spec.sketch) +
           " is off the body: its hole would cut nothing.";
}

/// The first placement whose hole can't reach the body's box, found before any hole is built (a
/// point far off the body is refused at once, however many points there are).
std::optional<std::string> holeClearOfBody(const Document& document, const HoleSpec& spec,
                                           const GeometryObject& body)
{
    const Result<std::vector<HolePlacement>> placements = holePlacements(document, spec);
    const Result<ResolvedHole> hole = resolveHoleSpec(spec);
    if (!placements.ok() || !hole.ok() || body.shape().shape.IsNull()) return std::nullopt;
    Bnd_Box box;
    geometry::withKernelGuard([&] { BRepBndLib::Add(body.shape().shape, box); },
                              [&box](const std::string&) { box.SetWhole(); });
    for (const HolePlacement& placement : *placements) {
        if (geometry::holeMissesBox(box, placement, *hole)) return offBody(placement, spec);
    }
    return std::nullopt;
}

/// Why the hole feature, just built, is no use to the client: a placement whose hole cut
/// nothing. A hole that cut something leaves faces named after its point ("Hole1.wall(Point2)").
/// (A later edit of the sketch that moves a point off the body keeps the feature building; only
/// the command that asks for the holes is refused.)
std::optional<std::string> holeCuttingNothing(const Document& document, const ParamFeature& feature,
                                              const GeometryObject& body)
{
    const HoleSpec spec = holeSpecOf(feature.params());
    const Result<std::vector<HolePlacement>> placements = holePlacements(document, spec);
    if (!placements.ok()) return std::nullopt;
    std::unordered_set<std::string> cutting;
    const std::string prefix = feature.name() + ".";
    for (const auto& [faceName, face] :
         stateAfter(document, body, feature.name()).names.ofKind(TopAbs_FACE)) {
        const std::size_t open = faceName.find('(');
        const std::size_t close = faceName.find(')', open);
        if (faceName.starts_with(prefix) && open != std::string::npos && close != std::string::npos) {
            cutting.insert(faceName.substr(open + 1, close - open - 1));
        }
    }
    for (const HolePlacement& placement : *placements) {
        if (cutting.count(placement.name) == 0) return offBody(placement, spec);
    }
    return std::nullopt;
}

}  // namespace

Result<void> readHoleArguments(const CommandRecord& record, HoleSpec& spec)
{
    if (hasArgument(record, "size")) spec.size = textArgument(record, "size");
    if (hasArgument(record, "fit")) spec.fit = textArgument(record, "fit");
    if (hasArgument(record, "kind")) spec.kind = textArgument(record, "kind");
    if (hasArgument(record, "points")) {
        spec.points = splitReferenceArgument(textArgument(record, "points"));
        if (Result<void> size = checkReferenceListSize(record.name, "points", spec.points); !size)
            return size;
    }

    const ArgumentReader reader(record, record.name);
    const auto length = [&record, &spec](std::size_t index) {
        const HoleLength& driven = holeLengths()[index];
        return readDrivenLength(record, driven.argument, driven.key, spec.*driven.field, spec.expressions);
    };
    const Result<void> reads[] = {
        length(0),  // diameter
        length(1),  // depth
        reader.number("tip_angle", spec.tipAngle),
        length(2),  // counterbore_diameter
        length(3),  // counterbore_depth
        length(4),  // countersink_diameter
        reader.number("countersink_angle", spec.countersinkAngle),
        length(5),  // thread_length
        reader.boolean("through", spec.through),
        reader.boolean("modeled", spec.modeled),
        reader.boolean("flip", spec.flip),
    };
    for (const Result<void>& read : reads) {
        if (!read.ok()) return read;
    }
    // 0 means "none" or "from the size" for these; below 0 means nothing.
    const struct {
        std::string_view name;
        double value;
        std::string_view zero;
    } unsigned_[] = {
        {"tip_angle", spec.tipAngle, "0 makes a flat bottom"},
        {"counterbore_diameter", spec.counterboreDiameter, "0 takes it from the size"},
        {"counterbore_depth", spec.counterboreDepth, "0 takes it from the size"},
        {"countersink_diameter", spec.countersinkDiameter, "0 takes it from the size"},
        {"countersink_angle", spec.countersinkAngle, "0 takes it from the size"},
        {"thread_length", spec.threadLength, "0 threads the whole hole"},
    };
    for (const auto& field : unsigned_) {
        if (hasArgument(record, field.name) && field.value < 0.0) {
            return Error{record.name + ": '" + std::string(field.name) + "' can't be negative (" +
                         std::string(field.zero) + ")."};
        }
    }
    if (hasArgument(record, "diameter") && !hasArgument(record, "size")) {
        spec.size.clear();
    }
    return {};
}

Result<void> applyHoleArguments(const CommandRecord& record, HoleSpec& spec)
{
    if (Result<void> read = readHoleArguments(record, spec); !read.ok()) return read;
    const Result<ResolvedHole> resolved = resolveHoleSpec(spec);
    if (!resolved.ok()) return Error{resolved.error()};
    return {};
}

Result<Json> editHoleParams(const CommandRecord& record, const Json& current)
{
    HoleSpec spec = holeSpecOf(current);
    if (Result<void> applied = applyHoleArguments(record, spec); !applied.ok()) return Error{applied.error()};
    return holeParamsJson(spec);
}

HoleCommand::HoleCommand(CommandRecord record, bool edit) : FeatureEditCommand(std::move(record), edit) {}

HoleCommand::~HoleCommand() = default;

CommandResult HoleCommand::create(Document& document)
{
    const std::string sketchText = textArgument(record_, "sketch");
    const auto* sketch = document.findAs<SketchObject>(sketchText);
    if (sketch == nullptr) {
        return CommandResult::failure("No sketch named '" + text::excerpt(sketchText) + "' exists.");
    }
    const std::optional<std::string> target = record_.string("target");
    body_ = target ? *target : sketch->support();
    auto* body = document.findAs<GeometryObject>(body_);
    if (body == nullptr) {
        if (body_.empty()) {
            return CommandResult::failure("Holes need a body: give a target, or sketch on the body's face.");
        }
        return CommandResult::failure("No body named '" + text::excerpt(body_) + "' exists.");
    }
    body_ = body->name();

    HoleSpec spec;
    spec.sketch = sketch->name();
    if (Result<void> applied = applyHoleArguments(record_, spec); !applied.ok()) {
        return CommandResult::failure(applied.error());
    }

    if (Result<void> named = nameNewFeature(document, "Hole"); !named.ok()) {
        return CommandResult::failure(named.error());
    }

    const Result<std::vector<HolePlacement>> placements = holePlacements(document, spec);
    const std::size_t count = placements.ok() ? placements->size() : 0;
    if (const std::optional<std::string> missed = holeClearOfBody(document, spec, *body)) {
        feature_.clear();
        return CommandResult::failure(*missed);
    }
    std::unique_ptr<ParamFeature> feature = makeHoleFeature(feature_, spec);
    feature->setEntityPins(repinned(document, {}, pickedPoints(spec)));
    const ParamFeature& made = *feature;
    if (Result<void> added = addFeatureToBody(document, *body, std::move(feature), previousFeatures_);
        !added.ok()) {
        feature_.clear();
        return CommandResult::failure(added.error());
    }
    if (const std::optional<std::string> missed = holeCuttingNothing(document, made, *body)) {
        removeAddedFeature(document, body_, feature_, previousFeatures_, keptFeature_);
        keptFeature_.reset();
        feature_.clear();
        return CommandResult::failure(*missed);
    }
    record_.set("sketch", sketch->name());
    record_.set("target", body_);
    record_.set("name", feature_);
    return CommandResult::success("Made " + std::to_string(count) + (count == 1 ? " hole" : " holes") +
                                  " in " + text::excerpt(body_) + " (" + text::excerpt(feature_) + ").");
}

CommandResult HoleCommand::edit(Document& document)
{
    const std::string featureText = textArgument(record_, "feature");
    ParamFeature* feature = findFeatureOfKind(document, featureText, kHoleKind);
    if (feature == nullptr) {
        return CommandResult::failure("No hole named '" + text::excerpt(featureText) + "' exists.");
    }
    feature_ = feature->name();
    Result<Json> params = findFeatureSpec(kHoleKind)->toolEditRule(record_, feature->params());
    if (!params.ok()) {
        return CommandResult::failure(params.error());
    }
    // Points given now are picked again; the others keep the entities they were made on.
    const EntityPins pinsBefore = feature->entityPins();
    feature->setEntityPins(repinned(
        document, pinsBefore,
        hasArgument(record_, "points") ? pickedPoints(holeSpecOf(*params)) : std::vector<std::string>()));
    std::optional<Json> kept = previousParams_;
    CommandResult edited = editParamFeature(document, *feature, std::move(params).value(), previousParams_);
    if (!edited.ok) {
        feature->setEntityPins(pinsBefore);
        return edited;
    }
    const GeometryObject* body = document.bodyOfFeature(feature_);
    if (body != nullptr) {
        if (const std::optional<std::string> missed = holeCuttingNothing(document, *feature, *body)) {
            feature->setEntityPins(pinsBefore);
            undoParamEdit(document, feature_, previousParams_);
            previousParams_ = std::move(kept);
            return CommandResult::failure(*missed);
        }
    }
    previousPins_ = pinsBefore;
    return edited;
}

void HoleCommand::undoEdit(Document& document)
{
    if (auto* feature = findFeatureOfKind(document, feature_, kHoleKind)) {
        feature->setEntityPins(previousPins_);
    }
    undoParamEdit(document, feature_, previousParams_);
}

Result<std::unique_ptr<Command>> makeHoleCommand(const CommandRecord& record)
{
    if (Result<void> names = checkArgumentNames(record, withHoleOptions({"sketch", "target", "name"}));
        !names) {
        return Error{names.error()};
    }
    if (Result<std::string> sketch = requireSketchName(record); !sketch) {
        return Error{sketch.error()};
    }
    if (Result<std::string> usable = readNewObjectName(record); !usable) {
        return Error{usable.error()};
    }
    HoleSpec trial;
    if (Result<void> read = readHoleArguments(record, trial); !read) {
        return Error{read.error()};
    }
    if (const Result<ResolvedHole> resolved = resolveHoleSpec(trial); !resolved) {
        return Error{record.name + ": " + resolved.error()};
    }
    return std::unique_ptr<Command>(std::make_unique<HoleCommand>(record, false));
}

Result<std::unique_ptr<Command>> makeEditHoleCommand(const CommandRecord& record)
{
    if (Result<void> names = checkArgumentNames(record, withHoleOptions({"feature"})); !names) {
        return Error{names.error()};
    }
    if (Result<void> edits = checkFeatureEditArguments(record); !edits) {
        return Error{edits.error()};
    }
    return std::unique_ptr<Command>(std::make_unique<HoleCommand>(record, true));
}

}  // namespace cad
