// measure through the request handler: faces, edges, vertices, bodies, sketch points and datums,
// by name and by number, in the document unit; absent values where nothing can be measured, and
// refusals. No call changes the document.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>

#include <BRep_Builder.hxx>
#include <TopoDS_Compound.hxx>

#include "core/document/geometry_object.h"
#include "tests/mcp/reading_fixture.h"

namespace cad::test {
namespace {

class MeasureTool : public ReadingFixture {
protected:
    Json measure(const std::string& first, const std::string& second)
    {
        return read("measure", {{"first", first}, {"second", second}});
    }
};

TEST_F(MeasureTool, ParallelFacesOfABoxAndAPointWithItself)
{
    edit("test_add_box", {{"size_x", 10}, {"size_y", 10}, {"size_z", 10}});
    const Json faces = measure("Box1/Box1.top", "Box1/Box1.bottom");
    EXPECT_EQ(faces["units"], "mm");
    EXPECT_EQ(faces["distance"], 10.0);
    EXPECT_EQ(faces["angle"], 0.0);
    EXPECT_FALSE(faces.contains("centerDistance"));
    EXPECT_EQ(faces["delta"][2], -10.0);
    EXPECT_EQ(faces["pointOnFirst"][2], 10.0);
    EXPECT_EQ(faces["first"], Json::parse(R"({"reference":"Box1/Box1.top","kind":"Face","geometry":"Plane",
        "area":100.0,"plane":{"origin":[5.0,5.0,10.0],"normal":[0.0,0.0,1.0]}})"));

    const std::string corner = "Box1/Vertex(Box1.back, Box1.right, Box1.top)";
    const Json same = measure(corner, corner);
    EXPECT_EQ(same["distance"], 0.0);
    EXPECT_EQ(same["first"]["position"], Json::array({10.0, 10.0, 10.0}));
    EXPECT_FALSE(same.contains("centerDistance"));  // no radius on either side
    EXPECT_FALSE(same.contains("angle"));
}

TEST_F(MeasureTool, HolesEdgesSketchPointsDatumsAndNumbers)
{
    makePlate();
    const struct {
        const char* first;
        const char* second;
        Json expected;  // the members of the answer that must match
    } cases[] = {
        {"Body1/Extrude1.end", "XY", {{"distance", 5.0}, {"angle", 0.0}}},
        {"Body1/Extrude1.end", "Body1/Extrude1.side.Rectangle1.left", {{"distance", 0.0}, {"angle", 90.0}}},
        {"Body1/Extrude1.side.Circle1",
         "Sketch1/Rectangle1.bottom_left",
         {{"distance", std::hypot(20.0, 10.0) - 5.0}, {"centerDistance", std::hypot(20.0, 10.0)}}},
        {"Body1/Extrude1.side.Circle1",
         "Sketch1/Circle1.center",
         {{"distance", 5.0}, {"centerDistance", 0.0}}},
        {"Body1/Edge(Extrude1.end, Extrude1.side.Circle1)",
         "Sketch1/Circle1",
         {{"distance", 5.0}, {"centerDistance", 5.0}}},
        {"Body1/Extrude1.side.Rectangle1.left", "YZ", {{"distance", 0.0}, {"angle", 0.0}}},
        {"Body1/Edge(Extrude1.end, Extrude1.side.Rectangle1.bottom)",
         "X",
         {{"distance", 5.0}, {"angle", 0.0}}},
        {"Body1/Edge(Extrude1.end, Extrude1.side.Rectangle1.bottom)",
         "XY",
         {{"distance", 5.0}, {"angle", 0.0}}},
        {"Body1/Edge(Extrude1.side.Rectangle1.bottom, Extrude1.side.Rectangle1.left)",
         "XY",
         {{"distance", 0.0}, {"angle", 90.0}}},
        {"Origin", "Body1", {{"distance", 0.0}}},
        {"Body1@Extrude1/Extrude1.start", "body1/Extrude1.end", {{"distance", 5.0}, {"angle", 0.0}}},
        {"Body1.face1", "Body1.vertex1", {{"first", {{"reference", "Body1.face1"}}}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.first) + " / " + c.second);
        const Json answer = measure(c.first, c.second);
        for (const auto& [key, value] : c.expected.items()) {
            if (value.is_number()) {
                EXPECT_NEAR(answer.value(key, -1.0), value.get<double>(), 1e-9)
                    << key << ": " << answer.dump();
            } else {
                for (const auto& [inner, expected] : value.items()) {
                    EXPECT_EQ(answer[key][inner], expected);
                }
            }
        }
        // Distances and points agree.
        const Json& a = answer["pointOnFirst"];
        const Json& b = answer["pointOnSecond"];
        EXPECT_NEAR(
            std::hypot(b[0].get<double>() - a[0].get<double>(), b[1].get<double>() - a[1].get<double>(),
                       b[2].get<double>() - a[2].get<double>()),
            answer["distance"].get<double>(), 1e-9);
    }
}

TEST_F(MeasureTool, OneReferenceIsDescribed)
{
    makePlate();
    const struct {
        const char* reference;
        Json expected;
    } cases[] = {
        {"Body1",
         {{"kind", "Body"}, {"area", 2 * (800 - 25 * std::numbers::pi) + 600 + 50 * std::numbers::pi}}},
        {"XZ", {{"kind", "Plane"}, {"plane", {{"origin", {0.0, 0.0, 0.0}}, {"normal", {0.0, -1.0, 0.0}}}}}},
        {"Z", {{"kind", "Axis"}, {"axis", {{"origin", {0.0, 0.0, 0.0}}, {"direction", {0.0, 0.0, 1.0}}}}}},
        {"Sketch1/Circle1.center", {{"kind", "Vertex"}, {"position", {20.0, 10.0, 0.0}}}},
        {"Sketch1/Rectangle1.top", {{"kind", "Edge"}, {"geometry", "Line"}, {"length", 40.0}}},
        {"Body1/Edge(Extrude1.end, Extrude1.side.Circle1)",
         {{"kind", "Edge"}, {"geometry", "Circle"}, {"radius", 5.0}, {"wholeCircle", true}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reference);
        const Json answer = read("measure", {{"first", c.reference}});
        EXPECT_FALSE(answer.contains("second") || answer.contains("distance"));
        EXPECT_EQ(answer["first"]["reference"], c.reference);
        for (const auto& [key, value] : c.expected.items()) {
            if (value.is_number_float()) {
                EXPECT_NEAR(answer["first"].value(key, -1.0), value.get<double>(), 1e-9) << key;
            } else {
                EXPECT_EQ(answer["first"][key], value) << key;
            }
        }
    }
}

TEST_F(MeasureTool, InMillimetresWhateverTheDisplayUnit)
{
    makePlate();
    host.document().setLengthUnit(units::Length::Inches);
    const Json answer = measure("Body1/Extrude1.end", "Body1/Extrude1.start");
    EXPECT_EQ(answer["units"], "mm");
    EXPECT_EQ(answer["displayUnit"], "in");
    EXPECT_NEAR(answer["distance"].get<double>(), 5.0, 1e-12);
    EXPECT_NEAR(answer["first"]["area"].get<double>(), 800 - 25 * std::numbers::pi, 1e-9);
    EXPECT_EQ(answer["angle"], 0.0);
}

// A body holding no geometry at all: there is no distance to find, so the answer leaves it out
// and is still no error.
TEST_F(MeasureTool, WhatCannotBeMeasuredIsLeftOut)
{
    BRep_Builder builder;
    TopoDS_Compound nothing;
    builder.MakeCompound(nothing);
    host.document().addObject(std::make_unique<GeometryObject>("Hollow", nothing));
    const Json answer = measure("Hollow", "Origin");
    EXPECT_EQ(answer["first"],
              Json::parse(R"({"reference":"Hollow","kind":"Body","area":0.0,"volume":0.0})"));
    EXPECT_EQ(answer["second"]["kind"], "Vertex");
    for (const char* absent :
         {"distance", "pointOnFirst", "pointOnSecond", "delta", "angle", "centerDistance"}) {
        EXPECT_FALSE(answer.contains(absent)) << absent;
    }
}

TEST_F(MeasureTool, BadReferencesAreRefused)
{
    makePlate();
    const struct {
        Json arguments;
        const char* message;
    } cases[] = {
        {Json::object(), "measure: missing string argument 'first'."},
        {{{"first", 3}}, "measure: 'first' must be a text."},
        {{{"first", "Body1"}, {"second", Json::array()}},
         "measure: argument 'second' must be true or false, a number or a text, not array."},
        {{{"first", "Body2/Extrude1.end"}}, "measure: 'Body2/Extrude1.end': No object named 'Body2' exists."},
        {{{"first", "Body1"}, {"second", "Body1/Extrude9.end"}},
         "measure: 'Body1/Extrude9.end': Body1 has no element with that name now."},
        {{{"first", "Body1.face8"}}, "measure: 'Body1.face8': Body1 has 7 faces, numbered from 1."},
        {{{"first", "Body1.edge0"}}, "measure: 'Body1.edge0': Body1 has 15 edges, numbered from 1."},
        {{{"first", "Body1.vertex-1"}},
         "measure: 'Body1.vertex-1': No object named 'Body1.vertex-1' exists."},
        {{{"first", "Sketch1.face1"}}, "measure: 'Sketch1.face1': No object named 'Sketch1.face1' exists."},
        {{{"first", "Body1"}, {"second", ""}}, "measure: An empty reference."},
        {{{"first", "Body1"}, {"third", "XY"}},
         "measure: unknown argument 'third'. Expected one of: first, second."},
    };
    for (const auto& c : cases) {
        refused("measure", c.arguments, c.message);
    }
}

}  // namespace
}  // namespace cad::test
