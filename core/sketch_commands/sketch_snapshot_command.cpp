// The snapshot command base: apply to copies, keep before and after, install them on undo and redo.
#include "core/sketch_commands/sketch_snapshot_command.h"

#include <algorithm>
#include <string_view>
#include <unordered_set>
#include <variant>

#include "core/base/text_utils.h"
#include "core/document/document.h"
#include "core/document/sketch_object.h"
#include "core/sketch/exact_equal.h"

namespace cad {
namespace {

using NameSet = std::unordered_set<std::string_view>;

NameSet namesOf(const std::vector<sketch::Entity>& entities)
{
    NameSet names;
    names.reserve(entities.size());
    for (const sketch::Entity& entity : entities) {
        names.insert(entity.name);
    }
    return names;
}

}  // namespace

std::shared_ptr<const SketchSnapshot> makeSketchSnapshot(const std::vector<sketch::Entity>& entities,
                                                         const std::vector<sketch::Constraint>& constraints,
                                                         const std::vector<sketch::Pattern>& patterns,
                                                         const SketchSnapshot* older)
{
    const auto same = [](const auto& a, const auto& b) { return sketch::exactlyEqual(a, b); };
    auto snapshot = std::make_shared<SketchSnapshot>();
    snapshot->entities = SharedList<sketch::Entity>::make(
        entities, older ? &older->entities : nullptr,
        [](const sketch::Entity& entity) { return std::string_view(entity.name); }, same);
    snapshot->constraints = SharedList<sketch::Constraint>::make(
        constraints, older ? &older->constraints : nullptr,
        [](const sketch::Constraint& constraint) { return std::string_view(constraint.id); }, same);
    const bool samePatterns = older != nullptr && older->patterns->size() == patterns.size() &&
                              std::equal(patterns.begin(), patterns.end(), older->patterns->begin(), same);
    snapshot->patterns =
        samePatterns ? older->patterns : std::make_shared<const std::vector<sketch::Pattern>>(patterns);
    return snapshot;
}

std::shared_ptr<const SketchSnapshot> takeSketchSnapshot(const SketchObject& sketch)
{
    if (std::shared_ptr<const SketchSnapshot> exact = sketch.exactHistoryLists()) {
        return exact;
    }
    const std::shared_ptr<const SketchSnapshot> last = sketch.historyLists();
    std::shared_ptr<const SketchSnapshot> taken =
        makeSketchSnapshot(sketch.entities(), sketch.constraints(), sketch.patterns(), last.get());
    if (last != nullptr && taken->patterns == last->patterns &&
        taken->entities.sharesAllChunksWith(last->entities) &&
        taken->constraints.sharesAllChunksWith(last->constraints)) {
        return last;
    }
    return taken;
}

void installSketchSnapshot(SketchObject& sketch, std::shared_ptr<const SketchSnapshot> snapshot)
{
    if (!sketch.takeListsSetAsideFor(snapshot)) {
        sketch.replaceLists(snapshot->entities.toVector(), snapshot->constraints.toVector(),
                            *snapshot->patterns);
    }
    sketch.setHistoryLists(snapshot);
}

void tidyAfterRemoval(const std::vector<sketch::Entity>& oldEntities, std::vector<sketch::Entity>& entities,
                      std::vector<sketch::Pattern>& patterns)
{
    const bool anyPath = std::any_of(entities.begin(), entities.end(), [](const sketch::Entity& entity) {
        const auto* text = std::get_if<sketch::Text>(&entity.geometry);
        return text != nullptr && !text->path.empty();
    });
    if (patterns.empty() && !anyPath) {
        return;
    }
    const NameSet present = namesOf(entities);
    const auto gone = [&present](const std::string& name) { return !present.contains(name); };

    for (sketch::Pattern& pattern : patterns) {
        std::erase_if(pattern.copies, gone);
    }
    std::erase_if(patterns, [](const sketch::Pattern& pattern) { return pattern.copies.empty(); });

    // Only paths to curves this change removed are cut; a path that already named nothing stays.
    if (!anyPath) {
        return;
    }
    const NameSet old = namesOf(oldEntities);
    for (sketch::Entity& entity : entities) {
        auto* text = std::get_if<sketch::Text>(&entity.geometry);
        if (text != nullptr && !text->path.empty() && gone(text->path) && old.contains(text->path)) {
            text->path.clear();
            text->pathPoints.clear();
        }
    }
}

CommandResult SketchSnapshotCommand::execute(Document& document)
{
    auto* sketch = document.findAs<SketchObject>(sketchName_);
    if (sketch == nullptr) {
        return CommandResult::failure(noSketchMessage(sketchName_));
    }
    if (!after_) {
        std::vector<sketch::Entity> entities = sketch->entities();
        std::vector<sketch::Constraint> constraints = sketch->constraints();
        std::vector<sketch::Pattern> patterns = sketch->patterns();
        workingPatterns_ = &patterns;
        CommandResult applied = apply(entities, constraints);
        workingPatterns_ = nullptr;
        if (!applied.ok) {
            return applied;
        }
        tidyAfterRemoval(sketch->entities(), entities, patterns);
        // Identities go into the kept result, so redo gives back the very same entities.
        sketch->giveIdentities(entities);
        before_ = takeSketchSnapshot(*sketch);
        // The lists are exactly `before_` now, so undo can take them back without a copy.
        sketch->setHistoryLists(before_);
        after_ = makeSketchSnapshot(entities, constraints, patterns, before_.get());
        message_ = std::move(applied.message);
        // The working lists are exactly `after_`: they go in as they are.
        sketch->replaceLists(std::move(entities), std::move(constraints), std::move(patterns));
        sketch->setHistoryLists(after_);
    } else {
        installSketchSnapshot(*sketch, after_);
    }
    document.notifyChanged(*sketch);
    return CommandResult::success(message_);
}

void SketchSnapshotCommand::undo(Document& document)
{
    auto* sketch = document.findAs<SketchObject>(sketchName_);
    if (sketch == nullptr || !before_) {
        return;
    }
    installSketchSnapshot(*sketch, before_);
    document.notifyChanged(*sketch);
}

std::string noSketchMessage(std::string_view sketchName)
{
    return "No sketch named '" + text::excerpt(sketchName) + "' exists.";
}

std::string noEntityMessage(std::string_view sketchName, std::string_view entityName)
{
    return text::excerpt(sketchName) + " has no entity named '" + text::excerpt(entityName) + "'.";
}

}  // namespace cad
