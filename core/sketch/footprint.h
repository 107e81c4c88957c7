// Footprints: reusable pieces of sketch (entities with the constraints among them) drawn around a
// sketch's origin, taken out of a sketch and placed into another at a point and an angle.
#pragma once

#include <string>
#include <vector>

#include <gp_Pnt2d.hxx>

#include "core/base/result.h"
#include "core/sketch/constraint.h"
#include "core/sketch/entity.h"

namespace cad::sketch {

/// A reusable piece of sketch. The point (0, 0) of its coordinates is its reference point.
struct Footprint {
    std::string name;
    std::string description;
    /// In the coordinates of the sketch they came from (millimetres).
    std::vector<Entity> entities;
    /// Referring to the entities by name and to the datums "Origin", "XAxis" and "YAxis".
    std::vector<Constraint> constraints;
};

/// What placing a footprint gives: complete new lists for the sketch and what was added.
struct FootprintPlacement {
    std::vector<Entity> entities;         ///< the given entities, then the added ones
    std::vector<Constraint> constraints;  ///< the given constraints, then the added ones
    std::string referencePoint;           ///< the construction point marking the reference point
    std::vector<std::string> added;       ///< every added entity's name, in the order added
    int dropped = 0;                      ///< the footprint's constraints that were left out
};

/// The entities named in `names` (every entity when `names` is empty; names compared exactly)
/// unchanged, with the constraints whose references all name taken entities or the datums. The
/// name and description are left empty for the caller.
Footprint extractFootprint(const std::vector<Entity>& entities, const std::vector<Constraint>& constraints,
                           const std::vector<std::string>& names);

/// The lists with a copy of `footprint` added: its reference point at `point` (millimetres), turned
/// by `angle` degrees counter-clockwise. The copy gets fresh names (the first free number of each
/// kind), a construction point at `point` first, and a construction line for each axis datum its
/// constraints use; constraints that can't follow the angle (horizontal and vertical ones at an
/// angle that is not a quarter turn) or can't be made are left out and counted. Errors: "The
/// footprint '<name>' is empty.", "'<name>' has a rectangle, which stays square to the sketch: turn
/// it in 90° steps (or draw the outline with lines to turn it freely).", and the entity check's
/// complaint about a copy placed out of range. The given lists are not changed.
Result<FootprintPlacement> placeFootprint(const std::vector<Entity>& entities,
                                          const std::vector<Constraint>& constraints,
                                          const Footprint& footprint, const gp_Pnt2d& point, double angle);

}  // namespace cad::sketch
