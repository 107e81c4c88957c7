// The sketch pattern commands: copies of chosen entities in a row or grid, around a centre or
// along a path of the sketch's curves, each run kept as a pattern record that
// edit_sketch_pattern later makes again with changed arguments.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/base/result.h"
#include "core/commands/command_record.h"
#include "core/sketch_commands/sketch_snapshot_command.h"

namespace cad {

/// How a sketch pattern places its copies.
enum class SketchPatternType : std::int32_t {
    Rectangular = 0,  ///< in a row or a grid
    Circular = 1,     ///< around a centre
    Path = 2,         ///< along a path of the sketch's curves
};

/// What a pattern command was asked for, defaults filled in.
struct SketchPatternSettings {
    SketchPatternType type = SketchPatternType::Rectangular;
    std::vector<std::string> entities;  ///< the names to copy
    std::vector<std::string> path;      ///< the path's curves (path patterns)
    std::int32_t count = 2;   ///< along the first direction, around, or along the path, originals included
    std::int32_t count2 = 1;  ///< along the second direction, originals included
    double spacing = 10.0;    ///< mm; a path pattern's 0 spreads the copies over the whole path
    double spacing2 = 10.0;   ///< mm
    double angle = 0.0;       ///< degrees: the first direction, or a circular pattern's spread
    double angle2 = 90.0;     ///< degrees: the second direction
    std::string center = "Origin";  ///< a circular pattern's centre, a point reference
    bool follow = true;             ///< copies along a path turn with it
};

/// sketch_pattern_rectangular, sketch_pattern_circular and sketch_pattern_path: copies the chosen
/// entities and their shape constraints, and appends a pattern record ("Pattern<n>") holding the
/// arguments and the copies' names.
class SketchPatternCommand : public SketchSnapshotCommand {
public:
    SketchPatternCommand(CommandRecord record, std::string sketchName, SketchPatternSettings settings);

    /// The record the command was made from, unchanged.
    CommandRecord record() const override;
    const SketchPatternSettings& settings() const { return settings_; }

protected:
    CommandResult apply(std::vector<sketch::Entity>& entities,
                        std::vector<sketch::Constraint>& constraints) override;

private:
    CommandRecord record_;
    SketchPatternSettings settings_;
};

/// edit_sketch_pattern: makes a stored pattern again with the arguments of this record replacing
/// its stored ones; the old copies and the constraints on them make way for the new copies.
class EditSketchPatternCommand : public SketchSnapshotCommand {
public:
    EditSketchPatternCommand(CommandRecord record, std::string sketchName, std::string pattern);

    /// The record the command was made from, unchanged.
    CommandRecord record() const override;

protected:
    CommandResult apply(std::vector<sketch::Entity>& entities,
                        std::vector<sketch::Constraint>& constraints) override;

private:
    CommandRecord record_;
    std::string pattern_;
};

/// The factory of the three pattern commands: argument
/// names, `sketch`, `entities` (at most 10000 items), counts (whole numbers from 1 to 1000),
/// spacings as lengths, angles as numbers of degrees, `center`, `follow`, and a path's curves.
Result<std::unique_ptr<Command>> parseSketchPattern(const CommandRecord& record, SketchPatternType type);
/// The same factory, answering the pattern command itself.
Result<std::unique_ptr<SketchPatternCommand>> makeSketchPatternCommand(const CommandRecord& record,
                                                                       SketchPatternType type);

/// The factory of edit_sketch_pattern: argument names, then `sketch` and `pattern` as texts.
Result<std::unique_ptr<Command>> parseEditSketchPattern(const CommandRecord& record);

}  // namespace cad
