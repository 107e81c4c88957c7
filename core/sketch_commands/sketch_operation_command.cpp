// The sketch operation commands: the table of operations, the shared factory and the dispatch of
// apply to the editing operations.
#include "core/sketch_commands/sketch_operation_command.h"

#include <cmath>
#include <span>
#include <string_view>
#include <utility>

#include "core/base/text_utils.h"
#include "core/commands/command_registry.h"
#include "core/commands/reference_lists.h"
#include "core/sketch/edit_result.h"
#include "core/sketch/explode_entity.h"
#include "core/sketch/extend_entity.h"
#include "core/sketch/group_entities.h"
#include "core/sketch/mirror_entities.h"
#include "core/sketch/move_entities.h"
#include "core/sketch/offset_entities.h"
#include "core/sketch/text_to_curves.h"
#include "core/sketch/trim_entity.h"

namespace cad {
namespace {

/// Whether an operation takes x and y.
enum class PointUse { None, Optional, Required };

/// What the factory checks for one operation.
struct OperationSpec {
    SketchOperation operation;
    std::string_view name;                      ///< the command's name, the lead of every message
    std::span<const std::string_view> allowed;  ///< the argument names it takes, in order
    bool list;                                  ///< `entities` (several names) rather than `entity`
    PointUse point;
    std::string_view noPoint;  ///< the complaint after "<command>: " when a required point is missing
};

constexpr std::string_view kPickArguments[] = {"sketch", "entity", "x", "y"};
constexpr std::string_view kEntityArguments[] = {"sketch", "entity"};
constexpr std::string_view kMoveArguments[] = {"sketch", "entities", "x", "y"};
constexpr std::string_view kOffsetArguments[] = {"sketch", "entities", "distance", "x", "y"};
constexpr std::string_view kMirrorArguments[] = {"sketch", "entities", "line"};
constexpr std::string_view kListArguments[] = {"sketch", "entities"};
constexpr std::string_view kNoPick = "give x and y: the spot on the curve that was clicked.";

constexpr OperationSpec kOperations[] = {
    {SketchOperation::Trim, "trim", kPickArguments, false, PointUse::Required, kNoPick},
    {SketchOperation::Extend, "extend", kPickArguments, false, PointUse::Required, kNoPick},
    {SketchOperation::Offset, "offset", kOffsetArguments, true, PointUse::Optional, {}},
    {SketchOperation::Mirror, "mirror", kMirrorArguments, true, PointUse::None, {}},
    {SketchOperation::Explode, "explode", kEntityArguments, false, PointUse::None, {}},
    {SketchOperation::TextToOutlines, "text_to_outlines", kEntityArguments, false, PointUse::None, {}},
    {SketchOperation::MoveEntities, "move_entities", kMoveArguments, true, PointUse::Required,
     "give x and y: how far to move."},
    {SketchOperation::Group, "group", kListArguments, true, PointUse::None, {}},
    {SketchOperation::Ungroup, "ungroup", kListArguments, true, PointUse::None, {}},
};

const OperationSpec& specOf(SketchOperation operation)
{
    for (const OperationSpec& spec : kOperations) {
        if (spec.operation == operation) {
            return spec;
        }
    }
    CAD_ASSERT(false && "every operation has a row in the table");
    return kOperations[0];
}

Error complaint(const OperationSpec& spec, std::string_view text)
{
    return Error{std::string(spec.name) + ": " + std::string(text)};
}

/// (x, y) when the record holds either: both must read as finite lengths.
Result<std::optional<gp_Pnt2d>> readPoint(const CommandRecord& record, const OperationSpec& spec)
{
    if (record.find("x") == nullptr && record.find("y") == nullptr) {
        return std::optional<gp_Pnt2d>();
    }
    const std::optional<Result<double>> x = record.length("x", units::Length::Millimeters);
    const std::optional<Result<double>> y = record.length("y", units::Length::Millimeters);
    if (!x || !y || !x->ok() || !y->ok() || !std::isfinite(**x) || !std::isfinite(**y)) {
        return complaint(spec, "give both x and y (a point in the sketch).");
    }
    return std::optional<gp_Pnt2d>(gp_Pnt2d(**x, **y));
}

}  // namespace

std::optional<std::vector<std::string>> splitEntityList(std::string_view text)
{
    std::vector<std::string> items;
    while (true) {
        const std::size_t separator = text.find(';');
        for (std::string& item : splitReferenceArgument(text.substr(0, separator))) {
            items.push_back(std::move(item));
        }
        if (items.size() > kMaxOperationEntities) {
            return std::nullopt;
        }
        if (separator == std::string_view::npos) {
            return items;
        }
        text.remove_prefix(separator + 1);
    }
}

SketchOperationCommand::SketchOperationCommand(SketchOperation operation, CommandRecord record,
                                               std::string sketchName, SketchOperationArguments arguments)
    : SketchSnapshotCommand(std::move(sketchName)),
      operation_(operation),
      record_(std::move(record)),
      arguments_(std::move(arguments))
{
}

CommandRecord SketchOperationCommand::record() const
{
    return record_;
}

CommandResult SketchOperationCommand::apply(std::vector<sketch::Entity>& entities,
                                            std::vector<sketch::Constraint>& constraints)
{
    // Single-entity operations take the first item; the factory made sure there is one.
    const std::string& first = arguments_.entities.front();
    const gp_Pnt2d point = arguments_.point.value_or(gp_Pnt2d());
    Result<sketch::EditResult> edited = Error{"Unknown sketch operation."};
    switch (operation_) {
        case SketchOperation::Trim:
            edited = sketch::trimEntity(entities, constraints, first, point);
            break;
        case SketchOperation::Extend:
            edited = sketch::extendEntity(entities, constraints, first, point);
            break;
        case SketchOperation::Offset:
            edited = sketch::offsetEntities(entities, constraints, arguments_.entities, arguments_.distance,
                                            arguments_.point);
            break;
        case SketchOperation::Mirror:
            if (const std::optional<sketch::Reference> line = sketch::splitReference(arguments_.line)) {
                edited = sketch::mirrorEntities(entities, constraints, arguments_.entities, *line);
            } else {
                edited = Error{"'" + text::excerpt(arguments_.line) + "' isn't a line reference."};
            }
            break;
        case SketchOperation::Explode:
            edited = sketch::explodeEntity(entities, constraints, first);
            break;
        case SketchOperation::TextToOutlines:
            edited = sketch::convertToCurves(entities, constraints, first);
            break;
        case SketchOperation::MoveEntities:
            edited = sketch::moveEntities(entities, constraints, arguments_.entities, gp_Vec2d(point.XY()));
            break;
        case SketchOperation::Group:
        case SketchOperation::Ungroup:
            edited = sketch::groupEntities(entities, constraints, arguments_.entities,
                                           operation_ == SketchOperation::Group);
            break;
    }
    if (!edited.ok()) {
        return CommandResult::failure(edited.error());
    }
    if (Result<void> valid = sketch::checkChangedEntities(entities, edited->entities); !valid.ok()) {
        return CommandResult::failure(valid.error());
    }
    entities = std::move(edited->entities);
    constraints = std::move(edited->constraints);
    return CommandResult::success(std::move(edited->message));
}

Result<std::unique_ptr<Command>> makeSketchOperationCommand(const CommandRecord& record,
                                                            SketchOperation operation)
{
    const OperationSpec& spec = specOf(operation);
    if (Result<void> names = checkArgumentNames(record, spec.allowed); !names.ok()) {
        return Error{names.error()};
    }
    const std::optional<std::string> sketchName = record.string("sketch");
    if (!sketchName || sketchName->empty()) {
        return complaint(spec, "missing string argument 'sketch'.");
    }

    SketchOperationArguments arguments;
    const CommandValue* list = record.find(spec.list ? "entities" : "entity");
    const std::string* text = list != nullptr ? std::get_if<std::string>(list) : nullptr;
    std::optional<std::vector<std::string>> items =
        splitEntityList(text != nullptr ? *text : std::string_view());
    if (!items) {
        return complaint(spec,
                         "too many entities: give at most " + std::to_string(kMaxOperationEntities) + ".");
    }
    if (items->empty()) {
        return complaint(spec, spec.list ? "say which entities." : "say which entity.");
    }
    arguments.entities = std::move(*items);
    Result<std::optional<gp_Pnt2d>> point = readPoint(record, spec);
    if (!point.ok()) {
        return Error{point.error()};
    }
    arguments.point = *point;
    if (spec.point == PointUse::Required && !arguments.point) {
        return complaint(spec, spec.noPoint);
    }
    if (operation == SketchOperation::Offset) {
        const std::optional<Result<double>> distance = record.length("distance", units::Length::Millimeters);
        if (!distance || !distance->ok() || !std::isfinite(**distance)) {
            return complaint(spec, "missing length argument 'distance'.");
        }
        arguments.distance = **distance;
    }
    if (operation == SketchOperation::Mirror) {
        arguments.line = record.string("line").value_or(std::string());
        if (arguments.line.empty()) {
            return complaint(spec, "give the mirror line, e.g. \"Line3\" or \"YAxis\".");
        }
    }
    return std::unique_ptr<Command>(
        std::make_unique<SketchOperationCommand>(operation, record, *sketchName, std::move(arguments)));
}

}  // namespace cad
