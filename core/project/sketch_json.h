// The JSON form of sketch entities and constraints, shared by project and footprint files: one
// object per entity or constraint, keys in a fixed order, defaults left out.
#pragma once

#include <string_view>
#include <vector>

#include "core/base/json.h"
#include "core/sketch/constraint.h"
#include "core/sketch/entity.h"

namespace cad {

/// {"id", "type", the kind's keys, then "construction", "group", "source" when set}. Throws a
/// JsonWriteError naming "<context> entity <id>" (or "entity <id>" without a context) and the key
/// for a number that is not finite.
Json entityToJson(const sketch::Entity& entity, std::string_view context = {});

/// The entity of a JSON object, checked with sketch::checkEntity. Throws a JsonReadError at the
/// first fault: "<context>: missing \"id\"" and the like for the id, later messages under
/// "<context> entity <id>"; a mistyped optional key raises the JSON library's type error.
sketch::Entity entityFromJson(const Json& json, std::string_view context);

/// {"id", "type", "refs", and for dimensions "value", "label" and "expression" when set, then
/// "data" when not empty}. Throws a JsonWriteError for a number that is not finite.
Json constraintToJson(const sketch::Constraint& constraint, std::string_view context = {});

/// The constraint of a JSON object, its references checked against `entities` (with `names`, an
/// index over them, so that a sketch's constraints are read in time linear in their number).
/// Throws a JsonReadError at the first fault, under "<context> constraint <id>".
sketch::Constraint constraintFromJson(const Json& json, std::string_view context,
                                      const std::vector<sketch::Entity>& entities,
                                      const sketch::EntityNames& names);

/// The same with an index made for this one call.
sketch::Constraint constraintFromJson(const Json& json, std::string_view context,
                                      const std::vector<sketch::Entity>& entities);

}  // namespace cad
