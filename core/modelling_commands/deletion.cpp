// The deletion walks over one index of the document's usage, made once per list: the users of
// each name, the body of each feature, the members of components, the operations of setups and
// the connections of instances. Each walk keeps how far it has got, so a deletion that grows over
// many rounds looks at each name a bounded number of times.
#include "core/modelling_commands/deletion.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "core/cam/cam_objects.h"
#include "core/document/assembly_objects.h"
#include "core/document/document.h"
#include "core/document/document_caches.h"
#include "core/document/feature_object.h"
#include "core/document/geometry_object.h"
#include "core/scan/deviation_object.h"
#include "core/scan/fit_object.h"

namespace cad {

template <class T>
using ByName = std::unordered_map<std::string, T, StringHash, std::equal_to<>>;

struct DeletionList::Index {
    /// The users of each name, in document order.
    std::unordered_map<std::string, std::vector<std::string>> users;
    /// The first body in document order listing each feature name.
    ByName<const GeometryObject*> bodyOf;
    /// Every body listing each feature name, each once.
    ByName<std::vector<const GeometryObject*>> bodiesListing;
    /// Per body, how many distinct names of its feature list are not listed yet.
    std::unordered_map<const GeometryObject*, std::size_t> unlisted;
    /// Per body, the list position of its first listed feature (one whose bodyOf it is).
    std::unordered_map<const GeometryObject*, std::size_t> firstListed;
    /// Bodies whose features have all been listed since the last addEmptiedBodies.
    std::vector<const GeometryObject*> emptied;
    /// Per component name, its members and instances in document order.
    ByName<std::vector<std::string>> members;
    /// Per setup name, its operations in document order.
    ByName<std::vector<std::string>> operations;
    /// Per instance name, the connections holding or placing it, in document order.
    ByName<std::vector<std::string>> connections;
    std::unordered_set<std::string, StringHash, std::equal_to<>> listed;
};

namespace {

template <class T>
const std::vector<T>& entryOf(const ByName<std::vector<T>>& map, std::string_view key)
{
    static const std::vector<T> none;
    const auto it = map.find(key);
    return it == map.end() ? none : it->second;
}

template <class T>
const T* objectAs(const Document& document, std::string_view name)
{
    return dynamic_cast<const T*>(document.objectNamed(name));
}

}  // namespace

DeletionList::DeletionList(const Document& document) : document_(document), index_(std::make_unique<Index>())
{
    Index& index = *index_;
    index.users = document.dependentsByName();
    for (const auto& object : document.objects()) {
        const std::string& name = object->name();
        if (const auto* body = dynamic_cast<const GeometryObject*>(object.get())) {
            std::unordered_set<std::string_view> distinct;
            for (const std::string& feature : body->features()) {
                index.bodyOf.try_emplace(feature, body);
                if (distinct.insert(feature).second) {
                    index.bodiesListing[feature].push_back(body);
                }
            }
            index.unlisted[body] = distinct.size();
        }
        if (!object->component().empty()) {
            index.members[object->component()].push_back(name);
        }
        const auto* instance = dynamic_cast<const InstanceObject*>(object.get());
        if (instance != nullptr && instance->componentId != object->component()) {
            index.members[instance->componentId].push_back(name);
        }
        if (const auto* operation = dynamic_cast<const CamOperation*>(object.get())) {
            index.operations[operation->setupName()].push_back(name);
        }
        if (const auto* connection = dynamic_cast<const ConnectionObject*>(object.get())) {
            const std::string first = connection->firstInstance();
            const std::string second = connection->secondInstance();
            index.connections[second].push_back(name);
            if (first != second) {
                index.connections[first].push_back(name);
            }
        }
    }
}

DeletionList::~DeletionList() = default;

bool DeletionList::contains(std::string_view name) const
{
    return index_->listed.contains(name);
}

const GeometryObject* DeletionList::bodyOf(std::string_view feature) const
{
    const auto it = index_->bodyOf.find(feature);
    return it == index_->bodyOf.end() ? nullptr : it->second;
}

bool DeletionList::append(const std::string& name)
{
    Index& index = *index_;
    if (!index.listed.insert(name).second) {
        return false;
    }
    const std::size_t position = names_.size();
    names_.push_back(name);

    for (const GeometryObject* body : entryOf(index.bodiesListing, name)) {
        if (--index.unlisted[body] == 0 && index.firstListed.contains(body)) {
            index.emptied.push_back(body);
        }
    }
    if (objectAs<FeatureObject>(document_, name) != nullptr) {
        if (const GeometryObject* body = bodyOf(name); body != nullptr && !index.firstListed.contains(body)) {
            index.firstListed.emplace(body, position);
            if (index.unlisted[body] == 0) {
                index.emptied.push_back(body);
            }
        }
    }
    return true;
}

void collectDeletion(const Document& document, std::string_view name, DeletionList& list)
{
    CAD_ASSERT(&document == &list.document_);
    const DocumentObject* object = document.objectNamed(name);
    if (object == nullptr) {
        return;
    }
    const DeletionList::Index& index = *list.index_;
    list.append(object->name());
    if (const auto* body = dynamic_cast<const GeometryObject*>(object)) {
        for (const std::string& feature : body->features()) {
            list.append(feature);
        }
    }
    if (dynamic_cast<const CamSetup*>(object) != nullptr) {
        for (const std::string& operation : entryOf(index.operations, object->name())) {
            list.append(operation);
        }
    }
    if (dynamic_cast<const ComponentObject*>(object) != nullptr) {
        for (const std::string& member : entryOf(index.members, object->name())) {
            list.append(member);
            if (const auto* body = objectAs<GeometryObject>(document, member)) {
                for (const std::string& feature : body->features()) {
                    list.append(feature);
                }
            }
        }
    }
    // Every instance listed so far takes its connections along; earlier names have had theirs.
    for (; list.connectionsDone_ < list.names_.size(); ++list.connectionsDone_) {
        const std::string& listed = list.names_[list.connectionsDone_];
        if (objectAs<InstanceObject>(document, listed) != nullptr) {
            for (const std::string& connection : entryOf(index.connections, listed)) {
                list.append(connection);
            }
        }
    }
}

void addEmptiedBodies(DeletionList& list, const Document& document)
{
    CAD_ASSERT(&document == &list.document_);
    DeletionList::Index& index = *list.index_;
    std::vector<const GeometryObject*> emptied = std::move(index.emptied);
    index.emptied.clear();
    std::erase_if(emptied, [&](const GeometryObject* body) {
        return body->hasBaseShape() || list.contains(body->name());
    });
    std::sort(emptied.begin(), emptied.end(), [&](const GeometryObject* a, const GeometryObject* b) {
        return index.firstListed.at(a) < index.firstListed.at(b);
    });
    emptied.erase(std::unique(emptied.begin(), emptied.end()), emptied.end());
    for (const GeometryObject* body : emptied) {
        if (!list.contains(body->name())) {
            collectDeletion(document, body->name(), list);
        }
    }
}

std::vector<std::string> usersOutside(const Document& document, const DeletionList& list)
{
    CAD_ASSERT(&document == &list.document_);
    const DeletionList::Index& index = *list.index_;
    std::vector<std::string> outside;
    std::unordered_set<std::string_view> found;
    bool settled = true;
    for (std::size_t i = list.usersDone_; i < list.names_.size(); ++i) {
        const std::string& member = list.names_[i];
        const auto users = index.users.find(member);
        if (users == index.users.end()) {
            if (settled) {
                list.usersDone_ = i + 1;
            }
            continue;
        }
        const bool isConnection = objectAs<ConnectionObject>(document, member) != nullptr;
        for (const std::string& user : users->second) {
            if (list.contains(user)) {
                continue;
            }
            if (isConnection && objectAs<InstanceObject>(document, user) != nullptr) {
                continue;
            }
            // Deviation analyses and fitted primitives outlive the scan or body they measure:
            // they show what they lost until it comes back.
            if (objectAs<DeviationObject>(document, user) != nullptr ||
                objectAs<FitObject>(document, user) != nullptr) {
                continue;
            }
            const GeometryObject* body = list.bodyOf(user);
            if (body != nullptr && body->name() == member &&
                objectAs<FeatureObject>(document, user) != nullptr) {
                continue;
            }
            settled = false;
            if (found.insert(user).second) {
                outside.push_back(user);
            }
        }
        if (settled) {
            list.usersDone_ = i + 1;
        }
    }
    return outside;
}

std::vector<std::string> dependentsOf(const Document& document, std::string_view name)
{
    const DocumentObject* object = document.findByName(name);
    if (object == nullptr) {
        return {};
    }
    DeletionList list(document);
    collectDeletion(document, object->name(), list);
    addEmptiedBodies(list, document);
    std::vector<std::string> dependents;
    for (std::vector<std::string> frontier = usersOutside(document, list); !frontier.empty();
         frontier = usersOutside(document, list)) {
        for (const std::string& user : frontier) {
            dependents.push_back(user);
            collectDeletion(document, user, list);
        }
        addEmptiedBodies(list, document);
    }
    return dependents;
}

}  // namespace cad
