// Rebuilding a body from its feature history, with the fast paths for an appended or removed
// last feature, and the body state at a given feature.
#include <algorithm>
#include <deque>
#include <exception>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <unordered_map>

#include "core/base/deferred_checks.h"
#include "core/base/kernel_error.h"
#include "core/base/plane_curves.h"
#include "core/document/document.h"
#include "core/document/document_caches.h"
#include "core/document/entity_pins.h"
#include "core/document/feature_object.h"
#include "core/document/geometry_object.h"
#include "core/document/param_feature.h"

namespace cad {

namespace {

// A feature's build; one that throws, or in which the kernel raises a signal, fails with the
// exception's text instead of unwinding the rebuild.
Result<geometry::NamedShape> guardedBuild(const Document& document, const FeatureObject& feature,
                                          const geometry::NamedShape& before)
{
    return geometry::withKernelGuard(
        [&]() -> Result<geometry::NamedShape> {
            try {
                return feature.build(document, before);
            } catch (const std::exception& failure) {
                return Error{"The build failed: " + geometry::kernelText(failure)};
            }
        },
        [](const std::string& text) -> Result<geometry::NamedShape> {
            return Error{"The geometry kernel failed: " + text};
        });
}

using RebuildStack = std::vector<std::pair<std::string, const geometry::NamedShape*>>;
using BuildingFeatures = std::vector<const FeatureObject*>;

// The lookup message of the first name among a parametric feature's inputs that names no object;
// empty when each names one. A parametric kind lists every reference its parameters hold, some of
// which its build may not read (a setting its mode ignores); the other features read all theirs.
std::string missingInput(const Document& document, const FeatureObject& feature)
{
    if (dynamic_cast<const ParamFeature*>(&feature) == nullptr) return {};
    for (const std::string& input : featureInputs(feature)) {
        if (document.findByName(input) == nullptr) return document.lookupError(input);
    }
    return {};
}

// Runs one feature's build with the body's state so far visible through stateInProgress and its
// notes going to the feature. A build that fails leaves the feature's name memories as they were. A
// parametric feature that names an object that isn't there fails, even when its build did not read
// that name (a setting its mode ignores, from an older file): a stored reference always names
// something.
Result<geometry::NamedShape> runBuild(const Document& document, RebuildStack& stack,
                                      BuildingFeatures& building, const std::string& bodyName,
                                      const FeatureObject& feature, const geometry::NamedShape& before)
{
    std::shared_ptr<NameMemories> memories = feature.sharedNameMemories();
    feature.setNote({});
    stack.emplace_back(bodyName, &before);
    building.push_back(&feature);
    Result<geometry::NamedShape> built = [&] {
        const PinnedResolution pinned(document, feature.entityPins());
        return guardedBuild(document, feature, before);
    }();
    building.pop_back();
    stack.pop_back();
    if (built.ok()) {
        if (std::string missing = missingInput(document, feature); !missing.empty()) {
            built = Error{std::move(missing)};
        }
    }
    if (!built.ok()) {
        feature.setNote({});
        feature.restoreNameMemories(std::move(memories));
    }
    return built;
}

FeatureObject* featureNamed(Document& document, const std::string& name)
{
    return dynamic_cast<FeatureObject*>(document.objectNamed(name));
}

const FeatureObject* featureNamed(const Document& document, const std::string& name)
{
    return dynamic_cast<const FeatureObject*>(document.objectNamed(name));
}

}  // namespace

struct GeometryObject::RunBackup {
    struct Feature {
        const FeatureObject* feature;
        std::shared_ptr<NameMemories> memories;
        std::string note;
    };
    std::vector<Feature> features;
    /// An entry of featureResults as it was before the run replaced it (none when there was
    /// none), and how many checks the run had held by then.
    struct Replaced {
        std::string feature;
        std::optional<geometry::NamedShape> before;
        std::size_t checksBefore = 0;
    };
    /// In the order the run replaced them; only those a redo might not come back to.
    std::deque<Replaced> results;
    /// Every feature whose entry the run replaced.
    std::set<std::string, std::less<>> replaced;

