// Documents for the assembly command tests: a helper that draws a rectangle sketch, and a
// component made from a 20 x 10 x 5 plate with three instances of it.
#pragma once

#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/document/assembly_objects.h"
#include "tests/modelling_commands/modelling_fixture.h"

namespace cad::test {

/// Whether two lists of numbers agree within 1e-9.
inline ::testing::AssertionResult arrayNear(const std::vector<double>& actual,
                                            const std::vector<double>& expected)
{
    bool same = actual.size() == expected.size();
    for (std::size_t i = 0; same && i < actual.size(); ++i) {
        same = std::abs(actual[i] - expected[i]) <= 1e-9;
    }
    if (same) {
        return ::testing::AssertionSuccess();
    }
    ::testing::AssertionResult failure = ::testing::AssertionFailure();
    for (const double value : actual) {
        failure << value << " ";
    }
    return failure;
}

class AssemblyTest : public ModellingCommandTest {
protected:
    /// A sketch placed by `where` (create_sketch's plane or on argument) holding a 20 x 10
    /// rectangle from its origin.
    void drawRectangle(const std::string& name, std::vector<CommandRecord::Argument> where)
    {
        where.emplace_back("name", name);
        run(rec("create_sketch", std::move(where)));
        run(rec("add_rectangle", {{"sketch", name}, {"x1", 0.0}, {"y1", 0.0}, {"x2", 20.0}, {"y2", 10.0}}));
    }

    InstanceObject& instance(const std::string& name)
    {
        auto* found = document.findAs<InstanceObject>(name);
        EXPECT_NE(found, nullptr) << name;
        return *found;
    }

    ConnectionObject* connection(const std::string& name) { return document.findAs<ConnectionObject>(name); }

    /// The record the newest undo step ran.
    CommandRecord lastRecord() const { return stack.undoSteps().back().records.front(); }
};

/// Body1, a 20 x 10 x 5 plate from the origin (Sketch1 extruded by Extrude1), made into
/// Component1 labelled "Bracket"; Component1:1 where it was modelled, Component1:2 raised by 20
/// and Component1:3 by 40.
class AssemblyCommandTest : public AssemblyTest {
protected:
    AssemblyCommandTest()
    {
        drawRectangle("Sketch1", {{"plane", "XY"}});
        run(rec("extrude", {{"sketch", "Sketch1"}, {"distance", 5.0}}));
        run(rec("make_component", {{"bodies", "Body1"}, {"name", "Bracket"}}));
        run(rec("add_instance", {{"component", "Component1"}, {"z", 20.0}}));
        run(rec("add_instance", {{"component", "Component1"}, {"z", 40.0}}));
    }
};

}  // namespace cad::test
