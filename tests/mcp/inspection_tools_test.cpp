// The test host's inspection tools: the reports of the document's objects and of sketches.
#include <gtest/gtest.h>

#include <BRepPrimAPI_MakeBox.hxx>

#include "tests/mcp/handler_fixture.h"
#include "tests/mcp/host/inspection_tools.h"
#include "tests/support/test_features.h"

namespace cad::test {
namespace {

class InspectionToolsTest : public HandlerFixture {};

TEST_F(InspectionToolsTest, ReportsObjectsAndBodies)
{
    call("test_add_box", {{"size_x", 10}, {"size_y", 20}, {"size_z", 30}});
    add<TestObject>(host.document(), "Sketch1")->setLabel("Outline");
    addBody(host.document(), "Empty", {});

    const Json result = call("test_inspect_document");
    ASSERT_FALSE(isError(result)) << text(result);
    const Json report = Json::parse(text(result));
    const Json& objects = report["objects"];
    ASSERT_EQ(objects.size(), 3u);

    EXPECT_EQ(objects[0]["name"], "Box1");
    EXPECT_EQ(objects[0]["type"], "Body");
    EXPECT_EQ(objects[0]["label"], "");
    EXPECT_NEAR(objects[0]["volume"].get<double>(), 6000.0, 1e-6);
    EXPECT_EQ(objects[0]["valid"], true);
    EXPECT_EQ(objects[0]["faces"], Json::parse(R"(["Box1.left","Box1.right","Box1.front","Box1.back",
                                                   "Box1.bottom","Box1.top"])"));

    EXPECT_EQ(objects[1].dump(), R"({"name":"Sketch1","type":"Sketch","label":"Outline"})");

    // A body without a shape is reported as empty and not valid.
    EXPECT_EQ(objects[2]["volume"], 0.0);
    EXPECT_EQ(objects[2]["valid"], false);
    EXPECT_EQ(objects[2]["faces"], Json::array());
}

TEST_F(InspectionToolsTest, ReportsThatThereIsNoSketch)
{
    add<TestObject>(host.document(), "Sketch1");
    const Json result = call("test_inspect_sketch", {{"sketch", "Sketch1"}});
    EXPECT_TRUE(isError(result));
    EXPECT_EQ(text(result), "No sketch named 'Sketch1' exists.");

    const Json wrongType = call("test_inspect_sketch", {{"sketch", 3}});
    EXPECT_EQ(text(wrongType), "test_inspect_sketch: 'sketch' must be a text.");
}

TEST(DescribeEntity, ReportsTheNameFlagsAndValuesOfEachKind)
{
    struct Case {
        sketch::Entity entity;
        const char* json;
    };
    const Case cases[] = {
        {{"Line1", sketch::Line{{0, 0}, {10, 5}}, true, "", ""},
         R"({"name":"Line1","kind":"Line","construction":true,"start":[0.0,0.0],"end":[10.0,5.0]})"},
        {{"Arc1", sketch::Arc{{1, 2}, 3, 45, 90}, false, "Body1/Box1.top", "Group1"},
         R"({"name":"Arc1","kind":"Arc","construction":false,"source":"Body1/Box1.top","group":"Group1",)"
         R"("center":[1.0,2.0],"radius":3.0,"start_angle":45.0,"sweep_angle":90.0})"},
        {{"Polygon1", sketch::Polygon{{0, 0}, 5, 6, 30}},
         R"({"name":"Polygon1","kind":"Polygon","construction":false,"center":[0.0,0.0],"radius":5.0,)"
         R"("sides":6,"rotation":30.0})"},
        {{"Spline1", sketch::Spline{{{0, 0}, {1, 1}, {2, 0}}, false}},
         R"({"name":"Spline1","kind":"Spline","construction":false,"points":[[0.0,0.0],[1.0,1.0],[2.0,0.0]],)"
         R"("closed":false})"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entity.name);
        EXPECT_EQ(describeEntity(c.entity).dump(), c.json);
    }
}

}  // namespace
}  // namespace cad::test
