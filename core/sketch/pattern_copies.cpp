// Pattern copies: names handed out in one pass, constraints copied from a list of candidates found
// once and made against the copies of their own set only, so the work grows with the copies.
#include "core/sketch/pattern_copies.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <unordered_map>
#include <unordered_set>

#include "core/base/text_utils.h"
#include "core/sketch/move_entities.h"

namespace cad::sketch {
namespace {

bool copiedKind(ConstraintKind kind)
{
    switch (kind) {
        case ConstraintKind::Coincident:
        case ConstraintKind::Tangent:
        case ConstraintKind::Equal:
        case ConstraintKind::Parallel:
        case ConstraintKind::Perpendicular:
        case ConstraintKind::Concentric:
        case ConstraintKind::Midpoint:
        case ConstraintKind::Collinear:
            return true;
        default:
            return false;
    }
}

/// The id up to its first decimal digit ("Coincident12" gives "Coincident").
std::string idStem(const std::string& id)
{
    const auto digit = std::find_if(id.begin(), id.end(), [](char c) { return c >= '0' && c <= '9'; });
    return std::string(id.begin(), digit);
}

}  // namespace

Result<void> checkPatternSize(std::size_t copies, std::size_t chosen)
{
    const std::uint64_t limit = std::numeric_limits<std::uint64_t>::max();
    const std::uint64_t total = chosen != 0 && copies > limit / chosen
                                    ? limit
                                    : static_cast<std::uint64_t>(copies) * static_cast<std::uint64_t>(chosen);
    if (total > kMaxPatternEntities) {
        return Error{"That pattern would copy " + std::to_string(total) +
                     " entities; a pattern may copy at most " + std::to_string(kMaxPatternEntities) + "."};
    }
    return {};
}

Result<EditResult> patternCopies(const std::vector<Entity>& entities,
                                 const std::vector<Constraint>& constraints,
                                 const std::vector<std::string>& names,
                                 const std::vector<gp_Trsf>& transforms)
{
    if (names.empty()) {
        return Error{"Choose what to pattern."};
    }
    if (transforms.empty()) {
        return Error{"A pattern needs at least two copies."};
    }
    const EntityNames index(entities);
    std::vector<const Entity*> chosen;
    chosen.reserve(names.size());
    for (const std::string& name : names) {
        const std::int32_t at = index.find(name);
        if (at < 0) {
            return Error{"No entity named '" + text::excerpt(name) + "'."};
        }
        chosen.push_back(&entities[static_cast<std::size_t>(at)]);
    }
    if (Result<void> size = checkPatternSize(transforms.size(), names.size()); !size.ok()) {
        return Error{size.error()};
    }

    // The constraints that may be copied: a copied kind whose every reference names a chosen entity.
    const std::unordered_set<std::string_view> chosenNames(names.begin(), names.end());
    std::vector<const Constraint*> candidates;
    for (const Constraint& constraint : constraints) {
        if (copiedKind(constraint.kind) &&
            std::all_of(constraint.refs.begin(), constraint.refs.end(),
                        [&](const Reference& ref) { return chosenNames.contains(ref.entity); })) {
            candidates.push_back(&constraint);
        }
    }

    EditResult edit;
    edit.entities = entities;
    edit.constraints = constraints;
    edit.entities.reserve(entities.size() + transforms.size() * names.size());
    std::unordered_set<std::string> ids;
    for (const Constraint& constraint : constraints) {
        ids.insert(constraint.id);
    }
    NewEntityNames newNames(entities);
    long long counter = 1;

    std::unordered_map<std::string_view, std::string> copyOf;
    std::vector<Entity> setCopies;
    for (const gp_Trsf& transform : transforms) {
        copyOf.clear();
        setCopies.clear();
        for (std::size_t k = 0; k < names.size(); ++k) {
            const Entity& source = *chosen[k];
            std::vector<Geometry> moved = transformGeometry(source.geometry, transform);
            for (Geometry& geometry : moved) {
                if (Result<void> valid = checkEntity(geometry); !valid.ok()) {
                    return Error{valid.error()};
                }
                Entity copy{newNames.next(entityKindName(geometry)),
                            std::move(geometry),
                            source.construction,
                            {},
                            {}};
                if (moved.size() == 1) {
                    copyOf[names[k]] = copy.name;
                }
                edit.added.push_back(copy.name);
                setCopies.push_back(copy);
                edit.entities.push_back(std::move(copy));
            }
        }
        for (const Constraint* constraint : candidates) {
            std::vector<Reference> refs = constraint->refs;
            const bool mapped = std::all_of(refs.begin(), refs.end(), [&](Reference& ref) {
                const auto found = copyOf.find(ref.entity);
                if (found == copyOf.end()) {
                    return false;
                }
                ref.entity = found->second;
                return true;
            });
            if (!mapped) {
                continue;
            }
            // The references name copies of this set only, so the set alone answers as the whole list would.
            Result<Constraint> made =
                makeConstraint(constraint->kind, std::move(refs), std::nullopt, setCopies);
            if (!made.ok()) {
                continue;
            }
            const std::string stem = idStem(constraint->id);
            std::string id = stem + std::to_string(counter);
            while (ids.contains(id)) {
                id = stem + std::to_string(++counter);
            }
            ids.insert(id);
            made->id = std::move(id);
            edit.constraints.push_back(std::move(*made));
        }
    }
    edit.message = "Patterned " + std::to_string(names.size()) +
                   (names.size() == 1 ? " entity" : " entities") + " into " +
                   std::to_string(transforms.size() + 1) + " copies.";
    return edit;
}

}  // namespace cad::sketch
