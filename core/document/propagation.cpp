// Change propagation and recompute: which objects depend on which, the dependency order, and
// re-running only what a change reaches. Walks keep their own stacks, so a long chain of
// dependent objects needs no deep recursion.
#include <exception>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "core/base/kernel_error.h"
#include "core/document/document.h"
#include "core/document/document_caches.h"
#include "core/document/feature_object.h"
#include "core/document/geometry_object.h"

namespace cad {

namespace {

constexpr int kMaxSettlePasses = 8;

enum class Visit : unsigned char { Unvisited, Visiting, Done };

// Depth-first post-order from each root in turn, following `edges` (indexes into the same
// numbering). An edge to a node being visited is a cycle and is not followed.
std::vector<std::size_t> postOrder(const std::vector<std::size_t>& roots,
                                   const std::vector<std::vector<std::size_t>>& edges)
{
    std::vector<Visit> state(edges.size(), Visit::Unvisited);
    std::vector<std::size_t> order;
    std::vector<std::pair<std::size_t, std::size_t>> stack;  // (node, next edge to follow)
    for (const std::size_t root : roots) {
        if (state[root] != Visit::Unvisited) {
            continue;
        }
        state[root] = Visit::Visiting;
        stack.emplace_back(root, 0);
        while (!stack.empty()) {
            auto& [node, next] = stack.back();
            if (next < edges[node].size()) {
                const std::size_t target = edges[node][next++];
                if (state[target] == Visit::Unvisited) {
                    state[target] = Visit::Visiting;
                    stack.emplace_back(target, 0);
                }
                continue;
            }
            state[node] = Visit::Done;
            order.push_back(node);
            stack.pop_back();
        }
    }
    return order;
}

}  // namespace

namespace {

/// The name of the first feature in the body's history that reads one of the names, or that
/// reads an object through a name that is not its exact name (and so may read one of them);
/// empty when none does.
std::string firstFeatureReading(const Document& document, const GeometryObject& body,
                                const std::unordered_set<std::string>& names)
{
    for (const std::string& featureName : body.features()) {
        const auto* feature = dynamic_cast<const FeatureObject*>(document.objectNamed(featureName));
        if (feature == nullptr) continue;
        for (const std::string& input : featureInputs(*feature)) {
            if (names.contains(input) || document.objectNamed(input) == nullptr) return featureName;
        }
    }
    return {};
}

}  // namespace

std::vector<std::string> featureInputs(const FeatureObject& feature)
{
    return geometry::withKernelGuard(
        [&feature] {
            std::vector<std::string> inputs = feature.inputs();
            feature.setInputsError({});
            return inputs;
        },
        [&feature](const std::string& failure) {
            feature.setInputsError("Its inputs could not be read: " + failure);
            return std::vector<std::string>{};
        });
}

std::vector<std::string> Document::dependenciesOf(const DocumentObject& object) const
{
    if (dynamic_cast<const FeatureObject*>(&object) != nullptr) {
        return {};
    }
    const auto* body = dynamic_cast<const GeometryObject*>(&object);
    if (body == nullptr) {
        return object.dependencies();
    }
    std::vector<std::string> names;
    for (const std::string& featureName : body->features()) {
        const auto* feature = dynamic_cast<const FeatureObject*>(objectNamed(featureName));
        if (feature == nullptr) {
            continue;
        }
        for (std::string& input : featureInputs(*feature)) {
            if (input != body->name()) {
                names.push_back(std::move(input));
            }
        }
    }
    return names;
}

void Document::notifyObservers(const DocumentObject& object)
{
    tellObservers([&object](DocumentObserver& o) { o.objectChanged(object); });
}

void Document::notifyChanged(const DocumentObject& changed)
{
    notifyObservers(changed);
    if (notifyDepth_ > 0) {
        return;
    }
    ++notifyDepth_;

    // Who names whom: for every object that can be re-run (not a feature), its dependencies,
    // and the reverse map from a name to those objects, in document order.
    const std::vector<DocumentObject*> all = [this] {
        std::vector<DocumentObject*> list;
        list.reserve(objects_.size());
        for (const auto& object : objects_) {
            list.push_back(object.get());
        }
        return list;
    }();
    std::vector<std::vector<std::string>> dependencies(all.size());
    std::unordered_map<std::string_view, std::vector<std::size_t>> users;
    for (std::size_t i = 0; i < all.size(); ++i) {
        if (dynamic_cast<const FeatureObject*>(all[i]) != nullptr) {
            continue;
        }
        dependencies[i] = dependenciesOf(*all[i]);
        for (const std::string& name : dependencies[i]) {
            std::vector<std::size_t>& list = users[name];
            if (list.empty() || list.back() != i) {
                list.push_back(i);
            }
        }
    }

    // The names the change reaches, directly or through others.
    std::unordered_set<std::string_view> affected;
    std::vector<std::string_view> work{changed.name()};
    while (!work.empty()) {
        const std::string_view name = work.back();
        work.pop_back();
        const auto it = users.find(name);
        if (it == users.end()) {
            continue;
        }
        for (const std::size_t i : it->second) {
            if (all[i] != &changed && affected.insert(all[i]->name()).second) {
                work.push_back(all[i]->name());
            }
        }
    }

    // Their dependency order.
    std::unordered_map<const DocumentObject*, std::size_t> indexOfObject;
    for (std::size_t i = 0; i < all.size(); ++i) {
        indexOfObject.emplace(all[i], i);
    }
    std::vector<std::size_t> roots;
    std::vector<std::vector<std::size_t>> edges(all.size());
    for (std::size_t i = 0; i < all.size(); ++i) {
        if (!affected.contains(all[i]->name())) {
            continue;
        }
        roots.push_back(i);
        for (const std::string& name : dependencies[i]) {
            if (affected.contains(name)) {
                if (const DocumentObject* target = objectNamed(name)) {
                    edges[i].push_back(indexOfObject.at(target));
                }
            }
        }
    }

    // Re-run each one that depends on something that changed.
    std::unordered_set<std::string> changedNames{changed.name()};
    for (const std::size_t i : postOrder(roots, edges)) {
        DocumentObject& object = *all[i];
        bool reached = false;
        for (const std::string& name : dependenciesOf(object)) {
            if (changedNames.contains(name)) {
                reached = true;
                break;
            }
        }
        if (!reached) {
            continue;
        }
        if (auto* body = dynamic_cast<GeometryObject*>(&object)) {
            // The features before the first one that reads a changed object keep their results.
            (void)body->rebuildFrom(*this, firstFeatureReading(*this, *body, changedNames));
            changedNames.insert(body->name());
            notifyObservers(*body);
            for (const std::string& featureName : body->features()) {
                if (const DocumentObject* feature = objectNamed(featureName)) {
                    notifyObservers(*feature);
                }
            }
        } else if (object.update(*this)) {
            changedNames.insert(object.name());
            notifyObservers(object);
        }
    }

    --notifyDepth_;
}

void Document::recomputeAll()
{
    std::vector<DocumentObject*> all;
    all.reserve(objects_.size());
    std::unordered_map<const DocumentObject*, std::size_t> indexOfObject;
    for (const auto& object : objects_) {
        indexOfObject.emplace(object.get(), all.size());
        all.push_back(object.get());
    }
    std::vector<std::size_t> roots(all.size());
    std::vector<std::vector<std::size_t>> edges(all.size());
    for (std::size_t i = 0; i < all.size(); ++i) {
        roots[i] = i;
        for (const std::string& name : dependenciesOf(*all[i])) {
            if (const DocumentObject* target = objectNamed(name)) {
                edges[i].push_back(indexOfObject.at(target));
            }
        }
    }

    for (const std::size_t i : postOrder(roots, edges)) {
        DocumentObject& object = *all[i];
        if (auto* body = dynamic_cast<GeometryObject*>(&object)) {
            (void)body->rebuild(*this);
        } else if (dynamic_cast<FeatureObject*>(&object) == nullptr) {
            (void)object.update(*this);
        }
    }

    // Objects that read others without listing them settle over a few passes.
    for (int pass = 0; pass < kMaxSettlePasses; ++pass) {
        bool anyChanged = false;
        for (DocumentObject* object : all) {
            if (dynamic_cast<GeometryObject*>(object) == nullptr &&
                dynamic_cast<FeatureObject*>(object) == nullptr) {
                anyChanged = object->update(*this) || anyChanged;
            }
        }
        if (!anyChanged) {
            break;
        }
    }
}

}  // namespace cad
