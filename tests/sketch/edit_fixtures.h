// Builders and checks for the sketch editing tests: entities of every kind, constraints made the
// way a command makes them, and lookups in an edit's result.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "core/sketch/edit_result.h"
#include "core/sketch/freedom.h"
#include "tests/sketch/point_matchers.h"
#include "tests/sketch/solver_fixtures.h"

namespace cad::sketch::testing {

inline Entity rectangle(std::string name, double x, double y, double width, double height)
{
    return {std::move(name), Rectangle{x, y, width, height}};
}

inline Entity arc(std::string name, double cx, double cy, double radius, double start, double sweep)
{
    return {std::move(name), Arc{gp_Pnt2d(cx, cy), radius, start, sweep}};
}

inline Entity polygon(std::string name, double cx, double cy, double radius, int sides, double rotation = 0.0)
{
    return {std::move(name), Polygon{gp_Pnt2d(cx, cy), radius, sides, rotation}};
}

inline Entity slot(std::string name, double x1, double y1, double x2, double y2, double width)
{
    return {std::move(name), Slot{gp_Pnt2d(x1, y1), gp_Pnt2d(x2, y2), width}};
}

inline Entity spline(std::string name, std::initializer_list<gp_Pnt2d> points)
{
    return {std::move(name), Spline{points, false}};
}

/// A sketch's two lists, with constraints added through the add-constraint check as a command
/// would add them (ids from the kind's display name).
struct SketchLists {
    std::vector<Entity> entities;
    std::vector<Constraint> constraints;

    void add(ConstraintKind kind, std::initializer_list<std::string_view> texts,
             std::optional<double> value = std::nullopt)
    {
        Result<Constraint> c = makeConstraint(kind, refs(texts), value, entities);
        ASSERT_TRUE(c.ok()) << c.error();
        const Result<void> added = checkAddConstraint(entities, constraints, *c);
        ASSERT_TRUE(added.ok()) << added.error();
    }
};

inline const Entity& entityIn(const EditResult& edit, std::string_view name)
{
    const Entity* entity = findEntity(edit.entities, name);
    EXPECT_NE(entity, nullptr) << name;
    static const Entity none{};
    return entity != nullptr ? *entity : none;
}

template <class T>
const T& geometryIn(const EditResult& edit, std::string_view name)
{
    const Entity& entity = entityIn(edit, name);
    const T* geometry = std::get_if<T>(&entity.geometry);
    EXPECT_NE(geometry, nullptr) << name << " is a " << entityKindName(entity.geometry);
    static const T none{};
    return geometry != nullptr ? *geometry : none;
}

/// The names of the entities, in order.
inline std::vector<std::string> namesOf(const std::vector<Entity>& entities)
{
    std::vector<std::string> names;
    for (const Entity& entity : entities) {
        names.push_back(entity.name);
    }
    return names;
}

/// The constraints as "kind a b ..." texts, in order ("coincident Line1.end Line2").
inline std::vector<std::string> describe(const std::vector<Constraint>& constraints)
{
    std::vector<std::string> out;
    for (const Constraint& c : constraints) {
        std::string text(constraintKindName(c.kind));
        for (const Reference& r : c.refs) {
            text += " " + referenceName(r);
        }
        out.push_back(text);
    }
    return out;
}

/// How many constraints of the edit read as `text` (see describe).
inline std::ptrdiff_t countOf(const std::vector<Constraint>& constraints, std::string_view text)
{
    const std::vector<std::string> all = describe(constraints);
    return std::count(all.begin(), all.end(), text);
}

/// How many constraints are of the kind.
inline std::ptrdiff_t countKind(const std::vector<Constraint>& constraints, ConstraintKind kind)
{
    return std::count_if(constraints.begin(), constraints.end(),
                         [kind](const Constraint& c) { return c.kind == kind; });
}

}  // namespace cad::sketch::testing
