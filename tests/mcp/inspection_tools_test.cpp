// The test host's inspection tools: the reports of the document's objects and of sketches.
#include <gtest/gtest.h>

#include <gp_Ax3.hxx>

#include "core/document/sketch_object.h"
#include "tests/mcp/handler_fixture.h"
#include "tests/support/sketch_description.h"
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

    EXPECT_EQ(objects[1].dump(),
              R"({"name":"Sketch1","type":"Sketch","label":"Outline","id":2,"visible":true})");

    // A body without a shape is reported as empty and not valid.
    EXPECT_EQ(objects[2]["volume"], 0.0);
    EXPECT_EQ(objects[2]["valid"], false);
    EXPECT_EQ(objects[2]["faces"], Json::array());
}

TEST_F(InspectionToolsTest, ReportsTheParametersWithTheirValues)
{
    host.document().setParameters({{"w", {"2in", units::Length::Millimeters, true}, "width"},
                                   {"n", {"w / 1in", units::Length::Inches, false}, ""},
                                   {"bad", {"nope", units::Length::Millimeters, true}, ""}});
    const Json report = Json::parse(text(call("test_inspect_document")));
    EXPECT_EQ(report["parameters"], Json::parse(R"([
        {"name": "w", "expression": "2in", "unit": "mm", "comment": "width", "value": 50.8, "isLength": true},
        {"name": "n", "expression": "w / 1in", "unit": "in", "comment": "", "value": 2.0, "isLength": false},
        {"name": "bad", "expression": "nope", "unit": "mm", "comment": "", "error": "bad: There's no parameter 'nope'."}
    ])"));
}

TEST_F(InspectionToolsTest, ReportsASketchsEntitiesAndConstraints)
{
    auto* sketch = add<SketchObject>(host.document(), "Sketch1", gp_Ax3(), "");
    sketch->setLabel("Outline");
    sketch->addEntity({"Line1", sketch::Line{{0, 0}, {10, 5}}, true, "", ""});
    sketch->addEntity({"Circle1", sketch::Circle{{1, 2}, 3}, false, "", ""});
    sketch::Constraint horizontal;
    horizontal.id = "Horizontal1";
    horizontal.kind = sketch::ConstraintKind::Horizontal;
    horizontal.refs = {{"Line1", ""}};
    sketch->setConstraints({horizontal});

    // Found as a client's text is: here by its label.
    const Json result = call("test_inspect_sketch", {{"sketch", "outline"}});
    ASSERT_FALSE(isError(result)) << text(result);
    const Json report = Json::parse(text(result));
    EXPECT_EQ(report["name"], "Sketch1");
    ASSERT_EQ(report["entities"].size(), 2u);
    EXPECT_EQ(report["entities"][0], describeEntity(sketch->entities()[0]));
    EXPECT_EQ(report["entities"][0]["construction"], true);
    EXPECT_EQ(report["entities"][1]["geometry"]["radius"], 3.0);
    ASSERT_EQ(report["constraints"].size(), 1u);
    EXPECT_EQ(report["constraints"][0]["id"], "Horizontal1");
    EXPECT_EQ(report["constraints"][0]["refs"], Json::array({"Line1"}));
    EXPECT_EQ(report["patterns"], Json::array());
}

TEST_F(InspectionToolsTest, ReportsThatThereIsNoSketch)
{
    add<TestObject>(host.document(), "Plane1", "Plane");
    const std::pair<Json, const char*> cases[] = {
        {"Sketch9", "No sketch named 'Sketch9' exists."},
        {"Plane1", "No sketch named 'Plane1' exists."},
        {3, "test_inspect_sketch: 'sketch' must be a text."},
    };
    for (const auto& [sketch, message] : cases) {
        SCOPED_TRACE(sketch.dump());
        const Json result = call("test_inspect_sketch", {{"sketch", sketch}});
        EXPECT_TRUE(isError(result));
        EXPECT_EQ(text(result), message);
    }
}

}  // namespace
}  // namespace cad::test
