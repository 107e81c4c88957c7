// Groups: naming, grouping and ungrouping, and a group's members.
#include "core/sketch/group_entities.h"

#include <unordered_map>
#include <unordered_set>

#include "core/base/text_utils.h"

namespace cad::sketch {

std::string newGroupName(const std::vector<Entity>& entities)
{
    std::unordered_set<std::string_view> used;
    for (const Entity& entity : entities) {
        if (!entity.group.empty()) {
            used.insert(entity.group);
        }
    }
    for (long long n = 1;; ++n) {
        std::string name = "Group" + std::to_string(n);
        if (!used.contains(name)) {
            return name;
        }
    }
}

Result<EditResult> groupEntities(const std::vector<Entity>& entities,
                                 const std::vector<Constraint>& constraints,
                                 const std::vector<std::string>& names, bool group)
{
    if (names.empty()) {
        return Error{group ? "Choose what to group." : "Choose what to ungroup."};
    }
    EditResult edit{entities, constraints, {}, {}, {}};
    const std::string target = group ? newGroupName(edit.entities) : std::string();
    std::unordered_map<std::string_view, std::size_t> positions;
    positions.reserve(edit.entities.size());
    for (std::size_t i = 0; i < edit.entities.size(); ++i) {
        positions.emplace(edit.entities[i].name, i);
    }
    std::unordered_set<std::string> dissolved;
    for (const std::string& name : names) {
        const auto found = positions.find(name);
        if (found == positions.end()) {
            return Error{"No entity named '" + text::excerpt(name) + "'."};
        }
        Entity& entity = edit.entities[found->second];
        if (!group && !entity.group.empty()) {
            dissolved.insert(entity.group);
        }
        entity.group = target;
    }
    if (group) {
        edit.message = "Grouped " + std::to_string(names.size()) + " entities as " + target + ".";
        return edit;
    }
    if (dissolved.empty()) {
        return Error{"Those aren't grouped."};
    }
    for (Entity& entity : edit.entities) {
        if (dissolved.contains(entity.group)) {
            entity.group.clear();
        }
    }
    edit.message = "Ungrouped.";
    return edit;
}

std::vector<std::string> groupMates(const std::vector<Entity>& entities, const std::string& name)
{
    const Entity* entity = findEntity(entities, name);
    if (entity == nullptr || entity->group.empty()) {
        return {name};
    }
    std::vector<std::string> mates;
    for (const Entity& other : entities) {
        if (other.group == entity->group) {
            mates.push_back(other.name);
        }
    }
    return mates;
}

}  // namespace cad::sketch
