// End to end: faces of revolved, lofted, swept and mirrored bodies look out of the material
// whatever the handedness of their surfaces. get_body reports outward normals, a sketch on such a
// face faces outward, a hole drilled from it goes into the material, an extrude from it grows
// outward and a plane offset from it lies outside.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>
#include <string>

#include "tests/mcp/modelling_fixture.h"

namespace cad::test {
namespace {

/// Volume of a flat-bottomed hole of diameter 3 and depth 4, mm³.
const double kHoleVolume = std::numbers::pi * 1.5 * 1.5 * 4.0;

class FaceOrientation : public ModellingFixture {
protected:
    Json body(const std::string& name)
    {
        const Json answer = Json::parse(ok("get_body", {{"body", name}}));
        return answer["bodies"][0];
    }

    /// The named face of get_body's answer for the body.
    Json face(const std::string& bodyName, const std::string& faceName)
    {
        const Json answer = body(bodyName);
        for (const Json& f : answer["faces"]) {
            if (f["name"] == faceName) return f;
        }
        ADD_FAILURE() << faceName << " is not a face of " << bodyName;
        return Json::object();
    }

    double volume(const std::string& name) { return body(name)["volume"].get<double>(); }

    /// The outward test: the face's normal points away from the body's centre of mass.
    void expectOutward(const std::string& bodyName, const std::string& faceName)
    {
        const Json b = body(bodyName);
        const Json f = face(bodyName, faceName);
        ASSERT_TRUE(f.contains("plane")) << f.dump();
        double along = 0.0;
        for (int i = 0; i < 3; ++i) {
            along += f["plane"]["normal"][i].get<double>() *
                     (f["plane"]["origin"][i].get<double>() - b["centerOfMass"][i].get<double>());
        }
        EXPECT_GT(along, 0.0) << faceName << ": " << f.dump();
    }

    /// A sketch on the face with a point at the face's centre, a 3 x 4 flat-bottomed hole from
    /// there: the hole removes its own volume from the body.
    void expectHoleCuts(const std::string& bodyName, const std::string& faceName)
    {
        SCOPED_TRACE(bodyName + "/" + faceName);
        expectOutward(bodyName, faceName);
        const std::string sketch = "On" + std::to_string(++sketches_);
        ok("create_sketch", {{"on", bodyName + "/" + faceName}, {"name", sketch}});
        const Json plane = Json::parse(ok("get_sketch", {{"sketch", sketch}}))["plane"];
        const Json centre = face(bodyName, faceName)["plane"]["origin"];
        double x = 0.0;
        double y = 0.0;
        for (int i = 0; i < 3; ++i) {
            const double d = centre[i].get<double>() - plane["origin"][i].get<double>();
            x += d * plane["xDirection"][i].get<double>();
            y += d * plane["yDirection"][i].get<double>();
        }
        ok("add_point", {{"sketch", sketch}, {"x", x}, {"y", y}});
        const double before = volume(bodyName);
        ok("hole", {{"sketch", sketch}, {"diameter", 3}, {"depth", 4}, {"tip_angle", 0}});
        EXPECT_NEAR(before - volume(bodyName), kHoleVolume, 1e-6);
    }

