// The helpers shared by the sketch editing operations: lookups, new names, quiet constraint adds
// and the validity check of touched entities.
#include "core/sketch/edit_result.h"

#include <cmath>
#include <unordered_map>
#include <unordered_set>

#include "core/base/text_utils.h"
#include "core/sketch/freedom.h"

namespace cad::sketch {

namespace {

bool same(double a, double b)
{
    return a == b || (std::isnan(a) && std::isnan(b));
}

bool same(const gp_Pnt2d& a, const gp_Pnt2d& b)
{
    return same(a.X(), b.X()) && same(a.Y(), b.Y());
}

bool same(const std::vector<gp_Pnt2d>& a, const std::vector<gp_Pnt2d>& b)
{
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (!same(a[i], b[i])) {
            return false;
        }
    }
    return true;
}

bool same(const Line& a, const Line& b)
{
    return same(a.start, b.start) && same(a.end, b.end);
}

bool same(const Circle& a, const Circle& b)
{
    return same(a.center, b.center) && same(a.radius, b.radius);
}

bool same(const Rectangle& a, const Rectangle& b)
{
    return same(a.x, b.x) && same(a.y, b.y) && same(a.width, b.width) && same(a.height, b.height);
}

bool same(const Point& a, const Point& b)
{
    return same(a.position, b.position);
}

bool same(const Arc& a, const Arc& b)
{
    return same(a.center, b.center) && same(a.radius, b.radius) && same(a.startAngle, b.startAngle) &&
           same(a.sweepAngle, b.sweepAngle);
}

bool same(const Polygon& a, const Polygon& b)
{
    return same(a.center, b.center) && same(a.radius, b.radius) && a.sides == b.sides &&
           same(a.rotation, b.rotation);
}

bool same(const Spline& a, const Spline& b)
{
    return same(a.points, b.points) && a.closed == b.closed;
}

bool same(const Slot& a, const Slot& b)
{
    return same(a.start, b.start) && same(a.end, b.end) && same(a.width, b.width);
}

bool same(const Text& a, const Text& b)
{
    return a.text == b.text && a.font == b.font && same(a.height, b.height) && same(a.position, b.position) &&
           same(a.angle, b.angle) && a.align == b.align && a.bold == b.bold && a.italic == b.italic &&
           a.valign == b.valign && a.sizeIs == b.sizeIs && same(a.lineSpacing, b.lineSpacing) &&
           same(a.tracking, b.tracking) && a.kerning == b.kerning && same(a.widthScale, b.widthScale) &&
           same(a.heightScale, b.heightScale) && same(a.baselineShift, b.baselineShift) &&
           same(a.charRotation, b.charRotation) && a.vertical == b.vertical && a.allCaps == b.allCaps &&
           a.path == b.path && same(a.pathOffset, b.pathOffset) && a.pathFlip == b.pathFlip &&
           a.sizeUnit == b.sizeUnit;
}

}  // namespace

const Entity* findEntity(const std::vector<Entity>& entities, std::string_view name)
{
    for (const Entity& entity : entities) {
        if (entity.name == name) {
            return &entity;
        }
    }
    return nullptr;
}

Entity* findEntity(std::vector<Entity>& entities, std::string_view name)
{
    for (Entity& entity : entities) {
        if (entity.name == name) {
            return &entity;
        }
    }
    return nullptr;
}

Result<const Entity*> findEditableEntity(const std::vector<Entity>& entities, std::string_view name)
{
    const Entity* found = findEntity(entities, name);
    if (found == nullptr) {
        return Error{"No entity named '" + text::excerpt(name) + "'."};
    }
    if (!found->source.empty()) {
        return Error{text::excerpt(name) + " is projected; it follows its source."};
    }
    return found;
}

std::string freeEntityName(const std::vector<Entity>& entities, std::string_view base,
                           const std::set<std::string>& taken)
{
    std::unordered_set<std::string_view> names;
    names.reserve(entities.size());
    for (const Entity& entity : entities) {
        names.insert(entity.name);
    }
    for (long long n = 1;; ++n) {
        std::string name = std::string(base) + std::to_string(n);
        if (!names.contains(name) && !taken.contains(name)) {
            return name;
        }
    }
}

NewEntityNames::NewEntityNames(const std::vector<Entity>& entities)
{
    for (const Entity& entity : entities) {
        taken_.insert(entity.name);
    }
}

NewEntityNames::NewEntityNames(const std::vector<Constraint>& constraints)
{
    for (const Constraint& constraint : constraints) {
        taken_.insert(constraint.id);
    }
}

std::string NewEntityNames::next(std::string_view base)
{
    auto cursor = cursor_.find(base);
    if (cursor == cursor_.end()) {
        cursor = cursor_.emplace(std::string(base), 1).first;
    }
    for (long long& n = cursor->second;; ++n) {
        std::string name = std::string(base) + std::to_string(n);
        if (taken_.insert(name).second) {
            ++n;
            return name;
        }
    }
}

void tryAddConstraint(EditResult& edit, ConstraintKind kind, std::vector<Reference> refs,
                      std::optional<double> value)
{
    Result<Constraint> made = makeConstraint(kind, std::move(refs), value, edit.entities);
    if (!made.ok()) {
        return;
    }
    // A refusal (redundant, conflicting, too large) leaves both lists as they were.
    (void)checkAddConstraint(edit.entities, edit.constraints, std::move(*made));
}

void tryAddConstraints(EditResult& edit, const std::vector<ConstraintRequest>& requests)
{
    std::vector<Constraint> batch;
    batch.reserve(requests.size());
    for (const ConstraintRequest& request : requests) {
        Result<Constraint> made =
            makeConstraint(request.kind, request.references, request.value, edit.entities);
        if (!made.ok()) {
            break;
        }
        batch.push_back(std::move(*made));
    }
    if (batch.size() == requests.size() &&
        checkAddConstraints(edit.entities, edit.constraints, std::move(batch)).ok()) {
        return;
    }
    for (const ConstraintRequest& request : requests) {
        tryAddConstraint(edit, request.kind, request.references, request.value);
    }
}

bool sameGeometry(const Geometry& a, const Geometry& b)
{
    return std::visit(
        [](const auto& x, const auto& y) {
            if constexpr (std::is_same_v<std::decay_t<decltype(x)>, std::decay_t<decltype(y)>>) {
                return same(x, y);
            } else {
                return false;
            }
        },
        a, b);
}

Result<void> checkChangedEntities(const std::vector<Entity>& before, const std::vector<Entity>& after)
{
    std::unordered_map<std::string_view, std::vector<const Entity*>> old;
    old.reserve(before.size());
    for (const Entity& entity : before) {
        old[entity.name].push_back(&entity);
    }
    for (const Entity& entity : after) {
        bool untouched = false;
        if (const auto it = old.find(entity.name); it != old.end()) {
            for (const Entity* previous : it->second) {
                untouched = untouched || sameGeometry(previous->geometry, entity.geometry);
            }
        }
        if (untouched) {
            continue;
        }
        if (Result<void> valid = checkEntity(entity.geometry); !valid.ok()) {
            return valid;
        }
    }
    return {};
}

}  // namespace cad::sketch
