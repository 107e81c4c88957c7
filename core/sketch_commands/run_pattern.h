// Running a sketch pattern on a sketch's lists without changing them: from a pattern command's
// settings, from a record, and again for a stored pattern with changed arguments. The pattern
// commands and the pattern form's preview share these.
#pragma once

#include <string>
#include <vector>

#include "core/base/result.h"
#include "core/commands/command_record.h"
#include "core/sketch/constraint.h"
#include "core/sketch/edit_result.h"
#include "core/sketch/entity.h"
#include "core/sketch/sketch_pattern.h"

namespace cad {
class SketchPatternCommand;
}

namespace cad::sketch {

/// The copies the command's settings ask for, made on these lists: the transforms of its kind and
/// then patternCopies. Errors: "A pattern needs at least two copies.", "'<center>' isn't a point in
/// the sketch.", "No entity named '<name>'." (a path curve), the size limit, the path's and
/// patternCopies' refusals.
Result<EditResult> runPattern(const SketchPatternCommand& command, const std::vector<Entity>& entities,
                              const std::vector<Constraint>& constraints);

/// The record parsed as the pattern command its name gives (circular, path, else rectangular) and
/// run on these lists; the factory's refusal unchanged.
Result<EditResult> runPatternRecord(const CommandRecord& record, const std::vector<Entity>& entities,
                                    const std::vector<Constraint>& constraints);

/// The record that makes the pattern again: named after its command, `sketch` first, then the
/// stored arguments, then every argument of `changes` but `sketch` and `pattern` (replacing a
/// stored one in place, else appended).
Result<CommandRecord> patternRecord(const Pattern& pattern, const CommandRecord& changes,
                                    const std::string& sketchName);

/// The pattern made again with changed arguments on these lists, its current copies and every
/// constraint on them taken out first.
Result<EditResult> rerunPattern(const Pattern& pattern, const CommandRecord& changes,
                                const std::string& sketchName, const std::vector<Entity>& entities,
                                const std::vector<Constraint>& constraints);

}  // namespace cad::sketch
