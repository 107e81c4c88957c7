// pattern_bodies, pattern_instances and edit_pattern: the pattern set and its copies added, changed
// and taken back, each all or nothing.
#include "core/modelling_commands/pattern_commands.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "core/base/text_utils.h"
#include "core/commands/command_registry.h"
#include "core/commands/reference_lists.h"
#include "core/document/assembly_objects.h"
#include "core/document/document.h"
#include "core/document/entity_pins.h"
#include "core/document/expression.h"
#include "core/document/geometry_object.h"
#include "core/document/param_feature.h"
#include "core/document/pattern_set_object.h"
#include "core/document/references.h"
#include "core/features/pattern_params.h"
#include "core/modelling_commands/pattern_copies.h"

namespace cad {
namespace {

constexpr const char* kTooFew = "A pattern needs at least two copies.";

std::string kindWord(const Json& params)
{
    const auto found = params.find("pattern");
    return found != params.end() && found->is_string() ? found->get<std::string>() : std::string();
}

/// The copy count checked: at least two, at most the limit.
Result<std::int32_t> checkedCopyCount(const Json& params)
{
    const std::int64_t copies = patternCopyCount(kindWord(params), params);
    if (copies < 2) return Error{kTooFew};
    if (copies > kMaxPatternCopies) return Error{kTooManyCopies};
    return static_cast<std::int32_t>(copies);
}

/// Takes the object with exactly this name out of the document, or gives null.
std::unique_ptr<DocumentObject> takeNamed(Document& document, const std::string& name)
{
    DocumentObject* object = document.objectNamed(name);
    if (object == nullptr) return nullptr;
    return document.takeObject(object->id()).object;
}

/// Brings a kept object up to date before it goes back: bodies rebuild, instances update.
void refresh(Document& document, DocumentObject& object)
{
    if (auto* body = dynamic_cast<GeometryObject*>(&object)) {
        (void)body->rebuild(document);
    } else if (auto* instance = dynamic_cast<InstanceObject*>(&object)) {
        instance->update(document);
    }
}

std::string plural(std::size_t count, const char* one, const char* many)
{
    return std::to_string(count) + (count == 1 ? one : many);
}

Json textArray(const std::vector<std::string>& items)
{
    Json array = Json::array();
    for (const std::string& item : items) array.push_back(item);
    return array;
}

std::vector<std::string_view> allowedNames(std::string_view target)
{
    std::vector<std::string_view> names{target};
    names.insert(names.end(), {"pattern", "direction", "count", "spacing", "direction2", "count2", "spacing2",
                               "axis", "angle", "path", "follow"});
    return names;
}

}  // namespace

// ---- pattern_bodies / pattern_instances ------------------------------------------------------

PatternCopiesCommand::PatternCopiesCommand(CommandRecord record, bool targetsInstances)
    : record_(std::move(record)), targetsInstances_(targetsInstances)
{
}

PatternCopiesCommand::~PatternCopiesCommand() = default;

void PatternCopiesCommand::removeAdded(Document& document)
{
    for (auto name = added_.rbegin(); name != added_.rend(); ++name) takeNamed(document, *name);
    added_.clear();
}

CommandResult PatternCopiesCommand::execute(Document& document)
{
    if (kept_.empty()) return firstExecute(document);
    for (std::unique_ptr<DocumentObject>& object : kept_) {
        refresh(document, *object);
        document.addObject(std::move(object));
    }
    kept_.clear();
    return CommandResult::success(message_);
}

CommandResult PatternCopiesCommand::firstExecute(Document& document)
{
    const std::string& command = record_.name;
    Result<Json> parsed = parsePatternArguments(document, record_);
    if (!parsed) return CommandResult::failure(parsed.error());
    Json params = std::move(parsed).value();
    if (!params.contains("pattern")) {
        return CommandResult::failure(command + ": give the 'pattern' (rectangular, circular or path).");
    }
    dropUnusedPatternReferences(params, record_);
    const char* target = targetsInstances_ ? "instances" : "bodies";
    const std::vector<std::string> items = splitReferences(record_.string(target).value_or(std::string()));
    if (items.empty()) return CommandResult::failure(command + ": give the " + target + " to pattern.");
    if (Result<void> size = checkReferenceListSize(command, target, items); !size) {
        return CommandResult::failure(size.error());
    }
    std::vector<std::string> sources;
    for (const std::string& item : items) sources.push_back(normalizeReference(document, item));
    foldRepeats(sources);
    record_.set(target, joinReferences(sources));
    writePatternReferences(record_, params);
    Result<std::int32_t> copies = checkedCopyCount(params);
    if (!copies) return CommandResult::failure(copies.error());

    const auto counters = document.nameCounters();
    const std::string setName = document.uniqueName("PatternSet");
    Json definition = params;
    definition["what"] = target;
    definition["sources"] = textArray(sources);
    definition["copies"] = Json::array();
    auto set = std::make_unique<PatternSetObject>(setName, std::move(definition));
    const EntityPins pins = repinned(document, {}, patternReferenceTexts(params));
    set->setEntityPins(pins);
    const std::string kind = kindWord(params);
    const char* word = kind == "rectangular" ? "Rectangular" : kind == "circular" ? "Circular" : "Path";
    const DocumentObject* first = document.objectNamed(sources.front());
    set->setLabel(std::string(word) + " Pattern of " +
                  (first != nullptr ? first->displayName() : sources.front()));
    document.addObject(std::move(set));
    added_.push_back(setName);

    const auto fail = [&](std::string message) {
        removeAdded(document);
        document.setNameCounters(counters);
        return CommandResult::failure(std::move(message));
    };
    Json entries = Json::array();
    for (const std::string& item : sources) {
        if (targetsInstances_) {
            const InstanceObject* source = document.findAs<InstanceObject>(item);
            if (source == nullptr) {
                return fail("'" + text::excerpt(item) +
                            "' isn't a placed component (an instance, \"Component1:1\").");
            }
            Result<std::vector<gp_Trsf>> placements = instancePatternTransforms(document, *source, params);
            if (!placements) return fail(placements.error());
            for (std::size_t k = 0; k < placements->size(); ++k) {
                entries.push_back(addPatternInstanceCopy(document, *source, (*placements)[k],
                                                         static_cast<std::int32_t>(k + 2), added_));
            }
        } else {
            const GeometryObject* source = document.findAs<GeometryObject>(item);
            if (source == nullptr) return fail("'" + text::excerpt(item) + "' isn't a body.");
            for (std::int32_t index = 2; index <= *copies; ++index) {
                Result<Json> entry =
                    addPatternBodyCopy(document, *source, params, index, setName, pins, added_);
                if (!entry) return fail(entry.error());
                entries.push_back(std::move(entry).value());
            }
        }
    }
    if (auto* made = document.findAs<PatternSetObject>(setName)) {
        Json updated = made->params();
        updated["copies"] = entries;
        setObjectDefinition(*made, std::move(updated));
    }
    message_ = "Made " + (targetsInstances_ ? plural(entries.size(), " instance.", " instances.")
                                            : plural(entries.size(), " body.", " bodies."));
    return CommandResult::success(message_);
}

void PatternCopiesCommand::undo(Document& document)
{
    kept_.clear();
    for (auto name = added_.rbegin(); name != added_.rend(); ++name) {
        if (std::unique_ptr<DocumentObject> object = takeNamed(document, *name)) {
            kept_.insert(kept_.begin(), std::move(object));
        }
    }
}

// ---- edit_pattern ----------------------------------------------------------------------------

EditPatternCommand::EditPatternCommand(CommandRecord record) : record_(std::move(record)) {}

EditPatternCommand::~EditPatternCommand() = default;

CommandResult EditPatternCommand::execute(Document& document)
{
    if (!executed_) return firstExecute(document);
    apply(document, true);
    return CommandResult::success(message_);
}

CommandResult EditPatternCommand::firstExecute(Document& document)
{
    const std::string text = record_.string("pattern_set").value_or(std::string());
    PatternSetObject* set = document.findAs<PatternSetObject>(text);
    if (set == nullptr) {
        return CommandResult::failure("edit_pattern: no pattern named '" + text::excerpt(text) + "'.");
    }
    setName_ = set->name();
    record_.set("pattern_set", setName_);
    Result<Json> parsed = parsePatternArguments(document, record_);
    if (!parsed) return CommandResult::failure(parsed.error());
    writePatternReferences(record_, *parsed);

    Json params = patternParameters(set->params());
    setObjectExpressions(params, *parsed);
    dropUnusedPatternReferences(params, record_);
    Result<std::int32_t> copies = checkedCopyCount(params);
    if (!copies) return CommandResult::failure(copies.error());
    const std::int32_t count = *copies;
    // References given now are picked again; the others keep the entities they were made on.
    const EntityPins pins = repinned(document, set->entityPins(), patternReferenceTexts(*parsed));
    const PinnedResolution pinned(document, pins);

    const bool instances = set->patternsInstances();
    std::vector<std::string> sources;
    if (const auto found = set->params().find("sources"); found != set->params().end() && found->is_array()) {
        for (const Json& item : *found) {
            if (item.is_string()) sources.push_back(item.get<std::string>());
        }
    }
    std::map<std::string, std::vector<gp_Trsf>> placements;
    for (const std::string& source : sources) {
        if (instances) {
            const InstanceObject* instance = document.findAs<InstanceObject>(source);
            if (instance == nullptr)
                return CommandResult::failure("The pattern's component " + source + " is gone.");
            Result<std::vector<gp_Trsf>> computed = instancePatternTransforms(document, *instance, params);
            if (!computed) return CommandResult::failure(computed.error());
            placements[source] = std::move(computed).value();
        } else {
            if (document.findAs<GeometryObject>(source) == nullptr) {
                return CommandResult::failure("The pattern's body " + source + " is gone.");
            }
            Result<geometry::TransformList> computed =
                patternTransforms(document, kindWord(params), params, gp::Origin());
            if (!computed) return CommandResult::failure(computed.error());
        }
    }

    const auto counters = document.nameCounters();
    oldDefinition_ = set->params();
    oldSetPins_ = set->entityPins();
    newSetPins_ = oldSetPins_;
    Json entries = Json::array();
    std::set<std::pair<std::string, std::int64_t>> present;
    const auto oldCopies = oldDefinition_.find("copies");
    const Json noCopies = Json::array();
    for (const Json& entry :
         oldCopies != oldDefinition_.end() && oldCopies->is_array() ? *oldCopies : noCopies) {
        if (!entry.is_object()) continue;
        const auto named = [&entry](const char* key) {
            const auto found = entry.find(key);
            return found != entry.end() && found->is_string() ? found->get<std::string>() : std::string();
        };
        const std::string source = named("source");
        const auto indexValue = entry.find("index");
        const double index = indexValue != entry.end() && indexValue->is_number()
                                 ? std::trunc(indexValue->get<double>())
                                 : 0.0;
        if (index >= 2 && index <= count) {
            const auto whole = static_cast<std::int64_t>(index);
            present.insert({source, whole});
            entries.push_back(entry);
            if (instances) {
                const auto kept = placements.find(source);
                InstanceObject* copy = document.findAs<InstanceObject>(named("instance"));
                if (copy != nullptr && kept != placements.end() &&
                    static_cast<std::size_t>(whole - 2) < kept->second.size()) {
                    instancePlacements_[copy->name()] = {copy->placement,
                                                         kept->second[static_cast<std::size_t>(whole - 2)]};
                }
            } else if (auto* feature = document.findAs<ParamFeature>(named("feature"))) {
                Json after = feature->params();
                for (const std::string_view key : kPatternParameterKeys) after.erase(std::string(key));
                after.erase("expressions");
                for (const auto& [key, value] : params.items()) after[key] = value;
                featureParams_[feature->name()] = {feature->params(), std::move(after)};
                featurePins_[feature->name()] = {feature->entityPins(), pins};
            }
        } else {
            const std::vector<std::string> leaving =
                instances ? std::vector<std::string>{named("instance")}
                          : std::vector<std::string>{named("body"), named("feature")};
            for (const std::string& name : leaving) {
                if (const DocumentObject* object = document.objectNamed(name)) {
                    removedPositions_.push_back({document.indexOf(object), name});
                }
            }
        }
    }
    std::stable_sort(removedPositions_.begin(), removedPositions_.end(),
                     [](const auto& a, const auto& b) { return a.first > b.first; });
    for (const auto& [position, name] : removedPositions_) {
        if (std::unique_ptr<DocumentObject> object = takeNamed(document, name))
            removed_.push_back(std::move(object));
    }
    newDefinition_ = oldDefinition_;
    apply(document, true);  // only the feature parameters and placements: nothing is kept yet

    for (const std::string& source : sources) {
        for (std::int32_t index = 2; index <= count; ++index) {
            if (present.count({source, index}) != 0) continue;
            if (instances) {
                const InstanceObject* instance = document.findAs<InstanceObject>(source);
                const auto kept = placements.find(source);
                if (instance == nullptr || kept == placements.end() ||
                    static_cast<std::size_t>(index - 2) >= kept->second.size()) {
                    continue;
                }
                entries.push_back(addPatternInstanceCopy(
                    document, *instance, kept->second[static_cast<std::size_t>(index - 2)], index, added_));
                continue;
            }
            const GeometryObject* body = document.findAs<GeometryObject>(source);
            Result<Json> entry =
                body != nullptr ? addPatternBodyCopy(document, *body, params, index, setName_, pins, added_)
                                : Result<Json>(Error{"The pattern's body " + source + " is gone."});
            if (!entry) {
                // Nothing of the edit may stay: the copies made so far leave, the removed ones and
                // the old parameters come back.
                apply(document, false);
                kept_.clear();
                added_.clear();
                removedPositions_.clear();
                featureParams_.clear();
                featurePins_.clear();
                instancePlacements_.clear();
                document.setNameCounters(counters);
                return CommandResult::failure(entry.error());
            }
            entries.push_back(std::move(entry).value());
        }
    }

    newDefinition_ = oldDefinition_;
    for (const std::string_view key : kPatternParameterKeys) newDefinition_.erase(std::string(key));
    newDefinition_.erase("expressions");
    for (const auto& [key, value] : params.items()) newDefinition_[key] = value;
    newDefinition_["copies"] = entries;
    newSetPins_ = pins;
    if (PatternSetObject* edited = document.findAs<PatternSetObject>(setName_)) {
        setObjectDefinition(*edited, newDefinition_);
        edited->setEntityPins(newSetPins_);
        document.notifyChanged(*edited);
    }
    executed_ = true;
    message_ = "Changed " + set->displayName() + ": " + plural(entries.size(), " copy.", " copies.");
    return CommandResult::success(message_);
}

void EditPatternCommand::apply(Document& document, bool redo)
{
    if (redo) {
        if (executed_) {
            for (const auto& [position, name] : removedPositions_) {
                if (std::unique_ptr<DocumentObject> object = takeNamed(document, name)) {
                    removed_.push_back(std::move(object));
                }
            }
        }
        for (std::unique_ptr<DocumentObject>& object : kept_) {
            refresh(document, *object);
            document.addObject(std::move(object));
        }
        kept_.clear();
    } else {
        for (auto name = added_.rbegin(); name != added_.rend(); ++name) {
            if (std::unique_ptr<DocumentObject> object = takeNamed(document, *name)) {
                kept_.insert(kept_.begin(), std::move(object));
            }
        }
        for (std::size_t i = removed_.size(); i-- > 0;) {
            refresh(document, *removed_[i]);
            document.addObject(std::move(removed_[i]), removedPositions_[i].first);
        }
        removed_.clear();
    }
    for (const auto& [name, pair] : featureParams_) {
        auto* feature = dynamic_cast<ParamFeature*>(document.objectNamed(name));
        if (feature == nullptr) continue;
        feature->setParams(redo ? pair.second : pair.first);
        if (const auto pins = featurePins_.find(name); pins != featurePins_.end()) {
            feature->setEntityPins(redo ? pins->second.second : pins->second.first);
        }
        if (GeometryObject* body = document.bodyOfFeature(name)) {
            (void)body->rebuild(document);
            document.notifyChanged(*body);
        }
    }
    for (const auto& [name, pair] : instancePlacements_) {
        auto* instance = dynamic_cast<InstanceObject*>(document.objectNamed(name));
        if (instance == nullptr) continue;
        instance->placement = redo ? pair.second : pair.first;
        instance->update(document);
        document.notifyChanged(*instance);
    }
    if (auto* set = dynamic_cast<PatternSetObject*>(document.objectNamed(setName_))) {
        setObjectDefinition(*set, redo ? newDefinition_ : oldDefinition_);
        set->setEntityPins(redo ? newSetPins_ : oldSetPins_);
        document.notifyChanged(*set);
    }
}

// ---- factories -------------------------------------------------------------------------------

Result<std::unique_ptr<Command>> makePatternBodiesCommand(const CommandRecord& record)
{
    const std::vector<std::string_view> names = allowedNames("bodies");
    if (Result<void> checked = checkArgumentNames(record, names); !checked) return Error{checked.error()};
    return std::unique_ptr<Command>(std::make_unique<PatternCopiesCommand>(record, false));
}

Result<std::unique_ptr<Command>> makePatternInstancesCommand(const CommandRecord& record)
{
    const std::vector<std::string_view> names = allowedNames("instances");
    if (Result<void> checked = checkArgumentNames(record, names); !checked) return Error{checked.error()};
    return std::unique_ptr<Command>(std::make_unique<PatternCopiesCommand>(record, true));
}

Result<std::unique_ptr<Command>> makeEditPatternCommand(const CommandRecord& record)
{
    const std::vector<std::string_view> names = allowedNames("pattern_set");
    if (Result<void> checked = checkArgumentNames(record, names); !checked) return Error{checked.error()};
    return std::unique_ptr<Command>(std::make_unique<EditPatternCommand>(record));
}

}  // namespace cad
