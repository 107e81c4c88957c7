// pattern_bodies and pattern_instances (one command class), and edit_pattern: pattern sets made,
// changed, undone and redone.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gp_Trsf.hxx>

#include "core/base/json.h"
#include "core/base/result.h"
#include "core/commands/command.h"
#include "core/document/document_object.h"

namespace cad {

/// Makes a pattern set and its copies of bodies (pattern_bodies) or of placed instances
/// (pattern_instances). Undo takes the added objects out and keeps them; redo puts the same
/// objects back and answers the first message.
class PatternCopiesCommand : public Command {
public:
    PatternCopiesCommand(CommandRecord record, bool targetsInstances);
    ~PatternCopiesCommand() override;

    CommandRecord record() const override { return record_; }
    CommandResult execute(Document& document) override;
    void undo(Document& document) override;

private:
    /// Takes every added object out, newest first, and destroys it; empties `added_`.
    void removeAdded(Document& document);
    CommandResult firstExecute(Document& document);

    CommandRecord record_;
    bool targetsInstances_ = false;
    std::vector<std::string> added_;
    std::vector<std::unique_ptr<DocumentObject>> kept_;
    std::string message_;
};

/// Changes a pattern set: the pattern arguments given replace the stored ones, copies beyond the
/// new count leave, missing ones come, staying ones move. All or nothing.
class EditPatternCommand : public Command {
public:
    explicit EditPatternCommand(CommandRecord record);
    ~EditPatternCommand() override;

    CommandRecord record() const override { return record_; }
    CommandResult execute(Document& document) override;
    void undo(Document& document) override { apply(document, false); }

    /// Puts the edit into effect again (redo) or takes it back.
    void apply(Document& document, bool redo);

private:
    CommandResult firstExecute(Document& document);

    CommandRecord record_;
    bool executed_ = false;
    std::string setName_;
    Json oldDefinition_;
    Json newDefinition_;
    std::map<std::string, std::pair<Json, Json>> featureParams_;
    /// Each kept copy's pins before and after the edit.
    std::map<std::string, std::pair<EntityPins, EntityPins>> featurePins_;
    EntityPins oldSetPins_;
    EntityPins newSetPins_;
    std::map<std::string, std::pair<gp_Trsf, gp_Trsf>> instancePlacements_;
    std::vector<std::string> added_;
    std::vector<std::unique_ptr<DocumentObject>> kept_;
    std::vector<std::pair<std::ptrdiff_t, std::string>> removedPositions_;
    std::vector<std::unique_ptr<DocumentObject>> removed_;
    std::string message_;
};

/// Factories: the record's argument names checked against the target ("bodies", "instances" or
/// "pattern_set") and the eleven pattern arguments.
Result<std::unique_ptr<Command>> makePatternBodiesCommand(const CommandRecord& record);
Result<std::unique_ptr<Command>> makePatternInstancesCommand(const CommandRecord& record);
Result<std::unique_ptr<Command>> makeEditPatternCommand(const CommandRecord& record);

}  // namespace cad
