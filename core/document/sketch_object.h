// The sketch object: a plane and, on it, the entities, constraints and patterns that were drawn,
// with lookups by identifier, the re-layout of texts that follow a path entity, and the update
// that follows its support and re-projects projected entities.
#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <gp_Ax3.hxx>

#include "core/document/document_object.h"
#include "core/sketch/constraint.h"
#include "core/sketch/entity.h"
#include "core/sketch/sketch_pattern.h"

namespace cad {

struct SketchSnapshot;
namespace sketch {
class NameNumbers;
}

/// A sketch (kind word "Sketch"). Sketch coordinates (u, v) map to the world point
/// origin + u X + v Y of its frame. Identifier lookups are exact and case-sensitive.
class SketchObject : public DocumentObject {
public:
    /// A sketch on `frame` (millimetres) that follows `support` (a plane or fitted primitive
    /// name; empty for a fixed plane), with no entities, constraints or patterns.
    SketchObject(std::string name, const gp_Ax3& frame, std::string support);
    ~SketchObject() override;

    std::string_view typeName() const override { return "Sketch"; }
    /// The support (when set) first, then each object a projected entity's source points
    /// into, once, in entity order.
    std::vector<std::string> dependencies() const override;
    /// Follows the support plane or fitted plane when it moved beyond 1e-9 mm or 1e-12 rad, and
    /// gives each projected entity its source's projection when that differs (another kind, or
    /// points more than 1e-9 mm apart at 0.05 mm deflection); sources that no longer resolve or
    /// project leave their entity as it was. True when anything changed.
    bool update(const Document& document) override;

    /// The sketch plane: origin, normal (main direction), X and Y directions.
    const gp_Ax3& frame() const { return frame_; }
    void setFrame(const gp_Ax3& frame) { frame_ = frame; }
    /// Name of the plane or fitted-primitive object the sketch lies on; empty when fixed.
    const std::string& support() const { return support_; }
    void setSupport(std::string support) { support_ = std::move(support); }

    /// Curves, points and texts in creation order.
    const std::vector<sketch::Entity>& entities() const { return entities_; }
    /// Constraints in creation order.
    const std::vector<sketch::Constraint>& constraints() const { return constraints_; }
    /// Stored sketch patterns.
    const std::vector<sketch::Pattern>& patterns() const { return patterns_; }

    /// The first entity whose name equals `name` exactly, or null.
    const sketch::Entity* findEntity(std::string_view name) const;
    /// The lowest number n from 1 such that no entity is named `base` followed by n (written
    /// without leading zeros); `base` must not end in a digit. Logarithmic in the entity count.
    std::uint64_t lowestFreeNumber(std::string_view base) const;
    /// The first constraint whose id equals `id` exactly, or null.
    const sketch::Constraint* findConstraint(std::string_view id) const;
    /// The first pattern whose id equals `id` exactly, or null.
    const sketch::Pattern* findPattern(std::string_view id) const;

    /// Replaces the entity list, then lays out the path texts again. Entities without an
    /// identity get one (see giveIdentities).
    void setEntities(std::vector<sketch::Entity> entities);
    /// Appends the entity (its name is not checked), then lays out the path texts again. An
    /// entity without an identity, or with one the sketch holds already, gets a new one.
    void addEntity(sketch::Entity entity);

    /// Gives each entity of a list meant to replace this sketch's entities an identity where it
    /// has none, or only repeats one of an earlier entity of the list: the identity of the
    /// entity of this sketch with the same name (the same entity made again by an edit) when the
    /// list does not use it yet, else a new one. Identities are never given twice: a deleted
    /// entity's identity stays unused when its name is reused.
    void giveIdentities(std::vector<sketch::Entity>& entities);
    /// The largest identity given so far: identities only grow, undo included.
    std::uint64_t lastIdentity() const { return lastIdentity_; }
    /// Raises the largest identity given so far (a reader restoring a stored sketch).
    void raiseLastIdentity(std::uint64_t identity) { lastIdentity_ = std::max(lastIdentity_, identity); }
    /// Removes the first entity named `name` and lays out the path texts again; false when
    /// there is none.
    bool eraseEntity(std::string_view name);
    /// Gives the first entity named like `entity` (exactly) all of `entity`'s fields (its
    /// identity only when it has one), then lays out the path texts again; false, changing
    /// nothing, when no entity has that name.
    bool replaceEntity(const sketch::Entity& entity);
    /// Replaces the constraint list; nothing else.
    void setConstraints(std::vector<sketch::Constraint> constraints);
    /// Replaces the pattern list; nothing else.
    void setPatterns(std::vector<sketch::Pattern> patterns);

