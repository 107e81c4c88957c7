// The commands that edit the design's history without changing any step's own definition:
// roll_back moves the rollback marker, suppress_feature leaves a feature out of its body's
// rebuild, move_step moves a step to another place in the history.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/base/result.h"
#include "core/commands/command.h"
#include "core/document/document_object.h"

namespace cad {

class Document;
class GeometryObject;

/// Sets the rollback marker to a history step (everything from it on is left out of the
/// rebuild) or clears it, recomputing the document; undo puts the earlier marker back.
class RollBackCommand : public Command {
public:
    /// `to` as given; empty builds the whole history.
    explicit RollBackCommand(std::string to);

    /// roll_back with "to", also when it is empty.
    CommandRecord record() const override;
    /// "Rolled back to before <step>." or "The whole history is built."
    CommandResult execute(Document& document) override;
    void undo(Document& document) override;

private:
    std::string to_;
    std::string previous_;
};

/// Suppresses a feature or brings it back, rebuilding its body; a body that then fails is
/// reported in the success message.
class SuppressFeatureCommand : public Command {
public:
    SuppressFeatureCommand(std::string feature, bool suppressed);

    /// suppress_feature with "feature" and "suppressed".
    CommandRecord record() const override;
    /// "Suppressed <name>." or "Brought back <name>.", with " Now failing: <message>" when the
    /// body's rebuild fails.
    CommandResult execute(Document& document) override;
    void undo(Document& document) override;

    /// Sets the feature's flag to `value` (also when it has it already), rebuilds its body and
    /// notifies; the message as execute gives it, or "No feature named '<feature>'.".
    CommandResult apply(Document& document, bool value);

private:
    std::string feature_;
    bool suppressed_ = true;
    bool wasSuppressed_ = false;
};

/// Moves a history step to just before another step, or to the end; refused when a step would
/// then come before something it uses. A feature's body takes the new order and is rebuilt.
class MoveStepCommand : public Command {
public:
    /// `before` empty: to the end.
    MoveStepCommand(std::string step, std::string before);

    /// move_step with "step", and "before" when not empty.
    CommandRecord record() const override;
    /// "Moved <step> before <other>." or "Moved <step> to the end."; an empty message, changing
    /// nothing, when the step is to go before itself.
    CommandResult execute(Document& document) override;
    void undo(Document& document) override;

private:
    std::string step_;
    std::string before_;
    /// Where the step was before the last execution; meaningful only when `moved_`.
    std::ptrdiff_t oldIndex_ = 0;
    bool moved_ = false;
    ObjectId movedId_ = 0;
    /// The feature list of the moved feature's body before the move (its name empty for none).
    std::string body_;
    std::vector<std::string> bodyFeatures_;
};

/// Why moving `step` to just before `before` (empty: to the end) is refused: a lookup message,
/// "<step> isn't a step of the history.", or "<X> uses <Y>, which would come after it." for the
/// first step X of the new order that would come before a step Y it uses (shown by their
/// labels, else names). Empty when the move is allowed.
std::string checkStepMove(const Document& document, std::string_view step, std::string_view before);

/// The history steps `object` uses: the names among its inputs (a feature) or dependencies
/// (any other object), then for a parametric feature the steps that made the faces, edges and
/// vertices its parameters name, in order, that name exactly another object which is a history
/// step and not a body.
std::vector<std::string> usedSteps(const Document& document, const DocumentObject& object);

/// Brings a moved step's body up to date: a feature's body takes the document's order for its
/// feature list and is rebuilt; the body and the step are notified.
void refreshMovedStep(Document& document, const DocumentObject& object);

/// Orders the body's feature list as the document orders the features (a stable sort; a name
/// of no object counts as position 0).
void sortFeaturesByDocumentOrder(const Document& document, GeometryObject& body);

/// The factories: roll_back (optional text `to`), suppress_feature (text `feature`, optional
/// boolean `suppressed`, default true) and move_step (text `step`, optional text `before`).
Result<std::unique_ptr<Command>> makeRollBackCommand(const CommandRecord& record);
Result<std::unique_ptr<Command>> makeSuppressFeatureCommand(const CommandRecord& record);
Result<std::unique_ptr<Command>> makeMoveStepCommand(const CommandRecord& record);

}  // namespace cad
