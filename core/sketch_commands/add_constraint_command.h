// add_constraint: one constraint or dimension added to a sketch when it neither conflicts with nor
// repeats the others, the sketch re-solved so that it holds; and the readers its factory shares
// with the other constraint commands.
#pragma once

#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <gp_Pnt2d.hxx>

#include "core/base/result.h"
#include "core/commands/command_record.h"
#include "core/document/expression.h"
#include "core/sketch/constraint.h"
#include "core/sketch_commands/sketch_snapshot_command.h"

namespace cad {

/// Adds a constraint of `kind` on `refs`; a dimension takes `value` (millimetres, degrees for an
/// angle) or, without one, the geometry's current size.
class AddConstraintCommand : public SketchSnapshotCommand {
public:
    AddConstraintCommand(std::string sketchName, sketch::ConstraintKind kind,
                         std::vector<sketch::Reference> refs, std::optional<double> value,
                         std::optional<gp_Pnt2d> label);

    /// The parameter expression the value came from; kept on the new dimension.
    void setExpression(std::optional<Expression> expression) { expression_ = std::move(expression); }

    /// add_constraint with sketch, type, a, b, c, then the expression's text or the value used,
    /// then label_x and label_y when a label is set.
    CommandRecord record() const override;

    /// The id of the constraint the first successful run added; empty before.
    const std::string& addedId() const { return addedId_; }

protected:
    CommandResult apply(std::vector<sketch::Entity>& entities,
                        std::vector<sketch::Constraint>& constraints) override;

private:
    sketch::ConstraintKind kind_;
    std::vector<sketch::Reference> refs_;
    std::optional<double> value_;
    std::optional<gp_Pnt2d> label_;
    std::string addedId_;
    std::optional<Expression> expression_;
};

/// The factory of add_constraint.
Result<std::unique_ptr<Command>> makeAddConstraintCommand(const CommandRecord& record);

/// The argument's text when it is a non-empty text; else "<command>: missing string argument '<name>'.".
Result<std::string> requireStringArgument(const CommandRecord& record, std::string_view name);

/// The sketch a command works in and the text naming what it works on (a type, constraint,
/// point or entity).
struct SketchTarget {
    std::string sketch;
    std::string name;
};

/// The first steps of the constraint and entity factories: the argument names checked against
/// `allowed`, then `sketch` and `key` read with requireStringArgument.
Result<SketchTarget> readSketchTarget(const CommandRecord& record,
                                      std::initializer_list<std::string_view> allowed, std::string_view key);

/// The `value` of a dimension of `kind` (the record must hold it): for an angle a plain number of
/// degrees (a text is a unitless expression); for the others a length in millimetres (a text's
/// bare numbers are millimetres unless it names a parameter, then the document's unit).
Result<double> readConstraintValue(const CommandRecord& record, sketch::ConstraintKind kind);

/// Whether values of `kind` are lengths: every dimension but an angle.
bool isLengthDimension(sketch::ConstraintKind kind);

}  // namespace cad
