// The sketch operation commands (trim, extend, offset, mirror, explode, text_to_outlines,
// move_entities, group, ungroup): one class that runs
// one sketch editing operation on a sketch through the snapshot base, and the one factory that
// reads and checks the arguments of all of them.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <gp_Pnt2d.hxx>

#include "core/base/result.h"
#include "core/commands/command_record.h"
#include "core/sketch_commands/sketch_snapshot_command.h"

namespace cad {

/// Which editing operation a command runs, in the catalogue's order of the operation commands.
enum class SketchOperation : std::int32_t {
    Trim = 0,
    Extend = 1,
    Offset = 2,
    Mirror = 3,
    Explode = 4,
    TextToOutlines = 5,
    MoveEntities = 6,
    Group = 7,
    Ungroup = 8,
};

/// The most items an entity list argument may hold.
inline constexpr std::size_t kMaxOperationEntities = 10000;

/// The items of an entity list as splitReferenceArgument gives them, read one ";" piece at a
/// time so that a huge list is refused before it is held in memory; nothing when it holds more
/// than kMaxOperationEntities items.
std::optional<std::vector<std::string>> splitEntityList(std::string_view text);

/// The arguments an operation takes besides the sketch, as the factory read them.
struct SketchOperationArguments {
    /// The items of `entity` or `entities`, in the order given (object prefixes dropped).
    std::vector<std::string> entities;
    /// (x, y) in millimetres, when both were given: a picked spot, a move's vector, or the side
    /// to offset toward.
    std::optional<gp_Pnt2d> point;
    /// offset: how far, millimetres (signed; the operation judges zero).
    double distance = 0.0;
    /// mirror: the mirror line's reference as given, blanks included.
    std::string line;
};

/// Runs one sketch editing operation on copies of the sketch's lists and installs the result;
/// undo and redo install the lists kept by the snapshot base. Every entity the operation adds or
/// changes must pass the entity check, or the command fails with its complaint.
class SketchOperationCommand : public SketchSnapshotCommand {
public:
    SketchOperationCommand(SketchOperation operation, CommandRecord record, std::string sketchName,
                           SketchOperationArguments arguments);

    /// The record the command was made from, unchanged.
    CommandRecord record() const override;

    SketchOperation operation() const { return operation_; }
    const SketchOperationArguments& arguments() const { return arguments_; }

protected:
    CommandResult apply(std::vector<sketch::Entity>& entities,
                        std::vector<sketch::Constraint>& constraints) override;

private:
    SketchOperation operation_;
    CommandRecord record_;
    SketchOperationArguments arguments_;
};

/// The factory of every sketch operation command: checks the argument names against the
/// operation's list, then `sketch`, the entity list (at most kMaxOperationEntities items), the
/// point and what else the operation needs; the first failure is the answer.
Result<std::unique_ptr<Command>> makeSketchOperationCommand(const CommandRecord& record,
                                                            SketchOperation operation);

}  // namespace cad