    /// Lets go of the entries a redo would write itself: once the checks held before a feature
    /// have passed, the steps before it come out the same at once, and a redo reaches it.
    void dropReached(std::size_t checksPassed)
    {
        while (!results.empty() && results.front().checksBefore <= checksPassed) results.pop_front();
    }
};

GeometryObject::GeometryObject(std::string name, TopoDS_Shape baseShape)
    : DocumentObject(std::move(name)), baseShape_(std::move(baseShape))
{
    if (!baseShape_.IsNull()) {
        baseNames_ = geometry::nameFacesBySide(this->name(), baseShape_);
    }
    shape_ = baseState();
}

geometry::NamedShape GeometryObject::baseState() const
{
    return geometry::NamedShape{baseShape_, baseNames_};
}

Result<void> GeometryObject::rebuild(Document& document)
{
    Document::Caches& caches = *document.caches_;

    std::vector<std::string> active;
    for (const std::string& featureName : features_) {
        const DocumentObject* object = document.objectNamed(featureName);
        if (object == nullptr || document.isFeatureActive(*object)) {
            active.push_back(featureName);
        }
    }

    if (const auto offered = caches.offeredBodies.find(name()); offered != caches.offeredBodies.end()) {
        BuiltBody built = std::move(offered->second);
        caches.offeredBodies.erase(offered);
        Result<void> result;
        if (takeBuilt(document, std::move(built), active, result)) return result;
    }

    const auto cached = caches.bodyCache.find(name());
    if (cached != caches.bodyCache.end() && !active.empty() && shape_.shape.IsSame(cached->second.shape)) {
        const std::vector<std::string>& previous = cached->second.features;

        // One feature appended: build only that one on the current state.
        if (active.size() == previous.size() + 1 &&
            std::equal(previous.begin(), previous.end(), active.begin())) {
            const std::string& lastName = active.back();
            if (FeatureObject* last = featureNamed(document, lastName)) {
                const geometry::NamedShape input = shape_;
                caches.featureResults.insert_or_assign(lastName, input);
                Result<geometry::NamedShape> built =
                    runBuild(document, caches.rebuildStack, caches.building, name(), *last, input);
                if (!built.ok()) {
                    last->setError(built.error());
                    caches.bodyCache.erase(cached);
                    return Error{lastName + ": " + built.error()};
                }
                last->setError({});
                shape_ = std::move(built).value();
                cached->second = {std::move(active), shape_.shape};
                return {};
            }
        }

        // The last feature gone: take back the state it was built on.
        if (previous.size() == active.size() + 1 &&
            std::equal(active.begin(), active.end(), previous.begin())) {
            const auto saved = caches.featureResults.find(previous.back());
            if (saved != caches.featureResults.end()) {
                shape_ = saved->second;
                cached->second = {std::move(active), shape_.shape};
                return {};
            }
        }
    }

    return runFeatures(document, 0, baseState(), std::move(active));
}

bool GeometryObject::takeBuilt(Document& document, BuiltBody built, std::vector<std::string>& active,
                               Result<void>& result)
{
    if (built.features.size() != features_.size()) return false;
    std::vector<FeatureObject*> features;
    for (std::size_t i = 0; i < features_.size(); ++i) {
        FeatureObject* feature = featureNamed(document, features_[i]);
        if (feature == nullptr || built.features[i].feature != features_[i]) return false;
        features.push_back(feature);
    }
    // As runFeatures leaves it: each feature's failure and note, the state, and the cache entry
    // of a body whose features all ran.
    Document::Caches& caches = *document.caches_;
    bool failed = false;
    for (std::size_t i = 0; i < features.size(); ++i) {
        BuiltBody::Outcome& outcome = built.features[i];
        if (!failed && !outcome.error.empty()) {
            result = Error{features_[i] + ": " + outcome.error};
            failed = true;
        }
        features[i]->setError(std::move(outcome.error));
        features[i]->setNote(std::move(outcome.note));
    }
    shape_ = std::move(built.shape);
    if (failed) {
        caches.bodyCache.erase(name());
    } else {
        caches.bodyCache.insert_or_assign(name(), BodyCacheEntry{std::move(active), shape_.shape});
    }
    return true;
}

void Document::offerBuiltBodies(std::map<std::string, BuiltBody, std::less<>> bodies)
{
    caches_->offeredBodies = std::move(bodies);
}

Result<void> GeometryObject::runFeatures(Document& document, std::size_t from, geometry::NamedShape state,
                                         std::vector<std::string> active)
{
    // Each boolean of the run lends the edges earlier ones made their curves on planes (kept once
    // for the whole run, a body within the run shares its scope); outside a run nothing is kept.
    std::optional<geometry::PlaneCurves> curves;
    if (geometry::PlaneCurves::innermost() == nullptr) curves.emplace();
    // Inside a build whose owner builds everything again after a failed check (a document built
    // from a file), the checks go to that build's scope.
    DeferredChecks* open = DeferredChecks::innermost();
    if (open != nullptr && open->redo() == DeferredChecks::Redo::Everything) {
        return *runFeatureList(document, from, std::move(state), std::move(active), nullptr);
    }
    // Inside a build that defers its checks already (a body built while another is), checks run
    // at once: the outer build's redo would not come back here.
    if (open != nullptr) {
        const DeferredChecks::Suspend atOnce;
        return *runFeatureList(document, from, std::move(state), std::move(active), nullptr);
    }
    // The check of each boolean result runs beside the next step's boolean; the steps after one
    // whose check failed were built on a result that would have been refused, so the run is
    // taken back and done again with every check at once.
    RunBackup backup;
    for (std::size_t i = from; i < features_.size(); ++i) {
        if (const FeatureObject* feature = featureNamed(document, features_[i])) {
            backup.features.push_back({feature, feature->sharedNameMemories(), feature->note()});
        }
    }
    {
        DeferredChecks deferred;
        std::optional<Result<void>> result = runFeatureList(document, from, state, active, &backup);
        if (result && deferred.finish()) return std::move(*result);
    }
    Document::Caches& caches = *document.caches_;
    for (RunBackup::Replaced& saved : backup.results) {
        if (saved.before) {
            caches.featureResults.insert_or_assign(saved.feature, std::move(*saved.before));
        } else {
            caches.featureResults.erase(saved.feature);
        }
    }
    for (RunBackup::Feature& saved : backup.features) {
        saved.feature->restoreNameMemories(std::move(saved.memories));
        saved.feature->setNote(std::move(saved.note));
    }
    return *runFeatureList(document, from, std::move(state), std::move(active), nullptr);
}

std::optional<Result<void>> GeometryObject::runFeatureList(Document& document, std::size_t from,
                                                           geometry::NamedShape state,
                                                           std::vector<std::string> active, RunBackup* backup)
{
    Document::Caches& caches = *document.caches_;
    DeferredChecks* deferred = backup != nullptr ? DeferredChecks::innermost() : nullptr;
    Result<void> result;
    bool failed = false;
    for (std::size_t i = from; i < features_.size(); ++i) {
        const std::string& featureName = features_[i];
        FeatureObject* feature = featureNamed(document, featureName);
        if (feature == nullptr) {
            if (!failed) {
                result = Error{"Feature '" + featureName + "' is missing."};
                failed = true;
            }
            continue;
        }
        if (failed) {
            feature->setError("Not computed because an earlier feature failed.");
            continue;
        }
        const auto [entry, added] = caches.featureResults.try_emplace(featureName);
        if (deferred != nullptr && backup->replaced.insert(featureName).second) {
            backup->results.push_back({featureName,
                                       added ? std::nullopt : std::optional(std::move(entry->second)),
                                       deferred->heldSoFar()});
        }
        entry->second = state;
        if (!document.isFeatureActive(*feature)) {
            feature->setError({});
            continue;
        }
        Result<geometry::NamedShape> built =
            runBuild(document, caches.rebuildStack, caches.building, name(), *feature, state);
        if (deferred != nullptr) {
            // A check found failed: what follows would be thrown away.
            if (deferred->failed()) return std::nullopt;
            backup->dropReached(deferred->passedSoFar());
        }
        if (!built.ok()) {
            feature->setError(built.error());
            result = Error{featureName + ": " + built.error()};
            failed = true;
            continue;
        }
        feature->setError({});
        state = std::move(built).value();
    }

    shape_ = std::move(state);
    if (failed) {
        caches.bodyCache.erase(name());
    } else {
        caches.bodyCache.insert_or_assign(name(), BodyCacheEntry{std::move(active), shape_.shape});
    }
    return result;
}

Result<void> GeometryObject::rebuildFrom(Document& document, std::string_view firstChanged)
{
    Document::Caches& caches = *document.caches_;
    const auto cached = caches.bodyCache.find(name());
    const auto at = std::find(features_.begin(), features_.end(), firstChanged);
    if (firstChanged.empty() || cached == caches.bodyCache.end() ||
        !shape_.shape.IsSame(cached->second.shape) || at == features_.end() ||
        std::find(at + 1, features_.end(), firstChanged) != features_.end()) {
        return rebuild(document);
    }
    const FeatureObject* changed = featureNamed(document, *at);
    const auto saved = caches.featureResults.find(firstChanged);
    if (changed == nullptr || !document.isFeatureActive(*changed) || saved == caches.featureResults.end()) {
        return rebuild(document);
    }

    // The features before the changed one must be those the last successful rebuild ran, in the
    // same order and all still there; the state the changed one was built on is then current.
    std::vector<std::string> active;
    for (auto it = features_.begin(); it != features_.end(); ++it) {
        const DocumentObject* object = document.objectNamed(*it);
        if (it < at && dynamic_cast<const FeatureObject*>(object) == nullptr) {
            return rebuild(document);
        }
        if (object == nullptr || document.isFeatureActive(*object)) {
            active.push_back(*it);
        }
    }
    const std::vector<std::string>& previous = cached->second.features;
    const auto changedAt = std::find(active.begin(), active.end(), firstChanged);
    const auto before = static_cast<std::size_t>(changedAt - active.begin());
    if (previous.size() <= before || previous[before] != firstChanged ||
        !std::equal(active.begin(), changedAt, previous.begin())) {
        return rebuild(document);
    }
    geometry::NamedShape state = saved->second;
    return runFeatures(document, static_cast<std::size_t>(at - features_.begin()), std::move(state),
                       std::move(active));
}

void Document::noteOnBuild(const std::string& text) const
{
    if (caches_->building.empty() || text.empty()) return;
    const FeatureObject& feature = *caches_->building.back();
    feature.setNote(feature.note().empty() ? text : feature.note() + " " + text);
}

const FeatureObject* Document::featureInBuild() const
{
    return caches_->building.empty() ? nullptr : caches_->building.back();
}

const EntityPins* Document::pinsInForce() const
{
    return caches_->pinsInForce.empty() ? nullptr : caches_->pinsInForce.back();
}

const geometry::NamedShape* Document::stateInProgress(std::string_view bodyName) const
{
    const auto& stack = caches_->rebuildStack;
    for (auto it = stack.rbegin(); it != stack.rend(); ++it) {
        if (it->first == bodyName) {
            return it->second;
        }
    }
    return nullptr;
}

const geometry::NamedShape* Document::recordedFeatureState(std::string_view featureName) const
{
    const auto known = caches_->featureResults.find(featureName);
    return known == caches_->featureResults.end() ? nullptr : &known->second;
}

const geometry::NamedShape* featureStateAt(const Document& document, std::string_view featureName)
{
    Document::Caches& caches = *document.caches_;
    if (const auto known = caches.featureResults.find(featureName); known != caches.featureResults.end()) {
        return &known->second;
    }
    const GeometryObject* body = document.bodyOfFeature(featureName);
    if (body == nullptr) {
        return nullptr;
    }
    // The replay's results are kept: their checks run at once even inside a deferring rebuild.
    const DeferredChecks::Suspend atOnce;
    geometry::NamedShape state = body->baseState();
    for (const std::string& name : body->features()) {
        geometry::NamedShape& entry = caches.featureResults.insert_or_assign(name, state).first->second;
        if (name == featureName) {
            return &entry;
        }
        const FeatureObject* feature = featureNamed(document, name);
        if (feature == nullptr) {
            return nullptr;
        }
        if (document.isFeatureActive(*feature)) {
            Result<geometry::NamedShape> built =
                runBuild(document, caches.rebuildStack, caches.building, body->name(), *feature, state);
            if (!built.ok()) {
                return nullptr;
            }
            state = std::move(built).value();
        }
    }
    return nullptr;
}

NameMemoryState nameMemoryState(const Document& document)
{
    NameMemoryState state;
    for (const auto& object : document.objects()) {
        if (const auto* feature = dynamic_cast<const FeatureObject*>(object.get())) {
            state.features.emplace_back(feature->id(), feature->sharedNameMemories());
        }
    }
    return state;
}

void restoreNameMemoryState(const Document& document, const NameMemoryState& state)
{
    std::unordered_map<ObjectId, const std::shared_ptr<NameMemories>*> byId;
    for (const auto& [id, memories] : state.features) byId.emplace(id, &memories);
    for (const auto& object : document.objects()) {
        if (const auto* feature = dynamic_cast<const FeatureObject*>(object.get())) {
            if (const auto found = byId.find(feature->id()); found != byId.end()) {
                feature->restoreNameMemories(*found->second);
            }
        }
    }
}

}  // namespace cad
