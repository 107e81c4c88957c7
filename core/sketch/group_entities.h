// Groups of sketch entities: a group is the name its members carry in their group field. New
// group names, grouping and ungrouping chosen entities, and the members of an entity's group.
#pragma once

#include <string>
#include <vector>

#include "core/base/result.h"
#include "core/sketch/constraint.h"
#include "core/sketch/edit_result.h"
#include "core/sketch/entity.h"

namespace cad::sketch {

/// "Group" and the first number n = 1, 2, ... that no entity of the list has as its group.
std::string newGroupName(const std::vector<Entity>& entities);

/// Grouping (`group` true) puts the named entities in a new group, taking each out of any group it
/// was in; ungrouping empties the whole group of every named entity that has one. Only group
/// fields change. Errors: "Choose what to group." / "Choose what to ungroup.", "No entity named
/// '<name>'.", "Those aren't grouped." (ungrouping entities none of which is grouped).
Result<EditResult> groupEntities(const std::vector<Entity>& entities,
                                 const std::vector<Constraint>& constraints,
                                 const std::vector<std::string>& names, bool group);

/// The names of every entity in the named entity's group, in list order, itself included; the
/// name alone when it names no entity or an ungrouped one.
std::vector<std::string> groupMates(const std::vector<Entity>& entities, const std::string& name);

}  // namespace cad::sketch
