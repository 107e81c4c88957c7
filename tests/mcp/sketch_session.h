// End-to-end sketch sessions through the MCP request handler and the test host: drawing, edits
// checked with exact replies and exact undo and redo, refusals that change nothing, and readers
// of the test_inspect_sketch report.
#pragma once

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "tests/mcp/handler_fixture.h"

namespace cad::test {

/// A handler fixture with helpers that draw sketches, run edits (checking the exact reply, and that
/// undo and redo give the sketch back exactly) and refusals (checking that nothing changed).
class SketchSession : public HandlerFixture {
protected:
    /// Creates SketchN and runs the drawing calls in it, each of which must succeed.
    void draw(const char* sketch, std::initializer_list<std::pair<const char*, Json>> calls)
    {
        call("create_sketch", {{"plane", "XY"}, {"name", sketch}});
        for (const auto& [tool, arguments] : calls) {
            Json withSketch = arguments;
            withSketch["sketch"] = sketch;
            const Json result = call(tool, withSketch);
            ASSERT_FALSE(isError(result)) << tool << ": " << text(result);
        }
    }

    std::string inspectText(const char* sketch)
    {
        return text(call("test_inspect_sketch", {{"sketch", sketch}}));
    }
    Json inspect(const char* sketch) { return Json::parse(inspectText(sketch)); }

    /// Runs the edit, which must reply exactly `reply`; undo must give back the sketch exactly as
    /// it was and redo the same result. Answers the sketch after the edit.
    Json edit(const char* sketch, const char* tool, Json arguments, const std::string& reply)
    {
        arguments["sketch"] = sketch;
        const std::string before = inspectText(sketch);
        const Json result = call(tool, arguments);
        EXPECT_EQ(text(result), reply);
        EXPECT_FALSE(isError(result));
        const std::string after = inspectText(sketch);
        EXPECT_EQ(text(call("undo")), "Undid " + std::string(tool) + ".");
        EXPECT_EQ(inspectText(sketch), before);
        EXPECT_FALSE(isError(call("redo")));
        EXPECT_EQ(inspectText(sketch), after);
        return Json::parse(after);
    }

    /// Runs the edit, which must fail with exactly `reply` and change nothing.
    void refuse(const char* sketch, const char* tool, Json arguments, const std::string& reply)
    {
        arguments["sketch"] = sketch;
        const std::string before = inspectText(sketch);
        const std::size_t steps = host.commandStack().undoSteps().size();
        const Json result = call(tool, arguments);
        EXPECT_EQ(text(result), reply);
        EXPECT_TRUE(isError(result));
        EXPECT_EQ(inspectText(sketch), before);
        EXPECT_EQ(host.commandStack().undoSteps().size(), steps);
    }

    static const Json& entity(const Json& sketch, const std::string& name)
    {
        for (const Json& e : sketch["entities"]) {
            if (e["name"] == name) {
                return e;
            }
        }
        ADD_FAILURE() << "no entity " << name;
        static const Json none = Json::object();
        return none;
    }

    /// The constraints as "kind ref ref" texts.
    static std::vector<std::string> constraints(const Json& sketch)
    {
        std::vector<std::string> out;
        for (const Json& c : sketch["constraints"]) {
            std::string line = c["kind"].get<std::string>();
            for (const Json& r : c["refs"]) {
                line += " " + r.get<std::string>();
            }
            out.push_back(line);
        }
        return out;
    }

    static void expectPoint(const Json& point, double x, double y)
    {
        EXPECT_NEAR(point[0].get<double>(), x, 1e-6) << point.dump();
        EXPECT_NEAR(point[1].get<double>(), y, 1e-6) << point.dump();
    }
};

}  // namespace cad::test
