// screenshot and set_view through the request handler, over a host without a window and over one
// that has a window; the base64 text of pictures; and where the reading tools stand in the list.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "core/mcp/view_tools.h"
#include "tests/mcp/handler_fixture.h"
#include "tests/mcp/reading_fixture.h"

namespace cad::test {
namespace {

/// The test host with a window whose picture and view the test sets.
class WindowedHost : public TestMcpHost {
public:
    bool hasLiveWindow() override { return true; }
    std::optional<std::string> screenshot() override { return picture; }
    Result<void> setView(const std::string& name) override
    {
        views.push_back(name);
        if (name != "top" && name != "fit") {
            return Error{"Unknown view '" + name + "'. Expected top, front, right, iso or fit."};
        }
        return {};
    }

    std::optional<std::string> picture;
    std::vector<std::string> views;
};

class ViewTools : public ::testing::Test {
protected:
    Json call(const std::string& tool, const Json& arguments = Json::object())
    {
        const Json message = {{"jsonrpc", "2.0"},
                              {"id", 1},
                              {"method", "tools/call"},
                              {"params", {{"name", tool}, {"arguments", arguments}}}};
        const Json reply = parseReplyLine(handler.handleLine(mcp::Line{message.dump()}));
        EXPECT_TRUE(reply.contains("result")) << reply.dump();
        return reply.value("result", Json::object());
    }

    WindowedHost host;
    mcp::RequestHandler handler{host, "1.2.3"};
};

TEST(Base64, EncodesWithPadding)
{
    const struct {
        std::string bytes;
        const char* text;
    } cases[] = {
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {"foobar", "Zm9vYmFy"},
        {std::string("\x89PNG\r\n\x1a\n\0\xff", 10), "iVBORw0KGgoA/w=="},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(mcp::base64(c.bytes), c.text);
    }
}

TEST_F(ViewTools, ScreenshotIsAPngImage)
{
    host.picture = std::string("\x89PNG\r\n\x1a\n\0\xfe", 10);
    const Json result = call("screenshot");
    EXPECT_FALSE(result["isError"].get<bool>());
    ASSERT_EQ(result["content"].size(), 1u);
    EXPECT_EQ(result["content"][0],
              Json::parse(R"({"type":"image","data":"iVBORw0KGgoA/g==","mimeType":"image/png"})"));

    host.picture.reset();
    const Json none = call("screenshot");
    EXPECT_TRUE(none["isError"].get<bool>());
    EXPECT_EQ(none["content"][0]["text"], "The 3D view could not be captured.");

    const Json extra = call("screenshot", {{"size", 10}});
    EXPECT_TRUE(extra["isError"].get<bool>());
    EXPECT_EQ(extra["content"][0]["text"], "screenshot: takes no arguments, but was given 'size'.");
}

TEST_F(ViewTools, SetViewAsksTheWindow)
{
    Json result = call("set_view", {{"name", "top"}});
    EXPECT_FALSE(result["isError"].get<bool>());
    EXPECT_EQ(result["content"][0]["text"], "Turned the view to top.");
    result = call("set_view", {{"name", "fit"}});
    EXPECT_EQ(result["content"][0]["text"], "Fitted everything into the view.");
    result = call("set_view", {{"name", "Top"}});
    EXPECT_TRUE(result["isError"].get<bool>());
    EXPECT_EQ(result["content"][0]["text"], "Unknown view 'Top'. Expected top, front, right, iso or fit.");
    result = call("set_view", {{"name", 1}});
    EXPECT_EQ(result["content"][0]["text"], "set_view: 'name' must be a text.");
    result = call("set_view");
    EXPECT_EQ(result["content"][0]["text"], "set_view: missing string argument 'name'.");
    EXPECT_EQ(host.views, (std::vector<std::string>{"top", "fit", "Top"}));
}

using WithoutWindow = ReadingFixture;

TEST_F(WithoutWindow, ScreenshotAndViewSaySoAndChangeNothing)
{
    edit("test_add_box", {});
    refused("screenshot", Json::object(), std::string(mcp::kNoWindow));
    refused("set_view", {{"name", "iso"}}, std::string(mcp::kNoWindow));
}

TEST_F(WithoutWindow, ReadingToolsFollowTheHostsOwnAndPrecedeTheCatalogue)
{
    const Json list = request("tools/list")["result"]["tools"];
    std::vector<std::string> names;
    for (const Json& tool : list) {
        names.push_back(tool["name"]);
    }
    ASSERT_GE(names.size(), 29u);
    EXPECT_EQ(std::vector<std::string>(names.begin(), names.begin() + 28),
              (std::vector<std::string>{"undo",
                                        "redo",
                                        "new_project",
                                        "open_project",
                                        "save_project",
                                        "get_body",
                                        "get_sketch",
                                        "list_materials",
                                        "measure",
                                        "export_model",
                                        "export_sketch",
                                        "export_flat",
                                        "open_flat_pattern",
                                        "export_scan",
                                        "screenshot",
                                        "set_view",
                                        "list_tool_libraries",
                                        "import_tool_library",
                                        "list_machines",
                                        "save_machine",
                                        "list_posts",
                                        "get_operation",
                                        "post_setup",
                                        "save_footprint",
                                        "list_footprints",
                                        "delete_footprint",
                                        "test_inspect_document",
                                        "test_inspect_sketch"}));
    const auto schemaOf = [&](const std::string& name) {
        for (const Json& tool : list) {
            if (tool["name"] == name) return tool["inputSchema"];
        }
        return Json();
    };
    EXPECT_EQ(schemaOf("get_body")["properties"]["limit"]["type"], "integer");
    EXPECT_EQ(schemaOf("get_body")["properties"]["elements"]["enum"],
              Json::array({"all", "faces", "edges", "vertices", "none"}));
    EXPECT_EQ(schemaOf("get_sketch")["required"], Json::array({"sketch"}));
    EXPECT_EQ(schemaOf("measure")["required"], Json::array({"first"}));
    EXPECT_EQ(schemaOf("set_view")["properties"]["name"]["enum"],
              Json::array({"top", "front", "right", "iso", "fit"}));
    EXPECT_TRUE(schemaOf("list_materials")["properties"].empty());
}

}  // namespace
}  // namespace cad::test
