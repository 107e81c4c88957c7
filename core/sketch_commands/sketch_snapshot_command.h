// The base of sketch commands that change a sketch's lists as a whole: the subclass edits copies
// of the entity, constraint and pattern lists, and the base keeps exact copies from before and
// after the first successful run, which undo and redo install without running the edit again.
// The kept copies share every unchanged run of items with each other and with earlier steps; the
// lists an install replaces wait in the sketch, so an undo right after a run (or a redo right
// after an undo) moves lists instead of copying them.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/commands/command.h"
#include "core/sketch/constraint.h"
#include "core/sketch/entity.h"
#include "core/sketch/sketch_pattern.h"
#include "core/sketch_commands/shared_list.h"

namespace cad {

class SketchObject;

/// A sketch's three lists at one moment, complete and immutable. Runs of items (and the pattern
/// list) that are exactly equal to those of an older snapshot are shared with it, not copied.
struct SketchSnapshot {
    SharedList<sketch::Entity> entities;
    SharedList<sketch::Constraint> constraints;
    std::shared_ptr<const std::vector<sketch::Pattern>> patterns;
};

/// A snapshot of the three lists, sharing what is exactly equal with `older` (may be null).
std::shared_ptr<const SketchSnapshot> makeSketchSnapshot(const std::vector<sketch::Entity>& entities,
                                                         const std::vector<sketch::Constraint>& constraints,
                                                         const std::vector<sketch::Pattern>& patterns,
                                                         const SketchSnapshot* older);
/// The lists of `sketch`, sharing with the snapshot last installed into it (or the very same
/// snapshot when nothing changed since).
std::shared_ptr<const SketchSnapshot> takeSketchSnapshot(const SketchObject& sketch);
/// Replaces the sketch's entity, constraint and pattern lists with copies of the snapshot's, in
/// that order (the entity setter lays the path texts out again), or takes back the lists the
/// sketch set aside for it, and remembers the snapshot as the one later snapshots of the sketch
/// share with.
void installSketchSnapshot(SketchObject& sketch, std::shared_ptr<const SketchSnapshot> snapshot);

/// Tidies a changed sketch's lists after entities were removed: names of entities no longer in
/// `entities` leave the pattern copy lists (patterns left without copies are dropped), and texts
/// that followed a curve of `oldEntities` which is gone stop following it, so that a later curve
/// reusing the name does not pick the text up. Orders are kept.
void tidyAfterRemoval(const std::vector<sketch::Entity>& oldEntities, std::vector<sketch::Entity>& entities,
                      std::vector<sketch::Pattern>& patterns);

/// A command that edits a sketch's lists through `apply`. Until a run succeeds each execute
/// applies the change to copies and installs them only on success; afterwards execute (redo)
/// installs the stored result and undo the stored state from before. Nothing is solved again.
class SketchSnapshotCommand : public Command {
public:
    explicit SketchSnapshotCommand(std::string sketchName) : sketchName_(std::move(sketchName)) {}

    /// The change's message, or "No sketch named '<sketch>' exists." or the change's refusal,
    /// changing nothing.
    CommandResult execute(Document& document) final;
    /// Installs the lists from before the first successful run; silent when the sketch is gone.
    void undo(Document& document) final;

protected:
    /// Changes the lists in place (the patterns through `workingPatterns()`); answers the success
    /// message or the refusal. Must not touch the sketch object.
    virtual CommandResult apply(std::vector<sketch::Entity>& entities,
                                std::vector<sketch::Constraint>& constraints) = 0;

    /// The sketch's name as the caller typed it.
    const std::string& sketchName() const { return sketchName_; }
    /// The working copy of the pattern list while `apply` runs; null at every other time.
    std::vector<sketch::Pattern>* workingPatterns() const { return workingPatterns_; }

private:
    std::string sketchName_;
    std::vector<sketch::Pattern>* workingPatterns_ = nullptr;
    std::shared_ptr<const SketchSnapshot> before_;
    std::shared_ptr<const SketchSnapshot> after_;
    std::string message_;
};

/// "No sketch named '<name>' exists." with the name as typed.
std::string noSketchMessage(std::string_view sketchName);
/// "<sketch> has no entity named '<entity>'."
std::string noEntityMessage(std::string_view sketchName, std::string_view entityName);

}  // namespace cad
