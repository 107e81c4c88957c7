// extrude: its factory, the checks and test build of the first execute, adding the feature to a
// body or starting a new body with it, and taking them back out and in again.
#include "core/modelling_commands/extrude_command.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <optional>

#include "core/base/text_utils.h"
#include "core/commands/argument_readers.h"
#include "core/commands/command_registry.h"
#include "core/commands/object_names.h"
#include "core/commands/reference_lists.h"
#include "core/document/document.h"
#include "core/document/entity_pins.h"
#include "core/document/geometry_object.h"
#include "core/document/param_feature.h"
#include "core/document/references.h"
#include "core/document/sketch_object.h"
#include "core/modelling_commands/body_state.h"
#include "core/modelling_commands/feature_params.h"

namespace cad {
namespace {

constexpr double kZeroDistance = 1e-7;

/// The profile with each item in its canonical form (object parts as exact names), items
/// separated by "; ".
std::vector<std::string> normalizedItems(const Document& document, const std::string& profile)
{
    std::vector<std::string> items = splitReferences(profile);
    for (std::string& item : items) {
        item = normalizeReference(document, item);
    }
    foldRepeats(items);
    return items;
}

/// The document's next free name for `base` that is not `reserved` either (ignoring case): a new
/// body given the name the feature would get ("Extrude1") must not end up sharing it.
std::string freeNameBesides(const Document& document, std::string_view base, const std::string& reserved)
{
    std::string name = document.uniqueName(base);
    if (!text::equalsIgnoringCase(name, reserved)) {
        return name;
    }
    std::int64_t number = 0;
    std::from_chars(name.data() + base.size(), name.data() + name.size(), number);
    for (++number;; ++number) {
        std::string candidate = std::string(base) + std::to_string(number);
        if (!document.isNameTaken(candidate) && !text::equalsIgnoringCase(candidate, reserved)) {
            return candidate;
        }
    }
}

}  // namespace

ExtrudeCommand::ExtrudeCommand(ExtrudeParams params, std::string target, std::string name, std::string body)
    : params_(std::move(params)), target_(std::move(target)), name_(std::move(name)), body_(std::move(body))
{
}

ExtrudeCommand::~ExtrudeCommand() = default;

CommandRecord ExtrudeCommand::record() const
{
    CommandRecord record("extrude");
    record.set("sketch", params_.sketch);
    record.set("distance", lengthValue(params_.distance, params_.distanceExpression));
    record.set("operation", operationName(params_.operation));
    if (params_.thickness > 0.0) {
        record.set("thickness", lengthValue(params_.thickness, params_.thicknessExpression));
        record.set("thin_side", params_.thinSide);
    }
    if (params_.extent != kExtents[0]) {
        record.set("extent", params_.extent);
    }
    if (params_.extent == "two_sides") {
        record.set("distance2", lengthValue(params_.distance2, params_.distance2Expression));
    }
    if (!target_.empty()) {
        record.set("target", target_);
    }
    if (!name_.empty()) {
        record.set("name", name_);
    }
    if (!body_.empty()) {
        record.set("body", body_);
    }
    return record;
}

CommandResult ExtrudeCommand::execute(Document& document)
{
    if (keptFeature_) {
        redo(document);
        return CommandResult::success();
    }
    const std::string givenName = name_;
    const std::string givenBody = body_;
    CommandResult result = executeFirst(document);
    if (!result.ok) {
        // Generated names stay unused: the record of a failed run names only what was given.
        name_ = givenName;
        body_ = givenBody;
    }
    return result;
}

CommandResult ExtrudeCommand::executeFirst(Document& document)
{
    const std::vector<std::string> items = normalizedItems(document, params_.sketch);
    params_.sketch = joinReferences(items);
    const SketchObject* sketch =
        items.empty() ? nullptr : document.findAs<SketchObject>(referencedObjectName(items.front()));
    if (items.size() == 1 && items.front().find('/') == std::string::npos && sketch == nullptr) {
        return CommandResult::failure("No sketch named '" + text::excerpt(params_.sketch) + "' exists.");
    }
    if (std::abs(params_.distance) <= kZeroDistance) {
        return CommandResult::failure("The extrusion distance must not be zero.");
    }

    // The test build runs under the name the feature will have and with a memory as empty as
    // the new feature's, so that the feature's first build can take its tool as it is.
    const std::string featureName =
        name_.empty() ? freeNameBesides(document, "Extrude", makesNewBody() ? body_ : std::string()) : name_;
    const Json featureParams = extrudeParamsJson(params_);
    NameMemories trialMemories;
    Result<geometry::NamedShape> tool =
        buildFeatureTool(document, "Extrude", featureParams, {}, featureName, trialMemories);
    if (!tool.ok()) {
        return CommandResult::failure(tool.error());
    }

    GeometryObject* target = nullptr;
    if (!makesNewBody()) {
        if (target_.empty()) {
            if (sketch != nullptr) {
                target_ = sketch->support();
            } else if (!items.empty()) {
                target_ = referencedObjectName(items.front());
            }
        }
        target = document.findAs<GeometryObject>(target_);
        if (target == nullptr && target_.empty()) {
            return CommandResult::failure("Join and cut need a target body; this sketch isn't on a body.");
        }
        if (target == nullptr) {
            return CommandResult::failure("No body named '" + text::excerpt(target_) + "' exists.");
        }
    }
    if (!name_.empty() && document.isNameTaken(name_)) {
        return CommandResult::failure("An object named '" + text::toValidUtf8(name_) + "' already exists.");
    }
    // The feature is added before the body, so a body may not take the feature's name either.
    if (makesNewBody() && !body_.empty() &&
        (document.isNameTaken(body_) || text::toLower(body_) == text::toLower(name_))) {
        return CommandResult::failure("An object named '" + text::toValidUtf8(body_) + "' already exists.");
    }
    name_ = featureName;

    auto feature = std::make_unique<ParamFeature>(name_, "Extrude", featureParams);
    EntityPins pins;
    pinEntities(document, splitReferences(params_.sketch), pins);
    feature->setEntityPins(std::move(pins));
    const ParamFeature& added = *feature;
    added.prepareTool(std::move(tool).value(), target != nullptr ? target->shape().shape : TopoDS_Shape(),
                      std::move(trialMemories));
    const ObjectId featureId = document.addObject(std::move(feature), -1)->id();
    CommandResult result =
        target != nullptr ? addToBody(document, *target, featureId) : startBody(document, featureId);
    if (result.ok) {
        // A rebuild that took another way leaves the tool untaken; the kept feature must not
        // carry it into a later build.
        added.dropPrepared();
    }
    return result;
}

CommandResult ExtrudeCommand::addToBody(Document& document, GeometryObject& body, ObjectId featureId)
{
    const SavedBodyState saved = saveBodyState(document, body);
    body.setFeatures(document.insertBeforeRollback(saved.features, name_));
    const Result<void> rebuilt = body.rebuild(document);
    if (!rebuilt.ok()) {
        restoreBodyState(document, body, saved);
        document.takeObject(featureId);
        return CommandResult::failure(rebuilt.error());
    }
    savedFeatures_ = saved.features;
    keepResult(body, saved.shape.shape);
    document.notifyChanged(body);
    return CommandResult::success("Added " + text::toValidUtf8(name_) + " to " + text::toValidUtf8(target_) +
                                  ".");
}

CommandResult ExtrudeCommand::startBody(Document& document, ObjectId featureId)
{
    if (body_.empty()) {
        body_ = document.uniqueName("Body");
    }
    auto body = std::make_unique<GeometryObject>(body_);
    body->setFeatures({name_});
    const Result<void> rebuilt = body->rebuild(document);
    if (!rebuilt.ok()) {
        document.takeObject(featureId);
        return CommandResult::failure(rebuilt.error());
    }
    keepResult(*body, TopoDS_Shape());
    document.addObject(std::move(body), -1);
    return CommandResult::success("Created " + text::toValidUtf8(body_) + " with " +
                                  text::toValidUtf8(name_) + ".");
}

void ExtrudeCommand::keepResult(const GeometryObject& body, const TopoDS_Shape& basis)
{
    // Only when the feature is the body's last step is the body's state the feature's result.
    if (!body.features().empty() && body.features().back() == name_) {
        built_ = Built{body.shape(), basis};
    }
}

void ExtrudeCommand::undo(Document& document)
{
    if (!makesNewBody()) {
        if (auto* body = document.findAs<GeometryObject>(target_)) {
            body->setFeatures(savedFeatures_);
            (void)body->rebuild(document);
            document.notifyChanged(*body);
        }
    } else if (const DocumentObject* body = document.objectNamed(body_)) {
        keptBody_ = document.takeObject(body->id()).object;
    }
    if (const DocumentObject* feature = document.objectNamed(name_)) {
        keptFeature_ = document.takeObject(feature->id()).object;
    }
}

void ExtrudeCommand::redo(Document& document)
{
    // The feature's build on the very state it was first built on gives back the result it made
    // then, without building again; the names it carries are those the first run gave.
    const auto* feature = dynamic_cast<const ParamFeature*>(keptFeature_.get());
    if (feature != nullptr && built_) {
        feature->prepareResult(built_->result, built_->basis);
    }
    redoInto(document);
    if (feature != nullptr) {
        feature->dropPrepared();
    }
}

void ExtrudeCommand::redoInto(Document& document)
{
    document.addObject(std::move(keptFeature_), -1);
    if (!makesNewBody()) {
        if (auto* body = document.findAs<GeometryObject>(target_)) {
            body->setFeatures(document.insertBeforeRollback(savedFeatures_, name_));
            (void)body->rebuild(document);
            document.notifyChanged(*body);
        }
        return;
    }
    if (keptBody_) {
        if (auto* body = dynamic_cast<GeometryObject*>(keptBody_.get())) {
            (void)body->rebuild(document);
        }
        document.addObject(std::move(keptBody_), -1);
    }
}

Result<std::unique_ptr<Command>> makeExtrudeCommand(const CommandRecord& record)
{
    Result<void> names =
        checkArgumentNames(record, {"sketch", "distance", "operation", "target", "name", "body", "thickness",
                                    "thin_side", "extent", "distance2"});
    if (!names) {
        return Error{names.error()};
    }
    ExtrudeParams params;
    Result<std::string> sketch = requireSketchName(record);
    if (!sketch) {
        return Error{sketch.error()};
    }
    params.sketch = std::move(*sketch);

    std::optional<Result<LengthArgument>> distance = readLengthArgument(record, "distance");
    if (!distance) {
        return Error{"extrude: missing length argument 'distance'."};
    }
    if (!distance->ok()) {
        return Error{distance->error()};
    }
    params.distance = (*distance)->value;
    params.distanceExpression = (*distance)->expression;

    if (record.find("operation")) {
        const std::optional<FeatureOperation> operation = parseOperation(wordArgument(record, "operation"));
        if (!operation) {
            return Error{"extrude: 'operation' must be \"new_body\", \"join\" or \"cut\"."};
        }
        params.operation = *operation;
    }
    if (std::optional<Result<LengthArgument>> thickness = readLengthArgument(record, "thickness")) {
        if (!thickness->ok()) {
            return Error{thickness->error()};
        }
        if ((*thickness)->value < 0.0) {
            return Error{"extrude: 'thickness' can't be negative."};
        }
        params.thickness = (*thickness)->value;
        params.thicknessExpression = (*thickness)->expression;
    }
    if (record.find("thin_side")) {
        params.thinSide = wordArgument(record, "thin_side");
        if (!isOneOf(params.thinSide, kThinSides)) {
            return Error{"extrude: 'thin_side' must be \"inside\", \"outside\" or \"center\"."};
        }
    }
    if (record.find("extent")) {
        params.extent = wordArgument(record, "extent");
        if (!isOneOf(params.extent, kExtents)) {
            return Error{"extrude: 'extent' must be \"one_side\", \"two_sides\" or \"symmetric\"."};
        }
    }
    if (std::optional<Result<LengthArgument>> distance2 = readLengthArgument(record, "distance2")) {
        if (!distance2->ok()) {
            return Error{distance2->error()};
        }
        params.distance2 = std::abs((*distance2)->value);
        params.distance2Expression = (*distance2)->expression;
    }
    if (params.extent == "two_sides" && params.distance2 <= kZeroDistance) {
        return Error{"extrude: two sides needs 'distance2', the distance the other way."};
    }
    Result<std::string> name = readNewObjectName(record, "name");
    if (!name) {
        return Error{name.error()};
    }
    Result<std::string> body = readNewObjectName(record, "body");
    if (!body) {
        return Error{body.error()};
    }
    return std::unique_ptr<Command>(std::make_unique<ExtrudeCommand>(
        std::move(params), wordArgument(record, "target"), std::move(name).value(), std::move(body).value()));
}

}  // namespace cad
