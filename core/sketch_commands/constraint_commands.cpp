// edit_constraint, delete_constraint and move_dimension: factories, changes and records.
#include "core/sketch_commands/constraint_commands.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "core/base/text_utils.h"
#include "core/base/units.h"
#include "core/commands/command_registry.h"
#include "core/sketch/solve.h"
#include "core/sketch_commands/add_constraint_command.h"

namespace cad {
namespace {

/// The first constraint with exactly that id when it is a dimension; otherwise the sketch's
/// "has no constraint" message or "<id>" followed by `notDimension`.
Result<sketch::Constraint*> findDimension(std::vector<sketch::Constraint>& constraints,
                                          std::string_view sketchName, std::string_view id,
                                          std::string_view notDimension)
{
    const auto it = std::find_if(constraints.begin(), constraints.end(),
                                 [id](const sketch::Constraint& constraint) { return constraint.id == id; });
    if (it == constraints.end()) {
        return Error{noConstraintMessage(sketchName, id)};
    }
    if (!sketch::constraintHasValue(it->kind)) {
        return Error{text::excerpt(id) + std::string(notDimension)};
    }
    return &*it;
}

/// The dimension value evaluated from text as the kind reads it.
Result<double> evaluateValueText(const std::string& text, sketch::ConstraintKind kind, bool namesParameter)
{
    if (kind == sketch::ConstraintKind::Angle) {
        return units::parseNumber(text);
    }
    return units::parseLength(text, namesParameter ? units::currentUnit() : units::Length::Millimeters);
}

/// The range check of a dimension's value.
Result<void> checkDimensionValue(sketch::ConstraintKind kind, double value)
{
    if (!std::isfinite(value)) {
        return Error{"The value must be a number."};
    }
    if (kind == sketch::ConstraintKind::Angle) {
        if (!(value > 0.0 && value <= 180.0)) {
            return Error{"An angle must be more than 0\xC2\xB0 and at most 180\xC2\xB0."};
        }
    } else if (!(value > 0.0)) {
        return Error{"A dimension must be greater than zero."};
    } else if (!units::withinModelRange(value)) {
        return Error{"The value is out of range: " + std::string(units::kModelRangeText) + "."};
    }
    return {};
}

}  // namespace

std::string noConstraintMessage(std::string_view sketchName, std::string_view constraintId)
{
    return text::excerpt(sketchName) + " has no constraint named '" + text::excerpt(constraintId) + "'.";
}

Result<gp_Pnt2d> readXYArguments(const CommandRecord& record, std::string_view missingText)
{
    const std::optional<Result<double>> x = record.length("x", units::Length::Millimeters);
    const std::optional<Result<double>> y = record.length("y", units::Length::Millimeters);
    if (!x || !y) {
        return Error{text::toValidUtf8(record.name) + ": " + std::string(missingText)};
    }
    if (!x->ok()) {
        return Error{x->error()};
    }
    if (!y->ok()) {
        return Error{y->error()};
    }
    return gp_Pnt2d(x->value(), y->value());
}

// ---- edit_constraint ------------------------------------------------------------------------

EditConstraintCommand::EditConstraintCommand(std::string sketchName, std::string constraintId, double value,
                                             std::string valueText)
    : SketchSnapshotCommand(std::move(sketchName)),
      constraintId_(std::move(constraintId)),
      value_(value),
      valueText_(std::move(valueText))
{
}

CommandResult EditConstraintCommand::apply(std::vector<sketch::Entity>& entities,
                                           std::vector<sketch::Constraint>& constraints)
{
    Result<sketch::Constraint*> found = findDimension(constraints, sketchName(), constraintId_,
                                                      " is not a dimension; it has no value to change.");
    if (!found) {
        return CommandResult::failure(found.error());
    }
    sketch::Constraint* constraint = *found;
    double value = value_;
    std::optional<Expression> expression;
    if (!valueText_.empty()) {
        const bool namesParameter = units::referencesParameters(valueText_);
        Result<double> evaluated = evaluateValueText(valueText_, constraint->kind, namesParameter);
        if (!evaluated) {
            return CommandResult::failure("edit_constraint: " + evaluated.error());
        }
        value = *evaluated;
        if (namesParameter) {
            expression = Expression{valueText_, units::currentUnit(), isLengthDimension(constraint->kind)};
        }
    }
    if (Result<void> valid = checkDimensionValue(constraint->kind, value); !valid) {
        return CommandResult::failure(valid.error());
    }
    constraint->expression = std::move(expression);
    constraint->value = value;
    if (Result<void> solved = sketch::solve(entities, constraints); !solved) {
        return CommandResult::failure("That value doesn't work with the sketch's other constraints. " +
                                      solved.error());
    }
    value_ = value;
    return CommandResult::success("Changed " + text::toValidUtf8(constraintId_) + ".");
}

CommandRecord EditConstraintCommand::record() const
{
    CommandRecord out("edit_constraint");
    out.set("sketch", sketchName());
    out.set("constraint", constraintId_);
    if (valueText_.empty()) {
        out.set("value", value_);
    } else {
        out.set("value", valueText_);
    }
    return out;
}

Result<std::unique_ptr<Command>> makeEditConstraintCommand(const CommandRecord& record)
{
    Result<SketchTarget> target = readSketchTarget(record, {"sketch", "constraint", "value"}, "constraint");
    if (!target) {
        return Error{target.error()};
    }
    double value = 0.0;
    std::string valueText;
    if (const std::optional<double> number = record.number("value")) {
        value = *number;
    } else if (std::optional<std::string> text = record.string("value")) {
        valueText = std::move(*text);
    } else {
        return Error{text::toValidUtf8(record.name) + ": missing argument 'value'."};
    }
    return std::unique_ptr<Command>(std::make_unique<EditConstraintCommand>(
        std::move(target->sketch), std::move(target->name), value, std::move(valueText)));
}

// ---- delete_constraint ----------------------------------------------------------------------

DeleteConstraintCommand::DeleteConstraintCommand(std::string sketchName, std::string constraintId)
    : SketchSnapshotCommand(std::move(sketchName)), constraintId_(std::move(constraintId))
{
}

CommandResult DeleteConstraintCommand::apply(std::vector<sketch::Entity>& /*entities*/,
                                             std::vector<sketch::Constraint>& constraints)
{
    const std::size_t removed = std::erase_if(
        constraints, [this](const sketch::Constraint& constraint) { return constraint.id == constraintId_; });
    if (removed == 0) {
        return CommandResult::failure(noConstraintMessage(sketchName(), constraintId_));
    }
    return CommandResult::success("Deleted " + text::toValidUtf8(constraintId_) + ".");
}

CommandRecord DeleteConstraintCommand::record() const
{
    CommandRecord out("delete_constraint");
    out.set("sketch", sketchName());
    out.set("constraint", constraintId_);
    return out;
}

Result<std::unique_ptr<Command>> makeDeleteConstraintCommand(const CommandRecord& record)
{
    Result<SketchTarget> target = readSketchTarget(record, {"sketch", "constraint"}, "constraint");
    if (!target) {
        return Error{target.error()};
    }
    return std::unique_ptr<Command>(
        std::make_unique<DeleteConstraintCommand>(std::move(target->sketch), std::move(target->name)));
}

// ---- move_dimension -------------------------------------------------------------------------

MoveDimensionCommand::MoveDimensionCommand(std::string sketchName, std::string constraintId, gp_Pnt2d offset)
    : SketchSnapshotCommand(std::move(sketchName)), constraintId_(std::move(constraintId)), offset_(offset)
{
}

CommandResult MoveDimensionCommand::apply(std::vector<sketch::Entity>& /*entities*/,
                                          std::vector<sketch::Constraint>& constraints)
{
    Result<sketch::Constraint*> found =
        findDimension(constraints, sketchName(), constraintId_, " is not a dimension.");
    if (!found) {
        return CommandResult::failure(found.error());
    }
    (*found)->label = offset_;
    return CommandResult::success("Moved " + text::toValidUtf8(constraintId_) + ".");
}

CommandRecord MoveDimensionCommand::record() const
{
    CommandRecord out("move_dimension");
    out.set("sketch", sketchName());
    out.set("constraint", constraintId_);
    out.set("x", offset_.X());
    out.set("y", offset_.Y());
    return out;
}

Result<std::unique_ptr<Command>> makeMoveDimensionCommand(const CommandRecord& record)
{
    Result<SketchTarget> target = readSketchTarget(record, {"sketch", "constraint", "x", "y"}, "constraint");
    if (!target) {
        return Error{target.error()};
    }
    Result<gp_Pnt2d> offset = readXYArguments(record, "give the offset in 'x' and 'y'.");
    if (!offset) {
        return Error{offset.error()};
    }
    return std::unique_ptr<Command>(
        std::make_unique<MoveDimensionCommand>(std::move(target->sketch), std::move(target->name), *offset));
}

}  // namespace cad
