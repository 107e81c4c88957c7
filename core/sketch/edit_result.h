// What the sketch editing operations (trim, extend, explode, move, ...) hand back, and the small
// helpers they share: finding an entity by name, naming new entities, adding a constraint only
// when the sketch accepts it, and the check that every entity an edit touched is still valid.
#pragma once

#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/base/result.h"
#include "core/sketch/constraint.h"
#include "core/sketch/entity.h"

namespace cad::sketch {

/// The outcome of one editing operation. The operations never change the lists they are given:
/// these are complete new lists.
struct EditResult {
    std::vector<Entity> entities;         ///< the sketch's complete new entity list
    std::vector<Constraint> constraints;  ///< the complete new constraint list
    std::vector<std::string> added;       ///< names of the entities the operation created, in order
    std::vector<std::string> removed;     ///< names of the entities it removed
    std::string message;                  ///< the summary shown to the user
};

/// The first entity of the list whose name equals `name` exactly (no trimming, no parts:
/// "Line1.start" finds nothing), or null.
const Entity* findEntity(const std::vector<Entity>& entities, std::string_view name);
Entity* findEntity(std::vector<Entity>& entities, std::string_view name);

/// The entity named exactly `name` that an edit of one entity (trim, extend, explode) may change:
/// "No entity named '<name>'." when there is none, "<name> is projected; it follows its source."
/// when it follows a projection (the name quoted cut short).
Result<const Entity*> findEditableEntity(const std::vector<Entity>& entities, std::string_view name);

/// The first of base + "1", base + "2", ... that neither `taken` holds nor any entity of the
/// list is named.
std::string freeEntityName(const std::vector<Entity>& entities, std::string_view base,
                           const std::set<std::string>& taken);

/// Names for the entities an operation appends one after another: each call answers what
/// freeEntityName would answer over the list given at construction plus every name answered so
/// far, without looking at the whole list again.
class NewEntityNames {
public:
    explicit NewEntityNames(const std::vector<Entity>& entities);
    /// The same over the ids of a constraint list: the names answered are free constraint ids.
    explicit NewEntityNames(const std::vector<Constraint>& constraints);
    /// The first free name of base + "1", base + "2", ...; it counts as taken from now on.
    std::string next(std::string_view base);

private:
    std::set<std::string, std::less<>> taken_;
    std::map<std::string, long long, std::less<>> cursor_;  ///< per base: every lower number is taken
};

/// Adds a constraint of `kind` on `refs` (with `value` for a dimension) to the edit when it can be
/// made against the edit's entities and is neither redundant nor conflicting; the edit's entities
/// then hold the solved positions. Any refusal is dropped silently and leaves the edit as it was.
void tryAddConstraint(EditResult& edit, ConstraintKind kind, std::vector<Reference> refs,
                      std::optional<double> value = std::nullopt);

/// A constraint an operation would like to add: its kind, references and, for a dimension, its
/// value (millimetres or degrees; measured when absent).
struct ConstraintRequest {
    ConstraintRequest() = default;
    ConstraintRequest(ConstraintKind kind_, std::vector<Reference> references_,
                      std::optional<double> value_ = std::nullopt)
        : kind(kind_), references(std::move(references_)), value(value_)
    {
    }

    ConstraintKind kind = ConstraintKind::Coincident;
    std::vector<Reference> references;
    std::optional<double> value;
};

/// The same as tryAddConstraint for each request in order, each one left out when it cannot be
/// made or the sketch refuses it. When every request can be made and the sketch accepts them all
/// together, they are checked and added in one step (many pieces of one shape are then not
/// solved once per constraint).
void tryAddConstraints(EditResult& edit, const std::vector<ConstraintRequest>& requests);

/// Whether two geometries are the same kind with the same values (a NaN equals a NaN; a text's
/// laid-out path polyline, a cache, is not compared).
bool sameGeometry(const Geometry& a, const Geometry& b);

/// Success when every entity of `after` that is new (no entity of `before` has its name) or whose
/// geometry differs from every entity of that name in `before` passes checkEntity; otherwise the
/// first failing entity's complaint. Entities the edit did not touch are not judged.
Result<void> checkChangedEntities(const std::vector<Entity>& before, const std::vector<Entity>& after);

}  // namespace cad::sketch
