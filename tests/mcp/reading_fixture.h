// A request handler over the test host for the tools that read the document: every call is
// checked to leave the document, its shapes and its undo history exactly as they were.
#pragma once

#include <string>

#include <gtest/gtest.h>

#include "tests/mcp/handler_fixture.h"
#include "tests/support/document_snapshot.h"

namespace cad::test {

class ReadingFixture : public HandlerFixture {
protected:
    /// The JSON answer of a reading tool, which must succeed and change nothing.
    Json read(const std::string& tool, const Json& arguments = Json::object())
    {
        SCOPED_TRACE(tool + " " + arguments.dump());
        const Json result = callUnchanged(tool, arguments);
        EXPECT_FALSE(isError(result)) << text(result);
        return isError(result) ? Json() : Json::parse(text(result));
    }

    /// Calls the tool, which must fail with `message` and change nothing.
    void refused(const std::string& tool, const Json& arguments, const std::string& message)
    {
        SCOPED_TRACE(tool + " " + arguments.dump());
        const Json result = callUnchanged(tool, arguments);
        EXPECT_TRUE(isError(result));
        EXPECT_EQ(text(result), message);
    }

    /// Runs a tool that edits the document; it must succeed.
    void edit(const std::string& tool, const Json& arguments)
    {
        const Json result = call(tool, arguments);
        ASSERT_FALSE(isError(result)) << tool << ": " << text(result);
    }

    /// The plate of the examples: a 40 x 20 rectangle with a hole of diameter 10 in its middle,
    /// extruded 5 mm into Body1.
    void makePlate()
    {
        edit("create_sketch", {{"plane", "XY"}});
        edit("add_rectangle", {{"sketch", "Sketch1"}, {"x1", 0}, {"y1", 0}, {"x2", 40}, {"y2", 20}});
        edit("add_circle", {{"sketch", "Sketch1"}, {"cx", 20}, {"cy", 10}, {"diameter", 10}});
        edit("extrude", {{"sketch", "Sketch1"}, {"distance", 5}});
    }

private:
    Json callUnchanged(const std::string& tool, const Json& arguments)
    {
        const DocumentSnapshot before = takeSnapshot(host.document());
        const std::size_t undoSteps = host.commandStack().undoSteps().size();
        const std::size_t redoSteps = host.commandStack().redoSteps().size();
        const bool unsaved = host.commandStack().hasUnsavedChanges();
        const Json result = call(tool, arguments);
        EXPECT_TRUE(untouched(before, takeSnapshot(host.document())));
        EXPECT_EQ(host.commandStack().undoSteps().size(), undoSteps);
        EXPECT_EQ(host.commandStack().redoSteps().size(), redoSteps);
        EXPECT_EQ(host.commandStack().hasUnsavedChanges(), unsaved);
        return result;
    }
};

}  // namespace cad::test