    /// Refreshes every text's path polyline from the entity its `path` names: that entity
    /// discretised (deflection 0.02 mm) with repeated points dropped; empty when the path is
    /// empty, names no entity or names the text itself.
    void layOutPathTexts();

    /// Replaces the three lists as setEntities, setConstraints and setPatterns do in that order.
    /// When the lists it replaces are exactly the items of a snapshot a history step still holds
    /// (see exactHistoryLists), they are set aside with their lookups, in place of any set aside
    /// before, instead of being dropped.
    void replaceLists(std::vector<sketch::Entity> entities, std::vector<sketch::Constraint> constraints,
                      std::vector<sketch::Pattern> patterns);
    /// Brings back the lists set aside for `snapshot`, exactly as replaceLists with copies of its
    /// items would, without copying, and sets the current ones aside as replaceLists does; false,
    /// changing nothing, when none are set aside for it.
    bool takeListsSetAsideFor(const std::shared_ptr<const SketchSnapshot>& snapshot);

    /// The snapshot of the lists that the undo history installed last, while a history step
    /// still holds it; later snapshots share their unchanged items with it. A memo only: it may
    /// no longer match the lists, and it is never compared or stored.
    std::shared_ptr<const SketchSnapshot> historyLists() const { return historyLists_.lock(); }
    /// Remembers `snapshot` as the one the lists equal exactly now (the memo above).
    void setHistoryLists(const std::shared_ptr<const SketchSnapshot>& snapshot) const;
    /// The memo while the lists are still exactly its items: nothing changed them since it was
    /// set, and the sketch held no text (whose path points a layout may have refreshed); else null.
    std::shared_ptr<const SketchSnapshot> exactHistoryLists() const;

private:
    struct ListsAside;

    /// Moves the lists and their lookups aside when exactHistoryLists names their snapshot,
    /// leaving the sketch's own empty either way.
    void setListsAside();
    /// Exchanges the lists and their lookups with those set aside.
    void swapListsWith(ListsAside& aside);

    /// Keeps the lookups below in step with the entity list: one entity in or out, or all anew.
    void indexEntity(const sketch::Entity& entity, int sign);
    void indexAllEntities();

    gp_Ax3 frame_;
    std::string support_;
    std::vector<sketch::Entity> entities_;
    std::vector<sketch::Constraint> constraints_;
    std::vector<sketch::Pattern> patterns_;
    std::uint64_t lastIdentity_ = 0;
    mutable std::weak_ptr<const SketchSnapshot> historyLists_;
    // Counts changes to the lists; the memo above is exact while the count is the one it saw.
    std::uint64_t listsRevision_ = 0;
    mutable std::uint64_t exactRevision_ = kNotExact;
    static constexpr std::uint64_t kNotExact = ~std::uint64_t{0};
    std::unique_ptr<ListsAside> aside_;
    // What adding an entity asks of the list, kept so that it does not look at every entity:
    // the numbers of the names, how often each name and identity occurs, and how many entities
    // are texts and how many are projected.
    std::unique_ptr<sketch::NameNumbers> nameNumbers_;
    std::unordered_map<std::string, int> nameCounts_;
    std::unordered_map<std::uint64_t, int> identityCounts_;
    std::size_t textCount_ = 0;
    std::size_t projectedCount_ = 0;
};

/// The polyline a text following `path` is laid along: the entity discretised (deflection
/// 0.02 mm) into one run of points with repeated points dropped.
std::vector<gp_Pnt2d> pathPolyline(const sketch::Entity& path);

}  // namespace cad
