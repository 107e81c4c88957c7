// Exact equality of sketch items, bit for bit: two items compare equal only when every field,
// numbers included (-0 differs from 0, a NaN equals the same NaN), is the same. Used where a copy
// may stand in for another, such as the undo history sharing unchanged items.
#pragma once

#include "core/sketch/constraint.h"
#include "core/sketch/entity.h"
#include "core/sketch/sketch_pattern.h"

namespace cad::sketch {

/// Every field of both entities (geometry, flags, source, group, a text's path cache) the same.
bool exactlyEqual(const Entity& a, const Entity& b);
/// Every field of both constraints the same, numbers bit for bit.
bool exactlyEqual(const Constraint& a, const Constraint& b);
/// Id, command, copies and arguments the same, numeric arguments bit for bit.
bool exactlyEqual(const Pattern& a, const Pattern& b);

}  // namespace cad::sketch
