// hole and edit_hole: drill holes at a sketch's points into a body, and change a hole feature's
// settings; how their arguments become hole settings.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/commands/command.h"
#include "core/document/document_object.h"
#include "core/document/result.h"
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

/// hole (create) and edit_hole (edit). Create: the first execute finds the sketch and the body,
/// fills the settings, names the feature and adds it to the body's history, rewriting the
/// record's sketch, target and name with the names found; undo takes the feature out and keeps
/// it, redo puts the very same feature back. Edit: every execute applies the arguments to the
/// feature's current settings; undo gives back the settings it had.
class HoleCommand : public FeatureEditCommand {
public:
    HoleCommand(CommandRecord record, bool edit);
    ~HoleCommand() override;

    /// "Made <n> hole(s) in <body> (<name>)." or "Edited <name>."; a redo of a creation reports
    /// nothing. Every failure leaves the document as it was.
    CommandResult execute(Document& document) override;
    void undo(Document& document) override;

private:
    CommandResult create(Document& document);
    CommandResult edit(Document& document);

    bool edit_ = false;
    std::string body_;
    std::string feature_;
    std::vector<std::string> previousFeatures_;
    std::optional<HoleSpec> previousSpec_;
    std::unique_ptr<DocumentObject> keptFeature_;
};

/// The factory of hole: a sketch, a usable name and arguments that make sound settings.
Result<std::unique_ptr<Command>> makeHoleCommand(const CommandRecord& record);
/// The factory of edit_hole: a feature and at least one setting to change.
Result<std::unique_ptr<Command>> makeEditHoleCommand(const CommandRecord& record);

}  // namespace cad
