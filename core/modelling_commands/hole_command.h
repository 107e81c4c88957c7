// hole and edit_hole: drill holes at a sketch's points into a body, and change a hole feature's
// settings; how their arguments become hole settings.
#pragma once

#include <memory>
#include <optional>

#include "core/base/json.h"
#include "core/base/result.h"
#include "core/commands/command.h"
#include "core/document/document_object.h"
#include "core/features/hole_spec.h"
#include "core/modelling_commands/feature_edit_steps.h"

namespace cad {

/// Reads the hole arguments the record holds into `spec`, leaving the others as they are: size,
/// fit, kind and points as texts; diameter, depth, the counterbore and countersink sizes and
/// thread_length as lengths; tip_angle and countersink_angle as numbers; through, modeled and
/// flip as flags. A diameter without a size empties the size. All are read; the message of the
/// first refused one ("<command>: 'tip_angle' must be a number.") is the result.
Result<void> readHoleArguments(const CommandRecord& record, HoleSpec& spec);

/// readHoleArguments, then the settings checked as a whole (resolveHoleSpec's message, which
/// names no command).
Result<void> applyHoleArguments(const CommandRecord& record, HoleSpec& spec);

/// The hole row's edit rule: the record's hole arguments applied to the settings the parameters
/// hold, as applyHoleArguments does, and the result as the feature's new parameters.
Result<Json> editHoleParams(const CommandRecord& record, const Json& current);

/// hole (create) and edit_hole (edit), as FeatureEditCommand runs them. Create finds the sketch
/// and the body, fills the settings, names the feature and adds it to the body's history,
/// rewriting the record's sketch, target and name with the names found. Edit applies the
/// arguments to the feature's current settings by the hole row's edit rule; undo gives back the
/// settings it had.
/// Results: "Made <n> hole(s) in <body> (<name>)." or "Edited <name>."; every failure leaves the
/// document as it was.
class HoleCommand final : public FeatureEditCommand {
public:
    HoleCommand(CommandRecord record, bool edit);
    ~HoleCommand() override;

private:
    CommandResult create(Document& document) override;
    CommandResult edit(Document& document) override;
    void undoEdit(Document& document) override;

    std::optional<Json> previousParams_;
    EntityPins previousPins_;
};

/// The factory of hole: a sketch, a usable name and arguments that make sound settings.
Result<std::unique_ptr<Command>> makeHoleCommand(const CommandRecord& record);
/// The factory of edit_hole: a feature and at least one setting to change.
Result<std::unique_ptr<Command>> makeEditHoleCommand(const CommandRecord& record);

}  // namespace cad
