// add_constraint: the factory's argument checks, the add with its conflict and redundancy check,
// and the record written back.
#include "core/sketch_commands/add_constraint_command.h"

#include <array>

#include "core/base/text_utils.h"
#include "core/base/units.h"
#include "core/commands/command_registry.h"
#include "core/sketch/freedom.h"

namespace cad {
namespace {

constexpr std::array<std::string_view, 3> kReferenceKeys = {"a", "b", "c"};

std::string prefixed(const CommandRecord& record, std::string_view text)
{
    return text::toValidUtf8(record.name) + ": " + std::string(text);
}

/// The references in a, b and c, absent keys skipped.
Result<std::vector<sketch::Reference>> readReferences(const CommandRecord& record)
{
    std::vector<sketch::Reference> refs;
    for (std::string_view key : kReferenceKeys) {
        if (record.find(key) == nullptr) {
            continue;
        }
        const std::optional<std::string> text = record.string(key);
        std::optional<sketch::Reference> ref = text ? sketch::splitReference(*text) : std::nullopt;
        if (!ref) {
            return Error{
                prefixed(record, "'" + std::string(key) + "' must be a reference like \"Line1.end\".")};
        }
        refs.push_back(std::move(*ref));
    }
    if (refs.empty()) {
        return Error{prefixed(record, "give the geometry to constrain in 'a' (and 'b', 'c').")};
    }
    return refs;
}

/// Both label coordinates, or nothing when neither is given.
Result<std::optional<gp_Pnt2d>> readLabel(const CommandRecord& record)
{
    if (record.find("label_x") == nullptr && record.find("label_y") == nullptr) {
        return std::optional<gp_Pnt2d>{};
    }
    const std::optional<Result<double>> x = record.length("label_x", units::Length::Millimeters);
    const std::optional<Result<double>> y = record.length("label_y", units::Length::Millimeters);
    if (!x || !y || !x->ok() || !y->ok()) {
        return Error{prefixed(record, "give both 'label_x' and 'label_y' as lengths.")};
    }
    return std::optional<gp_Pnt2d>{gp_Pnt2d(x->value(), y->value())};
}

}  // namespace

bool isLengthDimension(sketch::ConstraintKind kind)
{
    return sketch::constraintHasValue(kind) && kind != sketch::ConstraintKind::Angle;
}

Result<std::string> requireStringArgument(const CommandRecord& record, std::string_view name)
{
    std::optional<std::string> text = record.string(name);
    if (!text || text->empty()) {
        return Error{prefixed(record, "missing string argument '" + text::toValidUtf8(name) + "'.")};
    }
    return std::move(*text);
}

Result<SketchTarget> readSketchTarget(const CommandRecord& record,
                                      std::initializer_list<std::string_view> allowed, std::string_view key)
{
    if (Result<void> names = checkArgumentNames(record, allowed); !names) {
        return Error{names.error()};
    }
    Result<std::string> sketchName = requireStringArgument(record, "sketch");
    if (!sketchName) {
        return Error{sketchName.error()};
    }
    Result<std::string> name = requireStringArgument(record, key);
    if (!name) {
        return Error{name.error()};
    }
    return SketchTarget{std::move(*sketchName), std::move(*name)};
}

Result<double> readConstraintValue(const CommandRecord& record, sketch::ConstraintKind kind)
{
    // Angles are degrees, never lengths: a text is a unitless expression, so a parameter holding
    // 30 gives 30° whatever the document's length unit.
    std::optional<Result<double>> read = kind == sketch::ConstraintKind::Angle
                                             ? record.requireNumber("value")
                                             : record.length("value", units::Length::Millimeters);
    CAD_ASSERT(read.has_value());
    return std::move(*read);
}

AddConstraintCommand::AddConstraintCommand(std::string sketchName, sketch::ConstraintKind kind,
                                           std::vector<sketch::Reference> refs, std::optional<double> value,
                                           std::optional<gp_Pnt2d> label)
    : SketchSnapshotCommand(std::move(sketchName)),
      kind_(kind),
      refs_(std::move(refs)),
      value_(value),
      label_(label)
{
}

CommandResult AddConstraintCommand::apply(std::vector<sketch::Entity>& entities,
                                          std::vector<sketch::Constraint>& constraints)
{
    Result<sketch::Constraint> made = sketch::makeConstraint(kind_, refs_, value_, entities);
    if (!made) {
        return CommandResult::failure(made.error());
    }
    sketch::Constraint constraint = std::move(*made);
    constraint.label = label_;
    constraint.expression = expression_;
    const double used = constraint.value;
    Result<void> added = sketch::checkAddConstraint(entities, constraints, std::move(constraint));
    if (!added) {
        return CommandResult::failure(added.error());
    }
    // The record of a dimension given without a value carries the size that was used, so that
    // replaying it gives the same dimension.
    if (sketch::constraintHasValue(kind_)) {
        value_ = used;
    }
    addedId_ = constraints.back().id;
    return CommandResult::success("Added " + addedId_ + " to " + text::toValidUtf8(sketchName()) + ".");
}

CommandRecord AddConstraintCommand::record() const
{
    CommandRecord out("add_constraint");
    out.set("sketch", sketchName());
    out.set("type", std::string(sketch::constraintKindName(kind_)));
    for (std::size_t i = 0; i < refs_.size() && i < kReferenceKeys.size(); ++i) {
        out.set(std::string(kReferenceKeys[i]), sketch::referenceName(refs_[i]));
    }
    if (expression_) {
        out.set("value", expression_->text);
    } else if (value_) {
        out.set("value", *value_);
    }
    if (label_) {
        out.set("label_x", label_->X());
        out.set("label_y", label_->Y());
    }
    return out;
}

Result<std::unique_ptr<Command>> makeAddConstraintCommand(const CommandRecord& record)
{
    Result<SketchTarget> target =
        readSketchTarget(record, {"sketch", "type", "a", "b", "c", "value", "label_x", "label_y"}, "type");
    if (!target) {
        return Error{target.error()};
    }
    const std::string& type = target->name;
    const std::optional<sketch::ConstraintKind> kind = sketch::parseConstraintKind(type);
    if (!kind) {
        return Error{prefixed(record, "unknown constraint type '" + text::excerpt(type) + "'.")};
    }
    Result<std::vector<sketch::Reference>> refs = readReferences(record);
    if (!refs) {
        return Error{refs.error()};
    }
    std::optional<double> value;
    if (record.find("value") != nullptr) {
        if (!sketch::constraintHasValue(*kind)) {
            return Error{prefixed(record, text::excerpt(type) + " takes no value.")};
        }
        Result<double> read = readConstraintValue(record, *kind);
        if (!read) {
            return Error{read.error()};
        }
        value = *read;
    }
    Result<std::optional<gp_Pnt2d>> label = readLabel(record);
    if (!label) {
        return Error{label.error()};
    }
    if (label->has_value() && !sketch::constraintHasValue(*kind)) {
        return Error{prefixed(record, "only dimensions have a label position.")};
    }
    auto command = std::make_unique<AddConstraintCommand>(std::move(target->sketch), *kind, std::move(*refs),
                                                          value, *label);
    command->setExpression(record.expression("value", isLengthDimension(*kind)));
    return std::unique_ptr<Command>(std::move(command));
}

}  // namespace cad
