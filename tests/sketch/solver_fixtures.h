// Builders of entities, references, constraints and sample sketches for the solver tests.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "core/sketch/constraint.h"

namespace cad::sketch::testing {

inline Reference ref(std::string_view text)
{
    const std::optional<Reference> r = splitReference(text);
    EXPECT_TRUE(r.has_value()) << text;
    return r.value_or(Reference{});
}

inline std::vector<Reference> refs(std::initializer_list<std::string_view> texts)
{
    std::vector<Reference> out;
    for (const std::string_view t : texts) {
        out.push_back(ref(t));
    }
    return out;
}

inline std::vector<Reference> refsOf(const std::vector<std::string_view>& texts)
{
    std::vector<Reference> out;
    for (const std::string_view t : texts) {
        out.push_back(ref(t));
    }
    return out;
}

/// A constraint record as a file could hold it, made without checks; its id is the display name
/// and 1 unless one is given.
inline Constraint constraint(ConstraintKind kind, std::initializer_list<std::string_view> texts,
                             double value = 0.0, std::vector<double> data = {}, std::string id = {})
{
    Constraint c;
    c.id = id.empty() ? std::string(constraintDisplayName(kind)) + "1" : std::move(id);
    c.kind = kind;
    c.refs = refs(texts);
    c.value = value;
    c.data = std::move(data);
    return c;
}

inline Entity line(std::string name, double x1, double y1, double x2, double y2)
{
    return {std::move(name), Line{gp_Pnt2d(x1, y1), gp_Pnt2d(x2, y2)}};
}

inline Entity point(std::string name, double x, double y)
{
    return {std::move(name), Point{gp_Pnt2d(x, y)}};
}

inline Entity circle(std::string name, double x, double y, double r)
{
    return {std::move(name), Circle{gp_Pnt2d(x, y), r}};
}

/// A closed loop of 2n + 2 lines L0, L1, ..., alternately horizontal and vertical (a staircase),
/// each end joined to the next line's start and every line but the last made horizontal or
/// vertical: one group of 8n + 8 parameters.
inline void staircase(int n, std::vector<Entity>& entities, std::vector<Constraint>& constraints)
{
    std::vector<gp_Pnt2d> corners;
    for (int i = 0; i < n; ++i) {
        corners.emplace_back(i * 10.0, i * 10.0);
        corners.emplace_back(i * 10.0 + 10.0, i * 10.0);
    }
    corners.emplace_back(n * 10.0, n * 10.0);
    corners.emplace_back(0.0, n * 10.0);
    const std::size_t count = corners.size();
    for (std::size_t i = 0; i < count; ++i) {
        const gp_Pnt2d& a = corners[i];
        const gp_Pnt2d& b = corners[(i + 1) % count];
        entities.push_back(line("L" + std::to_string(i), a.X(), a.Y(), b.X(), b.Y()));
    }
    for (std::size_t i = 0; i < count; ++i) {
        const std::string here = "L" + std::to_string(i);
        const std::string next = "L" + std::to_string((i + 1) % count);
        constraints.push_back(constraint(ConstraintKind::Coincident, {here + ".end", next + ".start"}, 0, {},
                                         "C" + std::to_string(i)));
        if (i + 1 < count) {
            constraints.push_back(
                constraint(i % 2 == 0 ? ConstraintKind::Horizontal : ConstraintKind::Vertical, {here}, 0, {},
                           "HV" + std::to_string(i)));
        }
    }
}

/// `count` circles C0, C1, ... each equal to one circle "Hub": every pair of their equations
/// shares the hub's radius.
inline void hub(int count, std::vector<Entity>& entities, std::vector<Constraint>& constraints)
{
    entities.push_back(circle("Hub", 0, 0, 2));
    for (int i = 0; i < count; ++i) {
        const std::string name = "C" + std::to_string(i);
        entities.push_back(circle(name, i % 100 * 10.0, i / 100 * 10.0, 1));
        constraints.push_back(
            constraint(ConstraintKind::Equal, {"Hub", name}, 0, {}, "Equal" + std::to_string(i)));
    }
}

}  // namespace cad::sketch::testing
