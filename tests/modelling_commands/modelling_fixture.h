// A document with the built-in catalogue and a command stack, for running modelling command
// records, with the sketches most tests extrude drawn through the sketch commands.
#pragma once

#include <string>

#include <gtest/gtest.h>

#include "core/document/geometry_object.h"
#include "core/features/shape_info.h"
#include "tests/sketch_commands/sketch_command_fixture.h"

namespace cad::test {

class ModellingCommandTest : public SketchCommandTest {
protected:
    /// A sketch on the XY plane holding a 40 x 20 rectangle from the origin and a Ø10 circle in
    /// its middle, drawn by create_sketch, add_rectangle and add_circle.
    void drawPlateSketch(const std::string& name = "Sketch1")
    {
        run(rec("create_sketch", {{"plane", "XY"}, {"name", name}}));
        run(rec("add_rectangle", {{"sketch", name}, {"x1", 0.0}, {"y1", 0.0}, {"x2", 40.0}, {"y2", 20.0}}));
        run(rec("add_circle", {{"sketch", name}, {"cx", 20.0}, {"cy", 10.0}, {"diameter", 10.0}}));
    }

    /// The region of the plate sketch bounded by its rectangle, the circle being its hole.
    static std::string plateRegion(const std::string& sketch = "Sketch1")
    {
        return sketch + "/Region(Rectangle1.bottom+Rectangle1.left+Rectangle1.right+Rectangle1.top)";
    }

    GeometryObject* body(const std::string& name) { return document.findAs<GeometryObject>(name); }

    /// The volume of the named body's current shape (mm³); -1 when there is no such body.
    double volume(const std::string& name)
    {
        const GeometryObject* found = body(name);
        return found ? geometry::shapeSummary(found->shape().shape).volume : -1.0;
    }
};

}  // namespace cad::test
