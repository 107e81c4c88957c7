// Finding objects: by id, by exact name for stored references, by name, letter case or label
// for typed text, and the names and messages that go with it.
#include <algorithm>
#include <charconv>
#include <unordered_set>

#include "core/base/text_utils.h"
#include "core/document/document.h"
#include "core/document/document_caches.h"
#include "core/document/feature_object.h"
#include "core/document/geometry_object.h"

namespace cad {

namespace {

// The objects indexed under `key`.
const std::vector<DocumentObject*>* indexed(const NameIndex& index, std::string_view key)
{
    const auto it = index.find(key);
    return it == index.end() ? nullptr : &it->second;
}

}  // namespace

DocumentObject* Document::findById(ObjectId id)
{
    return const_cast<DocumentObject*>(std::as_const(*this).findById(id));
}

const DocumentObject* Document::findById(ObjectId id) const
{
    const auto it = caches_->byId.find(id);
    return it != caches_->byId.end() && it->second->id() == id ? it->second : nullptr;
}

DocumentObject* Document::objectNamed(std::string_view name)
{
    return const_cast<DocumentObject*>(std::as_const(*this).objectNamed(name));
}

const DocumentObject* Document::objectNamed(std::string_view name) const
{
    const std::vector<DocumentObject*>* candidates = indexed(caches_->byName, name);
    if (candidates == nullptr) {
        return nullptr;
    }
    // Names are unique in practice; a loaded file may still repeat one, and then the first in
    // document order wins.
    const DocumentObject* first = candidates->front();
    for (std::size_t i = 1; i < candidates->size(); ++i) {
        if (indexOf((*candidates)[i]) < indexOf(first)) {
            first = (*candidates)[i];
        }
    }
    return first;
}

DocumentObject* Document::findMatching(std::string_view text, const ObjectFilter& filter)
{
    return const_cast<DocumentObject*>(std::as_const(*this).findMatching(text, filter));
}

const DocumentObject* Document::findMatching(std::string_view text, const ObjectFilter& filter) const
{
    // Returns the one accepted object of `candidates`, null for several; `found` tells whether
    // any was accepted, which ends the search.
    bool found = false;
    const auto single = [&](auto&& candidates, auto&& passes) -> const DocumentObject* {
        const DocumentObject* match = nullptr;
        int count = 0;
        for (const auto& candidate : candidates) {
            const DocumentObject& object = *candidate;
            if (passes(object) && filter(object)) {
                match = &object;
                ++count;
            }
        }
        found = count > 0;
        return count == 1 ? match : nullptr;
    };
    const auto always = [](const DocumentObject&) { return true; };

    if (const auto* exact = indexed(caches_->byName, text)) {
        const DocumentObject* match = single(*exact, always);
        if (found) {
            return match;
        }
    }
    if (const auto* folded = indexed(caches_->byLowerName, text::toLower(text))) {
        const DocumentObject* match = single(*folded, always);
        if (found) {
            return match;
        }
    }
    return single(objects_, [text](const DocumentObject& object) {
        return !object.label().empty() && text::equalsIgnoringCase(object.label(), text);
    });
}

DocumentObject* Document::findByNameExact(std::string_view text)
{
    return findMatching(text, [](const DocumentObject&) { return true; });
}

const DocumentObject* Document::findByNameExact(std::string_view text) const
{
    return findMatching(text, [](const DocumentObject&) { return true; });
}

DocumentObject* Document::findByName(std::string_view text)
{
    return const_cast<DocumentObject*>(std::as_const(*this).findByName(text));
}

const DocumentObject* Document::findByName(std::string_view text) const
{
    if (const DocumentObject* object = findByNameExact(text)) {
        return object;
    }
    const std::size_t colon = text.find(':');
    if (colon == std::string_view::npos || colon + 1 == text.size()) {
        return nullptr;
    }
    const DocumentObject* component = findMatching(
        text.substr(0, colon), [](const DocumentObject& object) { return object.typeName() == "Component"; });
    if (component == nullptr) {
        return nullptr;
    }
    return objectNamed(component->name() + std::string(text.substr(colon)));
}

bool Document::isNameTaken(std::string_view name) const
{
    return caches_->byLowerName.contains(text::toLower(name));
}

std::string Document::uniqueName(std::string_view base) const
{
    const auto counter = nameCounters_.find(std::string(base));
    std::int64_t number = counter == nameCounters_.end() ? 1 : std::int64_t{counter->second} + 1;
    for (;; ++number) {
        char digits[24];
        const auto end = std::to_chars(digits, digits + sizeof digits, number).ptr;
        std::string candidate = std::string(base) + std::string(digits, end);
        if (!isNameTaken(candidate)) {
            return candidate;
        }
    }
}

std::string Document::lookupError(std::string_view text) const
{
    std::vector<std::string_view> labelled;
    for (const auto& object : objects_) {
        if (!object->label().empty() && text::equalsIgnoringCase(object->label(), text)) {
            labelled.push_back(object->name());
        }
    }
    const std::string quoted = text::excerpt(text);
    if (labelled.size() < 2) {
        return "No object named '" + quoted + "' exists.";
    }
    std::string names;
    for (std::string_view name : labelled) {
        names += names.empty() ? "" : ", ";
        names += name;
    }
    return "'" + quoted + "' is the name of more than one object (" + names + "); use the ID.";
}

GeometryObject* Document::bodyOfFeature(std::string_view featureName)
{
    return const_cast<GeometryObject*>(std::as_const(*this).bodyOfFeature(featureName));
}

const GeometryObject* Document::bodyOfFeature(std::string_view featureName) const
{
    for (const auto& object : objects_) {
        const auto* body = dynamic_cast<const GeometryObject*>(object.get());
        if (body != nullptr && std::find(body->features().begin(), body->features().end(), featureName) !=
                                   body->features().end()) {
            return body;
        }
    }
    return nullptr;
}

std::vector<std::string> Document::dependentsOf(std::string_view name) const
{
    std::vector<std::string> dependents;
    std::unordered_set<std::string_view> seen;
    for (const auto& object : objects_) {
        const auto* feature = dynamic_cast<const FeatureObject*>(object.get());
        const std::vector<std::string> names =
            feature != nullptr ? featureInputs(*feature) : object->dependencies();
        if (std::find(names.begin(), names.end(), name) != names.end() &&
            seen.insert(object->name()).second) {
            dependents.push_back(object->name());
        }
    }
    return dependents;
}

std::unordered_map<std::string, std::vector<std::string>> Document::dependentsByName() const
{
    std::unordered_map<std::string, std::vector<std::string>> dependents;
    for (const auto& object : objects_) {
        const auto* feature = dynamic_cast<const FeatureObject*>(object.get());
        const std::vector<std::string> names =
            feature != nullptr ? featureInputs(*feature) : object->dependencies();
        for (const std::string& name : names) {
            std::vector<std::string>& users = dependents[name];
            if (users.empty() || users.back() != object->name()) {
                users.push_back(object->name());
            }
        }
    }
    return dependents;
}

}  // namespace cad
