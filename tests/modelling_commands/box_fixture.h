// Box1, a 10 mm cube made by create_box, for the tests of the commands that round, bevel, hollow
// and edit its features, with the names of two of its edges.
#pragma once

#include <string>

#include "tests/modelling_commands/modelling_fixture.h"

namespace cad::test {

inline const std::string kFrontRight = "Edge(Box1.front, Box1.right)";
inline const std::string kFrontTop = "Edge(Box1.front, Box1.top)";

class BoxCommandTest : public ModellingCommandTest {
protected:
    BoxCommandTest() { run(rec("create_box", {{"width", 10.0}, {"depth", 10.0}, {"height", 10.0}})); }

    /// The record the last undo step holds.
    const CommandRecord& lastRecord() { return stack.undoSteps().back().records.front(); }
};

}  // namespace cad::test
