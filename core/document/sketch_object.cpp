// The sketch object's lists, lookups and the layout of texts along their path entities.
#include "core/document/sketch_object.h"

#include <algorithm>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <variant>

#include "core/sketch/discretize.h"
#include "core/sketch/used_numbers.h"

namespace cad {

namespace {

/// Chord deflection (mm) of the polyline a text is laid along.
constexpr double kPathDeflection = 0.02;
/// Consecutive path points this close (mm) or closer are one point.
constexpr double kPathPointTolerance = 1e-9;

template <class T, class Key>
const T* firstWith(const std::vector<T>& list, std::string_view value, Key key)
{
    const auto it = std::find_if(list.begin(), list.end(), [&](const T& item) { return key(item) == value; });
    return it == list.end() ? nullptr : &*it;
}

}  // namespace

std::vector<gp_Pnt2d> pathPolyline(const sketch::Entity& path)
{
    std::vector<gp_Pnt2d> points;
    for (const sketch::Polyline& polyline : sketch::discretize(path.geometry, kPathDeflection)) {
        for (const gp_Pnt2d& point : polyline) {
            if (points.empty() || points.back().Distance(point) > kPathPointTolerance) {
                points.push_back(point);
            }
        }
    }
    return points;
}

/// Lists set aside with their lookups, exactly the items of `snapshot`.
struct SketchObject::ListsAside {
    std::weak_ptr<const SketchSnapshot> snapshot;
    std::vector<sketch::Entity> entities;
    std::vector<sketch::Constraint> constraints;
    std::vector<sketch::Pattern> patterns;
    std::unique_ptr<sketch::NameNumbers> nameNumbers = std::make_unique<sketch::NameNumbers>();
    std::unordered_map<std::string, int> nameCounts;
    std::unordered_map<std::uint64_t, int> identityCounts;
    std::size_t textCount = 0;
    std::size_t projectedCount = 0;
};

SketchObject::SketchObject(std::string name, const gp_Ax3& frame, std::string support)
    : DocumentObject(std::move(name)),
      frame_(frame),
      support_(std::move(support)),
      nameNumbers_(std::make_unique<sketch::NameNumbers>())
{
}

SketchObject::~SketchObject() = default;

std::uint64_t SketchObject::lowestFreeNumber(std::string_view base) const
{
    return nameNumbers_->lowestFree(base);
}

const sketch::Entity* SketchObject::findEntity(std::string_view name) const
{
    return firstWith(entities_, name,
                     [](const sketch::Entity& entity) -> const std::string& { return entity.name; });
}

const sketch::Constraint* SketchObject::findConstraint(std::string_view id) const
{
    return firstWith(constraints_, id, [](const sketch::Constraint& constraint) -> const std::string& {
        return constraint.id;
    });
}

const sketch::Pattern* SketchObject::findPattern(std::string_view id) const
{
    return firstWith(patterns_, id,
                     [](const sketch::Pattern& pattern) -> const std::string& { return pattern.id; });
}

void SketchObject::indexEntity(const sketch::Entity& entity, int sign)
{
    const auto count = [sign](auto& counts, const auto& key) {
        const auto it = counts.try_emplace(key, 0).first;
        it->second += sign;
        if (it->second <= 0) {
            counts.erase(it);
        }
    };
    count(nameCounts_, entity.name);
    count(identityCounts_, entity.identity);
    if (sign > 0) {
        nameNumbers_->add(entity.name);
    } else {
        nameNumbers_->remove(entity.name);
    }
    const auto step = [sign](std::size_t& n, bool counts) {
        if (counts) {
            n = sign > 0 ? n + 1 : n - 1;
        }
    };
    step(textCount_, std::holds_alternative<sketch::Text>(entity.geometry));
    step(projectedCount_, !entity.source.empty());
}

void SketchObject::indexAllEntities()
{
    nameNumbers_->clear();
    nameCounts_.clear();
    identityCounts_.clear();
    textCount_ = 0;
    projectedCount_ = 0;
    for (const sketch::Entity& entity : entities_) {
        indexEntity(entity, 1);
    }
}

void SketchObject::giveIdentities(std::vector<sketch::Entity>& entities)
{
    std::unordered_set<std::uint64_t> used;
    used.reserve(entities.size());
    std::vector<sketch::Entity*> without;
    for (sketch::Entity& entity : entities) {
        if (entity.identity != 0 && used.insert(entity.identity).second) {
            lastIdentity_ = std::max(lastIdentity_, entity.identity);
        } else {
            without.push_back(&entity);
        }
    }
    if (without.empty()) return;
    // Only names this sketch holds can take an identity over (new entities have free names).
    std::unordered_map<std::string_view, std::uint64_t> current;
    const bool anyHeld = std::any_of(without.begin(), without.end(), [this](const sketch::Entity* entity) {
        return nameCounts_.contains(entity->name);
    });
    if (anyHeld) {
        current.reserve(entities_.size());
        for (const sketch::Entity& entity : entities_) {
            if (entity.identity != 0) current.try_emplace(entity.name, entity.identity);
        }
    }
    for (sketch::Entity* entity : without) {
        const auto same = current.find(entity->name);
        if (same != current.end() && !used.contains(same->second)) {
            entity->identity = same->second;
        } else {
            entity->identity = ++lastIdentity_;
        }
        used.insert(entity->identity);
    }
}

void SketchObject::setEntities(std::vector<sketch::Entity> entities)
{
    giveIdentities(entities);
    ++listsRevision_;
    entities_ = std::move(entities);
    indexAllEntities();
    layOutPathTexts();
}

void SketchObject::addEntity(sketch::Entity entity)
{
    if (entity.identity == 0 || identityCounts_.contains(entity.identity)) {
        entity.identity = ++lastIdentity_;
    } else {
        lastIdentity_ = std::max(lastIdentity_, entity.identity);
    }
    ++listsRevision_;
    entities_.push_back(std::move(entity));
    indexEntity(entities_.back(), 1);
    layOutPathTexts();
}

bool SketchObject::eraseEntity(std::string_view name)
{
    const auto it = std::find_if(entities_.begin(), entities_.end(),
                                 [name](const sketch::Entity& entity) { return entity.name == name; });
    if (it == entities_.end()) {
        return false;
    }
    ++listsRevision_;
    indexEntity(*it, -1);
    entities_.erase(it);
    layOutPathTexts();
    return true;
}

bool SketchObject::replaceEntity(const sketch::Entity& entity)
{
    const auto it = std::find_if(entities_.begin(), entities_.end(),
                                 [&entity](const sketch::Entity& old) { return old.name == entity.name; });
    if (it == entities_.end()) {
        return false;
    }
    const std::uint64_t identity = it->identity;
    ++listsRevision_;
    indexEntity(*it, -1);
    *it = entity;
    if (it->identity == 0) it->identity = identity;
    indexEntity(*it, 1);
    layOutPathTexts();
    return true;
}

void SketchObject::setConstraints(std::vector<sketch::Constraint> constraints)
{
    ++listsRevision_;
    constraints_ = std::move(constraints);
}

void SketchObject::setPatterns(std::vector<sketch::Pattern> patterns)
{
    ++listsRevision_;
    patterns_ = std::move(patterns);
}

void SketchObject::setHistoryLists(const std::shared_ptr<const SketchSnapshot>& snapshot) const
{
    historyLists_ = snapshot;
    exactRevision_ = snapshot != nullptr && textCount_ == 0 ? listsRevision_ : kNotExact;
}

std::shared_ptr<const SketchSnapshot> SketchObject::exactHistoryLists() const
{
    return exactRevision_ == listsRevision_ ? historyLists_.lock() : nullptr;
}

void SketchObject::swapListsWith(ListsAside& aside)
{
    ++listsRevision_;
    entities_.swap(aside.entities);
    constraints_.swap(aside.constraints);
    patterns_.swap(aside.patterns);
    nameNumbers_.swap(aside.nameNumbers);
    nameCounts_.swap(aside.nameCounts);
    identityCounts_.swap(aside.identityCounts);
    std::swap(textCount_, aside.textCount);
    std::swap(projectedCount_, aside.projectedCount);
}

void SketchObject::setListsAside()
{
    std::shared_ptr<const SketchSnapshot> current = exactHistoryLists();
    if (current == nullptr) {
        if (aside_ != nullptr && aside_->snapshot.expired()) {
            aside_.reset();
        }
        return;
    }
    if (aside_ == nullptr) {
        aside_ = std::make_unique<ListsAside>();
    }
    swapListsWith(*aside_);
    aside_->snapshot = std::move(current);
}

void SketchObject::replaceLists(std::vector<sketch::Entity> entities,
                                std::vector<sketch::Constraint> constraints,
                                std::vector<sketch::Pattern> patterns)
{
    // Identities are given against the lists being replaced, before they go aside.
    giveIdentities(entities);
    setListsAside();
    setEntities(std::move(entities));
    setConstraints(std::move(constraints));
    setPatterns(std::move(patterns));
}

bool SketchObject::takeListsSetAsideFor(const std::shared_ptr<const SketchSnapshot>& snapshot)
{
    if (aside_ == nullptr || snapshot == nullptr || aside_->snapshot.lock() != snapshot) {
        return false;
    }
    std::shared_ptr<const SketchSnapshot> current = exactHistoryLists();
    swapListsWith(*aside_);
    if (current != nullptr) {
        aside_->snapshot = std::move(current);
    } else {
        aside_.reset();
    }
    return true;
}

void SketchObject::layOutPathTexts()
{
    if (textCount_ == 0) {
        return;
    }
    ++listsRevision_;
    for (sketch::Entity& entity : entities_) {
        auto* text = std::get_if<sketch::Text>(&entity.geometry);
        if (text == nullptr) {
            continue;
        }
        std::vector<gp_Pnt2d> points;
        if (!text->path.empty()) {
            const sketch::Entity* path = findEntity(text->path);
            if (path != nullptr && path != &entity) {
                points = pathPolyline(*path);
            }
        }
        text->pathPoints = std::move(points);
    }
}

}  // namespace cad
