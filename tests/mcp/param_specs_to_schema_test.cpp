// Tool input schemas built from parameter specifications.
#include <gtest/gtest.h>

#include "core/commands/core_commands.h"
#include "core/mcp/param_specs_to_schema.h"

namespace cad::mcp {
namespace {

TEST(ParamSpecsToSchema, PropertiesFollowTheListWithTypesHintsAndEnums)
{
    ParamSpec sides("sides", ParamKind::Integer, true, "Number of sides.");
    ParamSpec points("points", ParamKind::Points, false, "");
    const std::vector<ParamSpec> params = {
        sketchParam(),
        lengthParam("distance", true, "Extrusion length."),
        lengthParam("offset", false, ""),
        numberParam("count", false, "Copies (default 2)."),
        angleParam("angle", false, "Rotation."),
        sides,
        textParam("plane", false, "Default XY.", {"XY", "XZ", "YZ"}),
        sketchRefParam("corner", true, ""),
        points,
        constructionParam(),
        objectParam("body", false, "", "body"),
    };
    const Json schema = paramSpecsToSchema(params);

    EXPECT_EQ(schema["type"], "object");
    EXPECT_EQ(schema["required"], Json::parse(R"(["sketch", "distance", "sides", "corner"])"));
    const Json& p = schema["properties"];
    std::vector<std::string> order;
    for (const auto& [key, value] : p.items()) {
        order.push_back(key);
    }
    EXPECT_EQ(order, (std::vector<std::string>{"sketch", "distance", "offset", "count", "angle", "sides",
                                               "plane", "corner", "points", "construction", "body"}));

    // Objects keep their member order, so the whole schema text is fixed.
    EXPECT_EQ(p["sketch"].dump(),
              R"({"type":"string","description":"The sketch's ID or name, e.g. \"Sketch1\"."})");
    EXPECT_EQ(
        p["construction"].dump(),
        R"({"type":"boolean","description":"Reference geometry: drawn dashed, never part of a profile."})");
    EXPECT_EQ(p["distance"]["type"], Json::parse(R"(["number", "string"])"));
    EXPECT_EQ(p["count"].dump(), R"({"type":"number","description":"Copies (default 2)."})");
    EXPECT_EQ(p["angle"]["type"], "number");
    EXPECT_EQ(p["sides"].dump(), R"({"type":"integer","description":"Number of sides."})");
    EXPECT_EQ(p["plane"].dump(), R"({"type":"string","enum":["XY","XZ","YZ"],"description":"Default XY."})");
    EXPECT_EQ(p["points"].dump(), R"({"type":"string"})");
    EXPECT_EQ(p["body"].dump(), R"({"type":"string"})");

    // Lengths, angles and sketch references carry a fixed hint: after the description and one
    // space, or alone.
    const std::string lengthHint = p["offset"]["description"];
    const std::string angleHint =
        p["angle"]["description"].get<std::string>().substr(std::string("Rotation. ").size());
    EXPECT_FALSE(lengthHint.empty());
    EXPECT_EQ(p["distance"]["description"], "Extrusion length. " + lengthHint);
    EXPECT_EQ(p["angle"]["description"], "Rotation. " + angleHint);
    EXPECT_NE(angleHint.find("egrees"), std::string::npos);
    EXPECT_NE(p["corner"]["description"].get<std::string>().find("Line1.end"), std::string::npos);
}

TEST(ParamSpecsToSchema, EmptyListGivesAnEmptyObjectSchema)
{
    EXPECT_EQ(paramSpecsToSchema({}).dump(), R"({"type":"object","properties":{},"required":[]})");
}

}  // namespace
}  // namespace cad::mcp
