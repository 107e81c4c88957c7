// thread and edit_thread: thread a cylindrical face of a body, and change a thread feature's
// settings; how their arguments become thread settings.
#pragma once

#include <memory>
#include <optional>

#include "core/base/json.h"
#include "core/base/result.h"
#include "core/commands/command.h"
#include "core/features/thread_feature.h"
#include "core/modelling_commands/feature_edit_steps.h"

namespace cad {

/// Reads the thread arguments the record holds into `spec`, leaving the others as they are: the
/// face as the first item of a reference list (a "Body1/" prefix dropped), the size as a text,
/// the length and the modeled flag. The message of the first refused one is the result.
Result<void> readThreadArguments(const CommandRecord& record, ThreadSpec& spec);

/// readThreadArguments, then a size that is not empty must be one the thread table knows
/// ("'<size>' isn't a thread size I know (e.g. M6, M10x1.25, 1/4-20 UNC).").
Result<void> applyThreadArguments(const CommandRecord& record, ThreadSpec& spec);

/// The thread row's edit rule: the record's thread arguments applied to the settings the
/// parameters hold, as applyThreadArguments does, and the result as the feature's new parameters.
Result<Json> editThreadParams(const CommandRecord& record, const Json& current);

/// thread (create) and edit_thread (edit), as HoleCommand does for holes: the first creation
/// rewrites the record's body and name with the names found; an edit changes the settings by the
/// thread row's edit rule, and its undo gives back the settings the feature had. Results: "Threaded <face> of
/// <body> (<name>, cosmetic|modeled)." or "Edited <name>."; every failure leaves the document
/// as it was.
class ThreadCommand final : public FeatureEditCommand {
public:
    ThreadCommand(CommandRecord record, bool edit);
    ~ThreadCommand() override;

private:
    CommandResult create(Document& document) override;
    CommandResult edit(Document& document) override;
    void undoEdit(Document& document) override;

    std::optional<Json> previousParams_;
};

/// The factory of thread: a body, a face, a usable name and readable settings of a known size.
Result<std::unique_ptr<Command>> makeThreadCommand(const CommandRecord& record);
/// The factory of edit_thread: a feature and at least one setting to change.
Result<std::unique_ptr<Command>> makeEditThreadCommand(const CommandRecord& record);

}  // namespace cad
