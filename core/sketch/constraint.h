// Sketch constraints: the 22 kinds, the record a sketch stores, references to entities and their
// parts ("Line1.end"), their resolution against an entity list, the shapes each kind accepts and
// the making of a constraint with its value and orientation data.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <gp_Pnt2d.hxx>

#include "core/base/result.h"
#include "core/document/expression.h"
#include "core/sketch/entity.h"

namespace cad::sketch {

/// The constraint kinds; the numbers are stored in no file (files use the names).
enum class ConstraintKind : std::int32_t {
    Fix = 0,
    Coincident = 1,
    Horizontal = 2,
    Vertical = 3,
    Parallel = 4,
    Perpendicular = 5,
    Collinear = 6,
    Equal = 7,
    Concentric = 8,
    Midpoint = 9,
    Tangent = 10,
    Symmetric = 11,
    EqualDistance = 12,
    EqualOffset = 13,
    Inline = 14,
    Distance = 15,
    HorizontalDistance = 16,
    VerticalDistance = 17,
    Length = 18,
    Radius = 19,
    Diameter = 20,
    Angle = 21,
};

/// One row of the kind table.
struct ConstraintKindInfo {
    ConstraintKind kind;
    std::string_view name;         ///< snake case: command arguments and project files ("equal_distance")
    std::string_view displayName;  ///< upper camel case: the stem of constraint ids ("EqualDistance")
    bool hasValue;                 ///< dimensions carry a value; relations do not
};

/// The 22 kinds in their numeric order.
extern const std::array<ConstraintKindInfo, 22> kConstraintKinds;

/// A part of an entity, written "Line1.end"; an empty part is the whole entity. "Origin", "XAxis"
/// and "YAxis" (with no part) exist in every sketch.
struct Reference {
    std::string entity;
    std::string part;

    bool operator==(const Reference&) const = default;
};

/// One constraint of a sketch.
struct Constraint {
    std::string id;  ///< unique within the sketch ("Coincident3"); empty until added
    ConstraintKind kind = ConstraintKind::Fix;
    std::vector<Reference> refs;           ///< in the order the kind gives them meaning
    double value = 0.0;                    ///< millimetres, degrees for an angle; 0 for relations
    std::vector<double> data;              ///< orientation signs or fixed positions taken when made
    std::optional<gp_Pnt2d> label;         ///< offset (mm) of the drawn value from the dimension's anchor
    std::optional<Expression> expression;  ///< the parameter expression that drives the value

    /// True when any reference names that entity, whatever its part.
    bool uses(std::string_view entityName) const;
};

/// Field-by-field equality (the label compared exactly).
bool operator==(const Constraint& a, const Constraint& b);

/// What a reference resolves to.
enum class RefKind : std::int32_t { Point = 0, Line = 1, Circle = 2, Entity = 3 };

/// Entity numbers of the datums.
inline constexpr std::int32_t kOriginEntity = -1;
inline constexpr std::int32_t kXAxisEntity = -2;
inline constexpr std::int32_t kYAxisEntity = -3;

/// A reference resolved against an entity list: the entity's index (or a datum number) and the
/// part's number (a corner, point or side index; -1 for a polygon's centre).
struct ResolvedRef {
    RefKind kind = RefKind::Point;
    std::int32_t entity = kOriginEntity;
    std::int32_t part = 0;
};

std::string_view constraintKindName(ConstraintKind kind);                  ///< "fix" outside the table
std::string_view constraintDisplayName(ConstraintKind kind);               ///< "Fix" outside the table
bool constraintHasValue(ConstraintKind kind);                              ///< false outside the table
std::optional<ConstraintKind> parseConstraintKind(std::string_view name);  ///< exact, case-sensitive

/// Blanks trimmed, split at the first '.'; nothing for a blank text, an empty entity name or a
/// '.' followed by nothing.
std::optional<Reference> splitReference(std::string_view text);

/// "Line1.end", or "Line1" when the part is empty.
std::string referenceName(const Reference& reference);

/// Positions of entities by name. When several entities share a name (a loaded file can hold
/// such a list) the first in list order is the one found, as in every other lookup of a sketch.
class EntityNames {
public:
    explicit EntityNames(const std::vector<Entity>& entities);
    /// The index of the first entity of that name, or -1.
    std::int32_t find(std::string_view name) const;

private:
    std::unordered_map<std::string_view, std::int32_t> index_;
};

/// Resolves a reference: the datums first, then the first entity of that name and its part.
Result<ResolvedRef> resolveRef(const Reference& reference, const std::vector<Entity>& entities);
/// The same with a prepared name index over `entities`.
Result<ResolvedRef> resolveRef(const Reference& reference, const std::vector<Entity>& entities,
                               const EntityNames& names);
/// A part of one entity, its index taken as `entityIndex`; the messages name `reference`.
Result<ResolvedRef> resolvePart(const Reference& reference, const Entity& entity, std::int32_t entityIndex);

/// The complaint about the number and shapes of resolved references for the kind; empty when they suit.
std::string arityMessage(ConstraintKind kind, const std::vector<ResolvedRef>& refs);

/// Resolves every reference and checks their shapes against the kind ("<name>: <complaint>").
Result<void> checkArity(const Constraint& constraint, const std::vector<Entity>& entities);
/// The same with a prepared name index over `entities`.
Result<void> checkArity(const Constraint& constraint, const std::vector<Entity>& entities,
                        const EntityNames& names);

/// The current size a dimension of that kind would measure on those references (mm, degrees for
/// an angle); nothing when they do not resolve or suit the kind, and for relations.
std::optional<double> measureDimension(ConstraintKind kind, const std::vector<Reference>& refs,
                                       const std::vector<Entity>& entities);

/// A new constraint with an empty id: references checked, the value given (or measured for a
/// dimension without one) checked, and the kind's orientation data taken from the geometry.
Result<Constraint> makeConstraint(ConstraintKind kind, std::vector<Reference> refs,
                                  std::optional<double> value, const std::vector<Entity>& entities);

}  // namespace cad::sketch
