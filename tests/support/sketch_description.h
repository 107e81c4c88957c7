// JSON descriptions of sketch entities, constraints and patterns for document snapshots: every
// field a command can change, numbers rounded so that re-solving the same values compares equal.
#pragma once

#include "core/base/json.h"
#include "core/sketch/constraint.h"
#include "core/sketch/entity.h"
#include "core/sketch/sketch_pattern.h"

namespace cad::test {

/// Name, kind, flags, source, group and every field of the geometry (a text's path polyline
/// as its point count and end points).
Json describeEntity(const sketch::Entity& entity);
/// Id, kind name, references, value, data, label and expression.
Json describeConstraint(const sketch::Constraint& constraint);
/// Id, command, arguments in order and copies.
Json describePattern(const sketch::Pattern& pattern);

}  // namespace cad::test
