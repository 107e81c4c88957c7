// Private to the document's own sources: the indexes that make name and id lookups cheap, and
// the caches that let a body rebuild skip work.
#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/document/document.h"
#include "core/document/geometry_object.h"
#include "core/document/named_shape.h"

namespace cad {

struct StringHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
};

/// Objects per key, in the order they were indexed (not document order).
using NameIndex = std::unordered_map<std::string, std::vector<DocumentObject*>, StringHash, std::equal_to<>>;

/// What a body's last successful rebuild used and produced.
struct BodyCacheEntry {
    std::vector<std::string> features;
    TopoDS_Shape shape;
};

struct Document::Caches {
    /// Exact names.
    NameIndex byName;
    /// ASCII lower-cased names.
    NameIndex byLowerName;
    std::unordered_map<ObjectId, DocumentObject*> byId;
    /// Positions in `objects_`; rebuilt on demand after the list changed.
    std::unordered_map<const DocumentObject*, std::ptrdiff_t> positions;
    bool positionsValid = false;

    /// Per feature, the body state it was last built on.
    std::map<std::string, geometry::NamedShape, std::less<>> featureResults;
    /// Per body, its last successful rebuild.
    std::map<std::string, BodyCacheEntry, std::less<>> bodyCache;
    /// Results offered to the next rebuild of each body (Document::offerBuiltBodies).
    std::map<std::string, BuiltBody, std::less<>> offeredBodies;
    /// Bodies being rebuilt and their state so far, innermost last.
    std::vector<std::pair<std::string, const geometry::NamedShape*>> rebuildStack;
    /// The features whose builds are running, innermost last.
    std::vector<const FeatureObject*> building;
    /// The entity pins of the features being built and objects being updated, innermost last.
    std::vector<const EntityPins*> pinsInForce;
};

/// Removes one occurrence of `object` from the index entry for `key`.
void eraseFromIndex(NameIndex& index, const std::string& key, const DocumentObject* object);

/// The feature's inputs. A feature that cannot read its own parameters reads nothing and
/// carries the reason as its error text until its inputs can be read again.
std::vector<std::string> featureInputs(const FeatureObject& feature);

}  // namespace cad