    /// The bushing: the ring between radii 5 and 10, 4 mm high, revolved about Z from lines.
    void makeBushing()
    {
        ok("create_sketch", {{"plane", "XZ"}});
        const double points[][4] = {{5, 0, 10, 0}, {10, 0, 10, 4}, {10, 4, 5, 4}, {5, 4, 5, 0}};
        for (const auto& p : points) {
            ok("add_line", {{"sketch", "Sketch1"}, {"x1", p[0]}, {"y1", p[1]}, {"x2", p[2]}, {"y2", p[3]}});
        }
        ok("revolve", {{"sketch", "Sketch1"}, {"axis", "Z"}});
        ok("rename_object", {{"object", "Body1"}, {"name", "Bushing"}});
    }

private:
    int sketches_ = 0;
};

TEST_F(FaceOrientation, HoleUnderARevolvedBushingGoesIntoTheMaterial)
{
    makeBushing();
    expectOutward("Bushing", "Revolve1.side.Line1");
    expectOutward("Bushing", "Revolve1.side.Line3");
    EXPECT_EQ(ok("create_sketch", {{"on", "Bushing/Revolve1.side.Line1"}, {"name", "Under"}}),
              "Created Under.");
    const Json sketch = Json::parse(ok("get_sketch", {{"sketch", "Under"}}));
    EXPECT_EQ(sketch["plane"]["normal"], Json::array({0.0, 0.0, -1.0}));
    ok("add_point", {{"sketch", "Under"}, {"x", 7.5}, {"y", 0}});
    const double before = volume("Bushing");
    EXPECT_EQ(ok("hole", {{"sketch", "Under"}, {"diameter", 3}, {"depth", 4}}),
              "Made 1 hole in Body1 (Hole1).");
    // The drill goes through the 4 mm of the bushing: its point lies outside.
    EXPECT_NEAR(before - volume("Bushing"), 28.27433388, 1e-6);
    EXPECT_TRUE(reportOf("Body1")["valid"].get<bool>());
}

TEST_F(FaceOrientation, HolesFromFacesOfLoftedSweptAndMirroredBodies)
{
    // A loft from a 20 x 20 square up to a 16 x 16 one.
    ok("create_sketch", {{"plane", "XY"}});
    ok("add_rectangle", {{"sketch", "Sketch1"}, {"x1", 0}, {"y1", 0}, {"x2", 20}, {"y2", 20}});
    ok("add_plane", {{"kind", "offset"}, {"references", "XY"}, {"distance", 15}});
    ok("create_sketch", {{"on", "Plane1"}});
    ok("add_rectangle", {{"sketch", "Sketch2"}, {"x1", 2}, {"y1", 2}, {"x2", 18}, {"y2", 18}});
    ok("loft", {{"sections", "Sketch2; Sketch1"}});
    // A square swept a quarter turn round the Y axis.
    ok("create_sketch", {{"plane", "XZ"}});
    ok("add_arc", {{"sketch", "Sketch3"},
                   {"cx", 0},
                   {"cy", 0},
                   {"radius", 30},
                   {"start_angle", 0},
                   {"sweep_angle", 90}});
    ok("create_sketch", {{"plane", "XY"}});
    ok("add_rectangle", {{"sketch", "Sketch4"}, {"x1", 25}, {"y1", -5}, {"x2", 35}, {"y2", 5}});
    ok("sweep", {{"sketch", "Sketch4"}, {"path", "Sketch3/Arc1"}});
    // A box mirrored through the YZ plane.
    ok("create_box", {{"width", 20}, {"depth", 20}, {"height", 20}, {"x", 40}});
    ok("mirror_body", {{"source", "Box1"}, {"plane", "YZ"}});

    expectHoleCuts("Body1", "Loft1.start");
    expectHoleCuts("Body1", "Loft1.end");
    expectHoleCuts("Body2", "Sweep1.start");
    expectHoleCuts("Body2", "Sweep1.end");
    expectHoleCuts("Body3", "Mirror1.Box1.top");
    expectHoleCuts("Body3", "Mirror1.Box1.left");
    for (const char* side : {"right", "front", "back", "bottom"}) {
        expectOutward("Body3", std::string("Mirror1.Box1.") + side);
    }
}

TEST_F(FaceOrientation, ExtrudesAndPlanesFromAMirroredFaceLieOutside)
{
    ok("create_box", {{"width", 10}, {"depth", 10}, {"height", 10}, {"x", 40}});
    ok("mirror_body", {{"source", "Box1"}, {"plane", "YZ"}});
    ok("extrude", {{"sketch", "Body1/Mirror1.Box1.top"}, {"distance", 5}, {"operation", "new_body"}});
    EXPECT_EQ(body("Body2")["box"], Json::parse(R"({"min":[-50.0,0.0,10.0],"max":[-40.0,10.0,15.0]})"));
    ok("add_plane", {{"kind", "offset"}, {"references", "Body1/Mirror1.Box1.top"}, {"distance", 3}});
    const Json plane = reportOf("Plane1");
    EXPECT_NEAR(plane["frame"]["origin"][2].get<double>(), 13.0, 1e-9) << plane.dump();
    EXPECT_NEAR(plane["frame"]["normal"][2].get<double>(), 1.0, 1e-12) << plane.dump();
}

TEST_F(FaceOrientation, ThreadOnAMirroredRevolvedBushingCutsItsRim)
{
    makeBushing();
    ok("mirror_body", {{"source", "Bushing"}, {"plane", "XY"}, {"operation", "new_body"}});
    const double before = volume("Body2");
    ok("thread",
       {{"body", "Body2"}, {"face", "Mirror1.Revolve1.side.Line2"}, {"size", "M20"}, {"modeled", true}});
    // An outside thread cuts into the rim: the body loses material.
    EXPECT_LT(volume("Body2"), before - 1.0);
    EXPECT_TRUE(reportOf("Body2")["valid"].get<bool>());
}

}  // namespace
}  // namespace cad::test
