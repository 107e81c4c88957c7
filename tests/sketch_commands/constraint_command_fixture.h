// A document holding Sketch1 with the built-in catalogue and a command stack, for running the
// constraint, drag, delete and construction commands. Geometry is put into the sketch directly.
#pragma once

#include <memory>
#include <span>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include <gtest/gtest.h>

#include <gp_Ax3.hxx>

#include "core/document/sketch_object.h"
#include "tests/sketch_commands/sketch_command_fixture.h"
#include "tests/support/command_checks.h"

namespace cad::test {

inline sketch::Entity lineEntity(std::string name, double x1, double y1, double x2, double y2)
{
    return {std::move(name), sketch::Line{{x1, y1}, {x2, y2}}};
}

inline sketch::Entity pointEntity(std::string name, double x, double y)
{
    return {std::move(name), sketch::Point{{x, y}}};
}

inline sketch::Entity circleEntity(std::string name, double cx, double cy, double radius)
{
    return {std::move(name), sketch::Circle{{cx, cy}, radius}};
}

/// A constraint record as a sketch stores it.
inline sketch::Constraint storedConstraint(std::string id, sketch::ConstraintKind kind,
                                           std::vector<sketch::Reference> refs, double value = 0.0)
{
    sketch::Constraint constraint;
    constraint.id = std::move(id);
    constraint.kind = kind;
    constraint.refs = std::move(refs);
    constraint.value = value;
    return constraint;
}

/// A record that must fail, with `message` (any message when null), and change nothing.
struct Refusal {
    const char* name;
    CommandRecord record;
    const char* message;
};

inline void expectRefusals(CommandStack& stack, std::span<const Refusal> refusals)
{
    for (const Refusal& refusal : refusals) {
        SCOPED_TRACE(refusal.name);
        EXPECT_TRUE(failsWithoutChange(stack, refusal.record, refusal.message ? refusal.message : ""));
    }
}

/// Appends a document parameter.
inline void addParameter(Document& document, std::string name, std::string text, units::Length unit,
                         bool isLength)
{
    std::vector<Parameter> parameters = document.parameters();
    parameters.push_back({std::move(name), Expression{std::move(text), unit, isLength}, {}});
    document.setParameters(std::move(parameters));
}

/// The catalogue and stack of SketchCommandTest with an empty Sketch1 on the XY plane.
class ConstraintCommandTest : public SketchCommandTest {
protected:
    ConstraintCommandTest()
    {
        sketch_ = dynamic_cast<SketchObject*>(
            document.addObject(std::make_unique<SketchObject>("Sketch1", gp_Ax3(), std::string())));
    }

    SketchObject& sketch1() { return *sketch_; }

    const sketch::Line& line(const std::string& name)
    {
        const sketch::Entity* entity = sketch_->findEntity(name);
        EXPECT_NE(entity, nullptr) << name;
        return std::get<sketch::Line>(entity->geometry);
    }

private:
    SketchObject* sketch_ = nullptr;
};

}  // namespace cad::test
