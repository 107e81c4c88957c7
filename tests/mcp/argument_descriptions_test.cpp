// End to end: every argument of every tool a client lists says what that argument takes: hints
// about sketch entities only where the tool works in a sketch, defaults that come from arguments
// the tool has, and no sentence said twice.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "tests/mcp/handler_fixture.h"

namespace cad::test {
namespace {

class ArgumentDescriptions : public HandlerFixture {
protected:
    ArgumentDescriptions() { tools = request("tools/list")["result"]["tools"]; }

    std::string description(const std::string& tool, const std::string& argument) const
    {
        for (const Json& entry : tools) {
            if (entry["name"] != tool) continue;
            return entry["inputSchema"]["properties"][argument].value("description", std::string());
        }
        ADD_FAILURE() << "no tool " << tool;
        return {};
    }

    Json tools;
};

/// The sentences of a description, each with its full stop.
std::vector<std::string> sentences(const std::string& text)
{
    std::vector<std::string> found;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find(". ", start);
        end = end == std::string::npos ? text.size() : end + 1;
        found.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return found;
}

TEST_F(ArgumentDescriptions, EveryArgumentSaysWhatItTakes)
{
    // Texts that only fit a tool with a given argument: the hint on sketch entities, and the
    // defaults taken from a sketch or from what the tool patterns.
    const struct {
        const char* text;
        const char* argument;
    } needs[] = {
        {"A sketch entity or one of its points", "sketch"},
        {"the body the sketch sits on", "sketch"},
        {"the body of what it patterns", "features"},
    };
    ASSERT_GT(tools.size(), 100u);
    for (const Json& tool : tools) {
        const std::string name = tool["name"];
        const Json& properties = tool["inputSchema"]["properties"];
        for (const auto& [argument, property] : properties.items()) {
            SCOPED_TRACE(name + "." + argument);
            const std::string text = property.value("description", std::string());
            std::set<std::string> seen;
            for (const std::string& sentence : sentences(text)) {
                EXPECT_TRUE(seen.insert(sentence).second) << "said twice: " << text;
            }
            for (const auto& need : needs) {
                if (text.find(need.text) == std::string::npos) continue;
                EXPECT_TRUE(properties.contains(need.argument)) << text;
            }
        }
    }
}

TEST_F(ArgumentDescriptions, ReferencesOnTheModelAndAnglesSayWhatTheyTake)
{
    for (const auto& [tool, argument] : std::vector<std::pair<std::string, std::string>>{
             {"add_connection", "first"},
             {"add_connection", "second"},
             {"edit_connection", "first"},
             {"edit_connection", "second"},
             {"add_instance", "axis"},
             {"move_instance", "axis"},
             {"insert_canvas", "on"},
         }) {
        SCOPED_TRACE(tool + "." + argument);
        const std::string text = description(tool, argument);
        EXPECT_EQ(text.find("sketch entity"), std::string::npos) << text;
        EXPECT_NE(text.find("\"Body1/Extrude1.end\""), std::string::npos) << text;
        EXPECT_NE(text.find("\"Component1:1/Body1/Extrude1.end\""), std::string::npos) << text;
    }
    EXPECT_EQ(description("add_connection", "first"),
              "On the instance it holds to. A plane, an axis, or a face, edge or point of a body, such as "
              "\"XY\", \"Z\", \"Plane1\" or \"Body1/Extrude1.end\"; on a placed component, after its name: "
              "\"Component1:1/Body1/Extrude1.end\".");
    EXPECT_EQ(description("add_text", "angle"), "Degrees.");
    EXPECT_EQ(description("split_body", "target"),
              "The body it changes (default: the body its references lie on).");
    EXPECT_EQ(description("frozen", "target"), "The body it changes.");
    EXPECT_EQ(description("mirror_body", "target"),
              "The body to join, cut or intersect (default: the body its references lie on).");
    EXPECT_EQ(description("add_constraint", "a"),
              "First reference. A sketch entity or one of its points, such as \"Line1\", \"Line1.end\", "
              "\"Circle1.center\", \"Origin\", \"XAxis\" or \"YAxis\".");
}

}  // namespace
}  // namespace cad::test
